// Key presses and window activation on X11, kept apart from Qt's headers (Xlib's macros clash).
#include "launch/XKeys.h"

#include <QtGlobal>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include "shell/X11Connection.h"

namespace {

KeySym SymOf(int code)
{
    switch (code) {
    case 17: return XK_Control_L;
    case 18: return XK_Alt_L;
    case 13: return XK_Return;
    case 27: return XK_Escape;
    case 'V': return XK_v;
    default: return NoSymbol;
    }
}
} // namespace

bool RaiseWindow(unsigned long window)
{
    TXConnection c;
    Display *dpy = c.get();
    if (!dpy || window == 0)
        return false;
    const Window w = window;
    // Under a window manager the request goes through it; without one, focus is set directly.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(dpy, "_NET_ACTIVE_WINDOW", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2; // from a pager-like tool: honoured without a user time
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(dpy, DefaultRootWindow(dpy), False, SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XRaiseWindow(dpy, w);
    XSetInputFocus(dpy, w, RevertToParent, CurrentTime);
    XSync(dpy, False);
    return true;
}

bool SendKey(int code, bool down)
{
    const KeySym sym = SymOf(code);
    if (sym == NoSymbol)
        return false;
    TXConnection c;
    Display *dpy = c.get();
    if (!dpy)
        return false;
    int ev = 0, err = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(dpy, &ev, &err, &major, &minor))
        return false;
    const ::KeyCode kc = XKeysymToKeycode(dpy, sym);
    if (kc == 0)
        return false;
    XTestFakeKeyEvent(dpy, kc, down ? True : False, CurrentTime);
    XSync(dpy, False);
    return true;
}
