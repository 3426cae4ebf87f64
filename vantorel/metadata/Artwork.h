// Stored pictures: the folder layout under the program folder, picture kinds by content,
// and conversion of any fetched picture into a bounded JPEG. No widgets here.
#pragma once

#include <QByteArray>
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
// The same without reporting: empty, with error set, when the file cannot be read.
QString ImageKind(const QString &file, QString &error);

// Stores source as a JPEG of at most 469 x 680 in target, written whole or not at all.
// True when target was written. With why, nothing is logged or shown: the reason of a failure
// (a Russian sentence) goes there for the caller's one message.
bool JPGResize(const QString &source, const QString &target, const JpegOptions &options, QString *why = nullptr);

// AppDir + IMAGES/<code>/<name>.jpg, IMAGES/<code>/SCR/<name>_<n>.jpg, IMAGES/<code>/CAT/<name>_<region>.jpg
// (the name, and the region, passed through SafeFileName).
QString CoverPath(const QString &code, const QString &name);
QString ScreenshotPath(const QString &code, const QString &name, int n);
QString CatalogArtPath(const QString &code, const QString &name, const QString &region);

class QImage;

// Stored pictures are at most this big.
constexpr int MaxArtWidth = 469;
constexpr int MaxArtHeight = 680;
// A picture whose header claims more pixels than this is refused before it is decoded.
constexpr qint64 MaxPicturePixels = 40'000'000;

// AppDir + "TEMP/img_converted.jpg": the JPEG a PNG or GIF becomes before it is stored.
QString ConvertedPath();

// Decodes a picture (kind by content) into 32-bit RGB, alpha drawn on white. Refuses,
// with a reason in error, a picture larger than MaxPicturePixels by its header, and a
// truncated or undecodable one. The first frame of an animation.
bool ReadPicture(const QString &file, QImage &out, QString *error = nullptr);

// Lanczos-3 windowed-sinc resampling of the whole picture to width x height (RGB888).
QImage LanczosResize(const QImage &source, int width, int height);

// JPEG bytes of picture with the given quality and smoothing; empty on failure.
QByteArray EncodeJpeg(const QImage &picture, const JpegOptions &options);

// Format conversion to JPEG (library default quality); errors are logged under their names.
bool PngToJpg(const QString &source, const QString &target);
bool GifToJpg(const QString &source, const QString &target);

// The size JPGResize gives a picture of size w x h (unchanged when it fits).
void StoredSize(int w, int h, int &outW, int &outH);
