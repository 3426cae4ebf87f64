#pragma once
// Work off the window thread: the work runs on a worker thread and hands its window steps
// over in batches, at most one hand-over every 40 ms, so the window is not woken for every
// item; it stops on request and is registered with close, which stops and joins it.
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

class TBackground : public QThread {
public:
    // The shortest time between two hand-overs of posted steps.
    static constexpr int BatchMs = 40;

    // Made on the window thread; the steps run there. work: what run() does (or override Work).
    explicit TBackground(std::function<void(TBackground &)> work = {}, QObject *parent = nullptr);
    ~TBackground() override;

    // Registers with close (JoinWorkers stops and joins it), then starts the thread.
    void Start();
    // Asks the work to end; Stopped() holds from now on.
    void Stop();
    // This run was asked to stop, or StopFlag is raised (the stop button, a close).
    bool Stopped() const;

    // From the work: step runs on the window thread in the next hand-over, in the order
    // posted; the work goes on meanwhile.
    void Post(std::function<void()> step);
    // From the work: the steps posted so far, then step, on the window thread; the work waits.
    void Sync(const std::function<void()> &step);

    // When the hand-over now running began, in ns of this helper's clock (window thread).
    qint64 HandOverTime() const { return handOverNs_; }

protected:
    void run() override; // Work(), then whatever is still to hand over
    virtual void Work();

private:
    void HandOver(bool timed); // window thread; timed: from the batch timer

    std::function<void(TBackground &)> work_;
    QElapsedTimer clock_;
    QMutex mutex_;
    std::vector<std::function<void()>> pending_;
    bool scheduled_ = false;
    std::atomic<qint64> lastHandOverNs_{-1};
    qint64 handOverNs_ = -1;
    std::atomic<bool> stop_{false};
};
