// The test's own clipboard owner.
#include "XClipboard.h"

#include <QMutex>
#include <atomic>
#include <chrono>
#include <thread>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// Holds the X connection, a 1×1 window that owns CLIPBOARD and the served text; the mutex guards
// text between the serving thread and setText or text on the test's thread.
struct XClipboard::Impl {
    Display *dpy = nullptr;
    Window win = 0;
    Atom clip = 0, utf8 = 0;
    bool owned = false;
    mutable QMutex mutex;
    QString text;
    std::atomic<bool> stop{false};
    std::thread thread;

    QString get() const
    {
        QMutexLocker l(&mutex);
        return text;
    }
    void serve()
    {
        // Polls with a 5 ms sleep so a set stop is seen within about that time.
        while (!stop) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type != SelectionRequest)
                    continue;
                const XSelectionRequestEvent &r = ev.xselectionrequest;
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = r.requestor;
                reply.xselection.selection = r.selection;
                reply.xselection.target = r.target;
                reply.xselection.time = r.time;
                reply.xselection.property = None;
                // Only UTF8_STRING and STRING requests get data; any other target is answered with
                // property None, a refusal.
                if (r.target == utf8 || r.target == XA_STRING) {
                    const QByteArray data = get().toUtf8();
                    XChangeProperty(dpy, r.requestor, r.property, r.target, 8, PropModeReplace,
                                    reinterpret_cast<const unsigned char *>(data.constData()), int(data.size()));
                    reply.xselection.property = r.property;
                }
                XSendEvent(dpy, r.requestor, False, 0, &reply);
                XFlush(dpy);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
};

XClipboard::XClipboard(const QString &text) : d(std::make_unique<Impl>())
{
    d->text = text;
    d->dpy = XOpenDisplay(nullptr);
    if (!d->dpy)
        return;
    d->win = XCreateSimpleWindow(d->dpy, DefaultRootWindow(d->dpy), 0, 0, 1, 1, 0, 0, 0);
    d->clip = XInternAtom(d->dpy, "CLIPBOARD", False);
    d->utf8 = XInternAtom(d->dpy, "UTF8_STRING", False);
    // Ownership is claimed once; after XSync owned records whether the claim held, which ok
    // reports.
    XSetSelectionOwner(d->dpy, d->clip, d->win, CurrentTime);
    XSync(d->dpy, False);
    d->owned = XGetSelectionOwner(d->dpy, d->clip) == d->win;
    // The serving thread starts last, once the display, window and atoms are set.
    d->thread = std::thread([this] { d->serve(); });
}

XClipboard::~XClipboard()
{
    // The thread is stopped and joined before the display is closed, so it is never inside an X
    // call when the connection goes.
    d->stop = true;
    if (d->thread.joinable())
        d->thread.join();
    if (d->dpy)
        XCloseDisplay(d->dpy);
}

bool XClipboard::ok() const { return d->owned; }
QString XClipboard::text() const { return d->get(); }
// Only the served text changes; ownership stays, and the next request gets the new text.
void XClipboard::setText(const QString &t)
{
    QMutexLocker l(&d->mutex);
    d->text = t;
}
