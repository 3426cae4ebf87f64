/*
 * Checks how SNES ROM images are analysed. Each test builds byte buffers from seeded noise, plants
 * headers, text or single bytes at set offsets, and compares the filled SnesImageInfo and the
 * captured messages with expected values. Every table row gets a fresh image from Plain, lets its
 * closure edit it and runs Analyse, so no row sees another row's edits. The size tests cover size
 * class and copier-header length. The search tests cover header offset, interleave kind, satellite
 * flag and whole-image CRC. The special-list tests call SpecialHiRomMatch, SpecialLoRomMatch and
 * SatelliteTest directly and also through the full analysis.
 */
#include "snes_fixture.h"

#include "snes/SnesHeader.h"
#include "snes/SnesImage.h"

#include <gtest/gtest.h>
#include <memory>
#include <zlib.h>

namespace {

using namespace snesfx;
using kest::InterleaveKind;

// Result of one analysis run: the filled info and all text written to the message stream while it
// ran. The info sits behind a unique_ptr, so returning an Analysis by value moves the pointer.
struct Analysis {
    std::unique_ptr<kest::SnesImageInfo> info = std::make_unique<kest::SnesImageInfo>();
    std::string messages;
};

// Clears the info for the given name and size, analyses the bytes, and copies the captured text
// while the capture object is still in scope. The name only shows up in messages, and the
// unrecognised-size check expects the default "image.smc".
Analysis Analyse(const Bytes &img, const char *name = "image.smc")
{
    Analysis a;
    CaptureMessages capture;
    a.info->Clear(name, img.size(), 0);
    kest::AnalyseImage(img.data(), img.size(), *a.info);
    a.messages = capture.text;
    return a;
}

// Copies the text without its terminating zero, so the byte after it keeps its noise value. The
// caller must leave strlen(text) bytes of room at off.
void PutText(Bytes &img, std::size_t off, const char *text)
{
    std::memcpy(img.data() + off, text, std::strlen(text));
}

// ---- size classification -------------------------------------------------------------

struct SizeCase {
    // Row name, shown by SCOPED_TRACE when a check in the row fails.
    const char *what;
    std::size_t size;
    // Edits the fresh image before analysis; rows that need no edit use the empty lambda none.
    std::function<void(Bytes &)> prepare;
    // Whether the size is expected to be accepted; for false rows only the error message is
    // checked.
    bool valid;
    int sizeClass;
    // Expected copier-header length in bytes: 0, 512 or 1024 in the rows below.
    uint32_t headerLength;
};

// Returns the first size bytes of the seed-7 noise stream as a fresh copy, so callers may edit it
// without touching the stream or other images.
Bytes Plain(std::size_t size)
{
    // Noise of one seed is one stream, so a shorter image is a prefix of a longer one: made once
    static Bytes stream;
    // Regenerating from the same seed at the larger length keeps every shorter prefix unchanged,
    // so results do not depend on the order in which rows ask for sizes.
    if (stream.size() < size)
        stream = Noise(size, 7);
    // The signed cast is needed because iterator arithmetic takes a difference type, not size_t.
    Bytes b(stream.begin(), stream.begin() + std::ptrdiff_t(size));
    b[0] = 0x00; // no byte rule fires by chance
    return b;
}

// Size table with the byte patterns and texts that decide size class and copier-header length.
// Worked examples: 8704 is 8192 + 512 and gets a 512-byte header. 33792 is 32768 + 1024, yet a
// 0x78 first byte makes it headerless. 1606144 is 1605632 + 512, but the text at 0x83C0 raises the
// header to 1024.
TEST(SnesSizeClassification, TableRowsByteRulesAndOtherSizes)
{
    const auto none = [](Bytes &) {};
    const auto loHeader = [](Bytes &b) { WriteHeader(b, kLo, Header{}); };
    // Rows of one size differ only in their edit, so each pair isolates one rule, e.g. second byte
    // 0xA0 against 0xA1 for 33280, or one changed letter for the 8 Mbit texts. Past the table,
    // 700928 leaves 512 over a multiple of 1024 but still gets no header, while 1400320 in range
    // 10 does.
    const SizeCase cases[] = {
        {"8 KB", 8192, none, true, 1, 0},
        {"8 KB + header", 8704, none, true, 1, 512},
        {"33280 starting 78 A0", 33280, [](Bytes &b) { b[0] = 0x78; b[1] = 0xA0; }, true, 1, 0},
        {"33280 otherwise", 33280, [](Bytes &b) { b[0] = 0x78; b[1] = 0xA1; }, true, 1, 512},
        {"33792 starting 78", 33792, [](Bytes &b) { b[0] = 0x78; }, true, 1, 0},
        {"33792 otherwise", 33792, none, true, 1, 512},
        {"2 Mbit", 262144, none, true, 2, 0},
        {"2 Mbit + header", 262656, none, true, 2, 512},
        {"4 Mbit + header", 524800, none, true, 4, 512},
        {"4 Mbit plain", 524288, none, true, 4, 0},
        {"4 Mbit, 47 .. 77", 524288, [](Bytes &b) { b[0] = 0x47; b[4] = 0x77; }, true, 4, 512},
        {"4 Mbit, 47 without 77", 524288, [](Bytes &b) { b[0] = 0x47; b[4] = 0x76; }, true, 4, 0},
        {"4 Mbit, 78 18 FB at 0x2000", 524288,
         [](Bytes &b) { b[0x2000] = 0x78; b[0x2001] = 0x18; b[0x2002] = 0xFB; b[0x10] = 0x00; }, true, 4, 512},
        {"4 Mbit, 78 18 FB but 71 at 0x10", 524288,
         [](Bytes &b) { b[0x2000] = 0x78; b[0x2001] = 0x18; b[0x2002] = 0xFB; b[0x10] = 0x71; }, true, 4, 0},
        {"8 Mbit plain", 1048576, none, true, 8, 0},
        {"8 Mbit DUNGEON MASTER", 1048576, [](Bytes &b) { PutText(b, 0x81C0, "DUNGEON MASTER"); }, true, 8, 512},
        {"8 Mbit DUNGEON MASTEX", 1048576, [](Bytes &b) { PutText(b, 0x81C0, "DUNGEON MASTEX"); }, true, 8, 0},
        {"8 Mbit STAR GLIDER", 1048576, [](Bytes &b) { PutText(b, 0x1007, "STAR GLIDER"); }, true, 8, 512},
        {"8 Mbit + header", 1049088, none, true, 8, 512},
        {"1052809 starting 78", 1052809, [](Bytes &b) { b[0] = 0x78; }, true, 9, 0},
        {"1052809 otherwise", 1052809, none, true, 9, 512},
        {"1277952 AERO FIGHTERS", 1277952, [](Bytes &b) { PutText(b, 0x81C0, "AERO FIGHTERS"); }, true, 10, 512},
        {"1277952 otherwise", 1277952, none, true, 10, 0},
        {"10 Mbit", 1310720, none, true, 10, 0},
        {"12 Mbit", 1572864, none, true, 12, 0},
        {"1605632 with a LoROM header", 1605632, loHeader, true, 12, 0},
        {"1605632 with a HiROM header", 1605632, [](Bytes &b) { WriteHeader(b, kHi, HiRomHeader()); }, true, 12, 0},
        {"1605632 without a header", 1605632, none, true, 12, 512},
        {"1606144 YS-4", 1606144, [](Bytes &b) { PutText(b, 0x83C0, "YS-4 MASK OF THE SUN"); }, true, 12, 1024},
        {"1606144 otherwise", 1606144, none, true, 12, 512},
        {"13 Mbit + header", 1704448, none, true, 13, 512},
        {"2105344 with a LoROM header", 2105344, loHeader, true, 16, 0},
        {"2105344 otherwise", 2105344, none, true, 16, 512},
        {"3142080", 3142080, none, true, 24, 0},
        {"24 Mbit", 3145728, none, true, 24, 0},
        {"32 Mbit + header", 4194816, none, true, 32, 512},
        {"40 Mbit", 5242880, none, true, 40, 0},
        {"40 Mbit + header", 5243392, none, true, 40, 512},
        {"48 Mbit", 6291456, none, true, 48, 0},
        {"48 Mbit + header", 6291968, none, true, 48, 512},
        {"64 Mbit", 8388608, none, true, 64, 0},
        {"96 Mbit", 12582912, none, true, 96, 0},
        // sizes not in the table
        {"BANDAI", 700000, [](Bytes &b) { PutText(b, 0, "BANDAI"); }, true, 8, 0},
        {"small odd size", 700000, none, true, 8, 0},
        {"small odd size ending in 512", 700928, none, true, 8, 0},
        {"range 10", 1400000, none, true, 10, 0},
        {"range 10 + header", 1400320, none, true, 10, 512},
        {"range 12", 2000000, none, true, 12, 0},
        {"range 16", 2500000, none, true, 16, 0},
        {"range 20", 3000000, none, true, 20, 0},
        {"range 24", 4000000, none, true, 24, 0},
        {"range 32", 5000000, none, true, 32, 0},
        {"5767168 unrecognised", 5767168, none, false, 0, 0},
        {"5243904 unrecognised", 5243904, none, false, 0, 0},
    };
    // Each row starts from a fresh noise prefix, so one row's edit cannot leak into the next.
    for (const SizeCase &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes img = Plain(c.size);
        c.prepare(img);
        Analysis a = Analyse(img);
        EXPECT_EQ(a.info->valid, c.valid);
        // An unrecognised size must produce exactly one error line naming the size and the file;
        // class and header length are not checked for it.
        if (!c.valid) {
            EXPECT_EQ(a.messages, "Error: Unrecognized size: " + std::to_string(c.size) + " in image.smc\n");
            continue;
        }
        // Accepted sizes must print nothing at all, so any warning fails the row.
        EXPECT_EQ(a.messages, "");
        EXPECT_EQ(a.info->sizeClass, c.sizeClass);
        EXPECT_EQ(a.info->headerLength, c.headerLength);
    }
}

// Below the size at which the search runs, the header stays at the LoROM base even when its fields
// look HiROM. An image shorter than that base gets its offset placed 80 bytes before its end.
TEST(SnesSizeClassification, SmallSizesNotInTableGetNoHeaderSearch)
{
    // an interleaved-looking HiROM header at 0x7FB0 is not looked at below 1,311,232 bytes
    Bytes img = Plain(700000);
    // A HiROM-looking header at the LoROM base; if the search ran, this would mark the image
    // interleaved.
    WriteHeader(img, kLo, HiRomHeader());
    Analysis a = Analyse(img);
    EXPECT_EQ(a.info->headerOffset, int64_t(kLo));
    EXPECT_FALSE(a.info->interleaved);
    EXPECT_FALSE(a.info->hasWholeCrc);

    // 0x3000 is 12288 bytes, shorter than the 0x7FB0 base, so the expected offset is 12288 - 80 =
    // 12208, i.e. 0x2FB0.
    Bytes tiny = Plain(0x3000);
    Analysis t = Analyse(tiny);
    EXPECT_EQ(t.info->headerOffset, int64_t(0x3000 - 80));

    // a satellite header at 0xFFB0 is found when the size allows it
    Bytes sat = Plain(300000);
    WriteSatelliteHeader(sat, kHi);
    Analysis s = Analyse(sat);
    // 300000 bytes reach past 0xFFB0 plus the header, so the satellite header there is reported at
    // the HiROM base.
    EXPECT_TRUE(s.info->satellite);
    EXPECT_EQ(s.info->headerOffset, int64_t(kHi));
}

// A 40 Mbit image with an extended header of map 0x25 and ROM size 0x0D at kExHi is taken
// directly, so the interleave search does not run.
TEST(SnesSizeClassification, ExtendedHeaderSkipsTheSearch)
{
    Bytes img = Plain(5242880);
    Header h = HiRomHeader();
    h.mapMode = 0x25;
    h.romSize = 0x0D;
    WriteHeader(img, kExHi, h);
    WriteHeader(img, kLo, HiRomHeader()); // would count as interleaved if the search ran
    Analysis a = Analyse(img);
    EXPECT_EQ(a.info->headerOffset, int64_t(kExHi));
    EXPECT_FALSE(a.info->interleaved);
    // Expected words are the ones HiRomHeader() writes; 0x1234 + 0xEDCB = 0xFFFF, so they form a
    // matching checksum and complement pair.
    EXPECT_EQ(a.info->headerChecksum, 0x1234);
    EXPECT_EQ(a.info->headerComplement, 0xEDCB);

    // With a 512-byte copier header in front, the header length is detected and every offset
    // shifts by it, so kExHi becomes 512 + kExHi.
    Bytes hdr = WithCopierHeader(img);
    Analysis b = Analyse(hdr);
    EXPECT_EQ(b.info->headerLength, 512u);
    EXPECT_EQ(b.info->headerOffset, int64_t(512 + kExHi));
}

// ---- header search -------------------------------------------------------------------

struct SearchCase {
    // Row name for SCOPED_TRACE.
    const char *what;
    std::size_t size;
    std::function<void(Bytes &)> prepare;
    // Expected header offset, including any copier-header length.
    int64_t offset;
    // Expected interleave kind; the loop also requires interleaved to be set for every kind except
    // None.
    InterleaveKind kind;
    bool satellite;
    // Whether the whole-image CRC is expected. Here it is expected in rows where no plausible
    // header is planted, and its value is then compared with zlib's CRC.
    bool wholeCrc;
};

// Builds a default header with only map mode, cartridge type, game code and licensee replaced.
// Rows change the code or licensee only where a rule reads them.
Header With(uint8_t map, uint8_t cart, const char *code = "01KEST", uint8_t licensee = 0x33)
{
    Header h;
    h.mapMode = map;
    h.cartType = cart;
    h.code = code;
    h.licensee = licensee;
    return h;
}

// Captures base and header by value, so the closure stays valid after the temporary header is
// gone.
std::function<void(Bytes &)> At(std::size_t base, Header h)
{
    return [base, h](Bytes &b) { WriteHeader(b, base, h); };
}

// Header-search table, mostly on 2 Mbit images. Each row plants a header at 0x7FB0 or 0xFFB0 and
// expects where the search settles and which kind it reports. Plainly, a HiROM-looking header at
// 0x7FB0 gives kind B and a LoROM-looking one at 0xFFB0 gives kind A, but cartridge type, code and
// licensee can reverse or cancel this.
TEST(SnesHeaderSearch, StepsInOrder)
{
    constexpr std::size_t k2M = 2097152;
    // Short aliases keep the table rows on one line each.
    const InterleaveKind N = InterleaveKind::None, A = InterleaveKind::A, B = InterleaveKind::B;
    // Rows come in pairs that differ in one field. For example, map 0x30 with cart 0x05 at 0xFFB0
    // gives B with licensee 0xB2 and A with the default 0x33, and cart 0x13 at 0xFFB0 gives B
    // unless the code starts with C. The AFATV text counts only in a 48 Mbit image, where it moves
    // the header to 0x407FB0.
    const SearchCase cases[] = {
        {"LoROM plain", k2M, At(kLo, With(0x20, 0x00)), int64_t(kLo), N, false, false},
        {"odd map mode at 0x7FB0", k2M, At(kLo, With(0x21, 0x00)), int64_t(kLo), B, false, false},
        {"m 20 t 13 at 0x7FB0", k2M, At(kLo, With(0x20, 0x13)), int64_t(kLo), N, false, false},
        {"m 31 t 02 at 0x7FB0", k2M, At(kLo, With(0x31, 0x02)), int64_t(kLo), B, false, false},
        {"m 23 t 35 at 0x7FB0", k2M, At(kLo, With(0x23, 0x35)), int64_t(kLo), N, false, false},
        {"m 3A t F5 at 0x7FB0", k2M, At(kLo, With(0x3A, 0xF5)), int64_t(kLo), B, false, false},
        {"m 35 t 55 at 0x7FB0 (special code)", k2M, At(kLo, With(0x35, 0x55, "08AFZJ")), int64_t(kLo), B, false, false},
        {"m 31 t 05 licensee B2 at 0x7FB0", k2M, At(kLo, With(0x31, 0x05, "01KEST", 0xB2)), int64_t(kLo), B, false, false},
        {"HiROM plain", k2M, At(kHi, With(0x21, 0x00)), int64_t(kHi), N, false, false},
        {"LoROM header at 0xFFB0", k2M, At(kHi, With(0x20, 0x00)), int64_t(kHi), A, false, false},
        {"m 20 t 14 at 0xFFB0", k2M, At(kHi, With(0x20, 0x14)), int64_t(kHi), A, false, false},
        {"m 20 t 13 at 0xFFB0", k2M, At(kHi, With(0x20, 0x13)), int64_t(kHi), B, false, false},
        {"m 20 t 13 maker C at 0xFFB0", k2M, At(kHi, With(0x20, 0x13, "C1KEST")), int64_t(kHi), A, false, false},
        {"m 23 t 32 at 0xFFB0", k2M, At(kHi, With(0x23, 0x32)), int64_t(kHi), A, false, false},
        {"m 30 t 05 licensee B2 at 0xFFB0", k2M, At(kHi, With(0x30, 0x05, "01KEST", 0xB2)), int64_t(kHi), B, false, false},
        {"m 30 t 05 other licensee at 0xFFB0", k2M, At(kHi, With(0x30, 0x05)), int64_t(kHi), A, false, false},
        {"m 32 t 43 at 0xFFB0", k2M, At(kHi, With(0x32, 0x43)), int64_t(kHi), B, false, false},
        {"m 3A t F9 at 0xFFB0", k2M, At(kHi, With(0x3A, 0xF9)), int64_t(kHi), N, false, false},
        {"m 35 t 02 at 0xFFB0", k2M, At(kHi, With(0x35, 0x02)), int64_t(kHi), N, false, false},
        {"blank-line title skipped", k2M,
         [](Bytes &b) {
             Header h;
             // A title of underscores is rejected, and with nothing else planted no header
             // qualifies. So the offset stays at the LoROM base and the whole-image CRC is
             // computed.
             h.title = "_________";
             WriteHeader(b, kLo, h);
         },
         int64_t(kLo), N, false, true},
        {"SNES Kernel title skipped for the HiROM header", k2M,
         [](Bytes &b) {
             Header h;
             // This LoROM header is skipped because of its title, so the HiROM header written next
             // wins with kind None.
             h.title = "SNES Kernel";
             WriteHeader(b, kLo, h);
             WriteHeader(b, kHi, With(0x21, 0x00));
         },
         int64_t(kHi), N, false, false},
        {"BANDAI", k2M, [](Bytes &b) { PutText(b, 0, "BANDAI"); WriteHeader(b, kHi, With(0x21, 0x00)); },
         int64_t(kLo), N, false, false},
        {"satellite at 0xFFB0", k2M, [](Bytes &b) { WriteSatelliteHeader(b, kHi); }, int64_t(kHi), A, true, false},
        {"satellite at 0xFFB0, SRAM bit 0", k2M, [](Bytes &b) { WriteSatelliteHeader(b, kHi); b[kHi + 0x28] = 0x01; },
         int64_t(kHi), N, true, false},
        {"satellite special at 0xFFB0", k2M,
         [](Bytes &b) { WriteSatelliteHeader(b, kHi, "BS_Dr Mario"); }, int64_t(kHi), N, true, false},
        {"satellite at 0x7FB0", k2M, [](Bytes &b) { WriteSatelliteHeader(b, kLo); }, int64_t(kLo), N, true, false},
        {"satellite at 0x7FB0, SRAM bit 0", k2M, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x28] = 0x01; },
         int64_t(kLo), B, true, false},
        {"AFATV in a 48 Mbit image", 6291456, [](Bytes &b) { PutText(b, 0x407FB0, "AFATV"); }, int64_t(kExHi), N,
         false, false},
        {"AFATV needs class 48", 4194304, [](Bytes &b) { PutText(b, kHi, "AFATV"); }, int64_t(kLo), N, false, true},
        {"under 64 KB after the header", 33792, At(512 + kLo, With(0x21, 0x00)), int64_t(512 + kLo), N, false,
         false},
        {"headered HiROM", 2097664, At(512 + kHi, With(0x21, 0x00)), int64_t(512 + kHi), N, false, false},
        {"no header at all", k2M, [](Bytes &) {}, int64_t(kLo), N, false, true},
    };
    // Each row analyses a fresh image and checks offset, kind, interleaved flag, satellite flag
    // and CRC presence.
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes img = Plain(c.size);
        c.prepare(img);
        Analysis a = Analyse(img);
        // ASSERT ends the whole test body on failure, so later rows are not checked against an
        // image that was rejected.
        ASSERT_TRUE(a.info->valid);
        EXPECT_EQ(a.info->headerOffset, c.offset);
        EXPECT_EQ(a.info->interleaveKind, c.kind);
        EXPECT_EQ(a.info->interleaved, c.kind != N);
        EXPECT_EQ(a.info->satellite, c.satellite);
        EXPECT_EQ(a.info->hasWholeCrc, c.wholeCrc);
        // The expected CRC is zlib crc32 started from 0 over everything after the copier header.
        // The rows that set wholeCrc here are headerless, so it covers the whole buffer.
        if (c.wholeCrc) {
            const std::size_t h = a.info->headerLength;
            EXPECT_EQ(a.info->wholeCrc, uint32_t(crc32(0, img.data() + h, uInt(img.size() - h))));
        }
    }
}

TEST(SnesHeaderSearch, SmallImagesReadPastTheirEndAsFill)
{
    // the header words of an 8 KB image lie beyond its end: they read as the buffer fill
    Bytes img = Plain(8192);
    Analysis a = Analyse(img);
    // 8192 is in the size table, so unlike the 0x3000 image the offset stays at 0x7FB0 although
    // that lies past the end.
    EXPECT_EQ(a.info->headerOffset, int64_t(kLo));
    EXPECT_EQ(a.info->headerChecksum, 0xDDDD);
    EXPECT_EQ(a.info->headerComplement, 0xDDDD);
}

// ---- special lists -------------------------------------------------------------------

// A header that passes the standard test only through a special list: reset vector FFFF and
// a map mode outside the validity set.
Header Unlisted()
{
    // Code ZZKEST and title ZZZ UNLISTED match no list entry, so each row changes only the field
    // its rule reads.
    Header h;
    h.code = "ZZKEST";
    h.title = "ZZZ UNLISTED";
    h.mapMode = 0x99;
    h.reset = 0xFFFF;
    return h;
}

// One special-list row. apply writes the header at the base it is given; the tests below always
// pass 0x7FB0.
struct SpecialCase {
    std::string what;
    std::function<void(Bytes &, std::size_t base)> apply;
    bool hiRom;   // which list it belongs to
    bool matches; // whether the list holds
};

// Builds every special-list row. The factories title and code write an Unlisted header with one
// field replaced; bytes writes an Unlisted header and then overwrites raw offsets from the base.
// Most entries appear twice: once meeting their extra condition and once broken by one map mode,
// byte or letter, so a rule that is too loose fails the negative row.
std::vector<SpecialCase> SpecialCases()
{
    std::vector<SpecialCase> cases;
    // -1 in an optional argument leaves that field alone. The condition byte is written after the
    // header, so it overrides whatever field sits at that offset, e.g. the byte at 0x29 that rows
    // call the country.
    auto title = [](const char *text, int mapMode = -1, int condOff = -1, int condValue = -1) {
        return [=](Bytes &b, std::size_t base) {
            Header h = Unlisted();
            h.title = text;
            if (mapMode >= 0)
                h.mapMode = uint8_t(mapMode);
            WriteHeader(b, base, h);
            if (condOff >= 0)
                b[base + std::size_t(condOff)] = uint8_t(condValue);
        };
    };
    // Same as title, but replaces the game code.
    auto code = [](const char *c, int mapMode = -1, int condOff = -1, int condValue = -1) {
        return [=](Bytes &b, std::size_t base) {
            Header h = Unlisted();
            h.code = c;
            if (mapMode >= 0)
                h.mapMode = uint8_t(mapMode);
            WriteHeader(b, base, h);
            if (condOff >= 0)
                b[base + std::size_t(condOff)] = uint8_t(condValue);
        };
    };
    // Signature rows: pairs of offset from the base and byte value, written after the header so
    // they replace header fields.
    auto bytes = [](std::vector<std::pair<int, int>> sig) {
        return [=](Bytes &b, std::size_t base) {
            WriteHeader(b, base, Unlisted());
            for (auto [off, v] : sig)
                b[base + std::size_t(off)] = uint8_t(v);
        };
    };

    // special HiROM list
    for (const char *c : {"B0AWVJ", "18AK9E", "B4A99J", "C8AS4E", "D9A83J"}) {
        // Each code is tried with map 0x92, which its entry needs, and with the unlisted 0x99.
        cases.push_back({std::string("HiROM code with map 92 ") + c, code(c, 0x92), true, true});
        cases.push_back({std::string("HiROM code without map 92 ") + c, code(c, 0x99), true, false});
    }
    // The condition is the byte at base + 0x2D: 0x44 matches, 0x45 does not.
    cases.push_back({"4MAHYE with 0x2D = 44", code("4MAHYE", -1, 0x2D, 0x44), true, true});
    cases.push_back({"4MAHYE with 0x2D = 45", code("4MAHYE", -1, 0x2D, 0x45), true, false});
    cases.push_back({"08AFZJ", code("08AFZJ"), true, true});
    cases.push_back({"DEAP4J", code("DEAP4J"), true, true});
    cases.push_back({"01ADNE with 0x10 = 00", code("01ADNE", -1, 0x10, 0x00), true, true});
    cases.push_back({"01ADNE with 0x10 = 41", code("01ADNE", -1, 0x10, 0x41), true, false});
    // Country 0x45 at offset 0x29 is required; the default header country does not match.
    cases.push_back({"DDAPRJ with country 45", code("DDAPRJ", -1, 0x29, 0x45), true, true});
    cases.push_back({"DDAPRJ with country 01", code("DDAPRJ"), true, false});
    cases.push_back({"HiROM signature 1", bytes({{0x00, 0xC0}, {0x01, 0x18}, {0x4E, 0xAB}, {0x4C, 0xB7}}), true, true});
    // Changing only the last signature value, 0xB7 to 0xB6, must break the match.
    cases.push_back({"HiROM signature 1, one byte off", bytes({{0x00, 0xC0}, {0x01, 0x18}, {0x4E, 0xAB}, {0x4C, 0xB6}}),
                     true, false});
    cases.push_back({"HiROM signature 2", bytes({{0x10, 0xB7}, {0x11, 0x73}, {0x12, 0x2E}, {0x13, 0xAE}}), true, true});
    cases.push_back({"HiROM signature 3", bytes({{0x3C, 0x7E}, {0x4E, 0x76}, {0x4A, 0x7A}}), true, true});
    cases.push_back({"HiROM signature 4", bytes({{0x1F, 0x4B}, {0x01, 0x62}, {0x4C, 0xB4}, {0x18, 0x39}}), true, true});
    cases.push_back({"HiROM signature 5", bytes({{0x1E, 0x47}, {0x4E, 0xF4}, {0x40, 0x5C}, {0x42, 0xF9}}), true, true});
    // Titles that match only together with map 0x92; trailing blanks are part of each entry.
    for (const char *t : {"EARTHWORM JIM        ", "DD5 THE SHADOW FALLS ", "WORLD CUP SOCCER2", "WWF RAW", "MOTHER-2",
                          "DONKEY KONG COUNTRY  ", "EARTH BOUND", "DORAEMON YOUSEINOKUNI", "ClayFighter 2",
                          "FIGHTERS HISTORY   ", "Feda            ", "FINAL FANTASY 3 ", "DUAL ORB II     ",
                          "SAMURAI SHODOWN      ", "1533 BATMAN FOREVER  ", "BATMAN FOREVER", "BOMBERMAN B-DAMAN ",
                          "BRANDISH2"}) {
        cases.push_back({std::string("HiROM map 92 title ") + t, title(t, 0x92), true, true});
        cases.push_back({std::string("HiROM map 92 title, other map ") + t, title(t, 0x99), true, false});
    }
    // Titles that match whatever the map mode is.
    for (const char *t : {"SSF2 - BR GAMES 2000  ", "893 Super Stret Fight", "EARTHWORM JIM         ",
                          "STARLET T.V GAMES CO.", "PRIMA RAGE            ", "SAMURAI SPIRITS       ",
                          "Burning Heroes       ", "BATMAN FOREVER       0", "TREASURE OF THE RUDRAS",
                          "LEINGANG WAS HERE", "MK3: NTSC FIX! TWK/ATX", "SAILOR MOON          0",
                          "Donkey Kong Country 2", "DIDDY'S KONG QUEST KEN", "MEY Fun with Numbers",
                          "Kyle P. No Fear Racing", "Inspector Gadget     ", "HONKAKUHA IGO GOSEI   ",
                          "KILLER INSTINCT       ", "ZENKI                 ", "BS ZELDA", "DAIKAIJYUMONOGATARI2"})
        cases.push_back({std::string("HiROM title ") + t, title(t), true, true});
    // Titles with a map-mode or byte condition, each followed by a breaking variant. For example,
    // one title accepts map 0xFD or 0x20 but not 0x99, and another needs byte 0x30 equal to 0xA4.
    cases.push_back({"HOKUTO map FD", title("HOKUTO NO KEN 7      ", 0xFD), true, true});
    cases.push_back({"HOKUTO map 92", title("HOKUTO NO KEN 7      ", 0x92), true, false});
    cases.push_back({"ART OF FIGHTING map FD", title("ART OF FIGHTING II", 0xFD), true, true});
    cases.push_back({"ART OF FIGHTING map 20", title("ART OF FIGHTING II", 0x20), true, true});
    cases.push_back({"ART OF FIGHTING map 99", title("ART OF FIGHTING II", 0x99), true, false});
    cases.push_back({"NOBUNAGA country 4F", title("NOBUNAGA TENSHOUKI", -1, 0x29, 0x4F), true, true});
    cases.push_back({"NOBUNAGA country 01", title("NOBUNAGA TENSHOUKI"), true, false});
    cases.push_back({"Hu SUPER BOMBERMAN country 75", title("Hu SUPER BOMBERMAN 3", -1, 0x29, 0x75), true, true});
    cases.push_back({"Hu SUPER BOMBERMAN country 01", title("Hu SUPER BOMBERMAN 3"), true, false});
    cases.push_back({"DRAGONQUEST3 map FD", title("DRAGONQUEST3", 0xFD), true, true});
    cases.push_back({"DRAGONQUEST3 map 99", title("DRAGONQUEST3"), true, false});
    cases.push_back({"BS Zelda 0x30 = A4", title("BS Zelda", -1, 0x30, 0xA4), true, true});
    cases.push_back({"BS Zelda 0x30 = A5", title("BS Zelda", -1, 0x30, 0xA5), true, false});
    cases.push_back({"ILLUSION map 92", title("ILLUSION OF GAIA USA", 0x92), true, true});
    cases.push_back({"ILLUSION map FD", title("ILLUSION OF GAIA USA", 0xFD), true, true});
    cases.push_back({"ILLUSION map 99", title("ILLUSION OF GAIA USA"), true, false});
    // The title continues past the seven characters of its entry and still matches.
    cases.push_back({"a longer title matches over the given length", title("WWF RAWHIDE", 0x92), true, true});
    // Without its trailing blanks the entry is not matched, so blanks are compared like letters.
    cases.push_back({"title blanks count", title("EARTHWORM JIM"), true, false});
    // rule 7, and rule 4 ending the search before it
    auto rule7 = [](const char *t) {
        return [=](Bytes &b, std::size_t base) {
            Header h = Unlisted();
            h.title = t;
            h.mapMode = 0x21;
            h.sramSize = 0x09;
            h.complement = 0x55AA;
            WriteHeader(b, base, h);
        };
    };
    cases.push_back({"valid fields, SRAM outside, AA", rule7("KEST RULE SEVEN"), true, true});
    // A leading '*' ends the list search before rule 7 is reached, so the same header fails.
    cases.push_back({"rule 7 after a title not starting with a letter", rule7("*KEST RULE SEVEN"), true, false});

    // special LoROM list
    const std::vector<std::vector<std::pair<int, int>>> loSigs = {
        {{0x4C, 0xAE}, {0x4D, 0x82}, {0x4E, 0xA7}, {0x4F, 0x81}}, {{0x47, 0x83}, {0x38, 0x96}, {0x4E, 0xAC}, {0x4F, 0x89}},
        {{0x48, 0xC0}, {0x49, 0xFF}, {0x4A, 0x36}, {0x10, 0x78}}, {{0x4E, 0x96}, {0x3E, 0x96}, {0x34, 0x8A}, {0x00, 0x00}},
        {{0x34, 0xB5}, {0x35, 0xDE}, {0x4E, 0x89}, {0x4F, 0x86}}, {{0x00, 0xFF}, {0x3B, 0x89}, {0x3E, 0x8C}, {0x4F, 0xFE}},
        {{0x42, 0xAA}, {0x43, 0xCC}, {0x4E, 0x9E}, {0x4F, 0x92}}, {{0x38, 0x9A}, {0x39, 0x86}, {0x3E, 0x5A}, {0x3F, 0x86}},
        {{0x33, 0x42}, {0x3B, 0xB8}, {0x3E, 0x01}, {0x4F, 0xB9}}, {{0x3A, 0x45}, {0x3B, 0xB9}, {0x3E, 0x92}, {0x4F, 0xB9}},
        {{0x22, 0x5C}, {0x42, 0x84}, {0x43, 0xB0}, {0x4C, 0xE0}}, {{0x22, 0x5C}, {0x42, 0x04}, {0x34, 0x0A}, {0x4C, 0xD2}},
        {{0x3A, 0x50}, {0x3B, 0x8B}, {0x4A, 0x50}, {0x4B, 0x8B}}, {{0x4E, 0xAF}, {0x4F, 0x83}, {0x3E, 0xF6}, {0x3F, 0x1F}},
    };
    // Each signature is checked as given and with the low bit of its last value flipped, e.g. 0x81
    // becomes 0x80 and 0x00 becomes 0x01.
    for (std::size_t i = 0; i < loSigs.size(); ++i) {
        cases.push_back({"LoROM signature " + std::to_string(i + 1), bytes(loSigs[i]), false, true});
        auto broken = loSigs[i];
        broken.back().second ^= 0x01;
        cases.push_back({"LoROM signature " + std::to_string(i + 1) + ", one byte off", bytes(broken), false, false});
    }
    // A title starting with blanks still matches, because this entry is checked before the rule on
    // the first character.
    cases.push_back({"GTX title before the first-character rule", title("   GTX  7744083 "), false, true});
    // LoROM titles matched by their text alone.
    for (const char *t :
         {"120 YUYU NO QUIZ", "412 FIRST SAMURAI    ", "1087 BRAINIES", "ARKANOID-PORTUGUES  ..", "ITCHY&SCRATCHY        ",
          "579 SENSIBLE SOCCER", "422 x", "169 SUPER FORMATION S", "855 S.F.II. Ver.3    ", "397 ASTERIX          ",
          "WORLD MASTERS GOLF -AS", "LETHAL ENFORCERS     2", "POPEYE IJIWARU MAJO  2", "fe                   1",
          "532 DENNIS THE M", "ROCKFALL 29th Oct 1995", "Sakura Wars     ", "1997 NEW YEAR FD", "Positive CG tool",
          "EVA-00 HG-CG    ", "TRADING&SUPPORT PRICES", "Final Fantasy IV (J2E)", "Final Fantasy 4 (J2e)",
          "OrgASM v2.4", "MAC:Basic Rifle ", "Paul's Mode 7 Demo", "Paul's Mode 7 Demx", "SFC-256CG ", "SFC-256CGX",
          "Super Off Road", "DIVER'S VOL", "NEWMANHAAS INDYCAR/KGB", "ADD-ON BASE CASSETE", "Satellaview BS-X",
          "SENSIBLE SOCCER   \\", "Snes-Pac ", "HAL'S HOLE IN ONE GOLF", "SUPER FORMATION SOCCER", "GIRL               ",
          "SUPER ADVENTURE ISLAND", "YUYU NO QUIZ DE GO!GO!", "EEK! THE CAT         q", "HEBEREKE'S POPOON",
          "FINAL FIGHT GUY -FUCK!", "BAZOOKA BLITZKRIEG", "472 BAZOOKA BLITZKRIE", "TREASURE HUNTER G    1",
          "Scooby Doo BR (RHBR)"})
        cases.push_back({std::string("LoROM title ") + t, title(t), false, true});
    // The matching entry is ten characters long, so this eight-character title does not reach it.
    cases.push_back({"SFC-256C is too short", title("SFC-256C"), false, false});
    cases.push_back({"POPN TWINBEE map 21", title("POPN TWINBEE", 0x21), false, true});
    cases.push_back({"POPN TWINBEE map 20", title("POPN TWINBEE", 0x20), false, false});
    cases.push_back({"SUPER MARIOWORLD map 31", title("SUPER MARIOWORLD", 0x31), false, true});
    cases.push_back({"SUPER MARIOWORLD map 21", title("SUPER MARIOWORLD", 0x21), false, false});
    // Byte 0x20 must hold 0x20; 0x45 breaks the match.
    cases.push_back({"DENNIS THE MENAC", title("DENNIS THE MENAC", -1, 0x20, 0x20), false, true});
    cases.push_back({"DENNIS THE MENAC with 0x20 = 45", title("DENNIS THE MENAC", -1, 0x20, 0x45), false, false});
    cases.push_back({"ASTERIX map 10", title("ASTERIX           ", 0x10), false, true});
    cases.push_back({"ASTERIX map 99", title("ASTERIX           ", 0x99), false, false});
    cases.push_back({"Brett Hull 0x00 = 20", title("Brett Hull Hockey '95", -1, 0x00, 0x20), false, true});
    cases.push_back({"Brett Hull 0x00 = 21", title("Brett Hull Hockey '95", -1, 0x00, 0x21), false, false});
    cases.push_back({"GREATBATTLE country 4A", title("THE GREATBATTLE 4", -1, 0x29, 0x4A), false, true});
    cases.push_back({"GREATBATTLE country 01", title("THE GREATBATTLE 4"), false, false});
    // This code matches only when the title neither starts with SUPER nor with a non-letter, as
    // the two rows after it show.
    cases.push_back({"A4AWJP", [](Bytes &b, std::size_t base) {
                         Header h = Unlisted();
                         h.code = "A4AWJP";
                         WriteHeader(b, base, h);
                     },
                     false, true});
    cases.push_back({"A4AWJP titled SUPER", [](Bytes &b, std::size_t base) {
                         Header h = Unlisted();
                         h.code = "A4AWJP";
                         h.title = "SUPER KEST";
                         WriteHeader(b, base, h);
                     },
                     false, false});
    cases.push_back({"A4AWJP after a title not starting with a letter", [](Bytes &b, std::size_t base) {
                         Header h = Unlisted();
                         h.code = "A4AWJP";
                         h.title = "-KEST";
                         WriteHeader(b, base, h);
                     },
                     false, false});
    return cases;
}

// Writes each row at the LoROM base of a 2 Mbit image, checks both list functions directly, then
// checks the full analysis.
TEST(SnesSpecialLists, EachEntryDecidesTheHeaderAndItsLayout)
{
    for (const SpecialCase &c : SpecialCases()) {
        SCOPED_TRACE(c.what);
        Bytes img = Plain(2097152);
        c.apply(img, kLo);
        // Both list functions get the same base 0x7FB0, whichever list the row belongs to.
        const kest::SnesBytes view{img.data(), img.size()};
        const bool hi = kest::SpecialHiRomMatch(view, kLo);
        const bool lo = kest::SpecialLoRomMatch(view, kLo);
        EXPECT_EQ(c.hiRom ? hi : lo, c.matches);
        // A LoROM entry must not be caught by the HiROM list as well, or the analysis would report
        // kind B.
        if (!c.hiRom) {
            EXPECT_FALSE(hi);
        }
        // through the analysis: without a list the header is not plausible at all; a HiROM
        // entry at 0x7FB0 means interleaved of kind B, a LoROM entry means plain
        Analysis a = Analyse(img);
        // A failed entry leaves the Unlisted header implausible, so the analysis falls back to the
        // whole-image CRC.
        if (!c.matches) {
            EXPECT_TRUE(a.info->hasWholeCrc);
            continue;
        }
        EXPECT_FALSE(a.info->hasWholeCrc);
        EXPECT_EQ(a.info->headerOffset, int64_t(kLo));
        EXPECT_EQ(a.info->interleaveKind, c.hiRom ? InterleaveKind::B : InterleaveKind::None);
    }
}

// A LoROM list entry written at 0xFFB0 counts as a LoROM header in the HiROM slot, kind A. With
// one letter changed the entry no longer applies, and the kind becomes None.
TEST(SnesSpecialLists, LoRomEntryAtTheHiRomBaseMeansKindA)
{
    Bytes img = Plain(2097152);
    Header h = Unlisted();
    h.title = "Super Off Road";
    h.mapMode = 0x21; // odd: plain without the list
    // Reset 0x8000 replaces Unlisted's 0xFFFF, so the header can pass once the list entry no
    // longer matches.
    h.reset = 0x8000;
    WriteHeader(img, kHi, h);
    Analysis a = Analyse(img);
    EXPECT_EQ(a.info->headerOffset, int64_t(kHi));
    EXPECT_EQ(a.info->interleaveKind, InterleaveKind::A);
    // Only the last letter changes, so the title drops off the list.
    h.title = "Super Off Roam";
    WriteHeader(img, kHi, h);
    EXPECT_EQ(Analyse(img).info->interleaveKind, InterleaveKind::None);
}

// Calls SatelliteTest directly at 0x7FB0 on 262144-byte images, where one byte fewer already
// fails. Each row breaks or restores one field of the satellite header.
TEST(SnesSpecialLists, SatelliteTest)
{
    struct Case {
        const char *what;
        std::size_t size;
        std::function<void(Bytes &)> prepare;
        bool satellite;
    };
    // Offsets from the base: 0x24 must stay 0, 0x2A is the licensee, 0x1B lies in the title and
    // may not be 0xFF, 0x29 is the country, and at cartridge type 0x26 0xD0 fails while 0xC0
    // passes. A title on a standard special list rules the satellite test out.
    const Case cases[] = {
        {"plain satellite header", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); }, true},
        {"too short", 262143, [](Bytes &b) { WriteSatelliteHeader(b, kLo); }, false},
        {"byte 0x24 not 0", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x24] = 0x20; }, false},
        {"licensee 01", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x2A] = 0x01; }, false},
        {"FF in the title", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x1B] = 0xFF; }, false},
        {"country 40", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x29] = 0x40; }, false},
        {"cart type D0", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x26] = 0xD0; }, false},
        {"cart type C0", 262144, [](Bytes &b) { WriteSatelliteHeader(b, kLo); b[kLo + 0x26] = 0xC0; }, true},
        {"special title despite broken fields", 262144,
         [](Bytes &b) {
             // A listed title is accepted although bytes 0x24 and 0x29 are broken.
             WriteSatelliteHeader(b, kLo, "CT MUSIC LIBRARY ENG");
             b[kLo + 0x24] = 0x20;
             b[kLo + 0x29] = 0x40;
         },
         true},
        {"special bytes 82 B3 AA", 262144,
         [](Bytes &b) {
             // 0x82 and 0xB3 at 0x10 and 0x11 with 0xAA at 0x15 form an accepted pattern that
             // outweighs the broken byte at 0x24.
             WriteSatelliteHeader(b, kLo);
             b[kLo + 0x10] = 0x82;
             b[kLo + 0x11] = 0xB3;
             b[kLo + 0x15] = 0xAA;
             b[kLo + 0x24] = 0x20;
         },
         true},
        {"a standard special entry rules it out", 262144,
         [](Bytes &b) { WriteSatelliteHeader(b, kLo, "Super Off Road"); }, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Bytes img = Plain(c.size);
        c.prepare(img);
        // The view spans the whole image, so the length check inside SatelliteTest sees the row's
        // exact size.
        EXPECT_EQ(kest::SatelliteTest(kest::SnesBytes{img.data(), img.size()}, kLo), c.satellite);
    }
}

} // namespace
