// Finds the top-level window of a started program on X11 through _NET_WM_PID.
// Kept apart: Xlib's macros (None, Bool, Status...) clash with Qt's names.
#include "shell/FileOps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QList>
#include <QThread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include "shell/X11Connection.h"
#include <vector>

bool ProcessHasEnded(qint64 pid);
QList<qint64> ProcessFamily(qint64 pid);

namespace {
std::vector<Window> TopLevelWindows(Display *dpy)
{
    std::vector<Window> wins;
    const Window root = DefaultRootWindow(dpy);
    // Managed clients first: under a window manager the root's children are frames.
    const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", True);
    if (clientList != 0) {
        Atom type;
        int format;
        unsigned long count = 0, after = 0;
        unsigned char *data = nullptr;
        if (XGetWindowProperty(dpy, root, clientList, 0, 1 << 16, False, XA_WINDOW, &type, &format, &count, &after,
                               &data) == Success
            && data) {
            if (format == 32)
                for (unsigned long i = 0; i < count; ++i)
                    wins.push_back(reinterpret_cast<Window *>(data)[i]);
            XFree(data);
        }
    }
    if (wins.empty()) {
        Window r, parent;
        Window *children = nullptr;
        unsigned int n = 0;
        if (XQueryTree(dpy, root, &r, &parent, &children, &n) && children) {
            wins.assign(children, children + n);
            XFree(children);
        }
    }
    return wins;
}

long WindowPid(Display *dpy, Window w, Atom wmPid)
{
    Atom type;
    int format;
    unsigned long count = 0, after = 0;
    unsigned char *data = nullptr;
    long pid = 0;
    if (XGetWindowProperty(dpy, w, wmPid, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success
        && data) {
        if (format == 32 && count == 1)
            pid = reinterpret_cast<long *>(data)[0];
        XFree(data);
    }
    return pid;
}

unsigned long FindIn(Display *dpy, qint64 pid)
{
    const Atom wmPid = XInternAtom(dpy, "_NET_WM_PID", True);
    if (wmPid == 0)
        return 0;
    const QList<qint64> family = ProcessFamily(pid);
    for (Window w : TopLevelWindows(dpy)) {
        const long owner = WindowPid(dpy, w, wmPid);
        if (owner == 0 || !family.contains(owner))
            continue;
        XWindowAttributes attr;
        if (XGetWindowAttributes(dpy, w, &attr) && attr.map_state == IsViewable)
            return w;
    }
    return 0;
}

} // namespace

unsigned long FindProcessWindow(qint64 pid)
{
    TXConnection c;
    return c.get() ? FindIn(c.get(), pid) : 0;
}

// Stands for waiting until the program is ready for input: returns once its
// first window is shown, the program has ended, or limitMs has passed. The
// window keeps working meanwhile.
unsigned long WaitForProcessWindow(qint64 pid, int limitMs)
{
    TXConnection c;
    if (!c.get())
        return 0;
    QDeadlineTimer deadline(limitMs);
    for (;;) {
        if (const unsigned long w = FindIn(c.get(), pid))
            return w;
        if (ProcessHasEnded(pid) || deadline.hasExpired())
            return 0;
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
}
