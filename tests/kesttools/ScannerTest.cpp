// The folder walk and the readers' archive rules, run in-process on folders made here.
#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <map>
#include <sstream>
#include <fstream>
#include <functional>
#include <filesystem>
#include <unistd.h>

#include "ArchiveFixtures.h"
#include "core/Config.h"
#include "core/DatParser.h"
#include "core/ImageBuffer.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/ReadAhead.h"
#include "core/Rename.h"
#include "core/Reports.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"

using namespace kesttest;
namespace fs = std::filesystem;

namespace {

// Runs the scanner in-process in a fresh temporary folder, with every global that the walk reads
// reset before and after each test.
class ScannerTest : public ::testing::Test {
public:
    void SetUp() override
    {
        // Saves the current directory and moves into the temporary folder, because Run always
        // scans ".".
        char cwd[PATH_MAX];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        oldCwd_ = cwd;
        ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
        kest::StartFolder = dir_.Path().string() + "/"; // scan records go here
        // Starts each test from default options and a configuration marked as loaded with five
        // image extensions, so no earlier test leaks settings.
        kest::Options = kest::RunOptions();
        kest::Config = kest::Configuration();
        kest::Config.extList = ".smc.sfc.fig.078.1";
        kest::Config.loaded = true;
        kest::StopRequested = false;
        // Scanner messages are collected in out_, which Said searches.
        kest::MessageCapture = &out_;
        kest::ResetRenameState();
        // The image buffers are required for any dispatch; TearDown releases them.
        ASSERT_TRUE(kest::ObtainImageBuffers());
    }
    void TearDown() override
    {
        // Closes the scan and change logs so their files are complete, then undoes the setup and
        // any state a test changed, such as KEST_THREADS, the read-ahead hook and a replaced known
        // list.
        kest::CloseScanLog();
        kest::CloseChangeLog();
        kest::MessageCapture = nullptr;
        kest::ReadAheadSettled = nullptr;
        unsetenv("KEST_THREADS");
        kest::StopRequested = false;
        kest::Options = kest::RunOptions();
        kest::Config = kest::Configuration();
        kest::UseBuiltinList();
        kest::ClearCounters();
        kest::ReleaseImageBuffers();
        EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
    }

    // Makes the given images the whole known-image list.
    void Known(const std::vector<std::pair<std::string, Bytes>> &images)
    {
        // ComputeChecksums returns the CRC and leaves the SHA-1 in kest::Current, from which its
        // first five elements are copied into the entry.
        std::vector<kest::DatEntry> entries;
        for (const auto &[name, data] : images) {
            kest::DatEntry e;
            e.name = name;
            e.crc = kest::ComputeChecksums(data.data(), data.size());
            std::copy(kest::Current.sha1, kest::Current.sha1 + 5, e.sha1);
            entries.push_back(e);
        }
        std::vector<std::string> warnings;
        // The list is ordered before it is installed; the warnings are not checked here.
        kest::KnownList.SetOwned(kest::OrderKnownImages(entries, warnings));
        kest::ClearCounters();
        // Clears the counters and the checksums left by building the list, so they cannot pass for
        // a scanned image.
        kest::Current = kest::ImageChecksums();
    }
    // Returns the session count of the named image, or -1 when the name is not in the list, which
    // tells a wrong name apart from a count of 0.
    int Count(const std::string &name) const
    {
        for (int i = 0; i < kest::KnownList.size(); ++i)
            if (name == kest::KnownList.name(i))
                return kest::sessionCount[static_cast<size_t>(i)];
        return -1;
    }
    void Run(const char *command)
    {
        const std::string c = command;
        if (c == "list" || c == "listd") {
            // A list run sets the rename flag as well, and listd also walks into sub folders.
            kest::Options.listCmd = kest::Options.renameCmd = 1;
            kest::Options.listDirs = c == "listd";
        } else if (c == "rename" || c == "move") {
            kest::Options.renameCmd = 1;
            kest::Options.move = c == "move";
        } else if (c == "scan" || c == "scannew") {
            kest::Options.scanCmd = 1;
            kest::Options.scanNewOnly = c == "scannew";
        }
        kest::ScanFolder(".");
    }
    bool Said(const std::string &text) const { return out_.find(text) != std::string::npos; }
    fs::path Here(const std::string &name) const { return dir_ / name; }
    // Adds the files to a 7z archive in the test folder; the switches choose the method and, with
    // -ms=on, solid packing.
    void SevenZip(const std::string &archive, const std::string &switches, const std::string &files)
    {
        ASSERT_EQ(Run7zz(dir_.Path(), "a -t7z " + switches + " " + archive + " " + files), 0);
    }

    TempDir dir_;
    std::string out_;
    std::string oldCwd_;
};

// Two images of 262144 and 131072 bytes, both sizes the scanner accepts as images.
const Bytes kGameA = RandomBytes(262144, 21);
const Bytes kGameB = RandomBytes(131072, 22);

TEST_F(ScannerTest, IdentifiesOneImageFromEachKindOfFile)
{
    const struct {
        const char *file;
        std::function<void(ScannerTest &)> make;
    } cases[] = {
        {"plain.smc", [](ScannerTest &t) { WriteAll(t.Here("plain.smc"), kGameA); }},
        {"stored.zip", [](ScannerTest &t) { WriteAll(t.Here("stored.zip"), BuildZip({{"a.smc", kGameA, false}})); }},
        {"deflated.zip",
         [](ScannerTest &t) { WriteAll(t.Here("deflated.zip"), BuildZip({{"a.smc", kGameA, true}})); }},
        {"lzma.7z",
         [](ScannerTest &t) {
             // The 7z cases pack a temporary a.smc and then delete it, so only the archive holds
             // the image.
             WriteAll(t.Here("a.smc"), kGameA);
             t.SevenZip("lzma.7z", "-m0=LZMA", "a.smc");
             fs::remove(t.Here("a.smc"));
         }},
        {"solid.7z",
         [](ScannerTest &t) {
             WriteAll(t.Here("a.smc"), kGameA);
             // A solid archive that also holds a member that is not an image.
             WriteAll(t.Here("notes.txt"), Bytes(100, 'n'));
             t.SevenZip("solid.7z", "-m0=LZMA2 -ms=on", "a.smc notes.txt");
             fs::remove(t.Here("a.smc"));
             fs::remove(t.Here("notes.txt"));
         }},
        {"game.gz", [](ScannerTest &t) { WriteGzip(t.Here("game.gz"), kGameA); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        // Empties the folder between cases, because files left from an earlier case would be
        // counted too.
        for (const auto &e : fs::directory_iterator(dir_.Path()))
            fs::remove_all(e.path());
        c.make(*this);
        // Known runs after make, so the counters start at 0 for this case.
        Known({{"Game A (U)", kGameA}});
        out_.clear();
        Run("list");
        EXPECT_EQ(Count("Game A (U)"), 1) << out_;
        EXPECT_FALSE(Said("Error")) << out_;
        EXPECT_FALSE(Said("not a")) << out_;
    }
}

TEST_F(ScannerTest, UnpacksUnknownSevenZipMemberInListRun)
{
    WriteAll(Here("a.smc"), kGameA);
    WriteAll(Here("b.smc"), kGameB);
    // Both members are packed in one solid block, and only Game A is known.
    SevenZip("t.7z", "-m0=LZMA2 -ms=on", "a.smc b.smc");
    fs::remove(Here("a.smc"));
    fs::remove(Here("b.smc"));
    Known({{"Game A (U)", kGameA}});
    Run("list");
    // The known member is counted from the directory, the other one unpacked and hashed.
    EXPECT_EQ(Count("Game A (U)"), 1);
    // Current keeps the checksums of the last image hashed, so Game B's CRC there shows that the
    // unknown member was unpacked.
    EXPECT_EQ(kest::Current.crc, Crc32(kGameB));
    EXPECT_FALSE(Said("Error")) << out_;
}

TEST_F(ScannerTest, CountsKnownSevenZipMemberWithoutUnpacking)
{
    WriteAll(Here("a.smc"), kGameA);
    SevenZip("t.7z", "-m0=LZMA2", "a.smc");
    fs::remove(Here("a.smc"));
    // Ruin the packed data; the directory at the end stays sound.
    Bytes archive = ReadAll(Here("t.7z"));
    // XORs 20000 bytes starting after the 32-byte 7z start header, which damages the packed stream
    // while the directory at the end stays readable.
    for (size_t i = 32; i < 32 + 20000; ++i)
        archive[i] ^= 0x5A;
    WriteAll(Here("t.7z"), archive);
    Known({{"Game A (U)", kGameA}});
    Run("list");
    EXPECT_EQ(Count("Game A (U)"), 1);
    EXPECT_FALSE(Said("Error reading")) << out_;

    // A scan run does unpack, and so meets the damage.
    out_.clear();
    // Run("scan") only sets the scan flags, so the options are reset to clear the list and rename
    // flags left by the list run.
    kest::Options = kest::RunOptions();
    Run("scan");
    // Either form of the path is accepted in the message.
    EXPECT_TRUE(Said("Error reading ./t.7z ... skipping") || Said("Error reading t.7z ... skipping")) << out_;
}

// Scan records of known images in every container: all with scan and with scannew deep, none
// with scannew alone; each record carries the checksum of the image itself.
TEST_F(ScannerTest, ScanRecordsOfKnownImagesInEveryContainer)
{
    WriteAll(Here("p.smc"), kGameA);
    WriteAll(Here("z.zip"), BuildZip({{"zm.smc", kGameA, true}}));
    WriteGzip(Here("g.gz"), kGameA);
    WriteAll(Here("sm.smc"), kGameA);
    SevenZip("s.7z", "-m0=LZMA2", "sm.smc");
    fs::remove(Here("sm.smc"));
    // Game B is left out of the known list, so its archive is the only unknown container.
    WriteAll(Here("um.smc"), kGameB);
    SevenZip("u.7z", "-m0=LZMA2", "um.smc");
    fs::remove(Here("um.smc"));
    char a[16], b[16];
    // CRCs are formatted as eight lowercase hex digits to match the field in the scan record.
    std::snprintf(a, sizeof a, "%08x", Crc32(kGameA));
    std::snprintf(b, sizeof b, "%08x", Crc32(kGameB));
    const std::map<std::string, std::string> all = {{"p", a}, {"zm", a}, {"g", a}, {"sm", a}, {"um", b}};
    const struct {
        const char *command;
        int deep;
        std::map<std::string, std::string> records; // name text -> CRC-32 field
    } cases[] = {
        {"scan", 0, all},
        {"scannew", 0, {{"um", b}}},
        {"scannew", 1, all},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.command) + (c.deep ? " deep" : ""));
        Known({{"Game A (U)", kGameA}});
        kest::Options = kest::RunOptions();
        kest::Options.deep = c.deep;
        // Each case starts without a scan log, so only that run's records are read.
        fs::remove(Here("SNESScan.txt"));
        out_.clear();
        Run(c.command);
        // Closes the log so its contents are written out before the file is read.
        kest::CloseScanLog();
        std::map<std::string, std::string> got;
        const Bytes scan = ReadAll(Here("SNESScan.txt"));
        std::istringstream lines(std::string(scan.begin(), scan.end()));
        for (std::string line; std::getline(lines, line);) {
            ASSERT_GT(line.size(), 20u) << line;
            // Each record is taken apart by column: characters 11 to 18 hold the CRC field, and
            // the name text runs from character 20 up to the first '|'.
            got[line.substr(20, line.find('|') - 20)] = line.substr(11, 8);
        }
        EXPECT_EQ(got, c.records) << out_;
    }
}

TEST_F(ScannerTest, CountsEveryImageOfAZipInListRun)
{
    // One zip with two known images: a list run counts both and does not refuse the archive.
    WriteAll(Here("two.zip"), BuildZip({{"a.smc", kGameA, true}, {"b.sfc", kGameB, false}}));
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}});
    Run("list");
    EXPECT_EQ(Count("Game A (U)"), 1);
    EXPECT_EQ(Count("Game B (J)"), 1);
    EXPECT_FALSE(Said("Multiple ROMS")) << out_;
}

TEST_F(ScannerTest, RenameRunLeavesArchivesItCannotRename)
{
    // Four archives, each refused for its own reason: an image beside an executable, two images,
    // no image, and an archive inside an archive.
    WriteAll(Here("emu.zip"), BuildZip({{"a.smc", kGameA, true}, {"emu.exe", Bytes(5000, 0x90), true}}));
    WriteAll(Here("two.zip"), BuildZip({{"a.smc", kGameA, true}, {"b.sfc", kGameB, true}}));
    WriteAll(Here("none.zip"), BuildZip({{"readme.txt", Bytes(100, 'r'), false}}));
    WriteAll(Here("nested.zip"), BuildZip({{"inner.7z", Bytes(100, 'z'), false}}));
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}});
    Run("rename");
    EXPECT_TRUE(Said("Please don't rename emulator distros ... skipping emu.zip\n")) << out_;
    EXPECT_TRUE(Said("Multiple ROMS found in two.zip ... skipping\n")) << out_;
    EXPECT_TRUE(Said("NO Nintendo Super NES/Famicom ROMS found in none.zip\n")) << out_;
    EXPECT_TRUE(Said("[Can't process compressed files inside : inner.7z]\n")) << out_;
    // Nothing in the refused archives is counted.
    EXPECT_EQ(Count("Game A (U)"), 0);
    EXPECT_EQ(Count("Game B (J)"), 0);
}

TEST_F(ScannerTest, MoveRunIgnoresTheEmulatorRule)
{
    WriteAll(Here("emu.zip"), BuildZip({{"a.smc", kGameA, true}, {"emu.exe", Bytes(5000, 0x90), true}}));
    Known({{"Game A (U)", kGameA}});
    // The same emulator-like zip is processed in a move run, and its image is counted.
    Run("move");
    EXPECT_FALSE(Said("emulator distros")) << out_;
    EXPECT_EQ(Count("Game A (U)"), 1);
}

TEST_F(ScannerTest, ShowsMemberNamesThroughTheirCodePage)
{
    // A member too small to be an image names itself in the size message.
    WriteAll(Here("jp.zip"), BuildZip({{"\xC3\xBD\xC4.smc", Bytes(100, 1), false}}));
    Run("list");
    // The message names the code page used and shows the member name in converted form, not the
    // bytes stored in the zip.
    EXPECT_TRUE(Said("Unrecognized image size 100 in [Used CP 932] \xEF\xBE\x83\xEF\xBD\xBD\xEF\xBE\x84.smc\n"))
        << out_;
}

TEST_F(ScannerTest, WarnsAboutCompressedDataUnderImageExtension)
{
    // A .smc file that is really a stored zip, and a gzip file named .sfc; each must be reported
    // under the kind its signature shows.
    WriteAll(Here("game.smc"), BuildZip({{"a.smc", RandomBytes(4000, 23), false}}));
    WriteGzip(Here("other.sfc"), RandomBytes(5000, 24));
    // .gz contents are checked as well, but only bytes an archive does not explain.
    Run("list");
    EXPECT_TRUE(Said("File is compressed with wrong extension (game.smc appears to be a .zip)\n")) << out_;
    EXPECT_TRUE(Said("File is compressed with wrong extension (other.sfc appears to be a .gz)\n")) << out_;
}

TEST_F(ScannerTest, CompressionSignaturesInOrder)
{
    const struct {
        std::string bytes;
        const char *kind;
    } cases[] = {
        {"\x1F\x8B\x08", "gz"},        {"PK\x03\x04", "zip"},   {"PK00PK", "zip"},     {"PK\x05\x06", nullptr},
        {"HLZW 3.0", "lzh"},           {"7z\xBC\xAF", "7z"},    {"RAR!\x1A", "rar"},   {"NES\x1A", "nes"},
        {"N\x01S", nullptr},           {std::string(34, 'x') + "BinHex 4.0", "hqx"},
    };
    for (const auto &c : cases) {
        // Each signature is padded with zeros to at least 64 bytes; the BinHex case is 45 bytes
        // long and is found at offset 34. An end-of-archive record alone is not taken as a zip,
        // and "N\x01S" does not match "NES\x1A".
        Bytes b(c.bytes.begin(), c.bytes.end());
        b.resize(std::max<size_t>(b.size(), 64), 0);
        const char *got = kest::CompressionSignature(b.data(), b.size());
        EXPECT_STREQ(got, c.kind) << c.bytes;
    }
}

TEST_F(ScannerTest, MarkerFileSkipsSubFoldersButNotTheStartFolder)
{
    fs::create_directories(Here("sub"));
    fs::create_directories(Here("other"));
    // The marker in the start folder is ignored, while the one in sub makes the walk skip that
    // folder with a message.
    WriteAll(Here("_noscan.Kest"), {});
    WriteAll(Here("a.smc"), kGameA);
    WriteAll(Here("sub/_noscan.Kest"), {});
    WriteAll(Here("sub/b.smc"), kGameB);
    const Bytes c = RandomBytes(262144, 25);
    WriteAll(Here("other/c.smc"), c);
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}, {"Game C (E)", c}});
    Run("listd");
    EXPECT_EQ(Count("Game A (U)"), 1);
    EXPECT_EQ(Count("Game B (J)"), 0);
    EXPECT_EQ(Count("Game C (E)"), 1);
    EXPECT_TRUE(Said("Skipping ./sub (_noscan.* found)\n")) << out_;
    EXPECT_TRUE(Said("Scanning ./other/*.smc.sfc.fig.078.1\n")) << out_;

    // Without the "d" the walk stays in the start folder.
    kest::ClearCounters();
    kest::Options = kest::RunOptions();
    Run("list");
    EXPECT_EQ(Count("Game C (E)"), 0);
}

TEST_F(ScannerTest, JoinsSplitImagesInListRuns)
{
    // Splits Game A into two 131072-byte halves; the second part gets a 512-byte header that the
    // join must drop.
    const Bytes partA(kGameA.begin(), kGameA.begin() + 131072);
    Bytes partB(512, 0xEE); // copier header, dropped
    partB.insert(partB.end(), kGameA.begin() + 131072, kGameA.end());
    WriteAll(Here("ssgame A.078"), partA);
    WriteAll(Here("ssgame B.078"), partB);
    Known({{"Game A (U)", kGameA}});
    Run("list");
    EXPECT_TRUE(Said("Scanning Multipart file ssgame A.078\n")) << out_;
    EXPECT_EQ(Count("Game A (U)"), 1) << "the joined file written during the walk is not read again";
    // The letter of "ssgame A.078" is removed and the extension becomes .fig, giving "ssgame
    // .fig", which must equal Game A byte for byte.
    EXPECT_EQ(ReadAll(Here("ssgame .fig")), kGameA);

    // Rename runs take the parts one by one.
    fs::remove(Here("ssgame .fig"));
    kest::ClearCounters();
    kest::Options = kest::RunOptions();
    out_.clear();
    Run("rename");
    EXPECT_FALSE(Said("Multipart")) << out_;
    EXPECT_EQ(Count("Game A (U)"), 0);
    EXPECT_FALSE(fs::exists(Here("ssgame .fig")));
}

TEST_F(ScannerTest, ReportsUnrecognisedSizeUnlessEveryExtensionIsAccepted)
{
    // 3071 bytes is not an image size; only the file with an image extension is reported.
    WriteAll(Here("small.smc"), Bytes(3071, 1));
    WriteAll(Here("big.txt"), Bytes(3071, 1));
    Run("list");
    EXPECT_TRUE(Said("Unrecognized image size 3071 in small.smc\n")) << out_;
    EXPECT_FALSE(Said("big.txt")) << out_; // not an image extension: passed over silently

    out_.clear();
    // With every extension accepted, neither file gets the size message.
    kest::Config.extList = "*";
    kest::Config.allExtensions = true;
    Run("list");
    EXPECT_FALSE(Said("Unrecognized")) << out_;
}

TEST_F(ScannerTest, BadFilesGetTheirMessageAndTheWalkGoesOn)
{
    const Bytes goodZip = BuildZip({{"a.smc", kGameA, true}});
    // Half of a valid zip, which must be reported as not a ZIP file.
    WriteAll(Here("cut.zip"), Bytes(goodZip.begin(), goodZip.begin() + goodZip.size() / 2));
    WriteAll(Here("fake.7z"), Bytes(5000, '7'));
    WriteAll(Here("fake.gz"), Bytes(5000, 'g'));
    Bytes lying = goodZip;
    // Central directory claims a member longer than its deflate stream holds.
    const size_t cd = goodZip.size() - 22 - (46 + 5);
    lying[cd + 24] = 0x00;
    lying[cd + 25] = 0x00;
    lying[cd + 26] = 0x05; // 0x50000 bytes
    WriteAll(Here("lying.zip"), lying);
    WriteGzip(Here("big.gz"), kGameA);
    Bytes bigTrailer = ReadAll(Here("big.gz"));
    // cut off: the last bytes that stand for the trailer claim a size far above any image
    bigTrailer.resize(bigTrailer.size() / 2);
    // The gzip size field is the last four bytes in little-endian order, so a last byte of 0x7F
    // claims at least 0x7F000000 = 2130706432 bytes.
    bigTrailer[bigTrailer.size() - 1] = 0x7F;
    WriteAll(Here("absurd.gz"), bigTrailer);
    fs::remove(Here("big.gz"));
    WriteAll(Here("good.sfc"), kGameB);
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}});
    Run("list");
    EXPECT_TRUE(Said("cut.zip is not a ZIP file\n")) << out_;
    EXPECT_TRUE(Said("fake.7z is not a 7z file\n")) << out_;
    EXPECT_TRUE(Said("fake.gz is not a GZ file\n")) << out_;
    EXPECT_TRUE(Said("Error reading lying.zip ... skipping\n")) << out_;
    EXPECT_TRUE(Said("Error reading absurd.gz ... skipping\n")) << out_;
    EXPECT_EQ(Count("Game A (U)"), 0);
    EXPECT_EQ(Count("Game B (J)"), 1);

    // A file that shrank after the folder was read is not passed on half read.
    out_.clear();
    // Dispatches good.sfc with a size 4096 bytes above its real one, as if the folder listing had
    // seen it larger; the count stays at 1 from the walk above.
    kest::DispatchFile("good.sfc", kGameB.size() + 4096);
    EXPECT_TRUE(Said("Error reading good.sfc ... skipping\n")) << out_;
    EXPECT_EQ(Count("Game B (J)"), 1);
}

TEST_F(ScannerTest, StopRequestEndsTheWalkBeforeTheNextEntry)
{
    WriteAll(Here("a.smc"), kGameA);
    Known({{"Game A (U)", kGameA}});
    // A stop set before the walk means not even the first entry is dispatched.
    kest::StopRequested = true;
    Run("list");
    EXPECT_EQ(Count("Game A (U)"), 0);
}

// While one image is worked on, the next image file of the walk is read ahead. A file that
// changes after it was read ahead is taken as it is when the walk gets to it: the messages
// and counts are those of a one-thread run over the file changed before the walk.
TEST_F(ScannerTest, FileChangedAfterItWasReadAheadIsTakenAsItIsNow)
{
    // Images of 262144 and 393216 bytes; Game D is the replacement image.
    const Bytes gameC = RandomBytes(262144, 23), gameD = RandomBytes(393216, 24);
    const struct {
        const char *what;
        std::function<void(const fs::path &)> change;
        const char *said; // what the run says of the changed file ("" nothing), %s its name
        bool counted;     // whether the file still counts as the image it was
        bool isD;         // whether it now counts as Game D
        bool isGrown;     // whether it now counts as its grown form
    } cases[] = {
        {"gone", [](const fs::path &p) { fs::remove(p); }, "", false, false, false},
        {"cut", [](const fs::path &p) { fs::resize_file(p, 1000); }, "Unrecognized image size 1000 in %s\n", false,
         false, false},
        {"cut to an image size", [](const fs::path &p) { fs::resize_file(p, 131072); }, "", false, false, false},
        {"grown",
         [](const fs::path &p) {
             std::ofstream(p, std::ios::binary | std::ios::app) << std::string(32768, 'Z');
         },
         "", false, false, true},
        {"replaced",
         [&](const fs::path &p) {
             WriteAll(p.string() + ".new", gameD);
             fs::rename(p.string() + ".new", p);
         },
         "", false, true, false},
        {"unchanged", [](const fs::path &) {}, "", true, false, false},
    };
    // The grown forms are the images with 32768 'Z' bytes appended, made known so that a grown
    // file can be identified.
    Bytes grownA = kGameA, grownC = gameC;
    grownA.insert(grownA.end(), 32768, 'Z');
    grownC.insert(grownC.end(), 32768, 'Z');
    Known({{"Game A (U)", kGameA}, {"Game C (U)", gameC}, {"Game D (U)", gameD}, {"Game A grown", grownA},
           {"Game C grown", grownC}});
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets two identical folders: one walked with two threads and changed while the
        // walk runs, the other changed first and walked with one thread.
        const fs::path ahead = Here(std::string(c.what) + " ahead"), one = Here(std::string(c.what) + " one");
        for (const fs::path &d : {ahead, one}) {
            fs::create_directory(d);
            WriteAll(d / "a.smc", kGameA);
            WriteAll(d / "c.smc", gameC);
        }
        auto walk = [&](const fs::path &d, const char *threads) {
            EXPECT_EQ(setenv("KEST_THREADS", threads, 1), 0);
            ASSERT_EQ(chdir(d.c_str()), 0);
            out_.clear();
            kest::ClearCounters();
            kest::ResetRenameState();
            Run("list");
            ASSERT_EQ(chdir(dir_.Path().c_str()), 0);
        };
        std::string changed; // the file read ahead: the second of the walk
        // The hook receives the walk-relative path of a file once its read-ahead has finished;
        // only the first call changes that file, in the folder being walked.
        kest::ReadAheadSettled = [&](const std::string &path) {
            if (changed.empty()) {
                changed = path;
                c.change(ahead / path);
            }
        };
        // KEST_THREADS=2 turns on read-ahead; "1" below gives the one-thread run to compare
        // against.
        walk(ahead, "2");
        kest::ReadAheadSettled = nullptr;
        ASSERT_FALSE(changed.empty()) << "nothing was read ahead";
        const std::string threaded = out_;
        const int a = Count("Game A (U)"), gc = Count("Game C (U)"), d = Count("Game D (U)");
        const int grown = Count("Game A grown") + Count("Game C grown");

        c.change(one / changed);
        walk(one, "1");
        EXPECT_EQ(threaded, out_);
        EXPECT_EQ(a, Count("Game A (U)"));
        EXPECT_EQ(gc, Count("Game C (U)"));
        EXPECT_EQ(d, Count("Game D (U)"));
        EXPECT_EQ(grown, Count("Game A grown") + Count("Game C grown"));

        char said[200];
        // Puts the changed file's name into the expected text; an empty text is found in any
        // output.
        std::snprintf(said, sizeof said, c.said, changed.c_str());
        EXPECT_TRUE(threaded.find(said) != std::string::npos) << threaded;
        const bool changedIsA = changed == "a.smc";
        EXPECT_EQ(changedIsA ? a : gc, c.counted ? 1 : 0);
        // The file the walk read first, and did not read ahead, must still count once.
        EXPECT_EQ(changedIsA ? gc : a, 1) << "the file read by the walk itself";
        EXPECT_EQ(d, c.isD ? 1 : 0);
        EXPECT_EQ(grown, c.isGrown ? 1 : 0);
    }
    unsetenv("KEST_THREADS");
}

TEST_F(ScannerTest, SecondPassDispatchesOnlyParkedFiles)
{
    WriteAll(Here("a.smc"), kGameA);
    // The {Kest} prefix marks the file that the second pass dispatches; a.smc must be passed over.
    WriteAll(Here("{Kest}b.smc"), kGameB);
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}});
    kest::SecondPassMode = true;
    Run("list");
    kest::SecondPassMode = false;
    // Dispatched (the checksums are those of b) but, in the second pass, not counted again.
    EXPECT_EQ(kest::Current.crc, Crc32(kGameB));
    EXPECT_EQ(Count("Game A (U)"), 0);
}

} // namespace

namespace {

TEST_F(ScannerTest, HandsImagesToTheSnesNormalisation)
{
    // Game A behind a 512-byte copier header must still count as Game A after normalisation.
    Bytes headed(512, 0); // copier header in front of the image
    headed.insert(headed.end(), kGameA.begin(), kGameA.end());
    WriteAll(Here("headed.smc"), headed);
    WriteAll(Here("odd.smc"), RandomBytes(6000000, 26)); // no SNES image has this size
    Known({{"Game A (U)", kGameA}});
    Run("list");
    EXPECT_EQ(Count("Game A (U)"), 1) << out_;
    EXPECT_TRUE(Said("NOT in Nintendo Super NES/Famicom Format --> odd.smc\n")) << out_;
}

} // namespace

namespace {

// A rename run hands the archive's own name on, and the archive keeps its extension.
TEST_F(ScannerTest, RenameRunRenamesTheArchiveOfItsOneImage)
{
    // The zip's member has a name of its own, but the renamed archive takes the image's name and
    // keeps .zip; the 7z keeps .7z, and both originals are gone after the move into SNESRen.
    WriteAll(Here("one.zip"), BuildZip({{"x.smc", kGameA, true}}));
    WriteAll(Here("b.smc"), kGameB);
    SevenZip("two.7z", "-m0=LZMA2", "b.smc");
    fs::remove(Here("b.smc"));
    Known({{"Game A (U)", kGameA}, {"Game B (J)", kGameB}});
    Run("rename");
    EXPECT_EQ(Count("Game A (U)"), 1) << out_;
    EXPECT_EQ(Count("Game B (J)"), 1) << out_;
    EXPECT_TRUE(fs::exists(Here("SNESRen/Game A (U).zip"))) << out_;
    EXPECT_TRUE(fs::exists(Here("SNESRen/Game B (J).7z"))) << out_;
    EXPECT_FALSE(fs::exists(Here("one.zip")));
    EXPECT_FALSE(fs::exists(Here("two.7z")));
}

} // namespace
