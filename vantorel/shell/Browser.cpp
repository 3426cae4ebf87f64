/*
 * Opens a URL through a replaceable function kept in one static slot, falling back to the
 * desktop's default handler when none is set.
 */
#include "shell/Browser.h"

#include <QDesktopServices>

namespace {
UrlOpener &Opener()
{
    static UrlOpener opener;
    return opener;
}
} // namespace

bool OpenInBrowser(const QUrl &url)
{
    if (Opener())
        return Opener()(url);
    return QDesktopServices::openUrl(url);
}

UrlOpener SetUrlOpener(UrlOpener opener)
{
    UrlOpener old = std::move(Opener());
    Opener() = std::move(opener);
    return old;
}
