#pragma once
// Busy mode for one scope: the window is disabled on entry and enabled again on every way out,
// an exception included, so a failed run cannot leave the window disabled.
#include "shell/Reporting.h"
#include <optional>

// How busy mode is shown (EnableUI): the window installs it when it is made, so nothing below
// the window calls into it; without one EnableUI does nothing.
using BusyPresenter = void (*)(bool enabled);
void SetBusyPresenter(BusyPresenter presenter);

class TBusy {
public:
    TBusy() { EnableUI(false); }
    ~TBusy() { Leave(); }
    TBusy(const TBusy &) = delete;
    TBusy &operator=(const TBusy &) = delete;
    // Leaves busy mode before the scope ends (a result box is shown on an enabled window);
    // the second call and the destructor then do nothing.
    void Leave()
    {
        if (!on_)
            return;
        on_ = false;
        EnableUI(true);
    }

    // Busy mode outlives this guard: the work it started leaves it when it ends.
    void Release() { on_ = false; }

private:
    bool on_ = true;
};
