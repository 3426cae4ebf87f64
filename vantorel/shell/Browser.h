#pragma once
// Opens an address in the desktop's default browser. Tests replace the opener so that
// nothing is opened; the setter returns the previous one.
#include <QUrl>
#include <functional>

using UrlOpener = std::function<bool(const QUrl &url)>;
bool OpenInBrowser(const QUrl &url);
UrlOpener SetUrlOpener(UrlOpener opener);
