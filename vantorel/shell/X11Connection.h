// One X display connection for a short piece of work, with X errors ignored meanwhile (the
// windows we look at may vanish or not be viewable yet). Include only from files kept apart
// from Qt's headers: Xlib's macros clash with Qt's names.
#pragma once

#include <QtGlobal>

#include <X11/Xlib.h>

class TXConnection {
public:
    TXConnection()
    {
        if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
            old_ = XSetErrorHandler(Ignore);
            dpy_ = XOpenDisplay(nullptr);
        }
    }
    ~TXConnection()
    {
        if (dpy_)
            XCloseDisplay(dpy_);
        if (old_)
            XSetErrorHandler(old_);
    }
    TXConnection(const TXConnection &) = delete;
    TXConnection &operator=(const TXConnection &) = delete;
    Display *get() const { return dpy_; }

private:
    static int Ignore(Display *, XErrorEvent *) { return 0; }
    Display *dpy_ = nullptr;
    int (*old_)(Display *, XErrorEvent *) = nullptr;
};
