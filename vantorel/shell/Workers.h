#pragma once
// What closing the window waits for: worker threads and long loops on the window thread.
class QThread;
class QWidget;

// A worker thread that closing the window stops and joins (kept until it has ended).
void RegisterWorker(QThread *worker);
// Raises StopFlag and keeps the window's own events flowing (no user input) until every
// registered worker has ended; their last hand-overs to the window run in the meantime.
void JoinWorkers();

// Marks a long loop on the window thread that lets events through (a sync pass). A close
// asked for meanwhile cannot unwind that loop, so it is held back: StopFlag is raised, the
// loop ends after the item in hand, and the window closes once the last such loop is over.
class TWindowLoop {
public:
    explicit TWindowLoop(QWidget *form);
    ~TWindowLoop();
    TWindowLoop(const TWindowLoop &) = delete;
    TWindowLoop &operator=(const TWindowLoop &) = delete;
    // A close is waiting: the loop shows no result and starts nothing new.
    bool closing() const;

private:
    QWidget *form_;
};

// True while a TWindowLoop runs on the window thread; a close is then held back.
bool HoldCloseForWindowLoop(QWidget *form);
