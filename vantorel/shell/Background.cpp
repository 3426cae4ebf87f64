#include "shell/Background.h"
#include "Func.h"
#include "shell/Workers.h"

#include <QTimer>
#include <algorithm>

TBackground::TBackground(std::function<void(TBackground &)> work, QObject *parent)
    : QThread(parent), work_(std::move(work))
{
    clock_.start();
}

TBackground::~TBackground()
{
    // Only an ended or never started thread is deleted; joining here keeps a stray delete safe.
    stop_ = true;
    wait();
}

void TBackground::Start()
{
    RegisterWorker(this);
    start();
}

void TBackground::Stop()
{
    stop_ = true;
}

bool TBackground::Stopped() const
{
    return stop_ || StopFlag;
}

void TBackground::Work()
{
    if (work_)
        work_(*this);
}

void TBackground::run()
{
    Work();
    bool left = false;
    {
        QMutexLocker lock(&mutex_);
        left = !pending_.empty();
    }
    // Nothing posted may be lost once the thread has ended.
    if (left)
        Sync({});
}

void TBackground::Post(std::function<void()> step)
{
    QMutexLocker lock(&mutex_);
    pending_.push_back(std::move(step));
    if (scheduled_)
        return;
    scheduled_ = true;
    const qint64 last = lastHandOverNs_;
    const qint64 since = last < 0 ? qint64(BatchMs) * 1000000 : clock_.nsecsElapsed() - last;
    // Rounded up: a timer never fires early, so two hand-overs are never closer than BatchMs.
    const int delay = int(std::max<qint64>(0, (qint64(BatchMs) * 1000000 - since + 999999) / 1000000));
    // Queued to this object (it lives on the window thread): a deleted helper drops it.
    QMetaObject::invokeMethod(this, [this, delay] { QTimer::singleShot(delay, Qt::PreciseTimer, this, [this] { HandOver(true); }); },
                              Qt::QueuedConnection);
}

void TBackground::Sync(const std::function<void()> &step)
{
    QMetaObject::invokeMethod(this, [&] {
        HandOver(false);
        if (step)
            step();
    }, Qt::BlockingQueuedConnection);
}

void TBackground::HandOver(bool timed)
{
    std::vector<std::function<void()>> steps;
    {
        QMutexLocker lock(&mutex_);
        if (pending_.empty())
            return;
        // A timer set before a waited-for hand-over: what was posted since has its own timer.
        const qint64 last = lastHandOverNs_;
        if (timed && last >= 0 && clock_.nsecsElapsed() - last < qint64(BatchMs) * 1000000)
            return;
        steps.swap(pending_);
        scheduled_ = false;
        handOverNs_ = clock_.nsecsElapsed();
        lastHandOverNs_ = handOverNs_;
    }
    for (const auto &s : steps)
        if (s)
            s();
}
