/*
 * Checks the rename engine: FormatTargetName's shortening rules, RenameStep moving identified
 * images into SNESRen, SNESDupes or in place, the change log, and the MoveToDuplicates and
 * MoveNoReplace helpers. The RenameEngine fixture makes its own temp folder the working folder,
 * writes KestInfo.cfg to a separate exe folder through Configure, and captures messages. Each step
 * follows the scanner's order: checksums of the bytes go into kest::Current, then RenameStep gets
 * the file name and size; a nonzero first argument supplies the CRC-32 instead. Options, counters,
 * rename state, archive flags and the working folder are reset in SetUp and TearDown.
 */
#include "core/Config.h"
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/Rename.h"
#include "core/Reports.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"
#include "tools/SyntheticImages.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
using kestrun::ReadAll;
using kestrun::TempDir;
using kestrun::WriteAll;

// Concatenates n copies; n of zero or less gives an empty string.
std::string Repeat(const std::string &s, int n)
{
    std::string r;
    while (n-- > 0)
        r += s;
    return r;
}

TEST(FormatTargetName, LengthRulesAndSeparator)
{
    const std::string seventy = "Some Rather Long Game Title Goes Here (U) (V1.1) (Beta) [b1] [h2]"; // 65
    // force63 cases: a name over 60 loses its spaces first; if it is still 60 or more, "][" pairs
    // merge. Seventy 'x' have no spaces or brackets, so the name is cut to 21 + "~" + 36 = 58
    // characters.
    struct {
        const char *options;
        std::string known;
        std::string expected;
    } cases[] = {
        {"", seventy, seventy},
        // more than 60: spaces go first, and that is enough
        {"force63", seventy, "SomeRatherLongGameTitleGoesHere(U)(V1.1)(Beta)[b1][h2]"},
        {"force63", std::string(70, 'x'), std::string(21, 'x') + "~" + std::string(36, 'x')},
        {"force63", "A" + std::string(29, ' ') + "[a][b][c][d][e][f][g][h][i][j][k]", "A[a][b][c][d][e][f][g][h][i][j][k]"},
        // still 60 or more without spaces: "][" pairs merge the bracket groups
        {"force63", Repeat("[ab]", 15) + " X", "[" + Repeat("ab", 15) + "]X"},
        {"forceDC", "Short Name (U)", "Short Name (U)"},
        {"forceDC", "Chrono Trigger (U) [!][b1] [T+Fre]", "ChronoTrigger(U)[!b1T+Fre]"},
        {"forceDC", "Super Mario World (U) [!]", "Super Mario World (U) [!]"},
        {"forceDC", "Legend of the Mystical Ninja (U) [!]", "LegendoftheMysticalNinj~)[!]"},
        {"forcexbox", "Name (U) [T+Fre]", "Name (U) [T_Fre]"},
        {"forcexbox", "A+B (U)", "AB (U)"},
        {"forcexbox", "A, B; C = D", "A B C  D"},
        {"forcexbox", "Legend of the Mystical Ninja (U) [!][b1]", "LegendoftheMysticalNinja(U)[!][b1]"},
        {"forcexbox", "Legend of the Mystical Ninja Extra (U) [!][b1]", "LegendoftheMysticalNinjaExtra(U)[!b1]"},
        {"forcexbox", "Legend of the Mystical Ninja Extended Edition (U)", "LegendoftheMticalNinjaExtendedEditionU"},
        {"forcexbox", "Legend of the Mystical Ninja Extended Edition Two (U)",
         "LegendoftheMalNinjaExtendedEditionTwoU"},
        {"sep_", "Super Mario World (U) [!]", "Super_Mario_World_(U)_[!]"},
        {"nosep", "Super Mario World (U) [!]", "SuperMarioWorld(U)[!]"},
    };
    for (auto &c : cases) {
        // Options are reset per case so one case's flag cannot carry into the next; the option
        // word is parsed as a command-line argument.
        kest::Options = kest::RunOptions();
        if (*c.options) {
            ASSERT_TRUE(kest::ParseArguments({c.options}, kest::Options).ok);
        }
        EXPECT_EQ(kest::FormatTargetName(c.known), c.expected) << c.options << " " << c.known;
    }
    kest::Options = kest::RunOptions();
}

// Runs the rename engine over files in a folder of its own, as the scanner would.
class RenameEngine : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The temp folder becomes the working folder, so relative targets such as SNESRen land
        // inside it.
        old = fs::current_path();
        fs::current_path(dir.path);
        kest::StartFolder = (dir.path / "").string();
        kest::ExeFolder = (exeDir.path / "").string();
        kest::MessageCapture = &messages;
        kest::UseBuiltinList();
        kest::ClearCounters();
        kest::ResetRenameState();
        kest::SecondPassMode = false;
        kest::InsideArchive = false;
        // Default configuration: SNES images with the .smc or .sfc extension.
        Configure("[SNES]\nEXT=.smc.sfc\n");
    }
    void TearDown() override
    {
        // The working folder is restored here, before the member temp folders are removed with the
        // fixture.
        kest::CloseChangeLog();
        kest::MessageCapture = nullptr;
        kest::SecondPassMode = false;
        kest::InsideArchive = false;
        fs::current_path(old);
        kest::Options = kest::RunOptions();
        kest::UseBuiltinList();
        kest::ClearCounters();
    }
    // Parses args into fresh Options, writes cfg to the exe folder and loads it. Rename state and
    // messages are reset last, so a new configuration starts with nothing left from earlier steps.
    void Configure(const std::string &cfg, std::vector<std::string> args = {"rename"})
    {
        kest::Options = kest::RunOptions();
        ASSERT_TRUE(kest::ParseArguments(args, kest::Options).ok);
        WriteAll(exeDir / "KestInfo.cfg", cfg);
        kest::LoadConfigurationFrom((exeDir / "KestInfo.cfg").string());
        if (kest::Options.listCmd)
            kest::Options.renameCmd = 1;
        kest::ResetRenameState();
        messages.clear();
    }
    // Writes synthetic image `index` as `name` and hands it to the engine.
    bool Place(int index, const std::string &name, bool process = true)
    {
        auto sample = kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)];
        auto bytes = kest::synthetic::MakeImage(sample);
        WriteAll(dir / name, std::string(bytes.begin(), bytes.end()));
        // With process false the file is only written, for tests that change it before processing.
        if (!process)
            return false;
        kest::ComputeChecksums(bytes.data(), bytes.size());
        return kest::RenameStep(0, name, bytes.size());
    }
    // Computes the checksums of image index and processes name without writing it, so the file may
    // be already placed, parked or absent.
    bool Process(int index, const std::string &name)
    {
        auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)]);
        kest::ComputeChecksums(bytes.data(), bytes.size());
        return kest::RenameStep(0, name, bytes.size());
    }
    // Looks up the count by exact name; -1 means the name is not in the list.
    int Have(const std::string &known)
    {
        for (int i = 0; i < kest::KnownList.size(); ++i)
            if (known == kest::KnownList.name(i))
                return kest::haveCount[static_cast<std::size_t>(i)];
        return -1;
    }
    fs::path old;
    TempDir dir, exeDir;
    std::string messages;
};

const std::string kGood = "Kest Test Game (U) [!]"; // image 0

// The ".SMC" extension becomes ".smc" on the target, and the image is counted once.
TEST_F(RenameEngine, RenameIntoTheRenameFolderWithLowerCasedExtension)
{
    EXPECT_TRUE(Place(0, "smw.SMC"));
    EXPECT_TRUE(fs::exists(dir / "SNESRen" / (kGood + ".smc")));
    EXPECT_FALSE(fs::exists(dir / "smw.SMC"));
    EXPECT_EQ(Have(kGood), 1);
    // an unknown file is left alone
    WriteAll(dir / "other.smc", std::string(0x20000, 'x'));
    std::vector<uint8_t> junk(0x20000, 'x');
    kest::ComputeChecksums(junk.data(), junk.size());
    EXPECT_FALSE(kest::RenameStep(0, "other.smc", junk.size()));
    EXPECT_TRUE(fs::exists(dir / "other.smc"));
}

TEST_F(RenameEngine, DirsWithAndWithoutPatternExtension)
{
    // Pattern lines send matching names to subfolders of SNESRen, with backslashes as separators;
    // ";sfc" also sets the extension. Image 10 matches "Kest HiROM" with no extension given and
    // keeps .smc; image 1 ("[a1]") matches neither pattern.
    Configure("[SNES]\nEXT=.smc\nKest Test*[!]:Good\\Ones;sfc\nKest HiROM:HiROM\n", {"rename", "dirs"});
    EXPECT_TRUE(Place(0, "smw.SMC"));
    EXPECT_TRUE(fs::exists(dir / "SNESRen/Good/Ones" / (kGood + ".sfc")));
    EXPECT_TRUE(Place(10, "hi.SMC"));
    EXPECT_TRUE(fs::exists(dir / "SNESRen/HiROM/Kest HiROM Quest (U) [!].smc"));
    EXPECT_TRUE(Place(1, "alt.Smc"));
    EXPECT_TRUE(fs::exists(dir / "SNESRen/Kest Test Game (U) [a1].smc")) << "no pattern: the rename folder itself";
}

TEST_F(RenameEngine, PatternFoldersThatCannotBeMadeEndTheImage)
{
    // A file named Hacks blocks the folder; RenameStep still returns true, but the image stays
    // where it was and is not counted.
    Configure("[SNES]\nEXT=.smc\nKest:Hacks\\Mario\n", {"rename", "dirs"});
    fs::create_directory(dir / "SNESRen");
    WriteAll(dir / "SNESRen/Hacks", "a file in the way");
    EXPECT_TRUE(Place(0, "smw.smc"));
    EXPECT_NE(messages.find("Error creating dir: 'SNESRen/Hacks/Mario'\nUnable to create folders!\n"), std::string::npos)
        << messages;
    EXPECT_TRUE(fs::exists(dir / "smw.smc"));
    EXPECT_EQ(Have(kGood), 0) << "the image ends there, uncounted";
}

TEST_F(RenameEngine, MoveKeepsTheName)
{
    Configure("[SNES]\nEXT=.smc\n", {"move"});
    EXPECT_TRUE(Place(0, "smw.smc"));
    EXPECT_TRUE(fs::exists(dir / "SNESRen/smw.smc"));
    EXPECT_EQ(Have(kGood), 1);
}

TEST_F(RenameEngine, ImageFromAnArchiveKeepsTheArchiveExtension)
{
    WriteAll(dir / "pack.zip", "zip bytes");
    auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[0]);
    kest::ComputeChecksums(bytes.data(), bytes.size());
    // Inside an archive the archive file itself is moved and given ArchiveExtension; the checksums
    // are those of the image it holds.
    kest::InsideArchive = true;
    kest::ArchiveExtension = ".zip";
    EXPECT_TRUE(kest::RenameStep(0, "pack.zip", bytes.size()));
    EXPECT_EQ(ReadAll(dir / "SNESRen" / (kGood + ".zip")), "zip bytes");
}

TEST_F(RenameEngine, ArchiveCrcShortcutIdentifiesWithoutBytes)
{
    Configure("[SNES]\nEXT=.smc\n", {"list"});
    auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[3]);
    uint32_t crc = kest::ComputeChecksums(bytes.data(), bytes.size());
    // Current is cleared, so only the CRC-32 argument can identify the image.
    kest::Current = kest::ImageChecksums(); // nothing current: only the CRC-32 handed in counts
    EXPECT_TRUE(kest::RenameStep(crc, "pack.7z", bytes.size()));
    EXPECT_EQ(Have("Kest Test Game (U) [o1]"), 1);
}

TEST_F(RenameEngine, InPlaceTwoCopiesParkAndSecondPass)
{
    // In place, the first copy takes the known name; the second finds it taken, is parked under a
    // "{Kest}" prefix and requests a second pass. Both copies count in the first walk.
    Configure("[SNES]\nEXT=.smc\n", {"rename", "inplace", "changes"});
    EXPECT_TRUE(Place(0, "a.smc"));
    EXPECT_TRUE(Place(0, "b.smc"));
    const std::string parked = "{Kest}" + kGood + ".smc";
    EXPECT_TRUE(fs::exists(dir / (kGood + ".smc")));
    EXPECT_TRUE(fs::exists(dir / parked));
    EXPECT_TRUE(kest::SecondPassRequested);
    EXPECT_EQ(Have(kGood), 2);
    // the second walk: the name is still taken, so the copy goes to SNESDupes, uncounted
    kest::SecondPassMode = true;
    messages.clear();
    EXPECT_TRUE(Process(0, parked));
    EXPECT_TRUE(fs::exists(dir / "SNESDupes" / (kGood + ".smc")));
    EXPECT_FALSE(fs::exists(dir / parked));
    EXPECT_EQ(Have(kGood), 2);
    EXPECT_NE(messages.find("File ./" + kGood + ".smc already exists (Original: " + parked + ")\n"), std::string::npos)
        << messages;
    EXPECT_NE(messages.find("New: \"" + kGood + ".smc\"  Old: \"" + kGood + ".smc\"\n"), std::string::npos)
        << "the change log leaves the {Kest} prefix out: " << messages;
}

// The change log names the file the name it really got: a duplicate keeps its known name
// with spaces, a move keeps the file's name; a list run names what a rename would give.
TEST_F(RenameEngine, ChangeLogNamesTheNameTheFileGot)
{
    // With sep_ the known name's spaces become underscores.
    const std::string sepGood = "Kest_Test_Game_(U)_[!]";
    struct {
        std::vector<std::string> args;
        std::string file;
        bool targetTaken;
        std::string logged;  // the "New:" name
        std::string landsAt; // where the file is afterwards; empty: not moved
    } cases[] = {
        {{"rename", "changes", "sep_"}, "a b.smc", false, sepGood + ".smc", "SNESRen/" + sepGood + ".smc"},
        {{"rename", "changes", "sep_"}, "a b.smc", true, kGood + ".smc", "SNESDupes/" + kGood + ".smc"},
        {{"rename", "changes", "nosep"}, "a b.smc", true, kGood + ".smc", "SNESDupes/" + kGood + ".smc"},
        {{"move", "sep_", "changes"}, "my game.smc", false, "my game.smc", "SNESRen/my game.smc"},
        {{"list", "sep_", "changes"}, "a b.smc", false, sepGood, ""},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.args[2] + " " + c.args[0] + (c.targetTaken ? " taken" : ""));
        // Folders are cleared per case so an earlier case's file cannot make the target taken.
        fs::remove_all(dir / "SNESRen");
        fs::remove_all(dir / "SNESDupes");
        Configure("[SNES]\nEXT=.smc\n", c.args);
        if (c.targetTaken) {
            fs::create_directory(dir / "SNESRen");
            // FormatTargetName under the current options gives the name a rename would use, so
            // this occupies exactly that target.
            WriteAll(dir / "SNESRen" / (kest::FormatTargetName(kGood) + ".smc"), "taken");
        }
        EXPECT_TRUE(Place(0, c.file));
        EXPECT_NE(messages.find("New: \"" + c.logged + "\"  Old: \"" + c.file + "\"\n"), std::string::npos)
            << messages;
        if (!c.landsAt.empty()) {
            // The logged name is the file name where the file landed, and the whole 0x20000-byte
            // image arrived.
            EXPECT_EQ(fs::path(c.landsAt).filename().string(), c.logged);
            EXPECT_EQ(fs::file_size(dir / c.landsAt), 0x20000u);
        }
        // The source is removed in case it was not moved (the list run), so the next case writes
        // it fresh.
        fs::remove(dir / c.file);
    }
}

// In place, a file that already has its known name is not moved, parked or logged, yet it is still
// counted.
TEST_F(RenameEngine, InPlaceOverACorrectlyNamedFileLeavesItAlone)
{
    Configure("[SNES]\nEXT=.smc\n", {"rename", "inplace", "changesnew"});
    EXPECT_TRUE(Place(0, kGood + ".smc"));
    EXPECT_TRUE(fs::exists(dir / (kGood + ".smc")));
    EXPECT_FALSE(kest::SecondPassRequested);
    EXPECT_FALSE(fs::exists(dir / "SNESDupes"));
    EXPECT_EQ(messages, "") << "nothing changed, nothing logged";
    EXPECT_EQ(Have(kGood), 1);
}

// Neither the taken target nor the taken duplicate is overwritten; the new duplicate gets a
// counter in the last character of the extension, .smc becoming .sm0.
TEST_F(RenameEngine, ExistingTargetIsNeverReplaced)
{
    fs::create_directory(dir / "SNESRen");
    WriteAll(dir / "SNESRen" / (kGood + ".smc"), "precious");
    fs::create_directory(dir / "SNESDupes");
    WriteAll(dir / "SNESDupes" / (kGood + ".smc"), "older dupe");
    EXPECT_TRUE(Place(0, "smw.smc"));
    EXPECT_EQ(ReadAll(dir / "SNESRen" / (kGood + ".smc")), "precious");
    EXPECT_EQ(ReadAll(dir / "SNESDupes" / (kGood + ".smc")), "older dupe");
    EXPECT_EQ(fs::file_size(dir / "SNESDupes" / (kGood + ".sm0")), 0x20000u);
    EXPECT_EQ(Have(kGood), 1);
}

// A shortened name ending in "~" that is taken is tried once more with "^" when a name rule
// or the separator is on; otherwise the copy goes straight to the duplicates folder.
TEST_F(RenameEngine, TakenTildeNameIsRetriedWithCaret)
{
    // longName is 81 characters, so force63 and forceDC cut it with "~". tilde already holds "~",
    // so sep_ alone gives a taken name that is retried with every "~" turned into "^".
    const std::string longName = "Kest Long Name " + std::string(50, 'L') + " [T+Fre] (U) [!]";
    const std::string tilde = "Kest Tilde ~Name~ (U)";
    struct {
        std::vector<std::string> args;
        std::string known;
        std::vector<std::string> taken; // in SNESRen before the run
        std::string expected;           // where the image ends up
    } cases[] = {
        {{"rename", "force63"}, longName, {"KestLongNameLLLLLLLLL~LLLLLLLLLLLLLLLLLLLLLLL[T+Fre](U)[!].smc"},
         "SNESRen/KestLongNameLLLLLLLLL^LLLLLLLLLLLLLLLLLLLLLLL[T+Fre](U)[!].smc"},
        {{"rename", "forceDC"}, longName, {"KestLongNameLLLLLLLLLLL~)[!].smc"}, "SNESRen/KestLongNameLLLLLLLLLLL^)[!].smc"},
        {{"rename", "sep_"}, tilde, {"Kest_Tilde_~Name~_(U).smc"}, "SNESRen/Kest_Tilde_^Name^_(U).smc"},
        // "^" taken as well: the duplicates folder, under the unshortened known name
        {{"rename", "force63"}, longName,
         {"KestLongNameLLLLLLLLL~LLLLLLLLLLLLLLLLLLLLLLL[T+Fre](U)[!].smc",
          "KestLongNameLLLLLLLLL^LLLLLLLLLLLLLLLLLLLLLLL[T+Fre](U)[!].smc"},
         "SNESDupes/" + longName + ".smc"},
        // no name rule and no separator: no second try
        {{"rename"}, tilde, {"Kest Tilde ~Name~ (U).smc"}, "SNESDupes/" + tilde + ".smc"},
    };
    auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[0]);
    for (auto &c : cases) {
        SCOPED_TRACE(c.expected);
        // Current is shared state, so checksums are recomputed each case; a one-entry list then
        // names this image c.known.
        kest::ComputeChecksums(bytes.data(), bytes.size());
        kest::DatEntry e;
        e.name = c.known;
        e.crc = kest::Current.crc;
        std::copy(std::begin(kest::Current.sha1), std::end(kest::Current.sha1), e.sha1);
        std::vector<std::string> warnings;
        // The list goes through OrderKnownImages as a parsed DAT would.
        kest::KnownList.SetOwned(kest::OrderKnownImages({e}, warnings));
        kest::ClearCounters();
        fs::remove_all(dir / "SNESRen");
        fs::remove_all(dir / "SNESDupes");
        Configure("[SNES]\nEXT=.smc\n", c.args);
        // SNESRen is made after Configure, and the taken names are placed in it.
        fs::create_directory(dir / "SNESRen");
        for (const std::string &t : c.taken)
            WriteAll(dir / "SNESRen" / t, "taken");
        WriteAll(dir / "game.smc", std::string(bytes.begin(), bytes.end()));
        EXPECT_TRUE(kest::RenameStep(0, "game.smc", bytes.size()));
        EXPECT_TRUE(ReadAll(dir / c.expected) == std::string(bytes.begin(), bytes.end())) << messages;
        for (const std::string &t : c.taken)
            EXPECT_EQ(ReadAll(dir / "SNESRen" / t), "taken");
        // The image is counted once whichever folder it lands in.
        EXPECT_EQ(kest::haveCount[0], 1);
    }
}

// A rename folder that cannot be made ends the first image uncounted and is not tried again;
// a file whose attributes cannot be read ends its image uncounted.
TEST_F(RenameEngine, FailuresBeforeTheMoveEndTheImageUncounted)
{
    // gone.smc was never written, so reading its attributes fails before any folder is made.
    EXPECT_TRUE(Process(0, "gone.smc"));
    EXPECT_EQ(messages, "Error reading attributes for gone.smc\n");
    EXPECT_EQ(Have(kGood), 0);

    // a current folder that was removed under the run: nothing can be made in it
    kest::ResetRenameState();
    fs::create_directory(dir / "removed");
    // Removing the current folder while inside it leaves a working folder in which nothing can be
    // created.
    fs::current_path(dir / "removed");
    fs::remove(dir / "removed");
    messages.clear();
    EXPECT_TRUE(Process(0, "first.smc"));
    EXPECT_EQ(messages, "Error creating dir: 'SNESRen'\n");
    EXPECT_EQ(Have(kGood), 0);
    messages.clear();
    EXPECT_TRUE(Process(0, "second.smc"));
    EXPECT_EQ(messages, "Error reading attributes for second.smc\n") << "the folder is not tried again";
    EXPECT_EQ(Have(kGood), 0);
    // Returns to a real folder before TearDown restores the original.
    fs::current_path(dir.path);
}

TEST_F(RenameEngine, ReadOnlyFileIsMadeWritable)
{
    // Written but not processed, so it can be made read-only first.
    Place(0, "ro.smc", false);
    fs::permissions(dir / "ro.smc", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_TRUE(Process(0, "ro.smc"));
    fs::path target = dir / "SNESRen" / (kGood + ".smc");
    ASSERT_TRUE(fs::exists(target));
    // The moved file has owner write permission again.
    EXPECT_NE(fs::status(target).permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(RenameEngine, FailedMoveIsReportedAndStillCounted)
{
    // A file named SNESRen makes the move fail with the system's "Not a directory" text; unlike
    // failures before the move, the image is still counted.
    WriteAll(dir / "SNESRen", "a file where the folder should be");
    EXPECT_TRUE(Place(0, "smw.smc"));
    EXPECT_TRUE(fs::exists(dir / "smw.smc"));
    EXPECT_NE(messages.find("Untrapped File Error \"Not a directory\" Renaming smw.smc to SNESRen/" + kGood + ".smc\n"),
              std::string::npos)
        << messages;
    EXPECT_EQ(Have(kGood), 1);
}

TEST_F(RenameEngine, ListAndConvertRunsMoveNothing)
{
    Configure("[SNES]\nEXT=.smc\n", {"list"});
    EXPECT_TRUE(Place(0, "smw.smc"));
    EXPECT_TRUE(fs::exists(dir / "smw.smc"));
    EXPECT_FALSE(fs::exists(dir / "SNESRen"));
    EXPECT_EQ(Have(kGood), 1);
    Configure("[SNES]\nEXT=.smc\n", {"convert"});
    kest::ClearCounters();
    EXPECT_TRUE(Place(0, "smw.smc"));
    // A convert run leaves every count at zero, while a list run counts but moves nothing.
    EXPECT_EQ(Have(kGood), 0) << "convert runs count nothing";
}

// With N.smc and N.sm0 to N.sm9 taken, the counter grows into the last two characters: the next
// free name is N.s10.
TEST(MoveToDuplicates, CounterInTheLastTwoCharacters)
{
    TempDir dir;
    auto p = [&](const std::string &n) { return (dir / n).string(); };
    std::vector<std::string> taken = {"N.smc"};
    for (int i = 0; i <= 9; ++i)
        taken.push_back("N.sm" + std::to_string(i));
    for (auto &t : taken)
        WriteAll(dir / t, "taken");
    WriteAll(dir / "src", "new");
    std::string target = p("N.smc");
    // Returns 0 and rewrites target in place to the name used.
    EXPECT_EQ(kest::MoveToDuplicates(target, p("src")), 0);
    EXPECT_EQ(target, p("N.s10"));
    EXPECT_EQ(ReadAll(dir / "N.s10"), "new");
    for (auto &t : taken)
        EXPECT_EQ(ReadAll(dir / t), "taken");
}

// All 101 names (N.smc, N.sm0 to N.sm9, N.s10 to N.s99) are taken: the program exits with code 2,
// and the source stays where it was.
TEST(MoveToDuplicates, ExhaustedNamesEndTheProgramWithCode2)
{
    TempDir dir;
    WriteAll(dir / "N.smc", "taken");
    for (int i = 0; i <= 99; ++i)
        WriteAll(dir / (i < 10 ? "N.sm" + std::to_string(i) : "N.s" + std::to_string(i)), "taken");
    WriteAll(dir / "src", "new");
    std::string target = (dir / "N.smc").string();
    // EXPECT_EXIT runs the call in a child process, so the exit does not end the test run.
    EXPECT_EXIT(kest::MoveToDuplicates(target, (dir / "src").string()), ::testing::ExitedWithCode(2),
                "");
    EXPECT_EQ(ReadAll(dir / "src"), "new");
}

TEST(MoveNoReplace, TakenNameIsReportedNotReplaced)
{
    TempDir dir;
    WriteAll(dir / "a", "A");
    WriteAll(dir / "b", "B");
    EXPECT_EQ(kest::MoveNoReplace((dir / "a").string(), (dir / "b").string()), EEXIST);
    EXPECT_EQ(ReadAll(dir / "a"), "A");
    EXPECT_EQ(ReadAll(dir / "b"), "B");
    // Returns 0 or an errno value: EEXIST leaves both files untouched, ENOENT reports a missing
    // source.
    EXPECT_EQ(kest::MoveNoReplace((dir / "a").string(), (dir / "c").string()), 0);
    EXPECT_EQ(ReadAll(dir / "c"), "A");
    EXPECT_EQ(kest::MoveNoReplace((dir / "missing").string(), (dir / "d").string()), ENOENT);
}

// Across file systems the move is a copy, verified, then the source removed; a taken name
// is still refused.
TEST(MoveNoReplace, AcrossFileSystems)
{
    // the other file system: memory, or the working folder when the test folder is itself in memory
    struct stat a, b;
    TempDir dir;
    // The test folder's device number is compared with each candidate, which must lie on another
    // device and be writable.
    if (stat(dir.path.c_str(), &b) != 0)
        GTEST_SKIP() << "no test folder";
    std::string other;
    for (const std::string base : {std::string("/dev/shm"), fs::current_path().string()})
        if (other.empty() && stat(base.c_str(), &a) == 0 && a.st_dev != b.st_dev && access(base.c_str(), W_OK) == 0)
            other = base;
    if (other.empty())
        GTEST_SKIP() << "needs a second file system";
    // The process id in the name keeps concurrent runs from sharing one source file.
    std::string src = other + "/kest-move-" + std::to_string(getpid());
    WriteAll(src, std::string(300000, 'q'));
    WriteAll(dir / "taken", "T");
    EXPECT_EQ(kest::MoveNoReplace(src, (dir / "taken").string()), EEXIST);
    EXPECT_EQ(ReadAll(dir / "taken"), "T");
    EXPECT_EQ(kest::MoveNoReplace(src, (dir / "moved").string()), 0);
    EXPECT_EQ(ReadAll(dir / "moved"), std::string(300000, 'q'));
    EXPECT_FALSE(fs::exists(src));
    // Removed again in case the move left it, so nothing stays behind in the shared folder.
    fs::remove(src);
}

} // namespace
