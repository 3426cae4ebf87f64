// What the picture steps read from the window's options, shared by the window, the title
// editor and the catalog-cover worker's starter.
#pragma once

#include "metadata/Artwork.h"

class TMainForm;

// Quality (edtImgLvlCompress) and smoothing (chkImgSmooth) of stored JPEGs.
JpegOptions ArtJpegOptions(const TMainForm *f);

#include <QUrl>
#include <functional>

// Opens a web page or a file with the desktop's default program. Tests replace the opener
// (the previous one is returned); no test starts a browser.
using UrlOpener = std::function<bool(const QUrl &url)>;
bool OpenDesktopUrl(const QUrl &url);
UrlOpener SetUrlOpener(UrlOpener opener);
