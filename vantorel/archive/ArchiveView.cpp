/*
 * Forwards archive display calls to hooks in the installed view, read through one atomic pointer.
 * Each call loads the pointer once and calls a hook only when both view and hook are set, so with
 * no view nothing happens and the filter is empty.
 */
#include "archive/ArchiveView.h"
#include "shell/Reporting.h"

#include <atomic>

namespace {
// Read from whichever thread runs the archive work; the window replaces it while none runs.
std::atomic<const TArchiveView *> installed{nullptr};
} // namespace

void SetArchiveView(const TArchiveView *view)
{
    // Only the pointer is kept, so the view must stay alive.
    installed = view;
}

void ArchiveProgress(qint64 value, qint64 maximum)
{
    if (const TArchiveView *v = installed.load(); v && v->archiveProgress)
        v->archiveProgress(value, maximum);
}

QString CurrentFileFilter()
{
    if (const TArchiveView *v = installed.load(); v && v->fileFilter)
        return v->fileFilter();
    return QString();
}

void ShowArchiveInfo(const QString &text)
{
    // Without a view, only ShowStatus still acts here.
    ShowInfoLabel(text);
    ShowStatus(text);
    LetWindowBreathe();
}

void MainProgress(qint64 value, qint64 maximum)
{
    if (const TArchiveView *v = installed.load(); v && v->mainProgress)
        v->mainProgress(value, maximum);
}

void ShowInfoLabel(const QString &text)
{
    if (const TArchiveView *v = installed.load(); v && v->infoLabel)
        v->infoLabel(text);
}

void LetWindowBreathe()
{
    if (const TArchiveView *v = installed.load(); v && v->breathe)
        v->breathe();
}
