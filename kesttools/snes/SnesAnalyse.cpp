/*
 * Classifies a SNES image from its size and bytes into a SnesImageInfo. The exact-size table, or
 * size ranges for unlisted sizes, gives the size class and the copier header length. HeaderSearch
 * then picks where the internal header sits and whether the image is interleaved, and which way.
 * The checksum and complement words are read from that place. When no header test passes, the
 * image is known instead by the CRC-32 of its bytes after the copier header, which AnalyseImage
 * requests and AnalyseImageImpl may skip.
 */
#include "core/Messages.h"
#include "snes/SnesAnalyse.h"
#include "snes/SnesHeader.h"
#include "snes/SnesImage.h"

#include <algorithm>
#include <zlib.h>

namespace kest {

// Global record shared with other code; the functions here fill whichever record they are given.
SnesImageInfo SnesInfo;

namespace {

// Base offsets of the header block for each layout, before any copier header length is added.
constexpr std::size_t kLoRomBase = 0x7FB0;
constexpr std::size_t kHiRomBase = 0xFFB0;
constexpr std::size_t kExHiRomBase = 0x40FFB0;

// Sizes whose copier header depends on the bytes.
enum class SizeRule : uint8_t {
    Fixed,
    Starts78A0,       // 33280
    Starts78,         // 33792, 1052809
    Rule524288,
    DungeonMaster,    // 1048576
    AeroFighters,     // 1277952
    Rule1605632,
    Ys4,              // 1606144
    Rule2105344,
    Extended,         // 5242880, 5243392
};

// One row: exact size, size class, default copier header length, and the rule that may override
// that length from the bytes.
struct SizeRow {
    uint32_t size;
    uint8_t sizeClass;
    uint16_t header;
    SizeRule rule;
};

// n units of 131072 bytes, e.g. Mbit(3) = 393216.
constexpr uint32_t Mbit(uint32_t n) { return n * 131072; }

// Exact sizes with their class and copier header. The rows that carry rules, plus the plain
// megabit sizes of every class with and without a 512-byte header; any other size follows the
// rules for sizes not in the table.
constexpr SizeRow kSizeTable[] = {
    {8192, 1, 0, SizeRule::Fixed},
    {8704, 1, 512, SizeRule::Fixed},
    {33280, 1, 512, SizeRule::Starts78A0},
    {33792, 1, 512, SizeRule::Starts78},
    {Mbit(1), 1, 0, SizeRule::Fixed},
    {Mbit(1) + 512, 1, 512, SizeRule::Fixed},
    {262144, 2, 0, SizeRule::Fixed},
    {262656, 2, 512, SizeRule::Fixed},
    {Mbit(3), 3, 0, SizeRule::Fixed},
    {Mbit(3) + 512, 3, 512, SizeRule::Fixed},
    {524288, 4, 0, SizeRule::Rule524288},
    {524800, 4, 512, SizeRule::Fixed},
    {1048576, 8, 0, SizeRule::DungeonMaster},
    {1049088, 8, 512, SizeRule::Fixed},
    {1052809, 9, 512, SizeRule::Starts78},
    {Mbit(9), 9, 0, SizeRule::Fixed},
    {Mbit(9) + 512, 9, 512, SizeRule::Fixed},
    {1277952, 10, 0, SizeRule::AeroFighters},
    {1310720, 10, 0, SizeRule::Fixed},
    {Mbit(10) + 512, 10, 512, SizeRule::Fixed},
    {1572864, 12, 0, SizeRule::Fixed},
    {Mbit(12) + 512, 12, 512, SizeRule::Fixed},
    {1605632, 12, 512, SizeRule::Rule1605632},
    {1606144, 12, 512, SizeRule::Ys4},
    {Mbit(13), 13, 0, SizeRule::Fixed},
    {1704448, 13, 512, SizeRule::Fixed},
    {2097152, 16, 0, SizeRule::Fixed},
    {2097664, 16, 512, SizeRule::Fixed},
    {2105344, 16, 512, SizeRule::Rule2105344},
    {Mbit(20), 20, 0, SizeRule::Fixed},
    {Mbit(20) + 512, 20, 512, SizeRule::Fixed},
    {3142080, 24, 0, SizeRule::Fixed},
    {3145728, 24, 0, SizeRule::Fixed},
    {Mbit(24) + 512, 24, 512, SizeRule::Fixed},
    {Mbit(28), 28, 0, SizeRule::Fixed},
    {Mbit(28) + 512, 28, 512, SizeRule::Fixed},
    {4194304, 32, 0, SizeRule::Fixed},
    {4194816, 32, 512, SizeRule::Fixed},
    {5242880, 40, 0, SizeRule::Extended},
    {5243392, 40, 512, SizeRule::Extended},
    {6291456, 48, 0, SizeRule::Fixed},
    {6291968, 48, 512, SizeRule::Fixed},
    {8388608, 64, 0, SizeRule::Fixed},
    {Mbit(64) + 512, 64, 512, SizeRule::Fixed},
    {12582912, 96, 0, SizeRule::Fixed},
    {Mbit(96) + 512, 96, 512, SizeRule::Fixed},
    {67108864, 96, 0, SizeRule::Fixed},
    {67109376, 96, 512, SizeRule::Fixed},
};

// Checked at compile time, because FindSizeRow's binary search needs strictly ascending sizes.
constexpr bool TableSorted()
{
    for (std::size_t i = 1; i < std::size(kSizeTable); ++i)
        if (kSizeTable[i - 1].size >= kSizeTable[i].size)
            return false;
    return true;
}
static_assert(TableSorted(), "size table must be in ascending order without repeats");

// Binary search for an exact size; gives null for any size not listed, e.g. 1310721.
const SizeRow *FindSizeRow(std::size_t size)
{
    auto it = std::lower_bound(std::begin(kSizeTable), std::end(kSizeTable), size,
                               [](const SizeRow &r, std::size_t s) { return r.size < s; });
    return (it != std::end(kSizeTable) && it->size == size) ? it : nullptr;
}

// Header length of a table size whose rule looks at the bytes.
uint32_t RuleHeaderLength(const SizeRow &row, const SnesBytes &img)
{
    // Fixed and Extended keep the row's length; each other rule tests bytes at fixed offsets and
    // yields 0 or 512, except Ys4, which yields 1024 or 512.
    switch (row.rule) {
    case SizeRule::Fixed:
    case SizeRule::Extended:
        return row.header;
    case SizeRule::Starts78A0:
        return (img.At(0) == 0x78 && img.At(1) == 0xA0) ? 0 : 512;
    case SizeRule::Starts78:
        return img.At(0) == 0x78 ? 0 : 512;
    case SizeRule::Rule524288: {
        bool copier = (img.At(0) == 0x47 && img.At(4) == 0x77) ||
                      (img.At(0x2000) == 0x78 && img.At(0x2001) == 0x18 && img.At(0x2002) == 0xFB &&
                       img.At(0x10) != 0x71);
        return copier ? 512 : 0;
    }
    case SizeRule::DungeonMaster:
        return (img.Equals(0x81C0, "DUNGEON MASTER", 14) || img.Equals(0x1007, "STAR GLIDER", 11)) ? 512 : 0;
    case SizeRule::AeroFighters:
        return img.Equals(0x81C0, "AERO FIGHTERS", 13) ? 512 : 0;
    case SizeRule::Rule1605632:
        return (StandardTest(img, kLoRomBase) || StandardTest(img, kHiRomBase) ||
                SpecialHiRomMatch(img, kLoRomBase) || SpecialLoRomMatch(img, kLoRomBase))
                   ? 0
                   : 512;
    case SizeRule::Ys4:
        return img.Equals(0x83C0, "YS-4 MASK OF THE SUN", 20) ? 1024 : 512;
    case SizeRule::Rule2105344:
        return StandardTest(img, kLoRomBase) ? 0 : 512;
    }
    // Reached only for a value outside the enum, since the switch covers each named rule.
    return row.header;
}

// Keeps the flag in step with the kind: any kind but None sets interleaved.
void SetInterleave(SnesImageInfo &info, InterleaveKind kind)
{
    info.interleaved = kind != InterleaveKind::None;
    info.interleaveKind = kind;
}

// The decision for a header found at the LoROM base.
InterleaveKind LoRomBaseDecision(const SnesBytes &img, std::size_t base)
{
    const uint8_t m = img.At(base + hdr::kMapMode);
    const uint8_t t = img.At(base + hdr::kCartType);
    const bool makerC = img.At(base + hdr::kCode) == 'C';
    const bool licB2 = img.At(base + hdr::kLicensee) == 0xB2;
    // Listed pairs of map mode and cartridge type mean no interleave at this base; type 0x13
    // counts only when the code byte is not 'C', and type 0x05 under map 0x30 only with licensee
    // 0xB2.
    const bool plain =
        (m == 0x20 && (t == 0x05 || (t == 0x13 && !makerC) || t == 0xE3 || t == 0xF3 || t == 0x11 ||
                       t == 0x14 || t == 0x15 || t == 0x1A)) ||
        (m == 0x23 && (t == 0x32 || t == 0x34 || t == 0x35 || t == 0x36)) ||
        (m == 0x30 && (t == 0x03 || (t == 0x05 && licB2) || t == 0x25 || t == 0xF5 || t == 0xF6)) ||
        (m == 0x32 && (t == 0x43 || t == 0x45));
    if (plain)
        return InterleaveKind::None;
    // Then, in order: two fixed pairs, the special matches, and finally the low bit of the map
    // mode, e.g. 0x21 gives B and an unlisted 0x20 gives None.
    if ((m == 0x35 && t == 0x55) || (m == 0x3A && (t == 0xF5 || t == 0xF9)))
        return InterleaveKind::B;
    if (SpecialHiRomMatch(img, base))
        return InterleaveKind::B;
    if (SpecialLoRomMatch(img, base))
        return InterleaveKind::None;
    return (m & 1) ? InterleaveKind::B : InterleaveKind::None;
}

// The decision for a header found at the HiROM base.
InterleaveKind HiRomBaseDecision(const SnesBytes &img, std::size_t base)
{
    const uint8_t m = img.At(base + hdr::kMapMode);
    const uint8_t t = img.At(base + hdr::kCartType);
    const bool makerC = img.At(base + hdr::kCode) == 'C';
    const bool licB2 = img.At(base + hdr::kLicensee) == 0xB2;
    // The same pairs as the LoROM decision, mostly with the result turned round: pairs with no
    // interleave there give A or B here, and pairs giving B there give None here.
    if (m == 0x20 && (t == 0x14 || t == 0x15 || t == 0x1A))
        return InterleaveKind::A;
    if (m == 0x20 && (t == 0x05 || (t == 0x13 && !makerC) || t == 0xE3 || t == 0xF3))
        return InterleaveKind::B;
    if (m == 0x23 && (t == 0x32 || t == 0x34 || t == 0x35 || t == 0x36))
        return InterleaveKind::A;
    if (m == 0x30 && (t == 0x03 || (t == 0x05 && licB2) || t == 0x25 || t == 0xF5 || t == 0xF6))
        return InterleaveKind::B;
    if (m == 0x32 && (t == 0x43 || t == 0x45))
        return InterleaveKind::B;
    if ((m == 0x35 && t == 0x55) || (m == 0x3A && (t == 0xF5 || t == 0xF9)))
        return InterleaveKind::None;
    if (SpecialLoRomMatch(img, base))
        return InterleaveKind::A;
    if (SpecialHiRomMatch(img, base))
        return InterleaveKind::None;
    // Fallback: a nonzero low nibble of the map mode means no interleave, e.g. 0x31 gives None and
    // an unlisted 0x30 gives A.
    return (m & 0x0F) ? InterleaveKind::None : InterleaveKind::A;
}

// Tries, in order: too small, class-48 text, leading text, satellite at the HiROM then the LoROM
// base, and standard at LoROM then HiROM. The first hit sets the offset, and possibly the
// interleave kind, and returns.
void HeaderSearch(const SnesBytes &img, SnesImageInfo &info, bool computeWholeCrc)
{
    const std::size_t h = info.headerLength;
    // Length after the copier header, 0 when the image is no longer than the header, so the
    // subtraction cannot wrap.
    const std::size_t proper = img.size > h ? img.size - h : 0;
    // Under 65536 bytes past the header only the LoROM base applies, e.g. 33280 bytes with a
    // 512-byte header leaves 32768.
    if (proper < 65536) {
        info.sizeClass = 1;
        info.headerOffset = int64_t(h + kLoRomBase);
        return;
    }
    // A class-48 image holding this text at any of three places uses the extended base.
    if (info.sizeClass == 48 && (img.Equals(h + kHiRomBase, "AFATV", 5) || img.Equals(h + kExHiRomBase, "AFATV", 5) ||
                                 img.Equals(h + 0x407FB0, "AFATV", 5))) {
        info.headerOffset = int64_t(h + kExHiRomBase);
        return;
    }
    if (img.Equals(h, "BANDAI", 6)) {
        info.headerOffset = int64_t(h + kLoRomBase);
        return;
    }
    if (SatelliteTest(img, h + kHiRomBase)) {
        info.satellite = true;
        info.headerOffset = int64_t(h + kHiRomBase);
        // At the HiROM base, interleave A is set only when the special match fails and the low bit
        // of that byte is clear.
        if (!SatelliteSpecialMatch(img, h + kHiRomBase) && !(img.At(h + 0xFFD8) & 1))
            SetInterleave(info, InterleaveKind::A);
        return;
    }
    if (SatelliteTest(img, h + kLoRomBase)) {
        info.satellite = true;
        info.headerOffset = int64_t(h + kLoRomBase);
        // At the LoROM base, a set low bit of the matching byte means interleave B.
        if (img.At(h + 0x7FD8) & 1)
            SetInterleave(info, InterleaveKind::B);
        return;
    }
    const std::size_t lo = h + kLoRomBase;
    // These titles are refused even when the standard test passes, so the HiROM base is tried
    // next.
    if (StandardTest(img, lo) && !img.Equals(lo + hdr::kTitle, "_________", 9) &&
        !img.Equals(lo + hdr::kTitle, "SNES Kernel", 11)) {
        info.headerOffset = int64_t(lo);
        SetInterleave(info, LoRomBaseDecision(img, lo));
        return;
    }
    const std::size_t hi = h + kHiRomBase;
    if (StandardTest(img, hi)) {
        info.headerOffset = int64_t(hi);
        SetInterleave(info, HiRomBaseDecision(img, hi));
        return;
    }
    // no internal header: the image is known by the CRC-32 of its bytes
    info.headerOffset = int64_t(lo);
    info.hasWholeCrc = true;
    // Only the bytes after the copier header are hashed, so images differing only in that header
    // give the same CRC.
    if (computeWholeCrc)
        info.wholeCrc = static_cast<uint32_t>(crc32_z(0, img.data + h, proper));
}

} // namespace

// Resets the analysis fields and also the image's identity: size, name (empty for null), the given
// CRC, convertPass, internalChecksum and index validity.
void SnesImageInfo::Clear(const char *imageName, std::size_t imageSize, uint32_t givenCrc)
{
    valid = false;
    headerLength = 0;
    sizeClass = 0;
    headerOffset = kNoHeader;
    interleaved = false;
    interleaveKind = InterleaveKind::None;
    satellite = false;
    hasWholeCrc = false;
    wholeCrc = 0;
    headerChecksum = 0;
    headerComplement = 0;
    internalChecksum = 0;
    size = imageSize;
    name.assign(imageName ? imageName : "");
    crc = givenCrc;
    convertPass = 0;
    index.valid = false;
}

bool AnalyseImageImpl(const uint8_t *bytes, std::size_t size, SnesImageInfo &info, bool computeWholeCrc)
{
    const SnesBytes img{bytes, size};
    // Unlike Clear, this leaves name, size, crc, convertPass, index and internalChecksum
    // untouched; the error message below prints the name.
    info.valid = false;
    info.headerLength = 0;
    info.sizeClass = 0;
    info.headerOffset = kNoHeader;
    info.interleaved = false;
    info.interleaveKind = InterleaveKind::None;
    info.satellite = false;
    info.hasWholeCrc = false;
    info.wholeCrc = 0;
    info.headerChecksum = 0;
    info.headerComplement = 0;

    bool search = true;
    if (const SizeRow *row = FindSizeRow(size)) {
        info.sizeClass = row->sizeClass;
        info.headerLength = RuleHeaderLength(*row, img);
        // Extended rows skip the search when the extended base past the header passes the standard
        // test; otherwise they search like other sizes.
        if (row->rule == SizeRule::Extended && StandardTest(img, info.headerLength + kExHiRomBase)) {
            info.headerOffset = int64_t(info.headerLength + kExHiRomBase);
            search = false;
        }
    } else if (img.Equals(0, "BANDAI", 6)) {
        info.sizeClass = 8;
        info.headerOffset = int64_t(kLoRomBase);
        search = false;
    } else if (size < 1311232) {
        info.sizeClass = 8;
        // Tiny images put the offset 80 bytes before the end, clamped at 0: 16384 bytes gives
        // 16304, and 50 bytes gives 0.
        info.headerOffset = size <= 0x4000 ? int64_t(size) - 80 : int64_t(kLoRomBase);
        if (info.headerOffset < 0)
            info.headerOffset = 0;
        // Satellite tests need at least 33280 bytes, and the HiROM base is tried only when the
        // image reaches past offset 65455; no header length is set on this path.
        if (size >= 33280) {
            if (SatelliteTest(img, kLoRomBase)) {
                info.satellite = true;
            } else if (size > 65455 && SatelliteTest(img, kHiRomBase)) {
                info.satellite = true;
                info.headerOffset = int64_t(kHiRomBase);
            }
        }
        search = false;
    } else {
        // Class by range, e.g. 1400000 bytes gives 10 and 2200000 gives 16; 5243392 or more is
        // refused.
        if (size < 1573376)
            info.sizeClass = 10;
        else if (size < 2097664)
            info.sizeClass = 12;
        else if (size < 2621952)
            info.sizeClass = 16;
        else if (size < 3146240)
            info.sizeClass = 20;
        else if (size < 4194816)
            info.sizeClass = 24;
        else if (size < 5243392)
            info.sizeClass = 32;
        else {
            PrintMessage("Error: Unrecognized size: %d in %s\n", static_cast<int>(size), info.name.c_str());
            return false;
        }
        // A size 512 past a multiple of 1024 is taken to carry a copier header, e.g. 1601024 gives
        // 512.
        info.headerLength = (size % 1024 == 512) ? 512 : 0;
    }
    if (search)
        HeaderSearch(img, info, computeWholeCrc);
    // Reads the complement and checksum words from whichever base was chosen.
    if (info.headerOffset != kNoHeader) {
        const std::size_t base = std::size_t(info.headerOffset);
        info.headerComplement = img.Word(base + hdr::kComplement);
        info.headerChecksum = img.Word(base + hdr::kChecksum);
    }
    info.valid = true;
    return true;
}

// Entry point that asks for the whole-image CRC in case no header is found.
bool AnalyseImage(const uint8_t *bytes, std::size_t size, SnesImageInfo &info)
{
    return AnalyseImageImpl(bytes, size, info, true);
}

} // namespace kest
