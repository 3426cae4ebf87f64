/*
 * Keeps one busy presenter, read and written atomically; EnableUI forwards to it, or does nothing
 * when none is set.
 */
#include "shell/Busy.h"

#include <atomic>

namespace {
std::atomic<BusyPresenter> busyPresenter{nullptr};
} // namespace

void SetBusyPresenter(BusyPresenter presenter)
{
    busyPresenter = presenter;
}

void EnableUI(bool enabled)
{
    if (const BusyPresenter p = busyPresenter.load())
        p(enabled);
}
