// Storing big covers: what JPGResize does with a PNG larger than 469 x 680 (decode with the size
// check, Lanczos-3 to 469 wide, JPEG at quality 75, written under a temporary name and renamed),
// against ImageMagick's convert with a Lanczos filter on the same files, one process per file.
// Prints both times, the ratio, and how close the pictures are (PSNR against ImageMagick's own
// Lanczos output of the same size).
// Usage: vantorel_art_resize_bench <count> <work folder> <convert program>
#include "metadata/Artwork.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QProcess>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// A cover-like picture: gradients, shapes with hard edges, fine stripes and text.
QImage Cover(int i, int w, int h)
{
    // Hue steps 47 degrees per i. Shapes are placed modulo w - 300 and h - 300 (1300 and 1900 for
    // 1600 x 2200), so each one starts at least 300 px from the right and bottom edges.
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient g(0, 0, w, h);
    g.setColorAt(0, QColor::fromHsv((i * 47) % 360, 200, 230));
    g.setColorAt(1, QColor::fromHsv((i * 47 + 160) % 360, 255, 90));
    p.fillRect(img.rect(), g);
    for (int k = 0; k < 12; ++k) {
        p.setBrush(QColor::fromHsv((i * 13 + k * 31) % 360, 230, 250 - k * 9));
        p.setPen(QPen(Qt::black, 6));
        const int x = (i * 97 + k * 131) % (w - 300), y = (i * 53 + k * 173) % (h - 300);
        if (k % 2)
            p.drawEllipse(x, y, 180 + k * 10, 220 - k * 5);
        else
            p.drawRect(x, y, 240 - k * 7, 150 + k * 11);
    }
    // Two-pixel white lines every 6 px from h - 400 to below h - 200: 34 lines for h = 2200 (rows
    // 1800 to 1998).
    p.setPen(QPen(Qt::white, 2));
    for (int y = h - 400; y < h - 200; y += 6)
        p.drawLine(100, y, w - 100, y);
    QFont f;
    f.setPixelSize(140);
    f.setBold(true);
    p.setFont(f);
    p.setPen(Qt::white);
    p.drawText(QRect(0, 80, w, 300), Qt::AlignCenter, QStringLiteral("COVER %1").arg(i));
    // Painting ends before the image is returned.
    p.end();
    return img;
}

// Squares the red, green and blue differences, sums them and divides by 3 × width × height to get
// the MSE, then takes 10·log10(255² / MSE); an MSE of 1 gives 48.13 dB. Identical pictures give
// MSE 0 and are reported as 99 dB instead of infinity. The loop assumes both pictures are the same
// size, which main checks first.
double Psnr(const QImage &a, const QImage &b)
{
    const QImage x = a.convertToFormat(QImage::Format_RGB32), y = b.convertToFormat(QImage::Format_RGB32);
    double se = 0;
    for (int r = 0; r < x.height(); ++r) {
        const auto *p = reinterpret_cast<const QRgb *>(x.constScanLine(r));
        const auto *q = reinterpret_cast<const QRgb *>(y.constScanLine(r));
        for (int c = 0; c < x.width(); ++c) {
            const int dr = qRed(p[c]) - qRed(q[c]), dg = qGreen(p[c]) - qGreen(q[c]), db = qBlue(p[c]) - qBlue(q[c]);
            se += dr * dr + dg * dg + db * db;
        }
    }
    const double mse = se / (3.0 * x.width() * x.height());
    return mse == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mse);
}

// Reads with ReadPicture, gets the target size from StoredSize, resizes with Lanczos and encodes
// JPEG at quality 75. QSaveFile writes to a temporary file and replaces dst only on commit, so a
// failed store leaves dst as it was.
bool Store(const QString &src, const QString &dst)
{
    QImage pic;
    if (!ReadPicture(src, pic))
        return false;
    int w = 0, h = 0;
    StoredSize(pic.width(), pic.height(), w, h);
    const QByteArray bytes = EncodeJpeg(LanczosResize(pic, w, h), JpegOptions{75, false});
    QSaveFile f(dst);
    return !bytes.isEmpty() && f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.commit();
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s <count> <work folder> <convert program>\n", argv[0]);
        return 2;
    }
    // At least one cover, so the per-cover divisions at the end never divide by zero.
    const int count = std::max(1, atoi(argv[1]));
    const QString dir = QString::fromLocal8Bit(argv[2]);
    const QString convert = QString::fromLocal8Bit(argv[3]);
    QDir().mkpath(dir + "/in");
    QDir().mkpath(dir + "/ours");
    QDir().mkpath(dir + "/im");
    QDir().mkpath(dir + "/imsame");

    for (int i = 0; i < count; ++i) {
        const QString in = QStringLiteral("%1/in/%2.png").arg(dir).arg(i);
        // Inputs are made only when missing, so a rerun in the same folder reuses them. Making
        // them is never part of a timing.
        if (!QFile::exists(in) && !Cover(i, 1600, 2200).save(in, "PNG")) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(in));
            return 1;
        }
    }

    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i)
        if (!Store(QStringLiteral("%1/in/%2.png").arg(dir).arg(i), QStringLiteral("%1/ours/%2.jpg").arg(dir).arg(i))) {
            std::fprintf(stderr, "store failed on %d\n", i);
            return 1;
        }
    const qint64 ours = t.elapsed();

    // Starts one convert process per file and waits for each with no time limit. Returns -1 on the
    // first failure to finish or non-zero exit, otherwise the elapsed milliseconds for all files.
    auto runConvert = [&](const QString &geometry, const char *outDir) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < count; ++i) {
            QProcess p;
            p.start(convert, {QStringLiteral("%1/in/%2.png").arg(dir).arg(i), "-filter", "Lanczos", "-resize", geometry,
                              "-quality", "75", QStringLiteral("%1/%2/%3.jpg").arg(dir, QLatin1String(outDir)).arg(i)});
            if (!p.waitForFinished(-1) || p.exitCode() != 0) {
                std::fprintf(stderr, "convert failed on %d: %s\n", i, p.readAllStandardError().constData());
                return qint64(-1);
            }
        }
        return timer.elapsed();
    };
    // 469x680 fits the picture inside that box and keeps its shape: 1600 x 2200 becomes 469 wide
    // and 2200 × 469 / 1600 = 644.875 rows.
    const qint64 im = runConvert(QStringLiteral("469x680"), "im");
    if (im < 0)
        return 1;
    // The same geometry as ours (convert rounds 644.9 rows up), for comparing the pictures.
    if (runConvert(QStringLiteral("469x644!"), "imsame") < 0)
        return 1;

    double minPsnr = 1e9, sum = 0;
    for (int i = 0; i < count; ++i) {
        // Ours is compared with imsame, made at the same geometry, so every pixel has a
        // counterpart. Any size difference ends the run with 1.
        const QImage a(QStringLiteral("%1/ours/%2.jpg").arg(dir).arg(i)), b(QStringLiteral("%1/imsame/%2.jpg").arg(dir).arg(i));
        if (a.size() != b.size()) {
            std::fprintf(stderr, "sizes differ on %d\n", i);
            return 1;
        }
        const double v = Psnr(a, b);
        minPsnr = std::min(minPsnr, v);
        sum += v;
    }
    const QImage sample(QStringLiteral("%1/ours/0.jpg").arg(dir)), imSample(QStringLiteral("%1/im/0.jpg").arg(dir));
    std::printf("covers: %d PNG of 1600 x 2200 -> ours %d x %d, convert %d x %d\n", count, sample.width(),
                sample.height(), imSample.width(), imSample.height());
    std::printf("ours:    %lld ms (%.1f ms per cover)\n", ours, double(ours) / count);
    std::printf("convert: %lld ms (%.1f ms per cover)\n", im, double(im) / count);
    // ours is clamped to at least 1 ms so that the ratio never divides by zero.
    std::printf("ratio convert/ours: %.2f (>= 1 means ours is at least as fast)\n", double(im) / double(std::max<qint64>(ours, 1)));
    std::printf("PSNR against convert's Lanczos of the same size: min %.2f dB, mean %.2f dB\n", minPsnr, sum / count);
    return 0;
}
