// A stand-in for an emulator (and, named *mount*, for a virtual-drive program) in the launch
// tests. It appends to "<its own path>.log": each argument, its working folder, and, with a
// display, the keys its window receives and the text a Ctrl+V paste would insert.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/select.h>
#include <unistd.h>

// Path of the log file, built in main from the executable's own path before the first Log call.
static std::string logPath;

// Opens, appends one line and closes the file on each call, so every line is already on disk if
// the process ends at any point; a failed open drops the line without notice.
static void Log(const std::string &line)
{
    if (FILE *f = std::fopen(logPath.c_str(), "a")) {
        std::fprintf(f, "%s\n", line.c_str());
        std::fclose(f);
    }
}

static std::string Paste(Display *dpy, Window w, Time t)
{
    const Atom clip = XInternAtom(dpy, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom prop = XInternAtom(dpy, "FAKE_EMU_PASTE", False);
    XConvertSelection(dpy, clip, utf8, prop, w, t);
    // The request must reach the server before polling starts, or no answer could arrive.
    XFlush(dpy);
    for (int i = 0; i < 500; ++i) {
        XEvent ev;
        if (XCheckTypedWindowEvent(dpy, w, SelectionNotify, &ev)) {
            if (ev.xselection.property == None)
                return "<none>";
            Atom type;
            int format;
            unsigned long n = 0, after = 0;
            unsigned char *data = nullptr;
            std::string text;
            // Deleting the property on read leaves it free for the next paste; the n items are
            // taken as bytes, which holds for 8-bit data.
            if (XGetWindowProperty(dpy, w, prop, 0, 1 << 20, True, AnyPropertyType, &type, &format, &n, &after, &data)
                    == Success
                && data) {
                text.assign(reinterpret_cast<char *>(data), n);
                XFree(data);
            }
            return text;
        }
        usleep(10000);
    }
    return "<timeout>";
}

int main(int argc, char **argv)
{
    char self[PATH_MAX] = {};
    // readlink writes no terminator; the zeroed buffer and the size minus one keep one. On failure
    // the process exits with 2 before any log exists.
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return 2;
    logPath = std::string(self) + ".log";
    for (int i = 1; i < argc; ++i)
        Log(std::string("ARG\t") + argv[i]);
    char cwd[PATH_MAX] = {};
    Log(std::string("CWD\t") + (getcwd(cwd, sizeof cwd) ? cwd : "?"));
    alarm(60); // never outlives a test run
    const char *display = std::getenv("DISPLAY");
    // A program whose path holds "mount", or a run without a display, records only its arguments
    // and folder before END.
    if (std::strstr(self, "mount") || !display || !*display) {
        Log("END");
        return 0;
    }
    Display *dpy = XOpenDisplay(nullptr);
    if (!dpy) {
        Log("NODISPLAY");
        return 0;
    }
    const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 200, 100, 0, 0, 0);
    const long pid = getpid();
    // Xlib reads format-32 property data as an array of long, hence pid is a long.
    XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char *>(&pid), 1);
    XSelectInput(dpy, w, KeyPressMask | KeyReleaseMask | FocusChangeMask | StructureNotifyMask);
    XMapWindow(dpy, w);
    // The map and property requests have been processed by the server before "WINDOW" is logged.
    XSync(dpy, False);
    Log("WINDOW");
    const int fd = ConnectionNumber(dpy);
    for (;;) {
        while (XPending(dpy)) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == FocusIn) {
                Log("FOCUS");
            } else if (ev.type == KeyPress || ev.type == KeyRelease) {
                // Index 0 gives the unshifted keysym, so Ctrl+V is logged as "+v".
                const KeySym sym = XLookupKeysym(&ev.xkey, 0);
                const char *name = XKeysymToString(sym);
                Log(std::string(ev.type == KeyPress ? "+" : "-") + (name ? name : "?"));
                if (ev.type == KeyPress && sym == XK_v && (ev.xkey.state & ControlMask))
                    Log("PASTE\t" + Paste(dpy, w, ev.xkey.time));
            }
        }
        fd_set in;
        FD_ZERO(&in);
        FD_SET(fd, &in);
        timeval tv{1, 0};
        // Waits up to one second for the connection to become readable, then drains the queue
        // again; the loop ends only when the process is killed.
        select(fd + 1, &in, nullptr, nullptr, &tv);
    }
}
