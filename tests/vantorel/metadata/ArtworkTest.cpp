/*
 * Tests the routines that store artwork: cleaning file names and building cover, screenshot and
 * catalog paths from them, telling an image's kind by its first bytes, and JPGResize. JPGResize
 * turns a JPEG, PNG or GIF into a JPEG no larger than 469 by 680, and when it refuses input it
 * leaves the existing file untouched. The Lanczos resampler is tested on its own at the end. The
 * fixture points the global AppDir at a fresh temporary folder and swaps the message presenter for
 * one that records each text. Tests can therefore check both the files written and exactly which
 * messages appeared; TearDown puts both globals back.
 */
#include "metadata/Artwork.h"
#include "Func.h"
#include "shell/Reporting.h"

#include "PictureFixtures.h"

#include <QDir>
#include <QBuffer>
#include <QDirIterator>
#include <QMap>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <zlib.h>

using namespace pictures;

namespace {

class ArtworkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temporary folder must exist before AppDir is pointed into it, or every path built
        // below would lead nowhere usable.
        ASSERT_TRUE(tmp.isValid());
        // The old AppDir is kept for TearDown. The trailing slash matters because P and the path
        // helpers append directly to AppDir.
        oldAppDir = AppDir;
        AppDir = tmp.path() + "/";
        // TEMP and IMAGES/SNES/SCR are made up front because the tests write sources into TEMP and
        // results under IMAGES/SNES without creating folders themselves.
        QDir(AppDir).mkpath("TEMP");
        QDir(AppDir).mkpath("IMAGES/SNES/SCR");
        // Only the text is recorded; caption and flags are dropped. Returning ID_OK lets every
        // message pass without a dialog, and the previous presenter is returned for TearDown.
        oldPresenter = SetMsgPresenter([this](const QString &t, const QString &, int) {
            msgs << t;
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        SetMsgPresenter(oldPresenter);
        AppDir = oldAppDir;
    }
    // Joins a relative path onto the temporary AppDir, so P("TEMP/a.gif") names a.gif inside that
    // test's own TEMP folder.
    QString P(const QString &rel) const { return AppDir + rel; }

    // Deleted with the fixture, and with it every file a test wrote.
    QTemporaryDir tmp;
    QString oldAppDir;
    MsgPresenter oldPresenter;
    // Message texts in the order they were shown; tests compare its size to count messages.
    QStringList msgs;
};

// A JPEG whose frame header is patched to claim w x h.
QByteArray JpegClaiming(int w, int h)
{
    // A real 16 by 16 JPEG is encoded first, so every part of the file except the patched size
    // bytes is valid.
    QByteArray bytes;
    {
        QImage img = Pattern(16, 16);
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        img.save(&buf, "JPEG");
    }
    // If the marker is not found the result is empty, and callers then write an empty file.
    const qsizetype sof = bytes.indexOf("\xFF\xC0");
    if (sof < 0)
        return QByteArray();
    // Height goes before width, each as high byte then low byte: 20000 is 0x4E20, stored as 0x4E
    // followed by 0x20.
    bytes[sof + 5] = char(h >> 8);
    bytes[sof + 6] = char(h & 0xFF);
    bytes[sof + 7] = char(w >> 8);
    bytes[sof + 8] = char(w & 0xFF);
    return bytes;
}

} // namespace

// Each forbidden character becomes exactly one space, so "Mario *|\/:"<>? World" keeps its length.
// Apostrophes, brackets and Cyrillic letters pass through, and "../../etc" loses its slashes, so
// it names no other folder.
TEST(ArtworkNames, SafeFileNameBlanksWhatAFileNameCannotCarryAndPathsStayInTheirFolder)
{
    const struct {
        QString in, out;
    } cases[] = {
        {"Mario *|\\/:\"<>? World", "Mario           World"},
        {"Марио: Мир / Часть 2", "Марио  Мир   Часть 2"},
        {"Rock 'n' Roll Racing (U)", "Rock 'n' Roll Racing (U)"},
        {"../../etc", ".. .. etc"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(SafeFileName(c.in), c.out) << qPrintable(c.in);

    // AppDir is set to a fixed "/prog/" so expected paths can be written out in full; it is
    // restored at the end of the test.
    const QString saved = AppDir;
    AppDir = "/prog/";
    const QString name = SafeFileName("A/B\\..\\C");
    // Covers go to IMAGES/<platform>/<name>.jpg, screenshots to its SCR folder with "_<number>",
    // and catalog art to CAT with "_<region>".
    EXPECT_EQ(CoverPath("NES", name), "/prog/IMAGES/NES/A B .. C.jpg");
    EXPECT_EQ(ScreenshotPath("NES", name, 12), "/prog/IMAGES/NES/SCR/A B .. C_12.jpg");
    EXPECT_EQ(CatalogArtPath("NES", SafeFileName("X: Y"), "Japan"), "/prog/IMAGES/NES/CAT/X  Y_Japan.jpg");
    // The region is cleaned as well: "../../x" becomes ".. .. x".
    EXPECT_EQ(CatalogArtPath("NES", "X", "../../x"), "/prog/IMAGES/NES/CAT/X_.. .. x.jpg");
    // a source that hands over the catalog name as it stands reaches the file the window shows
    for (const QString raw : {"A/B\\..\\C", "Zelda: Link?", "../../x"}) {
        EXPECT_EQ(CoverPath("NES", raw), CoverPath("NES", SafeFileName(raw))) << qPrintable(raw);
        EXPECT_EQ(ScreenshotPath("NES", raw, 3), ScreenshotPath("NES", SafeFileName(raw), 3)) << qPrintable(raw);
    }
    // Whatever name goes in, including one that starts with "../..", the file's folder must lie
    // under /prog/IMAGES/NES.
    for (const QString &p : {CoverPath("NES", name), ScreenshotPath("NES", name, 0), CoverPath("NES", "../../x")})
        EXPECT_TRUE(QFileInfo(p).absolutePath().startsWith("/prog/IMAGES/NES")) << qPrintable(p);
    AppDir = saved;
}

// Each file's extension disagrees with its content or is irrelevant, and only the bytes decide.
// The GIF, PNG and JPEG signatures give their kinds, while text that merely mentions PNG, an HTML
// page, an empty file and a lone 0xFF byte all give ".unk".
TEST_F(ArtworkTest, KindOfImageGoesByTheFirstBytes)
{
    const struct {
        const char *file;
        QByteArray bytes;
        const char *kind;
    } cases[] = {
        {"a.gif", QByteArray("GIF87a\x01\x00\x01\x00", 10), ".gif"},
        {"b.gif", QByteArray("GIF89a\x01\x00\x01\x00", 10), ".gif"},
        {"c.jpg", QByteArray("\x89PNG\r\n\x1a\n", 8), ".png"},
        {"d.png", QByteArray("\xFF\xD8\xFF\xE0", 4), ".jpg"},
        {"e.png", QByteArray("PNG is what this text says"), ".unk"},
        {"f.jpg", QByteArray("<html><body>Not found</body></html>"), ".unk"},
        {"g.jpg", QByteArray(), ".unk"},
        {"h.jpg", QByteArray("\xFF", 1), ".unk"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteBytes(P(c.file), c.bytes));
        EXPECT_EQ(KindOfImage(P(c.file)), c.kind) << c.file;
    }
    // Unknown content is not an error and raises no message. Only the missing file does: it
    // returns an empty string rather than ".unk" and shows exactly one message naming KindOfImage.
    EXPECT_TRUE(msgs.isEmpty());
    EXPECT_EQ(KindOfImage(P("missing.jpg")), QString());
    ASSERT_EQ(msgs.size(), 1);
    EXPECT_TRUE(msgs[0].contains("KindOfImage: ")) << qPrintable(msgs[0]);
}

TEST_F(ArtworkTest, StoredPicturesAreBoundedTo469By680)
{
    const struct {
        int w, h;
        const char *format;
        int outW, outH;
    } cases[] = {
        {300, 200, "JPEG", 300, 200},  // fits: copied unchanged
        {469, 680, "JPEG", 469, 680},  // exactly the limit
        {938, 1360, "JPEG", 469, 680}, // halved
        {200, 800, "JPEG", 469, 680},  // only too high: brought to 469 wide as well, height capped
        {1000, 500, "PNG", 469, 234},  // too wide: height by integer division
        {470, 100, "PNG", 469, 99},
    };
    // For the too-wide cases the height is scaled and rounded down: 1000x500 gives 500*469/1000 =
    // 234.5, stored as 234, and 470x100 gives 100*469/470 = 99.8, stored as 99.
    for (const auto &c : cases) {
        // Each source's extension matches its encoding, and each output is named by the input
        // size, so the six cases never share a file.
        const QString src = P(QStringLiteral("TEMP/in_%1x%2.%3").arg(c.w).arg(c.h).arg(c.format == QByteArray("PNG") ? "png" : "jpg"));
        const QString dst = P(QStringLiteral("IMAGES/SNES/out_%1x%2.jpg").arg(c.w).arg(c.h));
        ASSERT_TRUE(Save(Pattern(c.w, c.h), src, c.format));
        ASSERT_TRUE(JPGResize(src, dst, JpegOptions{})) << c.w << "x" << c.h;
        EXPECT_EQ(SizeOf(dst), QSize(c.outW, c.outH)) << c.w << "x" << c.h;
        EXPECT_EQ(KindOfImage(dst), ".jpg");
    }
    // The JPEG that fits is stored byte for byte.
    EXPECT_EQ(ReadBytes(P("IMAGES/SNES/out_300x200.jpg")), ReadBytes(P("TEMP/in_300x200.jpg")));
    EXPECT_TRUE(msgs.isEmpty()) << qPrintable(msgs.join('\n'));
    // Nothing but the stored pictures is left beside them (each is written under another name first).
    QStringList left = QDir(P("IMAGES/SNES")).entryList(QDir::Files);
    EXPECT_EQ(left.size(), 6) << qPrintable(left.join(' '));
}

// The source is a PNG named .jpg. JPGResize renames it to .png, replacing a stale file of that
// name, and stores a JPEG that keeps 120x90 because it already fits. The file at ConvertedPath
// also holds a JPEG.
TEST_F(ArtworkTest, APngNamedJpgIsRenamedConvertedAndStoredAsJpeg)
{
    const QImage img = Pattern(120, 90, QColor(10, 200, 30));
    ASSERT_TRUE(Save(img, P("TEMP/x.jpg"), "PNG"));
    // A file already sits at the name the rename will use; the check afterwards shows it was
    // replaced rather than left in the way.
    ASSERT_TRUE(WriteBytes(P("TEMP/x.png"), "stale file of the new name"));
    ASSERT_TRUE(JPGResize(P("TEMP/x.jpg"), P("IMAGES/SNES/Cover.jpg"), JpegOptions{}));
    EXPECT_FALSE(QFileInfo::exists(P("TEMP/x.jpg")));
    EXPECT_EQ(KindOfImage(P("TEMP/x.png")), ".png"); // the renamed source replaced the stale one
    EXPECT_EQ(KindOfImage(P("IMAGES/SNES/Cover.jpg")), ".jpg");
    EXPECT_EQ(SizeOf(P("IMAGES/SNES/Cover.jpg")), QSize(120, 90));
    EXPECT_EQ(KindOfImage(ConvertedPath()), ".jpg");
}

// The 600x700 case shrinks to width 469 and height 700*469/600 = 547.2, stored as 547. Every
// output must be red at its centre, the colour of the first frame.
TEST_F(ArtworkTest, GifOfEitherVersionIsStoredFromItsFirstFrame)
{
    const QColor red(220, 20, 20), blue(20, 20, 220);
    const struct {
        const char *name, *version;
        int w, h;
        QList<int> frames;
        QSize out;
    } cases[] = {
        {"old.gif", "87a", 40, 30, {0}, {40, 30}},
        {"new.gif", "89a", 40, 30, {0, 1, 1}, {40, 30}},     // animated: the first frame counts
        {"big.gif", "89a", 600, 700, {0, 1}, {469, 547}},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(WriteBytes(P(QString("TEMP/") + c.name), Gif(c.version, c.w, c.h, red, blue, c.frames)));
        const QString dst = P(QString("IMAGES/SNES/") + c.name + ".jpg");
        ASSERT_TRUE(JPGResize(P(QString("TEMP/") + c.name), dst, JpegOptions{})) << c.name;
        QImage out(dst);
        ASSERT_EQ(out.size(), c.out) << c.name;
        // The centre is sampled, away from the edges, and the thresholds leave room for JPEG
        // colour loss.
        const QColor mid = out.pixelColor(out.width() / 2, out.height() / 2);
        EXPECT_GT(mid.red(), 180) << c.name;
        EXPECT_LT(mid.blue(), 60) << c.name;
    }
    EXPECT_TRUE(msgs.isEmpty()) << qPrintable(msgs.join('\n'));
}

// Every case must fail and leave Old.jpg byte for byte as it was. The empty file, the text, the
// HTML page, the cut JPEG and the JPEG with a patched header fail silently. The cut PNG, the cut
// GIF and the huge PNG show one message naming the converter.
TEST_F(ArtworkTest, BadPicturesStoreNothingAndLeaveThePreviousCover)
{
    QByteArray jpeg, png;
    {
        QBuffer b(&jpeg);
        b.open(QIODevice::WriteOnly);
        Pattern(300, 400).save(&b, "JPEG");
    }
    {
        QBuffer b(&png);
        b.open(QIODevice::WriteOnly);
        Pattern(300, 400).save(&b, "PNG");
    }
    const struct {
        const char *name;
        QByteArray bytes;
        const char *message; // the routine whose message is shown; nullptr: silent
    } cases[] = {
        {"zero.jpg", QByteArray(), nullptr},
        {"text.png", QByteArray("PNG: just some text"), nullptr},
        {"page.jpg", QByteArray("<!DOCTYPE html><html>moved</html>"), nullptr},
        {"cut.jpg", jpeg.left(jpeg.size() / 2), nullptr},
        {"cut.png", png.left(png.size() / 2), "PngToJpg: "},
        {"cutgif.gif", Gif("89a", 50, 50, Qt::red, Qt::blue, {0}).left(30), "GifToJpg: "},
        {"huge.png", PngHeaderOnly(20000, 20000), "PngToJpg: картинка слишком велика: 20000 × 20000 точек"},
        {"huge.jpg", JpegClaiming(20000, 20000), nullptr},
    };
    // The existing cover is read before the loop so each case can prove it was not replaced, not
    // even in part.
    const QString cover = P("IMAGES/SNES/Old.jpg");
    ASSERT_TRUE(Save(Pattern(50, 60), cover, "JPEG"));
    const QByteArray before = ReadBytes(cover);
    for (const auto &c : cases) {
        // Cleared for each case, so a message is counted against the case that caused it.
        msgs.clear();
        ASSERT_TRUE(WriteBytes(P(QString("TEMP/") + c.name), c.bytes));
        EXPECT_FALSE(JPGResize(P(QString("TEMP/") + c.name), cover, JpegOptions{})) << c.name;
        EXPECT_EQ(ReadBytes(cover), before) << c.name;
        if (c.message) {
            ASSERT_EQ(msgs.size(), 1) << c.name;
            EXPECT_TRUE(msgs[0].contains(c.message)) << qPrintable(msgs[0]);
        } else {
            EXPECT_TRUE(msgs.isEmpty()) << c.name << qPrintable(msgs.join('\n'));
        }
    }
    // After all eight failures the folder holds only the old cover; no partial output or temporary
    // file is left.
    EXPECT_EQ(QDir(P("IMAGES/SNES")).entryList(QDir::Files), QStringList{"Old.jpg"});

    // Both readers refuse the oversized header by its size, before decoding.
    for (const char *name : {"TEMP/huge.png", "TEMP/huge.jpg"}) {
        QImage img;
        QString why;
        // ReadPicture is called directly here; each file must be refused with the Russian size
        // reason and an image left null.
        EXPECT_FALSE(ReadPicture(P(name), img, &why));
        EXPECT_EQ(why, "картинка слишком велика: 20000 × 20000 точек, выберите картинку меньшего размера") << name;
        EXPECT_TRUE(img.isNull());
    }
}

// IMAGES/blocked is a plain file, so IMAGES/blocked/x.jpg cannot be created. The one message must
// name JPGResize, then give IN, OUT, KIND and MSG on lines joined by CR LF. The text after "MSG: "
// is not checked.
TEST_F(ArtworkTest, AFailedWriteNamesSourceTargetKindAndReason)
{
    ASSERT_TRUE(Save(Pattern(900, 900), P("TEMP/big.jpg"), "JPEG"));
    ASSERT_TRUE(WriteBytes(P("IMAGES/blocked"), "a file where a folder should be"));
    const QString target = P("IMAGES/blocked/x.jpg");
    EXPECT_FALSE(JPGResize(P("TEMP/big.jpg"), target, JpegOptions{}));
    ASSERT_EQ(msgs.size(), 1);
    const QString expected = "JPGResize: \r\nIN: " + P("TEMP/big.jpg") + "\r\nOUT: " + target + "\r\nKIND: .jpg\r\nMSG: ";
    EXPECT_TRUE(msgs[0].contains(expected)) << qPrintable(msgs[0]);
}

TEST_F(ArtworkTest, QualityAndSmoothingReachTheEncoder)
{
    // Fine noise: quality and smoothing both change what is stored.
    QImage noise(500, 700, QImage::Format_RGB32);
    // A fixed seed and this linear step make the noise identical on every run. The seed's top
    // bytes feed red and green, and blue is a diagonal ramp.
    quint32 seed = 12345;
    for (int y = 0; y < noise.height(); ++y)
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            noise.setPixel(x, y, qRgb(int(seed >> 24), int((seed >> 16) & 0xFF), (x + y) & 0xFF));
        }
    ASSERT_TRUE(Save(noise, P("TEMP/noise.png"), "PNG"));
    const struct {
        const char *name;
        JpegOptions opt;
    } cases[] = {{"q20.jpg", {20, false}}, {"q95.jpg", {95, false}}, {"q95s.jpg", {95, true}}};
    QMap<QString, qint64> size;
    for (const auto &c : cases) {
        ASSERT_TRUE(JPGResize(P("TEMP/noise.png"), P(QString("IMAGES/SNES/") + c.name), c.opt));
        size[c.name] = QFileInfo(P(QString("IMAGES/SNES/") + c.name)).size();
        // 500x700 is scaled to width 469 and height 700*469/500 = 656.6, stored as 656.
        EXPECT_EQ(SizeOf(P(QString("IMAGES/SNES/") + c.name)), QSize(469, 656));
    }
    // At quality 20 the file must be less than half the size it has at 95.
    EXPECT_LT(size["q20.jpg"] * 2, size["q95.jpg"]);
    EXPECT_LT(size["q95s.jpg"], size["q95.jpg"]); // smoothing removes detail the encoder would keep
}

TEST(ArtworkResample, LanczosKeepsFlatAreasAndRingsAtEdges)
{
    // Left half grey 50, right half grey 200, shrunk by about 2.1: a windowed sinc overshoots on
    // both sides of the edge, a box or bilinear filter never does.
    QImage step(1000, 40, QImage::Format_RGB32);
    for (int y = 0; y < step.height(); ++y)
        for (int x = 0; x < step.width(); ++x)
            step.setPixel(x, y, x < 500 ? qRgb(50, 50, 50) : qRgb(200, 200, 200));
    // 1000 columns to 469 is a shrink of about 2.13; 40 rows become 19.
    const QImage out = LanczosResize(step, 469, 19);
    ASSERT_EQ(out.size(), QSize(469, 19));
    // The middle row, 9 of 0..18, is scanned for its darkest and brightest values. Ringing must
    // reach at least 3 below 50 and 3 above 200.
    int lo = 255, hi = 0;
    for (int x = 0; x < out.width(); ++x) {
        lo = std::min(lo, qRed(out.pixel(x, 9)));
        hi = std::max(hi, qRed(out.pixel(x, 9)));
    }
    EXPECT_LE(lo, 47);
    EXPECT_GE(hi, 203);
    // Columns 10 and 460 see only one grey under the filter, so exact equality shows that a flat
    // area comes back without drift.
    EXPECT_EQ(qRed(out.pixel(10, 9)), 50);   // far from the edge: unchanged
    EXPECT_EQ(qRed(out.pixel(460, 9)), 200);
    // Row 0 has neighbours on one side only; counting the absent ones as black would pull it below
    // 200.
    EXPECT_EQ(qRed(out.pixel(460, 0)), 200); // the border rows are not darkened by missing neighbours

    // The whole picture is resampled: a line at the far right edge is still there.
    QImage edge(2000, 100, QImage::Format_RGB32);
    edge.fill(Qt::white);
    for (int y = 0; y < 100; ++y)
        for (int x = 1994; x < 2000; ++x)
            edge.setPixel(x, y, qRgb(0, 0, 0));
    const QImage small = LanczosResize(edge, 469, 100);
    EXPECT_LT(qRed(small.pixel(468, 50)), 128);
    EXPECT_EQ(qRed(small.pixel(200, 50)), 255);
}
