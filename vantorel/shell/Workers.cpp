#include "shell/Workers.h"
#include "Func.h"

#include <QEventLoop>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <algorithm>

namespace {
QList<QPointer<QThread>> workers;
int windowLoops = 0;
QPointer<QWidget> heldClose;

void DropEnded()
{
    workers.removeIf([](const QPointer<QThread> &t) {
        if (t && t->isFinished())
            t->wait(); // its run has returned; this only joins the system thread
        return !t || t->isFinished();
    });
}
} // namespace

void RegisterWorker(QThread *worker)
{
    DropEnded();
    workers.append(worker);
}

void JoinWorkers()
{
    StopFlag = true;
    for (;;) {
        DropEnded();
        if (workers.isEmpty())
            return;
        QEventLoop loop;
        for (const QPointer<QThread> &t : workers)
            QObject::connect(t, &QThread::finished, &loop, &QEventLoop::quit);
        // one that ended before the connection would never wake the loop
        if (std::all_of(workers.cbegin(), workers.cend(), [](const QPointer<QThread> &t) { return !t || t->isFinished(); }))
            continue;
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
}

TWindowLoop::TWindowLoop(QWidget *form) : form_(form)
{
    ++windowLoops;
}

TWindowLoop::~TWindowLoop()
{
    if (--windowLoops > 0 || !heldClose)
        return;
    // closed from the event loop, not from inside the handler that ran this loop
    QPointer<QWidget> f = heldClose;
    heldClose = nullptr;
    QMetaObject::invokeMethod(f, [f] {
        if (f)
            f->close();
    }, Qt::QueuedConnection);
}

bool TWindowLoop::closing() const
{
    return heldClose == form_;
}

bool HoldCloseForWindowLoop(QWidget *form)
{
    if (windowLoops == 0)
        return false;
    StopFlag = true;
    heldClose = form;
    return true;
}
