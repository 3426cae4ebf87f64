/*
 * Tests the report writers by comparing report files and captured console text byte for byte
 * against a fixed five-name known list. SetUp orders that list and resets the global counters and
 * options. It points the start and exe folders at fresh temporary folders, routes messages into a
 * string and loads an SNES config. Each test sets the have and session counts by list position,
 * calls the writers, closes any open logs and reads the results back. TearDown closes both logs
 * and restores the built-in list and default options, so no global state passes from one test to
 * the next.
 */
#include "core/Config.h"
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/PresentState.h"
#include "core/Reports.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
using kestrun::ReadAll;
using kestrun::TempDir;
using kestrun::WriteAll;

// Five known names; reports are checked byte for byte.
class Reports : public ::testing::Test {
protected:
    // Each entry gets its CRC from its insertion order, not its sorted place: Alpha is 0x10, Beta
    // 0x11, Gamma 0x12, Delta 0x13 and the long name 0x14.
    void SetUp() override
    {
        std::vector<kest::DatEntry> list;
        for (const char *n : {"Alpha (U) [!]", "Beta (J)", "Gamma (Hack)", "Delta [T+Fre]",
                              "A Very Long Name That Is Longer Than Sixty Characters For Joliet (U)"}) {
            kest::DatEntry e;
            e.name = n;
            e.crc = 0x10 + static_cast<uint32_t>(list.size());
            // The first SHA-1 word equals the CRC, so a test can pick a known image by setting
            // that word alone, as the scan-new test does with 0x11 for Beta.
            e.sha1[0] = e.crc;
            list.push_back(e);
        }
        std::vector<std::string> warnings;
        // OrderKnownImages sorts the list, so every haveCount and sessionCount index follows the
        // sorted order given below the fixture, not the insertion order; its warnings are dropped.
        kest::KnownList.SetOwned(kest::OrderKnownImages(list, warnings));
        kest::ClearCounters();
        kest::Options = kest::RunOptions();
        // Appending an empty path component gives the folder a trailing separator.
        kest::StartFolder = (start.path / "").string();
        kest::ExeFolder = (exe.path / "").string();
        kest::MessageCapture = &messages;
        // Configure clears the captured messages after loading, so output from reading the config
        // never reaches a test's expected text.
        Configure("[SNES]\nEXT=.smc.sfc\n");
    }
    void TearDown() override
    {
        kest::CloseScanLog();
        kest::CloseChangeLog();
        kest::MessageCapture = nullptr;
        kest::UseBuiltinList();
        kest::ClearCounters();
        kest::Options = kest::RunOptions();
    }
    void Configure(const std::string &cfg)
    {
        WriteAll(exe / "KestInfo.cfg", cfg);
        kest::LoadConfigurationFrom((exe / "KestInfo.cfg").string());
        messages.clear();
    }
    // Index i is the i-th name in sorted order. Positions past the end of either vector keep the
    // zero that ClearCounters left, so SetHave({0, 1}) marks only Alpha as present.
    void SetHave(std::vector<int> have, std::vector<int> session = {})
    {
        for (std::size_t i = 0; i < have.size(); ++i)
            kest::haveCount[i] = static_cast<unsigned char>(have[i]);
        for (std::size_t i = 0; i < session.size(); ++i)
            kest::sessionCount[i] = static_cast<unsigned char>(session[i]);
    }
    TempDir start, exe;
    std::string messages;
};

// list order: "A Very Long ...", "Alpha (U) [!]", "Beta (J)", "Delta [T+Fre]", "Gamma (Hack)"
const std::string kLong = "A Very Long Name That Is Longer Than Sixty Characters For Joliet (U)";

// A pre-existing have report proves that, with nothing present, the have report is neither
// replaced nor removed.
TEST_F(Reports, NothingFoundWritesEveryNameAsMissingAndNoHaveReport)
{
    WriteAll(start / "SNESHave.txt", "previous report");
    kest::WriteMissingReport();
    kest::WritePresentReport();
    // The file copy of the headline starts with one extra space, while the console copy has none.
    const std::string head = "You are missing 5 of 5 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n";
    EXPECT_EQ(ReadAll(start / "SNESMiss.txt"),
              " " + head + kLong + "\nAlpha (U) [!]\nBeta (J)\nDelta [T+Fre]\nGamma (Hack)\n");
    EXPECT_EQ(messages, head);
    EXPECT_EQ(ReadAll(start / "SNESHave.txt"), "previous report");
    // No cache file appears after these two calls.
    EXPECT_FALSE(fs::exists(exe / "KestSNES.db"));
}

// A report that cannot be made in the start folder goes to the home folder, with a message;
// with neither, nothing is opened and nothing is said.
TEST_F(Reports, ReportFileFallsBackToTheHomeFolder)
{
    TempDir home;
    const std::string missing = (start / "gone/").string();
    // HOME is saved here because the cases overwrite it and it must be restored afterwards,
    // including when it was unset.
    const char *oldHome = std::getenv("HOME");
    const std::string savedHome = oldHome ? oldHome : "";
    struct {
        std::string startFolder, homeFolder, stem;
        std::string expectedPath; // empty: nothing opened
        bool announced;
    } cases[] = {
        {(start / "").string(), home.path.string(), "SNESMiss", (start / "SNESMiss.txt").string(), false},
        {start.path.string(), home.path.string(), "SNESLog.txt", (start / "SNESLog.txt").string(), false},
        {missing, home.path.string(), "SNESMiss", (home / "SNESMiss.txt").string(), true},
        {missing, (home / "").string(), "SNESScan", (home / "SNESScan.txt").string(), true},
        {missing, (home / "gone").string(), "SNESMiss", "", false},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.startFolder + " " + c.homeFolder + " " + c.stem);
        kest::StartFolder = c.startFolder;
        setenv("HOME", c.homeFolder.c_str(), 1);
        fs::remove(start / "SNESMiss.txt");
        fs::remove(home / "SNESMiss.txt");
        messages.clear();
        kest::ReplacementFile f;
        // The return value tells whether a file was opened; it is checked against whether the case
        // expects a path at all.
        EXPECT_EQ(kest::BeginReportFile(f, c.stem, false), !c.expectedPath.empty());
        if (f.IsOpen()) {
            std::fputs("x\n", f.File());
            // Text written through File() appears under the report's name only after Commit.
            EXPECT_TRUE(f.Commit());
            EXPECT_EQ(ReadAll(c.expectedPath), "x\n");
        }
        EXPECT_EQ(messages, c.announced ? "Using default log: " + c.expectedPath + "\n" : "");
    }
    if (oldHome)
        setenv("HOME", savedHome.c_str(), 1);
    else
        unsetenv("HOME");
    kest::StartFolder = (start / "").string();
}

TEST_F(Reports, HeadlinesInBothFormatsWithExcludedEntries)
{
    // Two patterns with the N flag exclude Gamma and Delta from the missing count, giving 2 of 3.
    // The have count still runs over all 5.
    Configure("[SNES]\nEXT=.smc\nHack):Hacks;;N\n[T+:Translations;sfc;N\n");
    SetHave({0, 1, 0, 0, 0});
    struct {
        int oldFormat;
        std::string miss, have;
    } cases[] = {
        {0, "You are missing 2 of 3 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n",
         "You have 1 of 5 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n"},
        {1, "You are missing 2 of 3 known Nintendo Super NES/Famicom (3.23) ROMS (2 excluded)\n\n",
         "You have 1 of 5 known Nintendo Super NES/Famicom (3.23) ROMS\n\n"},
    };
    for (auto &c : cases) {
        kest::Options.oldFormat = c.oldFormat;
        messages.clear();
        kest::WriteMissingReport();
        kest::WritePresentReport();
        EXPECT_EQ(ReadAll(start / "SNESMiss.txt"), " " + c.miss + kLong + "\nBeta (J)\n");
        EXPECT_EQ(ReadAll(start / "SNESHave.txt"), " " + c.have + "Alpha (U) [!]\n");
        EXPECT_EQ(messages, c.miss + c.have);
    }
    // Unlike the no-db test, this run leaves a cache in the exe folder, and its bytes are fixed.
    EXPECT_EQ(ReadAll(exe / "KestSNES.db"), std::string("KEST\0\0\0\7\0\0\0\x10", 12));
}

TEST_F(Reports, DuplicateListsAndTheirMessages)
{
    WriteAll(start / "SNESDupesL.txt", "earlier session\n");
    // Alpha: found twice this session; Beta: present before and found again; Gamma: three copies
    SetHave({0, 2, 2, 0, 3}, {0, 2, 1, 0, 3});
    kest::WritePresentReport();
    EXPECT_EQ(ReadAll(start / "SNESHave.txt"),
              " You have 3 of 5 known Nintendo Super NES/Famicom ROMS (V3.23)\n\nAlpha (U) [!]\nBeta (J)\nGamma (Hack)\n");
    EXPECT_EQ(ReadAll(start / "SNESDupesG.txt"),
              "Alpha (U) [!] [2 copies]\nBeta (J) [2 copies]\nGamma (Hack) [3 copies]\n");
    // The session dupes file is appended to, keeping the earlier session's line.
    EXPECT_EQ(ReadAll(start / "SNESDupesL.txt"),
              "earlier session\nAlpha (U) [!] [2 copies]\nGamma (Hack) [3 copies]\n");
    EXPECT_EQ(messages, "You have 3 of 5 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n"
                        "Multiple copies of the following were found (this session):\n"
                        "Alpha (U) [!] [2 copies]\nGamma (Hack) [3 copies]\n"
                        "3 duplicates in total were found (previous + this session)\n");
}

TEST_F(Reports, NoDbWritesTheReportButNotTheCache)
{
    // With noDb set, the present report is still written but the cache is not, and a message says
    // so.
    kest::Options.noDb = 1;
    SetHave({0, 1, 0, 0, 0});
    kest::WritePresentReport();
    EXPECT_EQ(messages, "You have 1 of 5 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n"
                        "NODB specified, KestSNES.db was not updated\n");
    EXPECT_FALSE(fs::exists(exe / "KestSNES.db"));
    EXPECT_TRUE(fs::exists(start / "SNESHave.txt"));
}

TEST_F(Reports, SecondSessionReportsDuplicatesOfThePrevious)
{
    SetHave({0, 1, 1, 0, 0}, {0, 1, 1, 0, 0});
    kest::WritePresentReport();
    // next run: the cache marks both present, the same two images are found again
    kest::LoadPresentState();
    kest::haveCount[1]++;
    kest::haveCount[2]++;
    kest::sessionCount[1] = kest::sessionCount[2] = 1;
    messages.clear();
    kest::WritePresentReport();
    EXPECT_EQ(ReadAll(start / "SNESDupesG.txt"), "Alpha (U) [!] [2 copies]\nBeta (J) [2 copies]\n");
    // No session dupes file appears because no session count goes above 1.
    EXPECT_FALSE(fs::exists(start / "SNESDupesL.txt"));
    EXPECT_NE(messages.find("2 duplicates in total were found (previous + this session)\n"), std::string::npos);
}

TEST_F(Reports, ScanRecordsAndBase85)
{
    kest::Options.scanCmd = 1;
    struct {
        uint32_t headerCrc;
        const char *base85;
    } cases[] = {{0, "00000"}, {84, "0000!"}, {85, "00010"}, {0xFFFFFFFFu, "$nSc0"}};
    std::string expected;
    for (auto &c : cases) {
        kest::Current.crc = 0x0000ab12;
        kest::Current.internalChecksum = 0x1f;
        for (int k = 0; k < 5; ++k)
            kest::Current.sha1[k] = 0x01020304u * static_cast<uint32_t>(k + 1);
        // Only the final extension is dropped from the file name in the record, so "Some Game
        // (U).v1.smc" becomes "Some Game (U).v1".
        kest::WriteScanRecord(c.headerCrc, "Some Game (U).v1.smc");
        expected += std::string("\"") + c.base85 +
                    "001f 0000ab12 Some Game (U).v1|01020304 02040608 0306090c 04080c10 050a0f14\",\n";
        // The expected text grows with each case, so each close keeps the earlier records and adds
        // the new one.
        kest::CloseScanLog(); // the end of a run: the records so far replace the log, appended to
        EXPECT_EQ(ReadAll(start / "SNESScan.txt"), expected);
    }
}

TEST_F(Reports, ScanNewRecordsOnlyUnknownImagesUnlessDeep)
{
    kest::Options.scanCmd = kest::Options.scanNewOnly = 1;
    // Current is reset here so no CRC or checksum from another test affects the record.
    kest::Current = kest::ImageChecksums();
    kest::Current.sha1[0] = 0x11; // "Beta (J)"
    kest::WriteScanRecord(1, "known.smc");
    kest::Current.sha1[0] = 0x99;
    kest::WriteScanRecord(2, "unknown.smc");
    kest::Options.deep = 1;
    kest::Current.sha1[0] = 0x11;
    // With deep set, a known image is recorded even under scanNewOnly.
    kest::WriteScanRecord(3, "known-deep.smc");
    kest::CloseScanLog();
    std::string scan = ReadAll(start / "SNESScan.txt");
    EXPECT_EQ(scan.find(" known|"), std::string::npos) << scan;
    EXPECT_NE(scan.find(" unknown|"), std::string::npos);
    EXPECT_NE(scan.find(" known-deep|"), std::string::npos);
}

TEST_F(Reports, ChangeLogRules)
{
    struct {
        const char *args;
        const char *oldName, *newName;
        const char *line; // "" = no entry
    } cases[] = {
        {"changes", "smw.smc", "Super Mario World (U) [!].smc", "New: \"Super Mario World (U) [!].smc\"  Old: \"smw.smc\"\n"},
        {"changes-", "smw.smc", "SNESRen/Super Mario World (U) [!].smc",
         "Old: \"smw.smc\"  New: \"Super Mario World (U) [!].smc\"\n"},
        {"changes", "Same.smc", "Same.smc", "New: \"Same.smc\"  Old: \"Same.smc\"\n"},
        {"changesnew", "Same.smc", "Same.smc", ""},
        {"changesnew", "Same (U).SMC", "Same (U)", ""},      // a list run over a correctly named file
        {"changesnew", "Same (U).bin", "Same (U)", "New: \"Same (U)\"  Old: \"Same (U).bin\"\n"},
        {"changesnew", "Same (U).x.smc", "Same (U)", "New: \"Same (U)\"  Old: \"Same (U).x.smc\"\n"},
        {"changesnew-", "a.smc", "b.smc", "Old: \"a.smc\"  New: \"b.smc\"\n"},
        {"changes", "{Kest}Name.smc", "Name.smc", "New: \"Name.smc\"  Old: \"Name.smc\"\n"},
    };
    for (auto &c : cases) {
        kest::Options = kest::RunOptions();
        ASSERT_TRUE(kest::ParseArguments({"rename", c.args}, kest::Options).ok);
        // The log is removed first so that each case's file holds only its own entry.
        fs::remove(start / "SNESLog.txt");
        messages.clear();
        kest::WriteChangeEntry(c.oldName, c.newName);
        kest::CloseChangeLog();
        EXPECT_EQ(messages, c.line) << c.args << " " << c.oldName;
        EXPECT_EQ(ReadAll(start / "SNESLog.txt"), c.line);
    }
    // the name given is the name the file got: no separator is applied to it here
    kest::Options = kest::RunOptions();
    ASSERT_TRUE(kest::ParseArguments({"rename", "changes", "sep_"}, kest::Options).ok);
    messages.clear();
    kest::WriteChangeEntry("a b.smc", "C D.smc");
    EXPECT_EQ(messages, "New: \"C D.smc\"  Old: \"a b.smc\"\n");
    kest::CloseChangeLog();
}

// Every report replaces the old file whole under its name: a link there is replaced, never
// written through, and nothing is left under a temporary name.
TEST_F(Reports, ReportsReplaceTheOldFileAndNeverWriteThroughALink)
{
    TempDir outside;
    const std::vector<std::string> reports = {"SNESMiss.txt", "SNESHave.txt", "SNESDupesG.txt", "SNESDupesL.txt",
                                              "SNESLog.txt", "SNESScan.txt"};
    for (const std::string &r : reports) {
        WriteAll(outside / r, "outside " + r);
        // Each report name in the start folder becomes a link to a file outside it, whose contents
        // must survive the run.
        fs::create_symlink(outside / r, start / r);
    }
    // Alpha has two copies in this session, so both dupes files are written and every one of the
    // six names gets a report.
    SetHave({0, 2, 0, 0, 0}, {0, 2, 0, 0, 0});
    kest::Options.noDb = 1;
    kest::Options.logChanges = 1;
    kest::Options.scanCmd = 1;
    kest::WriteChangeEntry("a.smc", "Alpha (U) [!].smc");
    kest::WriteScanRecord(1, "a.smc");
    kest::WriteMissingReport();
    kest::WritePresentReport();
    kest::CloseChangeLog();
    kest::CloseScanLog();
    for (const std::string &r : reports) {
        SCOPED_TRACE(r);
        EXPECT_EQ(ReadAll(outside / r), "outside " + r);
        // symlink_status does not follow links, so this checks that the link itself was replaced
        // by a regular file.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(start / r)));
        EXPECT_FALSE(ReadAll(start / r).empty());
    }
    EXPECT_EQ(ReadAll(start / "SNESLog.txt"), "New: \"Alpha (U) [!].smc\"  Old: \"a.smc\"\n")
        << "an appended log does not take over what a link pointed to";
    // Exactly six entries means no temporary file is left and, with noDb set, no other file was
    // created.
    int files = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(start.path))
        ++files;
    EXPECT_EQ(files, static_cast<int>(reports.size())) << "no temporary file left";
}

TEST_F(Reports, AuditReports)
{
    // "*AB" carries an extension and no N flag; "Never" matches nothing.
    Configure("[SNES]\nEXT=.smc\nHack):Hacks;;N\n*AB:Letters;sfc\nNever:Nowhere\n");
    kest::Options.audit1 = kest::Options.audit2 = kest::Options.audit5 = 1;
    kest::RunAuditReports();
    // [068] is the long name's length: kLong has 68 characters. Delta is the only name no pattern
    // matches.
    EXPECT_EQ(messages, "Joliet CD name length errors:\n[068] " + kLong + "\n\n"
                        "Unmatched listings in KestInfo.cfg\nDelta [T+Fre]\n\n"
                        "\n Exc Matches  Ext    Pattern\n\n"
                        "  X      1           Hack)\n"
                        "         3    sfc    *AB\n"
                        "         0           Never\n"
                        "\n1 Unmatched Entries (use audit2 to list)\n");
    Configure("[GB]\nEXT=.gb\n");
    kest::Options.audit5 = 0;
    kest::Options.audit1 = 0;
    kest::RunAuditReports();
    // With no [SNES] section, the unmatched audit reports that instead of listing names.
    EXPECT_EQ(messages, "Unmatched listings in KestInfo.cfg\nKestInfo.cfg not found or no entries for [SNES]\n");
}

} // namespace
