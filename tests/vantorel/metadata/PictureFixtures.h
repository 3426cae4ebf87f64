// Pictures made by code for the picture tests: Qt writes JPEG and PNG; GIF is put together
// here byte by byte (Qt reads GIF but cannot write it).
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QList>
#include <QPainter>
#include <QString>

#include <zlib.h>

namespace pictures {

// A picture with some structure (gradient and a frame), so resampling has something to do.
inline QImage Pattern(int w, int h, QColor tint = QColor(200, 60, 40))
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y) {
        auto *line = reinterpret_cast<QRgb *>(img.scanLine(y));
        for (int x = 0; x < w; ++x)
            line[x] = qRgb((tint.red() + x * 255 / std::max(1, w)) % 256, (tint.green() + y * 255 / std::max(1, h)) % 256,
                           tint.blue());
    }
    QPainter p(&img);
    p.setPen(Qt::black);
    p.drawRect(0, 0, w - 1, h - 1);
    return img;
}

inline bool WriteBytes(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QByteArray ReadBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Saves img in format ("JPEG", "PNG") at path, whatever the path's extension says.
inline bool Save(const QImage &img, const QString &path, const char *format, int quality = 90)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && img.save(&f, format, quality);
}

inline QSize SizeOf(const QString &path)
{
    QImageReader r(path);
    return r.size();
}

// One frame of a GIF: every pixel takes colour index `index` of a two-colour table.
// The LZW stream sends a clear code after every two literals, so the code width stays at 3 bits.
inline QByteArray GifFrame(int w, int h, int index)
{
    QByteArray out;
    auto le16 = [&](int v) {
        out.append(char(v & 0xFF));
        out.append(char((v >> 8) & 0xFF));
    };
    out.append(',');
    le16(0);
    le16(0);
    le16(w);
    le16(h);
    out.append(char(0)); // no local table, not interlaced
    out.append(char(2)); // minimum code size
    QByteArray data;
    quint32 acc = 0;
    int bits = 0;
    auto put = [&](int code) {
        acc |= quint32(code) << bits;
        bits += 3;
        while (bits >= 8) {
            data.append(char(acc & 0xFF));
            acc >>= 8;
            bits -= 8;
        }
    };
    const qint64 n = qint64(w) * h;
    for (qint64 i = 0; i < n; ++i) {
        if (i % 2 == 0)
            put(4); // clear
        put(index);
    }
    put(5); // end
    if (bits > 0)
        data.append(char(acc & 0xFF));
    for (qsizetype i = 0; i < data.size(); i += 255) {
        const QByteArray block = data.mid(i, 255);
        out.append(char(block.size()));
        out.append(block);
    }
    out.append(char(0));
    return out;
}

// A GIF of version "87a" or "89a" with a two-colour table (c0, c1); frames give each frame's
// colour index. More than one frame needs "89a" (with a graphic control block per frame).
inline QByteArray Gif(const char *version, int w, int h, QColor c0, QColor c1, const QList<int> &frames)
{
    QByteArray out("GIF");
    out.append(version);
    out.append(char(w & 0xFF));
    out.append(char(w >> 8));
    out.append(char(h & 0xFF));
    out.append(char(h >> 8));
    out.append(char(0x80)); // global table of 2 entries
    out.append(char(0));
    out.append(char(0));
    for (const QColor &c : {c0, c1}) {
        out.append(char(c.red()));
        out.append(char(c.green()));
        out.append(char(c.blue()));
    }
    for (int f : frames) {
        if (frames.size() > 1)
            out.append(QByteArray("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8)); // 0.1 s per frame
        out.append(GifFrame(w, h, f));
    }
    out.append(';');
    return out;
}

// A PNG whose header claims w x h; the data after it is a few empty rows only.
inline QByteArray PngHeaderOnly(quint32 w, quint32 h)
{
    auto be32 = [](QByteArray &b, quint32 v) {
        for (int s = 24; s >= 0; s -= 8)
            b.append(char((v >> s) & 0xFF));
    };
    auto chunk = [&](QByteArray &out, const char *type, const QByteArray &data) {
        be32(out, quint32(data.size()));
        QByteArray td = QByteArray(type, 4) + data;
        out.append(td);
        be32(out, quint32(crc32(0, reinterpret_cast<const Bytef *>(td.constData()), uInt(td.size()))));
    };
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    be32(ihdr, w);
    be32(ihdr, h);
    ihdr.append(QByteArray("\x08\x02\x00\x00\x00", 5)); // 8-bit RGB
    chunk(png, "IHDR", ihdr);
    // One short data chunk: a reader that decoded before looking at the size would fail on it.
    QByteArray raw(64, '\0'), packed(128, '\0');
    uLongf n = uLongf(packed.size());
    compress(reinterpret_cast<Bytef *>(packed.data()), &n, reinterpret_cast<const Bytef *>(raw.constData()), uLong(raw.size()));
    chunk(png, "IDAT", packed.left(qsizetype(n)));
    chunk(png, "IEND", QByteArray());
    return png;
}

} // namespace pictures
