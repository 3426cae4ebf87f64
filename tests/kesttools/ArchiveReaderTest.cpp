// ZIP, 7z and gzip readers against archives made at test time.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "ArchiveFixtures.h"
#include "core/GzipReader.h"
#include "core/ImageBuffer.h"
#include "core/MemberName.h"
#include "core/SevenZipReader.h"
#include "core/ZipReader.h"

using namespace kesttest;
using kest::GzipReader;
using kest::SevenZipReader;
using kest::ZipReader;

namespace {

// Lets a test open an archive built in memory without writing it to disk.
std::unique_ptr<kest::MemorySource> Memory(const Bytes &b)
{
    return std::make_unique<kest::MemorySource>(b.data(), b.size());
}

// Unpacks into a buffer of exactly the member's size so that ASan sees any overrun.
bool ZipExtract(ZipReader &zip, size_t index, Bytes &out)
{
    // Zero-filled to exactly the size the directory declares, so a reader that writes more
    // overruns the vector and AddressSanitizer reports it.
    out.assign(zip.Members()[index].size, 0);
    return zip.Extract(index, out.data(), out.size());
}

SevenZipReader::Result SevenExtract(SevenZipReader &z, size_t index, Bytes &out)
{
    // The 7z counterpart of ZipExtract. It returns the reader's result code so tests can tell
    // Unsupported from other failures.
    out.assign(z.Members()[index].size, 0);
    return z.Extract(index, out.data(), out.size());
}

} // namespace

TEST(ImageBufferTest, GrowsToLargestSizePlusMarginAndRecoversFromFailure)
{
    kest::ImageBuffer buf;
    // Grow(100000) gives a capacity of 100000 and allocates kGrowMargin more. A later smaller
    // request keeps the same block and capacity.
    ASSERT_TRUE(buf.Grow(100000));
    EXPECT_EQ(buf.Capacity(), 100000u);
    EXPECT_EQ(buf.Allocated(), 100000u + kest::ImageBuffer::kGrowMargin);
    uint8_t *before = buf.Data();
    ASSERT_TRUE(buf.Grow(5000)); // smaller: same block
    EXPECT_EQ(buf.Data(), before);
    EXPECT_EQ(buf.Capacity(), 100000u);
    ASSERT_TRUE(buf.Grow(100001));
    EXPECT_EQ(buf.Capacity(), 100001u);

    // FillStart sets the first kFillSize bytes to 0xDD, and both ends of that range are checked.
    buf.FillStart();
    EXPECT_EQ(buf.Data()[0], 0xDD);
    EXPECT_EQ(buf.Data()[kest::ImageBuffer::kFillSize - 1], 0xDD);

    // A request near SIZE_MAX cannot be met. After the failure the buffer must still be usable and
    // back at kStartSize, not left empty.
    EXPECT_FALSE(buf.Grow(SIZE_MAX - 10));
    ASSERT_TRUE(buf.Valid());
    EXPECT_EQ(buf.Capacity(), kest::ImageBuffer::kStartSize);
}

TEST(MemberNameTest, FallsBackThroughCodePages)
{
    // Plain ASCII and valid UTF-8 names come back unchanged. Names decoded through a code page
    // gain a prefix naming it. Names nothing decodes become a fixed marker followed by the archive
    // name.
    const struct {
        std::string raw, expected;
    } cases[] = {
        {"Game (U).smc", "Game (U).smc"},
        {"\xC3\x9C" "ber.smc", "\xC3\x9C" "ber.smc"},
        // Half-width katakana in Shift-JIS: not valid GBK, valid CP932.
        {"\xC3\xBD\xC4.smc", "[Used CP 932] \xEF\xBE\x83\xEF\xBD\xBD\xEF\xBE\x84.smc"},
        // GBK for two Chinese characters.
        {"\xD6\xD0\xCE\xC4.smc", "[Used CP 936] \xE4\xB8\xAD\xE6\x96\x87.smc"},
        // A replacement character written as UTF-8 also forces the fallback.
        {"\xEF\xBF\xBD\xFF.smc", "--INVALID CHARS-- pack.zip"},
        {"\xFF\xFF", "--INVALID CHARS-- pack.zip"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(kest::ConvertMemberName(c.raw, "pack.zip"), c.expected) << c.raw;
    // Both slash and backslash count as separators.
    EXPECT_EQ(kest::LastPathComponent("a/b\\c.smc"), "c.smc");
    EXPECT_EQ(kest::LastPathComponent("plain.smc"), "plain.smc");
}

// The same two files are zipped stored and deflated. Random bytes barely compress, while 300000
// copies of one byte give a deflate stream that expands greatly.
TEST(ZipReaderTest, ReadsMembersMadeBy7zz)
{
    TempDir dir;
    const Bytes a = RandomBytes(70000, 1);
    Bytes b(300000, 0x42); // compresses well
    WriteAll(dir / "a.smc", a);
    WriteAll(dir / "b.sfc", b);
    for (const char *method : {"Copy", "Deflate"}) {
        SCOPED_TRACE(method);
        // Removed first because 7zz's a command adds to an existing archive instead of replacing
        // it.
        std::filesystem::remove(dir / "t.zip");
        ASSERT_EQ(Run7zz(dir.Path(), std::string("a -tzip -mm=") + method + " t.zip a.smc b.sfc"), 0);
        ZipReader zip;
        ASSERT_TRUE(zip.Open((dir / "t.zip").string()));
        ASSERT_EQ(zip.Members().size(), 2u);
        // Members are looked up by name, so the directory's order does not matter.
        std::map<std::string, Bytes> want{{"a.smc", a}, {"b.sfc", b}};
        for (const auto &m : zip.Members()) {
            ASSERT_TRUE(want.count(m.rawName)) << m.rawName;
            EXPECT_EQ(m.size, want[m.rawName].size());
            EXPECT_EQ(m.crc, Crc32(want[m.rawName]));
            Bytes out;
            ASSERT_TRUE(ZipExtract(zip, m.index, out));
            EXPECT_EQ(out, want[m.rawName]);
        }
    }
}

// A 60000-byte comment puts the end record that far before the end of the file, so the reader must
// search far back for it.
TEST(ZipReaderTest, FindsEndRecordBehindLongComment)
{
    const Bytes data = RandomBytes(5000, 2);
    const Bytes zip = BuildZip({{"x.smc", data, true}}, std::string(60000, 'c'));
    ZipReader reader;
    ASSERT_TRUE(reader.Open(Memory(zip)));
    ASSERT_EQ(reader.Members().size(), 1u);
    Bytes out;
    ASSERT_TRUE(ZipExtract(reader, 0, out));
    EXPECT_EQ(out, data);
}

// The entry holds 50000 bytes but declares 4096. Extraction must succeed and give exactly the
// first 4096 bytes, both for stored data with a packed size of 4096 and for a deflate stream that
// runs on.
TEST(ZipReaderTest, StopsAtDeclaredSizeWhenDataRunsLonger)
{
    const Bytes data = RandomBytes(50000, 3);
    for (bool deflate : {false, true}) {
        ZipEntry e{"x.smc", data, deflate};
        e.declaredSize = 4096;
        if (!deflate)
            e.declaredPacked = 4096;
        const Bytes zip = BuildZip({e});
        ZipReader reader;
        ASSERT_TRUE(reader.Open(Memory(zip)));
        Bytes out;
        ASSERT_TRUE(ZipExtract(reader, 0, out)) << deflate;
        EXPECT_EQ(out, Bytes(data.begin(), data.begin() + 4096));
    }
}

TEST(ZipReaderTest, RejectsBrokenArchivesAndMembers)
{
    const Bytes data = RandomBytes(20000, 4);
    const Bytes good = BuildZip({{"x.smc", data, true}});

    // Archives that must not open.
    std::vector<std::pair<std::string, Bytes>> broken;
    broken.push_back({"empty", {}});
    // With no comment the end record is the last 22 bytes, so dropping them removes it.
    broken.push_back({"no end record", Bytes(good.begin(), good.end() - 22)});
    Bytes pastEnd = good;
    pastEnd[pastEnd.size() - 6] = 0xF0; // directory offset far past the end
    broken.push_back({"directory past end", pastEnd});
    Bytes bigDir = good;
    // These are the two low bytes of the directory size, which makes that size at least 65535 in
    // an archive of about 20 KB.
    bigDir[bigDir.size() - 10] = 0xFF; // directory size larger than the file
    bigDir[bigDir.size() - 9] = 0xFF;
    broken.push_back({"directory too large", bigDir});
    Bytes moreEntries = good;
    // The low byte of the total entry count. The count for this disk, at size-14, still says one.
    moreEntries[moreEntries.size() - 12] = 5; // five entries claimed, one present
    broken.push_back({"entry count lies", moreEntries});
    for (const auto &[what, bytes] : broken) {
        ZipReader reader;
        EXPECT_FALSE(reader.Open(Memory(bytes))) << what;
    }

    // Archives that open but whose member cannot be read.
    std::vector<std::pair<std::string, ZipEntry>> members;
    // Each case changes one field of an otherwise good entry. The archive must open, and only
    // extracting the member must fail.
    ZipEntry e{"x.smc", data, true};
    e.versionNeeded = 45;
    members.push_back({"version needed above 20", e});
    e = {"x.smc", data, false};
    e.declaredPacked = 100;
    members.push_back({"stored sizes differ", e});
    e = {"x.smc", data, true};
    e.method = 12;
    members.push_back({"bzip2 method", e});
    e = {"x.smc", data, true};
    e.declaredSize = 30000; // more than the stream holds
    members.push_back({"data ends early", e});
    e = {"x.smc", data, false};
    // 1 MB declared, both packed and unpacked, for a stored member in an archive of about 20 KB.
    e.declaredSize = e.declaredPacked = 1 << 20; // packed data past the end of the file
    members.push_back({"packed past end", e});
    for (const auto &[what, entry] : members) {
        const Bytes zip = BuildZip({entry});
        ZipReader reader;
        ASSERT_TRUE(reader.Open(Memory(zip))) << what;
        Bytes out;
        EXPECT_FALSE(ZipExtract(reader, 0, out)) << what;
    }

    // A deflate stream cut short.
    Bytes cut = BuildZip({{"x.smc", data, true}});
    ZipReader reader;
    ASSERT_TRUE(reader.Open(Memory(cut)));
    const uint64_t packed = reader.Members()[0].packedSize;
    // A 30-byte local header plus the 5-byte name x.smc puts the packed data at offset 35. The
    // second half of it is XORed with 0x5A, and the directory is left alone.
    for (size_t i = 30 + 5 + packed / 2; i < 30 + 5 + packed; ++i)
        cut[i] ^= 0x5A;
    // Reopened because the bytes changed. The directory is intact, so it still opens, and the
    // damage only shows on extraction.
    ASSERT_TRUE(reader.Open(Memory(cut)));
    Bytes out;
    EXPECT_FALSE(ZipExtract(reader, 0, out));
}

// Names each instance and carries the 7zz switches that pick the coders, solid mode and header
// compression.
struct SevenCase {
    const char *label;
    const char *switches;
};

class SevenZipReaderTest : public ::testing::TestWithParam<SevenCase> {};

TEST_P(SevenZipReaderTest, ListsDirectoryAndUnpacksEveryMember)
{
    TempDir dir;
    // A nested folder, a file two levels down and an empty file. Folder members must be listed as
    // sub and sub/deeper, and file paths must use slashes.
    std::filesystem::create_directories(dir / "sub" / "deeper");
    const Bytes a = RandomBytes(40000, 5);
    Bytes b(200000);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 9));
    const Bytes c = RandomBytes(1000, 6);
    WriteAll(dir / "a.smc", a);
    WriteAll(dir / "sub" / "b.sfc", b);
    WriteAll(dir / "sub" / "deeper" / "c.fig", c);
    WriteAll(dir / "empty.txt", {});
    ASSERT_EQ(Run7zz(dir.Path(), std::string("a -t7z ") + GetParam().switches + " t.7z a.smc sub empty.txt"), 0);

    SevenZipReader z;
    ASSERT_TRUE(z.Open((dir / "t.7z").string()));
    std::map<std::string, Bytes> want{{"a.smc", a}, {"sub/b.sfc", b}, {"sub/deeper/c.fig", c}, {"empty.txt", {}}};
    size_t files = 0, folders = 0;
    for (const auto &m : z.Members()) {
        if (m.folder) {
            ++folders;
            EXPECT_TRUE(m.path == "sub" || m.path == "sub/deeper") << m.path;
            continue;
        }
        ++files;
        ASSERT_TRUE(want.count(m.path)) << m.path;
        const Bytes &w = want[m.path];
        EXPECT_EQ(m.size, w.size());
        // An empty file has no data to check, so a CRC is required only for non-empty ones.
        if (!w.empty()) {
            EXPECT_TRUE(m.hasCrc);
            EXPECT_EQ(m.crc, Crc32(w));
        }
        Bytes out;
        EXPECT_EQ(SevenExtract(z, m.index, out), SevenZipReader::Result::Ok) << m.path;
        EXPECT_EQ(out, w);
    }
    // Four files, counting the empty one, and two folders.
    EXPECT_EQ(files, 4u);
    EXPECT_EQ(folders, 2u);
}

INSTANTIATE_TEST_SUITE_P(Methods, SevenZipReaderTest,
                         ::testing::Values(SevenCase{"lzma", "-m0=LZMA -ms=on"},
                                           SevenCase{"lzma2", "-m0=LZMA2 -ms=on"},
                                           SevenCase{"lzma2_not_solid", "-m0=LZMA2 -ms=off"},
                                           SevenCase{"plain_header", "-m0=LZMA2 -mhc=off"},
                                           SevenCase{"bcj_lzma", "-m0=BCJ -m1=LZMA -ms=on"},
                                           SevenCase{"delta_lzma2", "-m0=Delta:4 -m1=LZMA2"},
                                           SevenCase{"copy", "-m0=Copy"}),
                         [](const auto &info) { return std::string(info.param.label); });

// Damaging only the packed data leaves the directory readable. The stored CRC and size must still
// be listed, while extraction must fail.
TEST(SevenZipDirectoryTest, ListsStoredCrcWhenFileDataIsCorrupt)
{
    TempDir dir;
    const Bytes a = RandomBytes(100000, 7);
    WriteAll(dir / "a.smc", a);
    ASSERT_EQ(Run7zz(dir.Path(), "a -t7z -m0=LZMA2 t.7z a.smc"), 0);
    Bytes archive = ReadAll(dir / "t.7z");
    // The packed data starts right after the 32-byte signature header; the
    // directory sits at the end, so these bytes belong to the member alone.
    for (size_t i = 32 + 1000; i < 32 + 3000; ++i)
        archive[i] ^= 0xA5;
    SevenZipReader z;
    ASSERT_TRUE(z.Open(Memory(archive)));
    ASSERT_EQ(z.Members().size(), 1u);
    EXPECT_EQ(z.Members()[0].crc, Crc32(a));
    EXPECT_EQ(z.Members()[0].size, a.size());
    Bytes out;
    EXPECT_NE(SevenExtract(z, 0, out), SevenZipReader::Result::Ok);
}

// Open must succeed for PPMd and BZip2 coders, and extraction must report Unsupported rather than
// a general failure.
TEST(SevenZipDirectoryTest, UnsupportedCoderIsReportedAsSuch)
{
    TempDir dir;
    WriteAll(dir / "a.smc", RandomBytes(5000, 8));
    for (const char *m : {"PPMd", "BZip2"}) {
        std::filesystem::remove(dir / "t.7z");
        ASSERT_EQ(Run7zz(dir.Path(), std::string("a -t7z -m0=") + m + " t.7z a.smc"), 0);
        SevenZipReader z;
        ASSERT_TRUE(z.Open((dir / "t.7z").string())) << m;
        Bytes out;
        EXPECT_EQ(SevenExtract(z, 0, out), SevenZipReader::Result::Unsupported) << m;
    }
}

// Every truncation and a flip of every directory byte: no crash, no overrun,
// and whatever opens still unpacks within its declared sizes.
TEST(SevenZipDirectoryTest, SurvivesTruncatedAndFlippedArchives)
{
    TempDir dir;
    WriteAll(dir / "a.smc", RandomBytes(3000, 9));
    WriteAll(dir / "b.smc", Bytes(5000, 1));
    for (const char *sw : {"-mhc=off", "-mhc=on"}) {
        std::filesystem::remove(dir / "t.7z");
        ASSERT_EQ(Run7zz(dir.Path(), std::string("a -t7z -ms=on ") + sw + " t.7z a.smc b.smc"), 0);
        const Bytes good = ReadAll(dir / "t.7z");
        // Opens the buffer and unpacks every member of up to 1 MB into a buffer of its declared
        // size. Results are ignored; only crashes and sanitizer reports matter.
        auto exercise = [](const Bytes &bytes) {
            SevenZipReader z;
            if (!z.Open(std::make_unique<kest::MemorySource>(bytes.data(), bytes.size())))
                return;
            for (const auto &m : z.Members()) {
                if (m.size > (1u << 20))
                    continue;
                Bytes out(m.size);
                z.Extract(m.index, out.data(), out.size());
            }
        };
        // Prefixes of length 0, 7, 14 and so on, all shorter than the full archive.
        for (size_t len = 0; len < good.size(); len += 7)
            exercise(Bytes(good.begin(), good.begin() + len));
        // Flip every byte, then fix the stored directory and start-header CRCs
        // so that the flip reaches the parser instead of the CRC check.
        for (size_t i = 0; i < good.size(); ++i) {
            Bytes bad = good;
            bad[i] ^= 0x41;
            exercise(bad);
            // The 7z start header holds the signature and version in bytes 0-7 and the
            // start-header CRC in 8-11. Bytes 12-19 hold the next-header offset, 20-27 its size
            // and 28-31 its CRC, all little-endian, with the offset counted from byte 32.
            uint64_t offset = 0, size = 0;
            for (int k = 7; k >= 0; --k) {
                offset = (offset << 8) | bad[12 + k];
                size = (size << 8) | bad[20 + k];
            }
            // The directory CRC is rewritten only when the flipped offset and size still give a
            // range to hash.
            if (offset < bad.size() && size <= bad.size() - 32 - offset) {
                const uint32_t crc = Crc32(Bytes(bad.begin() + 32 + offset, bad.begin() + 32 + offset + size));
                for (int k = 0; k < 4; ++k)
                    bad[28 + k] = static_cast<uint8_t>(crc >> (8 * k));
            }
            // The start-header CRC covers bytes 12-31, the directory CRC among them, so it must be
            // computed after that CRC is rewritten.
            const uint32_t start = Crc32(Bytes(bad.begin() + 12, bad.begin() + 32));
            for (int k = 0; k < 4; ++k)
                bad[8 + k] = static_cast<uint8_t>(start >> (8 * k));
            exercise(bad);
        }
        // Confirms 7zz wrote more than a 32-byte start header, so the loops had a directory to
        // damage.
        ASSERT_GT(good.size(), 40u);
    }
}

TEST(GzipReaderTest, ReadsTrailerAndData)
{
    TempDir dir;
    const Bytes data = RandomBytes(123456, 10);
    WriteGzip(dir / "g.gz", data);
    GzipReader gz;
    // The trailer's stored size and CRC must equal those of the data written, and a full read must
    // return the same bytes.
    ASSERT_EQ(gz.ReadTrailer((dir / "g.gz").string()), GzipReader::Probe::Gzip);
    EXPECT_EQ(gz.StoredSize(), data.size());
    EXPECT_EQ(gz.StoredCrc(), Crc32(data));
    Bytes out(data.size());
    ASSERT_EQ(gz.Read((dir / "g.gz").string(), out.data(), out.size()), GzipReader::Result::Ok);
    EXPECT_EQ(out, data);
}

TEST(GzipReaderTest, RejectsMissingForeignAndShortFiles)
{
    TempDir dir;
    GzipReader gz;
    EXPECT_EQ(gz.ReadTrailer((dir / "missing.gz").string()), GzipReader::Probe::CannotOpen);
    WriteAll(dir / "plain.gz", Bytes(100, 'x'));
    EXPECT_EQ(gz.ReadTrailer((dir / "plain.gz").string()), GzipReader::Probe::NotGzip);

    const Bytes data = RandomBytes(50000, 11);
    WriteGzip(dir / "g.gz", data);
    Bytes whole = ReadAll(dir / "g.gz");
    // Cut in the middle of the stream: reading the stored size must fail.
    WriteAll(dir / "cut.gz", Bytes(whole.begin(), whole.begin() + whole.size() / 2));
    Bytes out(data.size());
    // The buffer matches the original size, so the cut stream must end in ReadError rather than a
    // short success.
    EXPECT_EQ(gz.Read((dir / "cut.gz").string(), out.data(), out.size()), GzipReader::Result::ReadError);
    // A trailer that claims more than the stream holds.
    Bytes lying = whole;
    // The trailer's last 4 bytes are the size, little-endian. 50000 is 0x0000C350, so the top byte
    // is already 0 and the new value reads 0x00010000, which is 65536.
    lying[lying.size() - 4] = 0x00;
    lying[lying.size() - 3] = 0x00;
    lying[lying.size() - 2] = 0x01; // 65536 bytes, more than the stream holds
    WriteAll(dir / "lying.gz", lying);
    ASSERT_EQ(gz.ReadTrailer((dir / "lying.gz").string()), GzipReader::Probe::Gzip);
    ASSERT_GT(gz.StoredSize(), data.size());
    // A buffer of the full claimed size, so the only way to fail is that the stream runs out.
    Bytes big(gz.StoredSize());
    EXPECT_EQ(gz.Read((dir / "lying.gz").string(), big.data(), big.size()), GzipReader::Result::ReadError);
}

// Members of one solid folder read in order share one decoder; read out of order, or
// past the dictionary first chosen, the decoder starts again. Every way gives the same bytes.
TEST(SevenZipDirectoryTest, SolidFolderReadInAnyOrder)
{
    TempDir dir;
    // Four files of the same 5 MB of random bytes in one solid folder with a 64 MB dictionary.
    // Each later file is one long match back to the first, so decoding it needs the bytes before
    // it.
    const Bytes block = RandomBytes(5 << 20, 12);
    std::vector<std::string> names = {"a.smc", "b.smc", "c.smc", "d.smc"};
    for (const auto &n : names)
        WriteAll(dir / n, block); // later members are long matches far back
    ASSERT_EQ(Run7zz(dir.Path(), "a -t7z -m0=LZMA2 -mx=1 -md=64m -ms=on t.7z a.smc b.smc c.smc d.smc"), 0);
    // In order, reversed and shuffled, each with a fresh reader.
    for (const std::vector<size_t> &order : {std::vector<size_t>{0, 1, 2, 3}, {3, 2, 1, 0}, {1, 3, 0, 2}}) {
        SevenZipReader z;
        ASSERT_TRUE(z.Open((dir / "t.7z").string()));
        ASSERT_EQ(z.Members().size(), 4u);
        for (size_t i : order) {
            Bytes out;
            ASSERT_EQ(SevenExtract(z, i, out), SevenZipReader::Result::Ok) << i;
            // Comparing with == keeps a failure from printing two 5 MB vectors.
            EXPECT_TRUE(out == block) << i;
        }
    }
}

// Inputs the fuzz target found; each once read past the end of its directory.
TEST(SevenZipDirectoryTest, FuzzFindingsStayFixed)
{
    // An input the fuzz target produced. Open must return false on it without reading past the
    // buffer.
    const Bytes propertiesPastEnd = {
        0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0x00, 0x04, 0x9E, 0xC3, 0xB5, 0xC7, 0x27, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x00, 0x52, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x4A, 0x33, 0xC6, 0x2B,
        0xE0, 0x13, 0x88, 0x00, 0x1F, 0x5D, 0x00, 0x29, 0xEF, 0xFB, 0xBF, 0xFE, 0xA3, 0xB1, 0x5E, 0xE5,
        0xF8, 0x3F, 0xB2, 0xAA, 0x26, 0x55, 0xF8, 0x68, 0x70, 0x41, 0x70, 0x15, 0x0F, 0x8D, 0xFD, 0x1E,
        0x35, 0xCC, 0xE0, 0x12, 0x00, 0x00, 0x20, 0x01, 0x04, 0x06, 0x00, 0x01, 0x09, 0x27, 0x00, 0x07,
        0x0B, 0x01, 0x00, 0x0A, 0x21, 0x01, 0x21, 0x01, 0x0C, 0x93, 0x89, 0x00, 0x08, 0x0D, 0x02, 0x09,
        0x93, 0x88, 0x0A, 0x01, 0xD6, 0x0B, 0xAB, 0x37, 0x7A, 0xBC, 0xAF, 0x27, 0x1C, 0x00, 0x04, 0x87,
        0xFB, 0x49, 0xBD, 0x8E, 0x0C, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x23, 0x00, 0x00, 0x00, 0x00,
        0x00, 0x00, 0x00, 0x66, 0xF8, 0x68, 0x70, 0x41, 0x70, 0x15, 0x0F, 0x8D, 0xFD, 0x1E, 0x35, 0xCC,
        0xE0, 0x12, 0x00, 0x00, 0x20, 0x01, 0x04, 0x06, 0x00, 0x01,
    };
    for (const Bytes *input : {&propertiesPastEnd}) {
        SevenZipReader z;
        EXPECT_FALSE(z.Open(Memory(*input)));
    }
}
