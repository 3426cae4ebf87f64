#pragma once
// X11 side of the key script (Xlib's KeyCode type keeps it apart from Launch.h): raise and
// focus a window; press or release a key of the key script (17 Ctrl, 18 Alt, 13 Enter,
// 27 Esc, 'V'). Both false without a display or for any other key.
bool RaiseWindow(unsigned long window);
bool SendKey(int code, bool down);
