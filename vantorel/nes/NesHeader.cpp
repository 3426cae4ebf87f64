/*
 * Reads NES ROM images as bytes and turns their headers into a pipe-separated info text: the iNES
 * mapper with PRG and CHR sizes, or a tag code for UNIF, FDS and unrecognised images. MapperText
 * and MapperTextUnsupported read that text back for the mapper column. They look names up in
 * kMappers and support in kEverdrive by binary search, so both tables must stay sorted by number.
 * NesSizeList and NesMapperList build filter entries from many such texts. LocatePrgChr finds
 * where PRG and CHR lie, and SplitPrgChr checks every image with it before SeporatePRGCHR copies
 * each part into TEMP and JoinFiles concatenates them for several images.
 */
#include "nes/NesHeader.h"
#include "Func.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <algorithm>
#include <map>

namespace {

// Pairs a mapper number with its display name; kMappers keeps these in strictly ascending n, which
// the std::lower_bound in MapperName relies on.
struct MapperEntry {
    int n;
    const char16_t *name;
};

// A number absent here, such as 8, is still shown by MapperName, only without a name after the
// brackets.
const MapperEntry kMappers[] = {
    {0, u"NROM"},
    {1, u"MMC1"},
    {2, u"UNROM"},
    {3, u"CNROM"},
    {4, u"MMC3"},
    {5, u"MMC5"},
    {6, u"FFE Rev. A"},
    {7, u"ANROM"},
    {9, u"MMC2"},
    {10, u"MMC4"},
    {11, u"Color Dreams"},
    {12, u"REX DBZ 5"},
    {13, u"CPROM"},
    {14, u"REX SL-1632"},
    {15, u"100-in-1"},
    {16, u"BANDAI 24C02"},
    {17, u"FFE Rev. B"},
    {18, u"JALECO SS880006"},
    {19, u"Namcot 106"},
    {21, u"Konami VRC2/VRC4 A"},
    {22, u"Konami VRC2/VRC4 B"},
    {23, u"Konami VRC2/VRC4 C"},
    {24, u"Konami VRC6 Rev. A"},
    {25, u"Konami VRC2/VRC4 D"},
    {26, u"Konami VRC6 Rev. B"},
    {27, u"CC-21 MI HUN CHE"},
    {32, u"IREM G-101"},
    {33, u"TC0190FMC/TC0350FMR"},
    {34, u"IREM I-IM/BNROM"},
    {35, u"Wario Land 2"},
    {36, u"TXC Policeman"},
    {37, u"PAL-ZZ SMB/TETRIS/NWC"},
    {38, u"Bit Corp."},
    {40, u"SMB2j FDS"},
    {41, u"CALTRON 6-in-1"},
    {42, u"BIO MIRACLE FDS"},
    {43, u"FDS SMB2j LF36"},
    {44, u"MMC3 BMC PIRATE A"},
    {45, u"MMC3 BMC PIRATE B"},
    {46, u"RUMBLESTATION 15-in-1"},
    {47, u"NES-QJ SSVB/NWC"},
    {48, u"TAITO TCxxx"},
    {49, u"MMC3 BMC PIRATE C"},
    {50, u"SMB2j FDS Rev. A"},
    {51, u"11-in-1 BALL SERIES"},
    {52, u"MMC3 BMC PIRATE D"},
    {53, u"SUPERVISION 16-in-1"},
    {57, u"SIMBPLE BMC PIRATE A"},
    {58, u"SIMBPLE BMC PIRATE B"},
    {60, u"SIMBPLE BMC PIRATE C"},
    {61, u"20-in-1 KAISER Rev. A"},
    {62, u"700-in-1"},
    {64, u"TENGEN RAMBO1"},
    {65, u"IREM-H3001"},
    {66, u"MHROM"},
    {67, u"SUNSOFT-FZII"},
    {68, u"Sunsoft Mapper #4"},
    {69, u"SUNSOFT-5/FME-7"},
    {70, u"BA KAMEN DISCRETE"},
    {71, u"CAMERICA BF9093"},
    {72, u"JALECO JF-17"},
    {73, u"KONAMI VRC3"},
    {74, u"TW MMC3+VRAM Rev. A"},
    {75, u"KONAMI VRC1"},
    {76, u"NAMCOT 108 Rev. A"},
    {77, u"IREM LROG017"},
    {78, u"Irem 74HC161/32"},
    {79, u"AVE/C&E/TXC BOARD"},
    {80, u"TAITO X1-005 Rev. A"},
    {82, u"TAITO X1-017"},
    {83, u"YOKO VRC Rev. B"},
    {85, u"KONAMI VRC7"},
    {86, u"JALECO JF-13"},
    {87, u"74*139/74 DISCRETE"},
    {88, u"NAMCO 3433"},
    {89, u"SUNSOFT-3"},
    {90, u"HUMMER/JY BOARD"},
    {91, u"EARLY HUMMER/JY BOARD"},
    {92, u"JALECO JF-19"},
    {93, u"SUNSOFT-3R"},
    {94, u"HVC-UN1ROM"},
    {95, u"NAMCOT 108 Rev. B"},
    {96, u"BANDAI OEKAKIDS"},
    {97, u"IREM TAM-S1"},
    {99, u"VS Uni/Dual- system"},
    {103, u"FDS DOKIDOKI FULL"},
    {105, u"NES-EVENT NWC1990"},
    {106, u"SMB3 PIRATE A"},
    {107, u"MAGIC CORP A"},
    {108, u"FDS UNROM BOARD"},
    {112, u"ASDER/NTDEC BOARD"},
    {113, u"HACKER/SACHEN BOARD"},
    {114, u"MMC3 SG PROT. A"},
    {115, u"MMC3 PIRATE A"},
    {116, u"MMC1/MMC3/VRC PIRATE"},
    {117, u"FUTURE MEDIA BOARD"},
    {118, u"TSKROM"},
    {119, u"NES-TQROM"},
    {120, u"FDS TOBIDASE"},
    {121, u"MMC3 PIRATE PROT. A"},
    {123, u"MMC3 PIRATE H2288"},
    {125, u"FDS LH32"},
    {132, u"TXC/MGENIUS 22111"},
    {133, u"SA72008"},
    {134, u"MMC3 BMC PIRATE"},
    {136, u"TCU02"},
    {137, u"S8259D"},
    {138, u"S8259B"},
    {139, u"S8259C"},
    {140, u"JALECO JF-11/14"},
    {141, u"S8259A"},
    {142, u"UNLKS7032"},
    {143, u"TCA01"},
    {144, u"AGCI 50282"},
    {145, u"SA72007"},
    {146, u"SA0161M"},
    {147, u"TCU01"},
    {148, u"SA0037"},
    {149, u"SA0036"},
    {150, u"S74LS374N"},
    {153, u"BANDAI SRAM"},
    {157, u"BANDAI BARCODE"},
    {159, u"BANDAI 24C01"},
    {160, u"SA009"},
    {166, u"SUBOR Rev. A"},
    {167, u"SUBOR Rev. B"},
    {176, u"BMCFK23C"},
    {192, u"TW MMC3+VRAM Rev. B"},
    {193, u"NTDEC TC-112"},
    {194, u"TW MMC3+VRAM Rev. C"},
    {195, u"TW MMC3+VRAM Rev. D"},
    {198, u"TW MMC3+VRAM Rev. E"},
    {206, u"NAMCOT 108 Rev. C"},
    {207, u"TAITO X1-005 Rev. B"},
    {219, u"UNLA9746"},
    {220, u"Debug Mapper"},
    {221, u"UNLN625092"},
    {226, u"BMC 22+20-in-1"},
    {230, u"BMC Contra+22-in-1"},
    {232, u"BMC QUATTRO"},
    {233, u"BMC 22+20-in-1 RST"},
    {234, u"BMC MAXI"},
    {238, u"UNL6035052"},
    {243, u"S74LS374NA"},
    {244, u"DECATHLON"},
    {246, u"FONG SHEN BANG"},
    {252, u"SAN GUO ZHI PIRATE"},
    {253, u"DRAGON BALL PIRATE"},
};

// Mapper numbers that EverdriveSupported accepts; std::binary_search needs this list in ascending
// order, so a new number goes in its sorted place.
const int kEverdrive[] = {
    0, 1, 2, 3, 4, 5, 7, 9, 10, 11, 12, 13, 15, 16, 18, 19, 21, 22, 23, 24, 25, 26, 28, 32, 33, 34, 36, 38, 40, 41, 42, 47, 48, 57, 58, 61, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 82, 86, 87, 88, 89, 91, 92, 93, 94, 95, 96, 97, 99, 101, 107, 112, 113, 115, 118, 119, 133, 140, 151, 152, 154, 158, 178, 180, 182, 184, 185, 188, 189, 191, 193, 200, 201, 203, 205, 206, 207, 212, 219, 220, 231, 232, 240, 241, 242, 243, 245, 246, 247};

// True when sig, without its terminating NUL, appears byte for byte at pos; a negative pos, or one
// that would run past the end, gives false instead of reading outside b, so callers may probe any
// offset.
bool At(const QByteArray &b, qsizetype pos, const char *sig)
{
    const qsizetype len = qsizetype(qstrlen(sig));
    return pos >= 0 && pos + len <= b.size() && std::equal(sig, sig + len, b.constData() + pos);
}

// Reads as unsigned so bytes of 0x80 and above don't turn negative; the index is not checked, so
// callers keep i inside b.
quint8 Byte(const QByteArray &b, qsizetype i) { return quint8(b[i]); }

// Length bytes 1 and 2 of a chunk, in KB.
QString ChunkKB(const QByteArray &b, qsizetype i)
{
    const int l1 = Byte(b, i + 5);
    const int l2 = Byte(b, i + 6);
    // Bytes 5 and 6 are the second and third bytes of the little-endian length after the four-byte
    // id, worth 256 bytes and 64 KB each. When byte 6 is set only it counts; otherwise byte 5 over
    // 4 gives KB. Example: length 0x8000 has byte 5 = 0x80 and byte 6 = 0, so 128 / 4 = 32; length
    // 0x20000 has byte 6 = 2, so 2 * 64 = 128.
    return QString::number((l2 != 0 || l1 == 0) ? l2 * 64 : l1 / 4);
}

// The folder name is appended to AppDir directly, with no separator added.
QString TempDir() { return AppDir + QStringLiteral("TEMP/"); }

} // namespace

// The mapper number takes its high nibble from byte 7 and its low nibble from the high nibble of
// byte 6; example: b6 = 0x10 and b7 = 0x40 give 0x40 | 0x01 = 65.
QString GetMapNum(quint8 b6, quint8 b7) { return QString::number((b7 & 0xF0) | (b6 >> 4)); }

// Scans every byte offset for chunk ids instead of walking chunk lengths, so an id inside chunk
// data also matches, and a later PRG0 or CHR0 overwrites an earlier one. Sizes start as "0" for an
// image without those chunks.
TUNFInfo ReadUnif(const QByteArray &b)
{
    TUNFInfo r{QStringLiteral("0"), QStringLiteral("0"), QString()};
    bool mapr = false;
    // Stopping 8 bytes before the end keeps ChunkKB's reads at i + 5 and i + 6, and the name start
    // at i + 8, inside b.
    for (qsizetype i = 0; i + 8 <= b.size(); ++i) {
        if (At(b, i, "PRG0")) {
            r.prg = ChunkKB(b, i);
        } else if (At(b, i, "CHR0")) {
            r.chr = ChunkKB(b, i);
        } else if (!mapr && At(b, i, "MAPR")) {
            mapr = true;
            const qsizetype end = b.indexOf('\0', i + 9);
            if (end >= 0)
                r.map = QString::fromLatin1(b.constData() + i + 8, end - (i + 8));
        }
    }
    return r;
}

// Detection order matters: an iNES signature wins over the others, then UNIF, then the two FDS
// forms. The tag codes 255, 247 and 256 in the first field mark UNIF, FDS and unrecognised images
// for MapperText and the filters.
QString NesInfoBytes(const QByteArray &b)
{
    if (b.isEmpty())
        return QString();
    // Eight bytes are required because bytes 4 to 7 are read. PRG counts 16 KB units and CHR 8 KB
    // units: byte 4 = 2 and byte 5 = 1 give "…|32|8".
    if (b.size() >= 8 && At(b, 0, "NES"))
        return GetMapNum(Byte(b, 6), Byte(b, 7)) + QLatin1Char('|') + QString::number(Byte(b, 4) * 16)
            + QLatin1Char('|') + QString::number(Byte(b, 5) * 8);
    if (At(b, 0, "UNIF")) {
        const TUNFInfo u = ReadUnif(b);
        return QStringLiteral("255|") + u.prg + QLatin1Char('|') + u.chr + QLatin1Char('|') + u.map;
    }
    // An FDS image is recognised either by "NINTENDO-HVC" at offset 2 or by an "FDS" signature at
    // the start.
    if (At(b, 2, "NINTENDO-HVC") || At(b, 0, "FDS"))
        return QStringLiteral("247|0|0");
    return QStringLiteral("256|0|0|");
}

// Reads the whole file into memory before parsing; an empty file yields an empty info text rather
// than an error.
QString NesInfo(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось открыть %1: %2").arg(path, f.errorString()));
    const QByteArray data = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось прочитать %1: %2").arg(path, f.errorString()));
    return NesInfoBytes(data);
}

// n is trimmed only for parsing and appears as given inside the brackets. Example: "4" gives "[4]
// MMC3", "8" gives "[8] " because no entry has 8, and a non-number like "x" gives "[x] ".
QString MapperName(const QString &n)
{
    bool ok = false;
    const int num = n.trimmed().toInt(&ok);
    QString name;
    if (ok) {
        // lower_bound lands on the first entry not below num; the equality check rejects that
        // neighbour when num itself is not listed.
        const auto it = std::lower_bound(std::begin(kMappers), std::end(kMappers), num,
                                         [](const MapperEntry &e, int v) { return e.n < v; });
        if (it != std::end(kMappers) && it->n == num)
            name = QString::fromUtf16(it->name);
    }
    return QLatin1Char('[') + n + QStringLiteral("] ") + name;
}

bool EverdriveSupported(int n)
{
    // The range check turns away numbers outside 0 to 247 before the search; a number inside that
    // range must still be listed in kEverdrive.
    return n >= 0 && n <= 247 && std::binary_search(std::begin(kEverdrive), std::end(kEverdrive), n);
}

QString MapperText(const QString &info)
{
    // split always returns at least one element, so f[0] exists even for an empty info text, which
    // falls through to MapperName as "[] ".
    const QStringList f = info.split(QLatin1Char('|'));
    const QString &m = f[0];
    if (m == QLatin1String("255"))
        return f.size() > 3 ? f[3] : QString();
    if (m == QLatin1String("256"))
        return QStringLiteral("UNKNOWN");
    if (m == QLatin1String("247"))
        return QStringLiteral("FDS");
    return MapperName(m);
}

// Reads back MapperText's output. Texts without ']' are UNIF board names or "UNKNOWN" and count as
// unsupported, except "FDS". Example: "[4] MMC3" parses 4, which kEverdrive lists, so false; "[6]
// FFE Rev. A" gives 6, not listed, so true.
bool MapperTextUnsupported(const QString &t)
{
    const qsizetype close = t.indexOf(QLatin1Char(']'));
    if (close < 0)
        return t != QLatin1String("FDS");
    bool ok = false;
    const int n = t.mid(1, close - 1).toInt(&ok);
    // A ']' alone is not enough: the text must also start with '[' and hold a number between the
    // brackets.
    return !t.startsWith(QLatin1Char('[')) || !ok || !EverdriveSupported(n);
}

// Values are deduplicated in first-seen order, then sorted stably by numeric value. Example: field
// 2 of "4|32|8", "0|16|0" and "1|32|0" collects "32" and "16", and the sort yields "16", "32".
// Text that isn't a number counts as 0 and keeps its first-seen place among the zeros.
QStringList NesSizeList(const QStringList &infos, int field)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &info : infos) {
        const QStringList f = info.split(QLatin1Char('|'));
        // Info texts too short for the field are skipped rather than adding an empty value; field
        // counts from 1.
        if (f.size() < field)
            continue;
        const QString v = f[field - 1].trimmed();
        if (!seen.contains(v)) {
            seen.insert(v);
            out << v;
        }
    }
    std::stable_sort(out.begin(), out.end(), [](const QString &a, const QString &b) {
        return a.toLongLong() < b.toLongLong();
    });
    return out;
}

// Drops the UNIF, unknown and FDS tag codes; entries are neither deduplicated nor reordered here,
// so the caller's order and distinctness carry through.
QStringList NesMapperList(const QStringList &mappers)
{
    QStringList out;
    for (const QString &m : mappers)
        if (m != QLatin1String("255") && m != QLatin1String("256") && m != QLatin1String("247"))
            out << MapperName(m);
    return out;
}

bool SeporatePRGCHR(const QString &source, const QString &target, qint64 offset, qint64 count)
{
    return Guard("SeporatePRGCHR", [&] {
        QFile in(source);
        if (!in.open(QIODevice::ReadOnly))
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось открыть %1: %2").arg(source, in.errorString()));
        // Negative ranges are refused before seeking. A count of 0 reads nothing and still creates
        // an empty target, which is how a UNIF image without CHR0 gets its CHR file.
        if (offset < 0 || count < 0 || !in.seek(offset))
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось перейти в %1 к смещению %2").arg(source).arg(offset));
        // A short read means the range runs past the file's end, and it is refused instead of
        // writing a truncated part.
        const QByteArray data = in.read(count);
        if (data.size() != count)
            throw EVantorel(QCoreApplication::translate("NesHeader", "Ошибка чтения: в %1 только %2 из %3 байт от смещения %4")
                                .arg(source).arg(data.size()).arg(count).arg(offset));
        QFile out(target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось создать %1: %2").arg(target, out.errorString()));
        // Flushing here lets a write that fails to reach the file raise an error before out
        // closes.
        if (out.write(data) != data.size() || !out.flush())
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось записать %1: %2").arg(target, out.errorString()));
    });
}

// Files are appended in list order. The first failure stops the loop and is logged, so the return
// value counts only files fully appended; the caller compares it with names.size(). Whatever was
// written so far stays in TEMP.
int JoinFiles(const QStringList &names, const QString &target)
{
    int joined = 0;
    try {
        QFile out(TempDir() + target);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось создать %1: %2").arg(out.fileName(), out.errorString()));
        for (const QString &n : names) {
            // A relative name is resolved inside TEMP, where SeporatePRGCHR puts the per-image
            // parts.
            QFile in(QFileInfo(n).isAbsolute() ? n : TempDir() + n);
            if (!in.open(QIODevice::ReadOnly))
                throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось открыть %1: %2").arg(in.fileName(), in.errorString()));
            const QByteArray data = in.readAll();
            if (out.write(data) != data.size())
                throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось записать %1: %2").arg(out.fileName(), out.errorString()));
            ++joined;
        }
        if (!out.flush())
            throw EVantorel(QCoreApplication::translate("NesHeader", "Не удалось записать %1: %2").arg(out.fileName(), out.errorString()));
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(e.what()));
    }
    return joined;
}

namespace {
// The byte at at is least significant: bytes 00 80 00 00 give 0x8000 = 32768. The caller keeps at
// + 3 inside b.
quint32 LittleEndian32(const QByteArray &b, qsizetype at)
{
    quint32 v = 0;
    for (int i = 3; i >= 0; --i)
        v = (v << 8) | quint8(b[at + i]);
    return v;
}
} // namespace

TPrgChrParts LocatePrgChr(const QByteArray &b, int prgKB, int chrKB)
{
    TPrgChrParts r;
    if (b.size() >= 16 && At(b, 0, "NES")) {
        // A row without a PRG size takes both sizes from the header, so a CHR size given alone is
        // ignored.
        if (prgKB <= 0) {
            prgKB = Byte(b, 4) * 16;
            chrKB = Byte(b, 5) * 8;
        }
        r.prgOffset = 16;
        // Converting to qint64 before multiplying keeps large KB counts from overflowing int.
        r.prgSize = qint64(prgKB) * 1024;
        r.chrOffset = r.prgOffset + r.prgSize;
        r.chrSize = qint64(qMax(0, chrKB)) * 1024;
        // Example: 32 KB PRG and 8 KB CHR put CHR at 16 + 32768 = 32784 and need at least 32784 +
        // 8192 = 40976 bytes; bytes past that end are not checked.
        if (r.chrOffset + r.chrSize > b.size())
            r.error = QCoreApplication::translate("NesHeader", "образ короче, чем указано в заголовке (%1 байт вместо %2)")
                          .arg(b.size())
                          .arg(r.chrOffset + r.chrSize);
        return r;
    }
    if (At(b, 0, "UNIF")) {
        // header of 32 bytes, then chunks: id, 32-bit length, data
        bool prg = false;
        qsizetype pos = 32;
        // The first chunk starts at 32; a shorter file would skip the loop without a word, so it
        // gets its own error.
        if (b.size() < pos)
            r.error = QCoreApplication::translate("NesHeader", "заголовок UNIF неполон");
        // Each step needs the 8-byte id and length; trailing bytes shorter than that are ignored.
        while (r.error.isEmpty() && pos + 8 <= b.size()) {
            // len and data are qint64, so a length near 4 GiB adds to the offset without overflow.
            const qint64 len = LittleEndian32(b, pos + 4);
            const qint64 data = qint64(pos) + 8;
            // A chunk whose data overruns the file stops the walk, and the error names its 4-byte
            // id.
            if (data + len > b.size()) {
                r.error = QCoreApplication::translate("NesHeader", "блок %1 выходит за конец файла")
                              .arg(QString::fromLatin1(b.constData() + pos, 4));
            } else if (At(b, pos, "PRG0")) {
                prg = true;
                r.prgOffset = data;
                r.prgSize = len;
            } else if (At(b, pos, "CHR0")) {
                r.chrOffset = data;
                r.chrSize = len;
            }
            // Jumps past this chunk's data. A later PRG0 or CHR0 replaces an earlier one, and an
            // image with no CHR0 keeps CHR at offset and size 0.
            pos = qsizetype(data + len);
        }
        if (r.error.isEmpty() && !prg)
            r.error = QCoreApplication::translate("NesHeader", "в образе UNIF нет блока PRG0");
        return r;
    }
    r.error = QCoreApplication::translate("NesHeader", "это не образ iNES и не UNIF");
    return r;
}

// Runs in two passes: the first reads and locates every image, the second writes. An empty items
// list returns an empty name without any message.
QString SplitPrgChr(const QVector<TSplitItem> &items)
{
    const QString caption = QCoreApplication::translate("NesHeader", "Разделить на PRG и CHR");
    // Shows the reason with the row's caption and returns the empty result that every failure path
    // gives.
    auto refuse = [&](const QString &name, const QString &why) {
        ShowMsg(QCoreApplication::translate("NesHeader", "Не удалось разделить на PRG и CHR: %1\r\n%2").arg(name, why), caption,
                MB_ICONERROR);
        return QString();
    };
    // every image is checked before any part is written
    QVector<TPrgChrParts> parts;
    for (const TSplitItem &it : items) {
        if (it.image.isEmpty())
            return refuse(it.caption, QCoreApplication::translate("NesHeader", "образ не извлечён"));
        QFile f(it.image);
        if (!f.open(QIODevice::ReadOnly))
            return refuse(it.caption, QCoreApplication::translate("NesHeader", "не удаётся открыть %1: %2").arg(it.image, f.errorString()));
        const QByteArray data = f.readAll();
        if (f.error() != QFileDevice::NoError)
            return refuse(it.caption, QCoreApplication::translate("NesHeader", "не удаётся прочитать %1: %2").arg(it.image, f.errorString()));
        parts.push_back(LocatePrgChr(data, it.prg, it.chr));
        if (!parts.last().error.isEmpty())
            return refuse(it.caption, parts.last().error);
    }

    QStringList prgs, chrs, written;
    QString base;
    bool ok = true;
    // The loop ends at the first failed copy; base ends as the last caption, which is the result
    // for a single image.
    for (int i = 0; i < items.size() && ok; ++i) {
        const TSplitItem &it = items[i];
        const QString prg = TempDir() + it.caption + QStringLiteral("_PRG.bin");
        const QString chr = TempDir() + it.caption + QStringLiteral("_CHR.bin");
        // Paths are recorded before writing, so a part left half-written by a failed copy is also
        // removed below.
        written << prg << chr;
        ok = SeporatePRGCHR(it.image, prg, parts[i].prgOffset, parts[i].prgSize)
            && SeporatePRGCHR(it.image, chr, parts[i].chrOffset, parts[i].chrSize);
        prgs << prg;
        chrs << chr;
        base = it.caption;
    }
    // Several images are joined in item order under "<count>in1", for example "3in1_PRG.bin"; a
    // count below the list size means a file failed.
    if (ok && items.size() > 1) {
        base = QString::number(items.size()) + QStringLiteral("in1");
        written << TempDir() + base + QStringLiteral("_PRG.bin") << TempDir() + base + QStringLiteral("_CHR.bin");
        ok = JoinFiles(prgs, base + QStringLiteral("_PRG.bin")) == prgs.size()
            && JoinFiles(chrs, base + QStringLiteral("_CHR.bin")) == chrs.size();
    }
    if (!ok) {
        // the error is already shown; half-made parts must not look like a result
        for (const QString &w : written)
            QFile::remove(w);
        return QString();
    }
    return base;
}
