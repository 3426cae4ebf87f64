/*
 * Checks the NES helpers end to end. Small builders make iNES, UNIF and FDS images in memory.
 * NesInfoBytes and NesInfo turn them into pipe-separated info text, and MapperText and
 * MapperTextUnsupported turn that text into the mapper column and its support flag. The list
 * helpers order those values for filters. The NesSplit fixture points AppDir at a temporary folder
 * and records every message shown, so SplitPrgChr and SeporatePRGCHR are judged by the files left
 * in TEMP and the errors they report.
 */
#include "Func.h"
#include "nes/NesHeader.h"
#include "shell/Reporting.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// Builds a 16-byte iNES header: PRG count in 16 KB units, CHR count in 8 KB units, flag bytes 6
// and 7, eight zero bytes, then bodySize zero bytes. The mapper comes from the high nibbles of b6
// and b7, so 0xA0 and 0x50 give 0x5A, which is 90.
QByteArray INes(quint8 prg16, quint8 chr8, quint8 b6, quint8 b7, int bodySize = 0)
{
    QByteArray h("NES\x1a", 4);
    h.append(char(prg16)).append(char(chr8)).append(char(b6)).append(char(b7));
    h.append(QByteArray(8, '\0'));
    h.append(QByteArray(bodySize, '\0'));
    return h;
}

// A UNIF chunk is a four-byte id, a little-endian 32-bit length, then data. The data may be
// shorter than len, so a chunk can claim more bytes than the image holds.
QByteArray Chunk(const char *id, quint32 len, const QByteArray &data = {})
{
    QByteArray c(id, 4);
    for (int i = 0; i < 4; ++i)
        c.append(char((len >> (8 * i)) & 0xFF));
    return c + data;
}

// A 32-byte UNIF header (the magic and 28 zero bytes) followed by the given chunks.
QByteArray Unif(const QByteArray &chunks)
{
    return QByteArray("UNIF") + QByteArray(28, '\0') + chunks;
}

// An image with no FDS header: a 0x01 byte, '*' and NINTENDO-HVC, padded with 40 zero bytes.
QByteArray FdsHeaderless()
{
    QByteArray b;
    b.append('\x01').append('*').append("NINTENDO-HVC").append(QByteArray(40, '\0'));
    return b;
}

struct InfoCase {
    const char *what;
    QByteArray image;
    QString info;
    QString shown; // mapper column
    bool unsupported;
};

} // namespace

TEST(NesInfo, HeadersGiveInfoTextAndMapperColumn)
{
    const QByteArray board = QByteArray("NES-TLROM") + '\0';
    // Info text is mapper|PRG KB|CHR KB, and UNIF (255) adds the board name as a fourth field. FDS
    // is 247, while an unrecognised or too-short image gives 256 with an empty board field, and
    // empty bytes give empty text. In the UNIF case 0x20000 reads as 128 KB and 0x2000 as 8 KB,
    // and the CHR0 chunk is still found behind 16 stray bytes.
    const InfoCase cases[] = {
        {"iNES MMC3", INes(2, 1, 0x40, 0x00, 16), "4|32|8", "[4] MMC3", false},
        {"byte 7 low bits ignored", INes(1, 0, 0x10, 0x08), "1|16|0", "[1] MMC1", false},
        {"high nibble from byte 7", INes(8, 16, 0xA0, 0x50), "90|128|128", "[90] HUMMER/JY BOARD", true},
        {"number without a name", INes(1, 1, 0x80, 0xF0), "248|16|8", "[248] ", true},
        {"UNIF", Unif(Chunk("MAPR", quint32(board.size()), board) + Chunk("PRG0", 0x20000) + QByteArray(16, 'x')
                      + Chunk("CHR0", 0x2000)),
         "255|128|8|NES-TLROM", "NES-TLROM", true},
        {"UNIF without chunks", Unif({}), "255|0|0|", "", true},
        {"FDS headerless", FdsHeaderless(), "247|0|0", "FDS", false},
        {"FDS header", QByteArray("FDS\x1a\x02") + QByteArray(11, '\0'), "247|0|0", "FDS", false},
        {"short NES", QByteArray("NES\x1a\x02\x01\x40", 7), "256|0|0|", "UNKNOWN", true},
        {"unknown", QByteArray(64, '\x55'), "256|0|0|", "UNKNOWN", true},
        {"empty", QByteArray(), "", "", true},
    };
    for (const InfoCase &c : cases) {
        SCOPED_TRACE(c.what);
        const QString info = NesInfoBytes(c.image);
        EXPECT_EQ(info.toStdString(), c.info.toStdString());
        // Empty info has no mapper column to check.
        if (info.isEmpty())
            continue;
        const QString shown = MapperText(info);
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_EQ(MapperTextUnsupported(shown), c.unsupported);
    }
}

TEST(NesInfo, UnifLengthRuleLaterChunksAndFirstBoard)
{
    // bytes 1 and 2 of the length: byte 2 counts 64 KB and wins when set; else byte 1 / 4
    EXPECT_EQ(ReadUnif(Unif(Chunk("PRG0", 0x8000))).prg, "32");
    // 0x12000 has byte 2 set to 1, so it reads as 64 KB and its byte 1 (0x20) is ignored. 0x80 has
    // byte 1 zero, so it reads as 0.
    EXPECT_EQ(ReadUnif(Unif(Chunk("PRG0", 0x12000))).prg, "64");
    EXPECT_EQ(ReadUnif(Unif(Chunk("PRG0", 0x80))).prg, "0");

    const QByteArray a = QByteArray("AAAA") + '\0';
    const QByteArray b = QByteArray("BBBB") + '\0';
    // A later PRG0 or CHR0 chunk replaces an earlier size (16 then 64, 16 then 8), while the first
    // MAPR board name is the one kept.
    const TUNFInfo u = ReadUnif(Unif(Chunk("PRG0", 0x4000) + Chunk("MAPR", 5, a) + Chunk("PRG0", 0x10000)
                                     + Chunk("MAPR", 5, b) + Chunk("CHR0", 0x4000) + Chunk("CHR0", 0x2000)));
    EXPECT_EQ(u.prg, "64");
    EXPECT_EQ(u.chr, "8");
    EXPECT_EQ(u.map, "AAAA");

    // a board name running to the end of the image is dropped
    EXPECT_EQ(ReadUnif(Unif(Chunk("MAPR", 4, "ABCD"))).map, "");
    // a chunk id whose length bytes do not fit is not read
    QByteArray cut = Unif({}) + "PRG0" + QByteArray("\x00\x00\x02", 3);
    EXPECT_EQ(ReadUnif(cut).prg, "0");
}

TEST(NesInfo, FileFormAndUnreadableFile)
{
    QTemporaryDir dir;
    const QString p = dir.filePath("x.nes");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(INes(2, 1, 0x40, 0));
    f.close();
    // The file form gives the same text as NesInfoBytes for the same header, and a missing file
    // throws EVantorel rather than returning empty text.
    EXPECT_EQ(NesInfo(p), "4|32|8");
    EXPECT_THROW(NesInfo(dir.filePath("missing.nes")), EVantorel);
}

TEST(NesMapper, NamesAndEverdriveSet)
{
    EXPECT_EQ(MapperName("0"), "[0] NROM");
    EXPECT_EQ(MapperName("99"), "[99] VS Uni/Dual- system");
    EXPECT_EQ(MapperName("79"), "[79] AVE/C&E/TXC BOARD");
    EXPECT_EQ(MapperName("253"), "[253] DRAGON BALL PIRATE");
    // A mapper number with no name keeps the bracketed number and a trailing space.
    EXPECT_EQ(MapperName("8"), "[8] ");

    int count = 0;
    for (int n = -1; n <= 300; ++n)
        count += EverdriveSupported(n);
    // Exactly 106 numbers from -1 to 300 count as supported, and the spot checks below pin some of
    // them.
    EXPECT_EQ(count, 106);
    for (int n : {0, 4, 64, 80, 91, 97, 101, 247})
        EXPECT_TRUE(EverdriveSupported(n)) << n;
    for (int n : {6, 63, 81, 90, 98, 248, 255, 256})
        EXPECT_FALSE(EverdriveSupported(n)) << n;
    EXPECT_TRUE(MapperTextUnsupported("[90] HUMMER/JY BOARD"));
    EXPECT_FALSE(MapperTextUnsupported("[4] MMC3"));
}

TEST(NesMapper, FilterListsSortNumerically)
{
    const QStringList infos = {"4|128|8", "1|16|0", "0|32|8", "255|1024| 128|X", "4|16|256", "247|0|0"};
    // The field index counts from 1 over the pipe-separated info. Values are deduplicated and
    // ordered as numbers, so 1024 follows 128, and ' 128' with its leading space still yields 128.
    EXPECT_EQ(NesSizeList(infos, 2), (QStringList{"0", "16", "32", "128", "1024"}));
    EXPECT_EQ(NesSizeList(infos, 3), (QStringList{"0", "8", "128", "256"}));
    // 247, 255 and 256 are dropped, leaving only numbered mappers in numeric order.
    EXPECT_EQ(NesMapperList({"0", "4", "247", "255", "256", "90"}),
              (QStringList{"[0] NROM", "[4] MMC3", "[90] HUMMER/JY BOARD"}));
}

class NesSplit : public ::testing::Test {
protected:
    // Points AppDir at the temporary folder with a TEMP subfolder and installs a presenter that
    // records each message text and answers ID_OK, so reported failures land in errors. TearDown
    // restores both.
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        oldAppDir = AppDir;
        AppDir = dir.path() + "/";
        QDir().mkpath(AppDir + "TEMP");
        old = SetMsgPresenter([this](const QString &text, const QString &, int) {
            errors << text;
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        SetMsgPresenter(old);
        AppDir = oldAppDir;
    }
    // Writes an iNES image whose PRG and CHR areas are each filled with one byte, so the split
    // output can be compared byte for byte.
    QString Image(const QString &name, int prg16, int chr8, char fillPrg, char fillChr)
    {
        QByteArray b = INes(quint8(prg16), quint8(chr8), 0, 0);
        b += QByteArray(prg16 * 16384, fillPrg) + QByteArray(chr8 * 8192, fillChr);
        const QString p = dir.filePath(name);
        QFile f(p);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(b);
        return p;
    }
    static QByteArray Read(const QString &p)
    {
        QFile f(p);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    QTemporaryDir dir;
    QString oldAppDir;
    MsgPresenter old;
    QStringList errors;
};

TEST_F(NesSplit, OneImageKeepsItsCaption)
{
    const QString img = Image("a.nes", 2, 1, 'P', 'C');
    // With one image, the output files take its caption as their name.
    EXPECT_EQ(SplitPrgChr({{"Game", img, 32, 8}}), "Game");
    EXPECT_EQ(Read(AppDir + "TEMP/Game_PRG.bin"), QByteArray(32768, 'P'));
    EXPECT_EQ(Read(AppDir + "TEMP/Game_CHR.bin"), QByteArray(8192, 'C'));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NesSplit, TwoImagesJoinInListOrder)
{
    const QString a = Image("a.nes", 1, 1, 'a', 'A');
    const QString b = Image("b.nes", 2, 2, 'b', 'B');
    // Two images give the name 2in1, with the PRG areas and the CHR areas each joined in list
    // order.
    EXPECT_EQ(SplitPrgChr({{"A", a, 16, 8}, {"B", b, 32, 16}}), "2in1");
    EXPECT_EQ(Read(AppDir + "TEMP/2in1_PRG.bin"), QByteArray(16384, 'a') + QByteArray(32768, 'b'));
    EXPECT_EQ(Read(AppDir + "TEMP/2in1_CHR.bin"), QByteArray(8192, 'A') + QByteArray(16384, 'B'));
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(NesSplit, UnifImageSplitsAtItsChunks)
{
    const QByteArray unif = Unif(Chunk("MAPR", 6, QByteArray("BOARD\0", 6)) + Chunk("PRG0", 16384, QByteArray(16384, 'P'))
                                 + Chunk("CHR0", 8192, QByteArray(8192, 'C')));
    const QString p = dir.filePath("u.unf");
    QFile f(p);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(unif);
    f.close();
    // For UNIF only the PRG0 and CHR0 chunk data is written out; the MAPR chunk is left behind.
    EXPECT_EQ(SplitPrgChr({{"U", p, 16, 8}}), "U");
    EXPECT_EQ(Read(AppDir + "TEMP/U_PRG.bin"), QByteArray(16384, 'P'));
    EXPECT_EQ(Read(AppDir + "TEMP/U_CHR.bin"), QByteArray(8192, 'C'));
    EXPECT_TRUE(errors.isEmpty());
}

// An image that cannot be split is refused with its reason before anything is written.
TEST_F(NesSplit, ImagesThatCannotBeSplitAreRefusedAndWriteNothing)
{
    QByteArray random(40000, '\0');
    for (int i = 0; i < random.size(); ++i)
        random[i] = char((i * 7919 + 13) % 251);
    // Byte 0 is set to 'x' so the image starts with neither the iNES nor the UNIF magic.
    random[0] = 'x';
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *reason;
    };
    // short.nes declares 32 KB PRG and 8 KB CHR but carries only 1000 bytes. cut.unf's PRG0 claims
    // 32768 bytes but holds 100, and stub.unf stops right after the magic.
    const Case cases[] = {
        {"garbage.nes", random, "не образ iNES и не UNIF"},
        {"short.nes", INes(2, 1, 0, 0, 1000), "короче, чем указано в заголовке"},
        {"cut.unf", Unif(Chunk("PRG0", 32768, QByteArray(100, 'P'))), "блок PRG0 выходит за конец файла"},
        {"noprg.unf", Unif(Chunk("CHR0", 4, "CCCC")), "нет блока PRG0"},
        {"stub.unf", QByteArray("UNIF"), "заголовок UNIF неполон"},
    };
    const QString good = Image("good.nes", 1, 1, 'g', 'G');
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        const QString p = dir.filePath(c.name);
        QFile f(p);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // alone and behind a good image: no part of either is left
        EXPECT_EQ(SplitPrgChr({{c.name, p, 32, 8}}), "");
        // The good image comes first, yet TEMP stays empty, because one failing image cancels the
        // whole split. Each call reports one error, hence two per case.
        EXPECT_EQ(SplitPrgChr({{"good", good, 16, 8}, {c.name, p, 32, 8}}), "");
        EXPECT_EQ(QDir(AppDir + "TEMP").entryList(QDir::Files), QStringList{});
        ASSERT_EQ(errors.size(), 2);
        EXPECT_TRUE(errors[0].startsWith(QString("Не удалось разделить на PRG и CHR: ") + c.name)) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(c.reason)) << errors[0].toStdString();
    }
    // an image that was not extracted at all
    errors.clear();
    // An entry with an empty path is refused with a single message.
    EXPECT_EQ(SplitPrgChr({{"lost.nes", QString(), 16, 8}}), "");
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("образ не извлечён"));
}

TEST_F(NesSplit, ShortImageIsLoggedAndWritesNoPart)
{
    const QString a = Image("a.nes", 1, 0, 'a', 'A');
    // The image ends at 16 + 16384 bytes, the offset passed here, so no 8192 CHR bytes follow. The
    // call fails, creates no CHR file and logs one message naming the function.
    EXPECT_FALSE(SeporatePRGCHR(a, AppDir + "TEMP/x_CHR.bin", 16 + 16384, 8192));
    EXPECT_FALSE(QFile::exists(AppDir + "TEMP/x_CHR.bin"));
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains("SeporatePRGCHR: ")) << errors[0].toStdString();
}
