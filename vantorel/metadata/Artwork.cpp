#include "metadata/Artwork.h"
#include "Func.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

namespace {

// Writes bytes under a temporary name beside target, then renames it into place.
bool WriteWhole(const QString &target, const QByteArray &bytes, QString &error)
{
    QDir().mkpath(QFileInfo(target).absolutePath());
    QSaveFile f(target);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        error = QCoreApplication::translate("Artwork", "не удалось записать файл %1 (%2)").arg(target, f.errorString());
        return false;
    }
    return true;
}

// Renames file to carry ext when its own extension (lower case) differs; the name to go on with.
QString FixImageExt(const QString &file, const QString &ext)
{
    const QFileInfo fi(file);
    if (QLatin1Char('.') + fi.suffix().toLower() == ext)
        return file;
    const QString renamed = fi.path() + QLatin1Char('/') + fi.completeBaseName() + ext;
    if (QFileInfo::exists(renamed))
        QFile::remove(renamed);
    return RenameNoReplace(file, renamed) == 0 ? renamed : file;
}

bool WriteJpegOf(const QImage &pic, const QString &target, const JpegOptions &options, QString &error)
{
    const QByteArray bytes = EncodeJpeg(pic, options);
    if (bytes.isEmpty()) {
        error = QCoreApplication::translate("Artwork", "не удалось сжать картинку в JPEG");
        return false;
    }
    return WriteWhole(target, bytes, error);
}

// PngToJpg and GifToJpg: the picture decoded, then stored as JPEG.
bool ConvertToJpg(const char *routine, const QString &source, const QString &target, QImage *decoded)
{
    QImage pic;
    QString error;
    if (!ReadPicture(source, pic, &error) || !WriteJpegOf(pic, target, JpegOptions{}, error)) {
        LogError(QString::fromLatin1(routine) + QStringLiteral(": ") + error);
        return false;
    }
    if (decoded)
        *decoded = pic;
    return true;
}

} // namespace

QString SafeFileName(const QString &name)
{
    QString s = name;
    for (QChar &c : s) {
        switch (c.unicode()) {
        case '*': case '|': case '\\': case '/': case ':': case '"': case '<': case '>': case '?':
            c = QLatin1Char(' ');
            break;
        default:
            break;
        }
    }
    return s;
}

QString KindOfImage(const QString &file)
{
    QString error;
    const QString kind = ImageKind(file, error);
    if (kind.isEmpty())
        LogError(QStringLiteral("KindOfImage: ") + QCoreApplication::translate("Artwork", "не удалось прочитать файл %1 (%2)").arg(file, error));
    return kind;
}

// The name is cleaned here, not only by some callers: names made from Linux file names can
// hold ":" or "?", and a writer and the window must still agree on the file.
QString CoverPath(const QString &code, const QString &name)
{
    return AppDir + QStringLiteral("IMAGES/") + code + QLatin1Char('/') + SafeFileName(name) + QStringLiteral(".jpg");
}

QString ScreenshotPath(const QString &code, const QString &name, int n)
{
    return AppDir + QStringLiteral("IMAGES/") + code + QStringLiteral("/SCR/") + SafeFileName(name) + QLatin1Char('_')
        + QString::number(n) + QStringLiteral(".jpg");
}

QString CatalogArtPath(const QString &code, const QString &name, const QString &region)
{
    // The region comes from a site like the name: it never leads out of the folder either.
    return AppDir + QStringLiteral("IMAGES/") + code + QStringLiteral("/CAT/") + SafeFileName(name) + QLatin1Char('_')
        + SafeFileName(region) + QStringLiteral(".jpg");
}

QString ConvertedPath()
{
    return AppDir + QStringLiteral("TEMP/img_converted.jpg");
}

bool PngToJpg(const QString &source, const QString &target)
{
    return ConvertToJpg("PngToJpg", source, target, nullptr);
}

bool GifToJpg(const QString &source, const QString &target)
{
    return ConvertToJpg("GifToJpg", source, target, nullptr);
}

bool JPGResize(const QString &source, const QString &target, const JpegOptions &options, QString *why)
{
    // With why the caller shows the one message; without it each failure is logged by its routine.
    auto report = [why](const QString &routine, const QString &reason) {
        if (why)
            *why = reason;
        else
            LogError(routine + QStringLiteral(": ") + reason);
    };
    QString kindError;
    const QString kind = ImageKind(source, kindError);
    if (kind.isEmpty()) {
        report(QStringLiteral("KindOfImage"), QCoreApplication::translate("Artwork", "не удалось прочитать файл %1 (%2)").arg(source, kindError));
        return false;
    }
    const bool png = kind == QLatin1String(".png"), gif = kind == QLatin1String(".gif");
    if (!png && !gif && kind != QLatin1String(".jpg")) {
        if (why)
            *why = QCoreApplication::translate("Artwork", "файл не является картинкой JPEG, PNG или GIF");
        return false;
    }
    QString src = FixImageExt(source, kind);

    // A PNG or GIF that fits is stored as its intermediate JPEG; a bigger one is resampled
    // from the decoded original, so it is compressed only once.
    QImage pic;
    const QString converted = ConvertedPath();
    if (QFileInfo::exists(converted))
        QFile::remove(converted);
    if (png || gif) {
        const QString routine = png ? QStringLiteral("PngToJpg") : QStringLiteral("GifToJpg");
        QString reason;
        if (!ReadPicture(src, pic, &reason)) {
            report(routine, reason);
            return false;
        }
        if (pic.width() <= MaxArtWidth && pic.height() <= MaxArtHeight) {
            if (!WriteJpegOf(pic, converted, JpegOptions{}, reason)) {
                report(routine, reason);
                return false;
            }
            src = converted;
        }
    }
    if (!QFileInfo::exists(src))
        return false;
    if (pic.isNull() && !ReadPicture(src, pic, why))
        return false; // unreadable: nothing stored, nothing logged (the caller may say why)

    QString error;
    if (pic.width() <= MaxArtWidth && pic.height() <= MaxArtHeight) {
        QFile f(src);
        if (f.open(QIODevice::ReadOnly) && WriteWhole(target, f.readAll(), error))
            return true;
        if (error.isEmpty())
            error = QCoreApplication::translate("Artwork", "не удалось прочитать файл %1 (%2)").arg(src, f.errorString());
    } else {
        int w = 0, h = 0;
        StoredSize(pic.width(), pic.height(), w, h);
        const QImage resized = LanczosResize(pic, w, h);
        if (resized.isNull())
            error = QCoreApplication::translate("Artwork", "не хватает памяти для уменьшения картинки");
        else if (WriteJpegOf(resized, target, options, error))
            return true;
    }
    if (why) {
        *why = error;
        return false;
    }
    LogError(QStringLiteral("JPGResize: \r\nIN: ") + source + QStringLiteral("\r\n") + QStringLiteral("OUT: ") + target
             + QStringLiteral("\r\n") + QStringLiteral("KIND: ") + kind + QStringLiteral("\r\n") + QStringLiteral("MSG: ")
             + error);
    return false;
}
