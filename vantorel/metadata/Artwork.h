// Stored pictures: the folder layout under the program folder, picture kinds by content,
// and conversion of any fetched picture into a bounded JPEG. No widgets here.
#pragma once

#include <QString>

// Quality and smoothing of written JPEGs (the window reads them from its settings).
struct JpegOptions {
    int quality = 75;
    bool smooth = false;
};

// Blanks for the characters a file name cannot carry.
QString SafeFileName(const QString &name);

// ".jpg", ".png", ".gif" or ".unk" by the first bytes; empty when the file cannot be read.
QString KindOfImage(const QString &file);

// Stores source as a JPEG of at most 469 x 680 in target, written whole or not at all.
// True when target was written.
bool JPGResize(const QString &source, const QString &target, const JpegOptions &options);

// IMAGES/<code>/<name>.jpg, IMAGES/<code>/SCR/<name>_<n>.jpg, IMAGES/<code>/CAT/<name>_<region>.jpg
QString CoverPath(const QString &code, const QString &name);
QString ScreenshotPath(const QString &code, const QString &name, int n);
QString CatalogArtPath(const QString &code, const QString &name, const QString &region);
