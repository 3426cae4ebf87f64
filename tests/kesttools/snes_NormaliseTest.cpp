/*
 * Tests the normalisation step for Super Nintendo images. Each test builds images with the fixture
 * helpers and runs them through Normalise, which uses a fresh SnesImageInfo record and a work
 * buffer. It then checks the bytes left behind, the record's fields and the shared kest::Current
 * checksums. KnownScope swaps in a known-image list built from the fixture's plain images; that
 * list decides whether a de-interleaved or re-arranged candidate is adopted, and its destructor
 * restores the list and the options. The groups cover copier-header removal, the de-interleave
 * attempt, the internal 16-bit checksum, alternate block layouts, the header CRC with its base-85
 * text, and converted files.
 */
#include "snes_fixture.h"

#include "snes/SnesBlocks.h"
#include "snes/SnesImage.h"

#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <unistd.h>
#include <zlib.h>

namespace {

using namespace snesfx;
using kest::InterleaveKind;
namespace fs = std::filesystem;

// zlib's CRC-32 of the whole vector, the value compared with kest::Current.crc, wholeCrc and
// HeaderCrc throughout.
uint32_t Crc(const Bytes &b) { return uint32_t(crc32(0, b.data(), uInt(b.size()))); }

// Copy of b from offset `from` to the end; Slice(x, 512) is x without a 512-byte copier header.
Bytes Slice(const Bytes &b, std::size_t from) { return Bytes(b.begin() + long(from), b.end()); }

// One record is reused across several Normalise calls in a test, which is fine because Normalise
// clears it before each run.
std::unique_ptr<kest::SnesImageInfo> NewInfo() { return std::make_unique<kest::SnesImageInfo>(); }

// HiROM fixture header with a chosen map mode and size code 0x0B, used below for 2,097,152-byte
// images whose header sits at kHi.
Header HiRom(uint8_t map = 0x21)
{
    Header h = HiRomHeader();
    h.mapMode = map;
    h.romSize = 0x0B;
    return h;
}

// Runs a test body in a fresh current folder and goes back afterwards.
class InTempFolder {
public:
    // The folder name joins the process id with a per-instance counter, so folders made in one
    // run, or by runs side by side, get distinct paths.
    InTempFolder()
    {
        old_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("kest_snes_" + std::to_string(::getpid()) + "_" + std::to_string(counter_++));
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    // Goes back to the old folder before removing, so the process is not left inside a deleted
    // folder; the error_code overload keeps remove_all from throwing out of a destructor.
    ~InTempFolder()
    {
        fs::current_path(old_);
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Whole file as bytes, opened in binary mode so no byte is translated.
    static Bytes Read(const fs::path &p)
    {
        std::ifstream in(p, std::ios::binary);
        return Bytes(std::istreambuf_iterator<char>(in), {});
    }

private:
    static inline int counter_ = 0;
    fs::path old_, dir_;
};

// ---- copier headers and the edge sizes ---------------------------------------------------

TEST(SnesNormalise, CopierHeaderRemovedByTheSizeRules)
{
    // An empty known list, so nothing can be matched against a known image here.
    KnownScope known({});
    auto info = NewInfo();
    // 4 Mbit plus a header
    Bytes plain = MakeImage(524288, kLo, Header{}, 3);
    plain[0] = 0x00;
    // 524,800 bytes go in and 524,288 come out: the 512 leading bytes are dropped, and
    // headerOffset is measured in the stripped image.
    Normalised a = Normalise(*info, WithCopierHeader(plain));
    ASSERT_TRUE(a.valid);
    EXPECT_EQ(a.size, 524288u);
    EXPECT_TRUE(a.bytes == plain);
    EXPECT_EQ(info->headerLength, 0u);
    EXPECT_EQ(info->headerOffset, int64_t(kLo));
    // kest::Current is shared state set by Normalise; its CRC covers only the bytes after the
    // copier header.
    EXPECT_EQ(kest::Current.crc, Crc(plain));

    // the same bytes without the header are left alone
    Normalised b = Normalise(*info, plain);
    EXPECT_EQ(b.size, 524288u);
    EXPECT_TRUE(b.bytes == plain);

    // 1,048,576 bytes with "DUNGEON MASTER" at 0x81C0 lose their first 512 bytes
    Bytes dm = Noise(1048576, 4);
    std::memcpy(dm.data() + 0x81C0, "DUNGEON MASTER", 14);
    // 1,048,576 is a whole number of 32 KB blocks, like the unheadered image above, yet 0x81C0 is
    // 0x7FC0 past 512 bytes, i.e. kLo + 0x10 of the stripped image, where WriteHeader puts titles.
    Normalised c = Normalise(*info, dm);
    EXPECT_EQ(c.size, 1048576u - 512);
    EXPECT_TRUE(c.bytes == Slice(dm, 512));

    // a 1024-byte header
    Bytes ys = Noise(1606144, 5);
    // 0x83C0 is 0x7FC0 past 1024 bytes, the title position after a 1024-byte header, so 1024 bytes
    // are dropped instead of 512.
    std::memcpy(ys.data() + 0x83C0, "YS-4 MASK OF THE SUN", 20);
    Normalised d = Normalise(*info, ys);
    EXPECT_EQ(d.size, 1606144u - 1024);
    EXPECT_TRUE(d.bytes == Slice(ys, 1024));
}

TEST(SnesNormalise, UnrecognisedAndLargeTableSizes)
{
    KnownScope known({});
    auto info = NewInfo();
    {
        CaptureMessages capture;
        // 5,767,168 bytes is 44 Mbit (× 8 ÷ 1,048,576), a size the analysis rejects with the
        // message below.
        Bytes big = Noise(5767168, 6);
        Normalised r = Normalise(*info, big, "big.smc");
        EXPECT_FALSE(r.valid);
        EXPECT_EQ(capture.text, "Error: Unrecognized size: 5767168 in big.smc\n");
        // Even when rejected, the record gets the plain 16-bit byte sum and the bytes come back
        // unchanged.
        EXPECT_EQ(info->internalChecksum, Sum16(big.data(), big.size()));
        EXPECT_TRUE(r.bytes == big);
    }
    {
        CaptureMessages capture;
        Bytes plain = MakeImage(6291456, kLo, Header{}, 7);
        // 6,291,456 bytes is 48 Mbit, matching sizeClass 48; the 512-byte header is stripped and
        // nothing is printed.
        Normalised r = Normalise(*info, WithCopierHeader(plain), "big48.smc");
        EXPECT_TRUE(r.valid);
        EXPECT_EQ(capture.text, "");
        EXPECT_EQ(info->sizeClass, 48);
        EXPECT_EQ(r.size, 6291456u);
        EXPECT_TRUE(r.bytes == plain);
    }
}

// ---- the de-interleave attempt -------------------------------------------------------------

TEST(SnesNormalise, InterleavedHiRomAdoptedOnlyWhenKnown)
{
    const Bytes plain = MakeImage(2097152, kHi, HiRom(), 11);
    // kHi = 0xFFB0 lies in block 1 at offset 0x7FB0, and KindA's output block 0 is input block 1.
    const Bytes stored = KindA(plain); // the HiROM header lands at 0x7FB0
    auto info = NewInfo();
    {
        KnownScope known({{"Kest HiROM (U)", &plain}});
        // The known list holds the plain image, so the de-interleaved candidate matches and is
        // adopted; FindKnownImage then gives 0, the index of the only entry.
        Normalised r = Normalise(*info, stored);
        ASSERT_TRUE(r.valid);
        EXPECT_TRUE(r.bytes == plain);
        EXPECT_EQ(info->headerOffset, int64_t(kHi)); // analysed again
        EXPECT_FALSE(info->interleaved);
        EXPECT_EQ(kest::Current.crc, Crc(plain));
        EXPECT_EQ(kest::FindKnownImage(), 0);
    }
    {
        // with a copier header in front as well
        KnownScope known({{"Kest HiROM (U)", &plain}});
        Normalised r = Normalise(*info, WithCopierHeader(stored));
        EXPECT_TRUE(r.bytes == plain);
    }
    {
        // With no known image the stored bytes stay as given and are only marked interleaved.
        KnownScope known({});
        Normalised r = Normalise(*info, stored);
        ASSERT_TRUE(r.valid);
        EXPECT_TRUE(r.bytes == stored);
        EXPECT_TRUE(info->interleaved);
        // KindB undoes KindA: KindB's output 2i is KindA's output half+i, which KindA filled from
        // input 2i.
        EXPECT_EQ(info->interleaveKind, InterleaveKind::B);
        EXPECT_EQ(kest::Current.crc, Crc(stored));
    }
}

TEST(SnesNormalise, DeinterleaveFollowsTheIdentificationSetting)
{
    const Bytes plain = MakeImage(2097152, kHi, HiRom(), 12);
    const Bytes stored = KindA(plain);
    auto info = NewInfo();
    // an entry with the plain image's CRC-32 but another SHA-1
    KnownScope known({});
    kest::DatEntry e;
    e.name = "Kest CRC Twin";
    e.crc = Crc(plain);
    e.sha1[0] = 0x12345678;
    // Overwrites the list KnownScope set; the scope's destructor still restores the built-in list
    // and all options, useSha1 included.
    kest::KnownList.SetOwned({e});
    // Under SHA-1 identification the twin's SHA-1 differs, so nothing matches and the interleaved
    // bytes stay; under CRC-32 alone the twin matches and the de-interleaved bytes are adopted.
    kest::Options.useSha1 = 1;
    EXPECT_TRUE(Normalise(*info, stored).bytes == stored);
    kest::Options.useSha1 = 0;
    EXPECT_TRUE(Normalise(*info, stored).bytes == plain);
}

TEST(SnesNormalise, NoPlausibleHeaderKeepsTheBytesAndUsesTheWholeCrc)
{
    KnownScope known({});
    auto info = NewInfo();
    Bytes img = Noise(2097152, 13);
    Normalised r = Normalise(*info, img);
    ASSERT_TRUE(r.valid);
    EXPECT_TRUE(r.bytes == img);
    // Noise has no plausible header, so the record keeps the whole-image CRC and HeaderCrc falls
    // back to it.
    EXPECT_TRUE(info->hasWholeCrc);
    EXPECT_EQ(info->wholeCrc, Crc(img));
    EXPECT_EQ(info->internalChecksum, Sum16(img.data(), img.size()));
    const uint32_t field = kest::HeaderCrc(*info, r.bytes.data(), r.size);
    EXPECT_EQ(field, Crc(img));
    EXPECT_EQ(kest::Base85Text(field), kest::Base85Text(Crc(img)));

    // the same with a copier header: the whole CRC covers the image after it
    Normalised h = Normalise(*info, WithCopierHeader(img));
    // 2,097,664 bytes go in; wholeCrc equals the CRC of the 2,097,152 bytes after the header.
    EXPECT_EQ(info->wholeCrc, Crc(img));
    EXPECT_EQ(kest::HeaderCrc(*info, h.bytes.data(), h.size), Crc(img));
}

// ---- internal checksum ---------------------------------------------------------------------

struct ChecksumCase {
    // Label shown by SCOPED_TRACE when a row fails.
    const char *what;
    std::size_t size;
    // Size code written at header byte 0x27.
    uint8_t romSize;
    std::size_t first; // 0: sum of all bytes
    // Weight of the part after `first`; e.g. 1,310,720 bytes with first 0x100000 leave 262,144
    // bytes counted 4 times, as if the image were 0x100000 + 4 × 0x40000 = 2 MB.
    uint32_t factor;
};

TEST(SnesInternalChecksum, MirrorTableRows)
{
    KnownScope known({});
    // Rows with first 0 expect the plain sum, including the two whose size code does not fit their
    // size and the 1 MB image under code 0x0D.
    const ChecksumCase cases[] = {
        {"0B class 16", 2097152, 0x0B, 0, 0},
        {"0B class 10", 1310720, 0x0B, 0x100000, 4},
        {"0B class 12", 1572864, 0x0B, 0x100000, 2},
        {"0C class 16", 2097152, 0x0C, 0, 0},
        {"0C class 32", 4194304, 0x0C, 0, 0},
        {"0C class 20", 2621440, 0x0C, 0x200000, 4},
        {"0C class 24", 3145728, 0x0C, 0x200000, 2},
        {"0C class 28", 3670016, 0x0C, 0x300000, 2},
        {"0D class 40", 5242880, 0x0D, 0x400000, 1},
        {"0D class 48", 6291456, 0x0D, 0x400000, 2},
        {"0B class 20: other, words pair up", 2621440, 0x0B, 0, 0},
        {"0A class 12: other, words pair up", 1572864, 0x0A, 0, 0},
        {"small image", 1048576, 0x0D, 0, 0},
    };
    auto info = NewInfo();
    for (const ChecksumCase &c : cases) {
        SCOPED_TRACE(c.what);
        Header h;
        h.romSize = c.romSize;
        // The seed follows the size, so rows of equal size share filler and differ only in the
        // size code.
        Bytes img = MakeImage(c.size, kLo, h, uint32_t(c.size >> 10));
        img[0] = 0x00;
        // worked out on its own: a plain loop over the two parts
        uint16_t expect;
        if (c.first == 0) {
            expect = Sum16(img.data(), img.size());
        } else {
            const uint16_t head = Sum16(img.data(), c.first);
            const uint16_t rest = Sum16(img.data() + c.first, img.size() - c.first);
            // Wraps to 16 bits; e.g. 0C class 28 sums 0x300000 bytes, then adds the 0x80000-byte
            // rest twice.
            expect = uint16_t(head + c.factor * rest);
        }
        Normalised r = Normalise(*info, img);
        ASSERT_TRUE(r.valid);
        EXPECT_EQ(info->internalChecksum, expect);
        EXPECT_EQ(kest::Current.internalChecksum, expect);
        // the copier header is gone before the sums are taken
        Normalise(*info, WithCopierHeader(img));
        EXPECT_EQ(info->internalChecksum, expect);
    }
}

TEST(SnesInternalChecksum, WordsThatDoNotPairUpAndBandaiImages)
{
    KnownScope known({});
    auto info = NewInfo();
    Header h;
    h.romSize = 0x0A;
    // 0x1234 + 0x0000 is not 0xFFFF, as the default 0x1234 + 0xEDCB is, so the words do not pair
    // up and the record's checksum is 0.
    h.checksum = 0x1234;
    h.complement = 0x0000;
    Bytes img = MakeImage(1572864, kLo, h, 21);
    img[0] = 0;
    Normalise(*info, img);
    EXPECT_EQ(info->internalChecksum, 0);

    h.checksum = 0x0000; // a zero checksum word still gets the sum
    img = MakeImage(1572864, kLo, h, 21);
    img[0] = 0;
    Normalise(*info, img);
    EXPECT_EQ(info->internalChecksum, Sum16(img.data(), img.size()));

    // an image starting with BANDAI is summed whole, whatever its size code
    h = Header{};
    h.romSize = 0x0B;
    img = MakeImage(1572864, kLo, h, 22);
    // Under code 0x0B at 1,572,864 bytes, a row that got the weighted sum above, this prefix at
    // byte 0 makes the plain sum expected instead.
    std::memcpy(img.data(), "BANDAI", 6);
    Normalise(*info, img);
    EXPECT_EQ(info->internalChecksum, Sum16(img.data(), img.size()));
}

TEST(SnesInternalChecksum, SatelliteLeavesOutItsHeaderBytes)
{
    KnownScope known({});
    auto info = NewInfo();
    Bytes img = Noise(1048576, 23);
    img[0] = 0;
    WriteSatelliteHeader(img, kLo);
    img[kLo + 0x2E] = 0x77; // inside the 48 bytes: must not count
    img[kLo + 0x2F] = 0x99;
    Normalised r = Normalise(*info, img);
    ASSERT_TRUE(info->satellite);
    const uint16_t all = Sum16(img.data(), img.size());
    // The plain sum minus the 48 header bytes at kLo, so the 0x77 and 0x99 written there leave the
    // result unchanged.
    EXPECT_EQ(info->internalChecksum, uint16_t(all - Sum16(img.data() + kLo, 48)));
    EXPECT_NE(info->internalChecksum, all);
}

// ---- alternate layouts ---------------------------------------------------------------------

std::size_t EntrySize(int entry)
{
    // Image length for each alternate-layout entry; e.g. entry 7 is 0x600000 bytes, 192 blocks of
    // 32 KB. Entries not listed are 1 MB.
    switch (entry) {
    case 1: case 12: return 0x300000;
    case 4: case 5: return 0x200000;
    case 7: return 0x600000;
    case 8: return 0x400000;
    case 11: return 0x80000;
    default: return 0x100000;
    }
}

// The destination of source block k for entry e, taken from the code (its agreement with the
// table's description is checked in the block tests).
std::function<std::size_t(std::size_t)> Dest(int e, std::size_t n)
{
    // Captures e and n by value, so the function stays usable after Dest returns.
    return [=](std::size_t k) { return kest::ConverterDestination(e, k, n); };
}

TEST(SnesAlternateLayouts, EveryLayoutAndPassFindsThePlainImage)
{
    auto info = NewInfo();
    // Entries 1 to 14, each with passes 0, 1 and 2; passes 1 and 2 add KindB or KindA on top of
    // the entry's block map.
    for (int e = 1; e <= 14; ++e) {
        const std::size_t size = EntrySize(e), n = size / kBlock;
        const Bytes plain = MakeImage(size, kLo, Header{}, uint32_t(100 + e));
        KnownScope known({{"Kest Layout Game", &plain}});
        for (int pass = 0; pass <= 2; ++pass) {
            SCOPED_TRACE(testing::Message() << "entry " << e << " pass " << pass);
            // what pass `pass` of entry e turns into the plain image
            Bytes stored = Gather(plain, n, Dest(e, n));
            if (pass == 1)
                stored = KindB(stored);
            else if (pass == 2)
                stored = KindA(stored);
            // A map that leaves the image as it is gives nothing to find.
            if (stored == plain)
                continue;
            Normalised r = Normalise(*info, stored);
            ASSERT_TRUE(r.valid);
            if (r.bytes == plain)
                continue; // the de-interleave attempt already found it
            // Still unmatched here, so only the alternate layouts can find it.
            ASSERT_LT(kest::FindKnownImage(), 0);
            // Starts at a value the success and failure checks both reject, so they show that the
            // call wrote it.
            int entry = -2;
            Bytes work(size);
            const int found = kest::TryAlternateLayouts(*info, r.bytes.data(), r.size, work.data(), work.size(), &entry);
            ASSERT_GE(found, 1);
            if (pass == 0) {
                // Only an upper bound is checked: the found number may not exceed e.
                EXPECT_LE(found, e);
            }
            EXPECT_EQ(entry, 0);
            // On success the caller's bytes are rewritten in place into the plain image and
            // analysed again, as the CRC and headerOffset show.
            EXPECT_TRUE(r.bytes == plain);
            EXPECT_EQ(kest::Current.crc, Crc(plain));
            EXPECT_EQ(kest::FindKnownImage(), 0);
            EXPECT_EQ(info->headerOffset, int64_t(kLo));
        }
    }
}

TEST(SnesAlternateLayouts, NoMatchLeavesThePassTwoArrangement)
{
    auto info = NewInfo();
    const Bytes other = MakeImage(0x100000, kLo, Header{}, 31);
    KnownScope known({{"Kest Other Game", &other}});
    const Bytes img = MakeImage(0x100000, kLo, Header{}, 32);
    Normalised r = Normalise(*info, img);
    const uint32_t crcBefore = kest::Current.crc;
    Bytes work(img.size());
    int entry = 5;
    // entry starts at 5 and becomes -1 on failure.
    EXPECT_EQ(kest::TryAlternateLayouts(*info, r.bytes.data(), r.size, work.data(), work.size(), &entry), -1);
    EXPECT_EQ(entry, -1);
    // By default a failed search leaves the bytes in the last arrangement it tried, KindB of the
    // input, and kest::Current unchanged.
    EXPECT_TRUE(r.bytes == KindB(img));
    EXPECT_EQ(kest::Current.crc, crcBefore);
    // a caller done with the bytes has them left as they came
    Normalised kept = Normalise(*info, img);
    EXPECT_EQ(kest::TryAlternateLayouts(*info, kept.bytes.data(), kept.size, work.data(), work.size(), &entry, false), -1);
    EXPECT_TRUE(kept.bytes == img);

    // sizes that are not a multiple of 64 KB are not tried and not touched
    Bytes odd = MakeImage(0x100000 + 0x8000, kLo, Header{}, 33);
    Normalised o = Normalise(*info, odd);
    // 0x108000 is 16.5 × 0x10000, so the call returns -1 without touching the bytes.
    EXPECT_EQ(kest::TryAlternateLayouts(*info, o.bytes.data(), o.size, work.data(), work.size()), -1);
    EXPECT_TRUE(o.bytes == odd);
}

TEST(SnesAlternateLayouts, SearchIsBySha1WhateverTheSetting)
{
    auto info = NewInfo();
    const Bytes plain = MakeImage(0x100000, kLo, Header{}, 41);
    // Entry 3's map over the 32 blocks of a 1 MB image.
    const Bytes stored = Gather(plain, 32, Dest(3, 32));
    KnownScope known({});
    kest::DatEntry e;
    e.name = "Kest CRC Twin";
    e.crc = Crc(plain);
    e.sha1[0] = 1;
    kest::KnownList.SetOwned({e});
    kest::Options.useSha1 = 0;
    Normalised r = Normalise(*info, stored);
    Bytes work(plain.size());
    // The twin matches by CRC-32 only, yet the layout search fails with useSha1 at 0, and the
    // option is left as it was.
    EXPECT_EQ(kest::TryAlternateLayouts(*info, r.bytes.data(), r.size, work.data(), work.size()), -1);
    EXPECT_EQ(kest::Options.useSha1, 0);
}

// ---- header CRC and base 85 ------------------------------------------------------------------

TEST(SnesHeaderCrc, ThreeCases)
{
    KnownScope known({});
    auto info = NewInfo();
    // a found header: 38 bytes from the base, then country and version
    Bytes img = MakeImage(1048576, kLo, Header{}, 51);
    img[0] = 0;
    Normalised r = Normalise(*info, img);
    // 40 bytes: header bytes 0x00 to 0x25 from kLo, then 0x29 and 0x2B.
    uint8_t fields[40];
    std::memcpy(fields, img.data() + kLo, 38);
    fields[38] = img[kLo + 0x29];
    fields[39] = img[kLo + 0x2B];
    EXPECT_EQ(kest::HeaderCrc(*info, r.bytes.data(), r.size), uint32_t(crc32(0, fields, 40)));
    EXPECT_EQ(kest::Current.crc, Crc(img)); // the image's own CRC-32 is untouched

    // BANDAI SFC: the whole image
    Bytes bandai = img;
    // A ten-byte prefix at byte 0 switches HeaderCrc to the whole image.
    std::memcpy(bandai.data(), "BANDAI SFC", 10);
    Normalised b = Normalise(*info, bandai);
    EXPECT_EQ(kest::HeaderCrc(*info, b.bytes.data(), b.size), Crc(bandai));

    // an analysis that failed on a small image: the whole image
    info->valid = false;
    EXPECT_EQ(kest::HeaderCrc(*info, r.bytes.data(), r.size), Crc(img));
}

TEST(SnesBase85, Digits)
{
    // Five digits, most significant first, from the alphabet below: 84 is its last character and
    // 85 carries into the next digit.
    EXPECT_EQ(kest::Base85Text(0), "00000");
    EXPECT_EQ(kest::Base85Text(84), "0000!");
    EXPECT_EQ(kest::Base85Text(85), "00010");
    // 85^4 = 52,200,625 is the first value with a nonzero leading digit.
    EXPECT_EQ(kest::Base85Text(85 * 85 * 85 * 85), "10000");
    const std::string alphabet =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,.<>?;':[]{}-_=+)(^%$#!";
    // 0xFFFFFFFF = 4,294,967,295 is below 85^5 = 4,437,053,125, so five digits hold any 32-bit
    // value; each sample is decoded back to check the round trip.
    for (uint32_t v : {1u, 0x2d206bf7u, 0xb19ed489u, 0xFFFFFFFFu}) {
        const std::string t = kest::Base85Text(v);
        ASSERT_EQ(t.size(), 5u);
        uint64_t back = 0;
        for (char c : t)
            back = back * 85 + alphabet.find(c);
        EXPECT_EQ(back, v);
    }
}

// ---- converted files -------------------------------------------------------------------------

TEST(SnesConvert, HeaderedImageGivesNoheaderFile)
{
    // Converted files go to the current folder, hence a fresh one per test.
    InTempFolder folder;
    KnownScope known({});
    kest::Options.convert = 1;
    auto info = NewInfo();
    const Bytes plain = MakeImage(1048576, kLo, Header{}, 61);
    // game.smc gives game.noheader.smc in the current folder.
    Normalised r = Normalise(*info, WithCopierHeader(plain), "game.smc");
    ASSERT_TRUE(r.valid);
    EXPECT_TRUE(InTempFolder::Read("game.noheader.smc") == plain);
    EXPECT_FALSE(fs::exists("game.deint.smc"));

    // an archive member's folders do not lead outside the current folder
    Normalise(*info, WithCopierHeader(plain), "../sub/other.game.sfc");
    // Only the last path part is used and only its final extension goes, leaving other.game.
    EXPECT_TRUE(fs::exists("other.game.noheader.smc"));

    // not a convert run: nothing written
    kest::Options.convert = 0;
    Normalise(*info, WithCopierHeader(plain), "quiet.smc");
    EXPECT_FALSE(fs::exists("quiet.noheader.smc"));
}

TEST(SnesConvert, DeinterleavedAndAlternateFiles)
{
    InTempFolder folder;
    const Bytes plain = MakeImage(2097152, kHi, HiRom(), 62);
    KnownScope known({{"Kest HiROM (U)", &plain}});
    kest::Options.convert = 1;
    auto info = NewInfo();
    // interleaved with a header: no ".noheader" file, a ".deint" file
    Normalised r = Normalise(*info, WithCopierHeader(KindA(plain)), "hi.swc");
    EXPECT_TRUE(r.bytes == plain);
    EXPECT_FALSE(fs::exists("hi.noheader.smc"));
    EXPECT_TRUE(InTempFolder::Read("hi.deint.smc") == plain);

    // found in pass 1 of the alternate layouts
    const Bytes plain1 = MakeImage(0x100000, kLo, Header{}, 63);
    // A second scope replaces the list; its destructor runs first and restores the options saved
    // when it began.
    KnownScope known1({{"Kest Pass One", &plain1}});
    kest::Options.convert = 1;
    const Bytes stored = KindB(Gather(plain1, 32, Dest(2, 32)));
    Normalised s = Normalise(*info, stored, "alt.fig");
    ASSERT_FALSE(s.bytes == plain1);
    Bytes work(stored.size());
    ASSERT_GE(kest::TryAlternateLayouts(*info, s.bytes.data(), s.size, work.data(), work.size()), 1);
    // The saved name carries the pass the match came from as 01.
    EXPECT_TRUE(InTempFolder::Read("alt.deint.smc.01.smc") == plain1);
}

TEST(SnesConvert, GivenCrcWritesNothingAndSaveErrorsAreReported)
{
    InTempFolder folder;
    KnownScope known({});
    kest::Options.convert = 1;
    auto info = NewInfo();
    const Bytes plain = MakeImage(1048576, kLo, Header{}, 64);
    Bytes img = WithCopierHeader(plain);
    std::size_t size = img.size();
    Bytes work(img.size());
    // A CRC given up front: nothing is written for the stripped image, and the record keeps that
    // CRC.
    info->Clear("member.smc", size, 0x12345678);
    ASSERT_TRUE(kest::NormaliseImage(*info, img.data(), size, work.data(), work.size()));
    EXPECT_FALSE(fs::exists("member.noheader.smc"));
    EXPECT_EQ(info->crc, 0x12345678u);

    // A taken name is never replaced nor written through: a folder, a file, a link to a
    // file outside, a dangling link (which would otherwise create its target).
    const fs::path outside = fs::current_path() / "outside";
    fs::create_directory(outside);
    fs::create_directory("busy.noheader.smc");
    std::ofstream("file.noheader.smc") << "unrelated";
    std::ofstream(outside / "victim") << "outside";
    fs::create_symlink(outside / "victim", "link.noheader.smc");
    fs::create_symlink(outside / "created", "dangling.noheader.smc");
    // Each taken name gets exactly this message, and what already stood there is left as it was.
    for (const char *name : {"busy", "file", "link", "dangling"}) {
        CaptureMessages capture;
        Normalise(*info, WithCopierHeader(plain), (std::string(name) + ".smc").c_str());
        EXPECT_EQ(capture.text, "Converted File Save Error for " + std::string(name) + ".noheader.smc\n");
    }
    EXPECT_TRUE(fs::is_directory("busy.noheader.smc"));
    EXPECT_EQ(InTempFolder::Read("file.noheader.smc"), Bytes({'u', 'n', 'r', 'e', 'l', 'a', 't', 'e', 'd'}));
    EXPECT_EQ(InTempFolder::Read(outside / "victim"), Bytes({'o', 'u', 't', 's', 'i', 'd', 'e'}));
    // The dangling link's target is not created.
    EXPECT_FALSE(fs::exists(outside / "created"));
    // and the run goes on with the next image
    Normalise(*info, WithCopierHeader(plain), "next.smc");
    EXPECT_TRUE(InTempFolder::Read("next.noheader.smc") == plain);
}

} // namespace
