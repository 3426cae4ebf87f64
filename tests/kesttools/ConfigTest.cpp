/*
 * Writes configuration text to a temporary KestInfo.cfg, loads it with LoadConfigurationFrom, and
 * checks three things: the global Config and kest::Options it fills, the messages it prints, and
 * the helpers that use the result (MatchPatternName, ExtensionListMatches, CreatePatternFolders).
 * Before each test the ConfigFile fixture resets kest::Options and routes messages into a string
 * through MessageCapture. Load sets the section tag before reading, because the tag selects which
 * section's EXT= and patterns are taken. A table covers section selection, global keys, pattern
 * syntax and rejected lines; further tests cover the 512-pattern limit, a missing file, match
 * order and folder creation.
 */
#include "core/Config.h"
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/RunOptions.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

namespace {

using kest::Config;
using kestrun::TempDir;
using kestrun::WriteAll;

// Expected fields of one loaded pattern: folder is expected with a trailing backslash added, and
// listed is 0 when the line ends in N or n and 1 otherwise.
struct Pat {
    std::string pattern, folder, extension;
    int listed;
};

// One table row: tag is the section selected before loading, extList the expected EXT= value, and
// message a substring expected among the captured messages; oldFormat and delay default to 0, the
// values expected when the text leaves them unset.
struct ConfigCase {
    const char *what;
    std::string text;
    std::string tag;
    std::string extList;
    std::vector<Pat> patterns;
    std::string message; // must appear in the messages ("" = no message at all)
    int oldFormat = 0;
    int delay = 0;
};

class ConfigFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        kest::Options = kest::RunOptions();
        // MessageCapture points at the fixture's string so tests can read what loading printed;
        // TearDown clears the pointer before the fixture and its string go away.
        kest::MessageCapture = &messages;
    }
    void TearDown() override { kest::MessageCapture = nullptr; }
    void Load(const std::string &text, const std::string &tag = "[SNES]")
    {
        WriteAll(dir / "KestInfo.cfg", text);
        // The tag must be set before loading because it selects the section that is read.
        kest::Options.sectionTag = tag;
        // Cleared after writing and before loading, so each Load's messages are checked on their
        // own.
        messages.clear();
        kest::LoadConfigurationFrom((dir / "KestInfo.cfg").string());
    }
    TempDir dir;
    std::string messages;
};

TEST_F(ConfigFile, LoadingRulesTable)
{
    // Keys placed before or outside the section (Delay, OldFormat) still apply, and Delay=5000 is
    // dropped while 250 is kept. EXT=smc.sfc gains a leading dot, and a missing EXT= falls back to
    // .bin with a message. The header and EXT= must match case exactly, while pattern folders are
    // cut or reset to a bare backslash when they hold a byte above 127 or climb out with ..\\.
    const ConfigCase cases[] = {
        {"section missing", "[GB]\nEXT=.gb\nTetris:Puzzle\n", "[SNES]", ".bin", {},
         "Can't find EXT= in .cfg file, defaulting to .bin\n"},
        {"OldFormat in another section", "[GB]\nOldFormat=Y\n[SNES]\nEXT=.smc\n", "[SNES]", ".smc", {}, "", 1},
        {"header followed by a comment", "[SNES] comment\nEXT=smc.sfc\n", "[SNES]", ".smc.sfc", {}, ""},
        {"header in other case", "[snes]\nEXT=.smc\n", "[SNES]", ".bin", {}, "Can't find EXT="},
        {"Delay out of range", "Delay=5000\n[SNES]\nEXT=.smc\n", "[SNES]", ".smc", {}, "", 0, 0},
        {"Delay in range", "delay=250\n[SNES]\nEXT=.smc\n", "[SNES]", ".smc", {}, "", 0, 250},
        {"pattern with folder, extension and N", "[SNES]\nEXT=.smc\nMario*Hack):Hacks\\Mario;sfc;N\n", "[SNES]",
         ".smc", {{"Mario*Hack)", "Hacks\\Mario\\", "sfc", 0}}, ""},
        {"lower-case n and first-letter class", "[SNES]\nEXT=.smc\n*0123456789:Numbers;;n\n", "[SNES]", ".smc",
         {{"*0123456789", "Numbers\\", "", 0}}, ""},
        {"empty folder", "[SNES]\nEXT=.smc\nZelda:\n", "[SNES]", ".smc", {{"Zelda", "\\", "", 1}}, ""},
        {"byte above 127 cuts the folder", "[SNES]\nEXT=.smc\nX:Fold\xE9r\\Sub\n", "[SNES]", ".smc",
         {{"X", "Fold\\", "", 1}}, ""},
        {"extension too long", "[SNES]\nEXT=.smc\nA:B;abcdef\n", "[SNES]", ".smc", {{"A", "B\\", "", 1}},
         "Extensions in .cfg file must be < 6 chars\n"},
        {"line that is not a pattern", "[SNES]\nEXT=.smc\nno colon here\n", "[SNES]", ".smc", {},
         "Cannot interpret \"no colon here\"\n"},
        {"section end, later lines ignored", "[SNES]\nEXT=.smc\n[END]\nA:B\n", "[SNES]", ".smc", {}, ""},
        {"section header with a colon is a pattern", "[SNES]\nEXT=.smc\n[BS]:Sat\n", "[SNES]", ".smc",
         {{"[BS]", "Sat\\", "", 1}}, ""},
        {"second copy of the header restarts", "[SNES]\nEXT=.smc\n[SNES]\nA:B\n", "[SNES]", ".smc",
         {{"A", "B\\", "", 1}}, ""},
        {"config Foo reads [Foo] exactly", "[SNES]\nEXT=.smc\n[Foo]\nEXT=.sfc\nA:B\n", "[Foo]", ".sfc",
         {{"A", "B\\", "", 1}}, ""},
        {"comments and short lines", "#A:B\n\n[SNES]\n# EXT=.x\nEXT=.smc\na\n", "[SNES]", ".smc", {}, ""},
        {"EXT=*", "[SNES]\nEXT=*\n", "[SNES]", "*", {}, ""},
        {"EXT= is case-sensitive", "[SNES]\next=.smc\n", "[SNES]", ".bin", {}, "Cannot interpret \"ext=.smc\""},
        {"folder leaving the rename folder", "[SNES]\nEXT=.smc\nA:..\\..\\etc\nB:Ok\\..\\..\\x\n", "[SNES]",
         ".smc", {{"A", "\\", "", 1}, {"B", "\\", "", 1}}, "leaves the SNESRen folder"},
        {"extension with a path separator", "[SNES]\nEXT=.smc\nA:B;/../x\n", "[SNES]", ".smc",
         {{"A", "B\\", "", 1}}, "Extension \"/../x\" in .cfg file is not a file name extension, ignored\n"},
        {"line too long", "[SNES]\nEXT=.smc\n" + std::string(600, 'L') + ":X\nA:B\n", "[SNES]", ".smc",
         {{"A", "B\\", "", 1}}, "too long in .cfg file"},
        {"CR LF line ends", "[SNES]\r\nEXT=.smc\r\nA:B;sfc\r\n", "[SNES]", ".smc", {{"A", "B\\", "sfc", 1}}, ""},
    };
    for (const ConfigCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Options are reset again inside the loop because Load only sets the tag, and a value such
        // as OldFormat=Y from an earlier row would otherwise still be set.
        kest::Options = kest::RunOptions();
        Load(c.text, c.tag);
        EXPECT_TRUE(Config.loaded);
        EXPECT_EQ(Config.extList, c.extList);
        // allExtensions is expected to be true exactly when EXT= is *.
        EXPECT_EQ(Config.allExtensions, c.extList == "*");
        EXPECT_EQ(kest::Options.oldFormat, c.oldFormat);
        EXPECT_EQ(Config.delay, c.delay);
        // ASSERT rather than EXPECT, so the loop below never indexes past the loaded patterns when
        // the count is wrong.
        ASSERT_EQ(Config.patternCount, static_cast<int>(c.patterns.size()));
        for (std::size_t i = 0; i < c.patterns.size(); ++i) {
            EXPECT_EQ(Config.table[i].pattern, c.patterns[i].pattern);
            EXPECT_EQ(Config.table[i].folder, c.patterns[i].folder);
            EXPECT_EQ(Config.table[i].extension, c.patterns[i].extension);
            EXPECT_EQ(Config.table[i].listed, c.patterns[i].listed);
        }
        // The entry just after the last pattern must have an empty pattern; MatchPatternTable
        // shows that an empty pattern ends the table.
        EXPECT_TRUE(Config.table[c.patterns.size()].pattern.empty());
        // An empty expected message means nothing at all may be printed; otherwise only the given
        // text needs to appear somewhere.
        if (c.message.empty())
            EXPECT_EQ(messages, "");
        else
            EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    }
}

TEST_F(ConfigFile, GlobalKeys)
{
    kest::Options.useSha1 = 0;
    Load("UseSHA=n\n[SNES]\nEXT=.smc\n");
    EXPECT_EQ(kest::Options.useSha1, 0) << "UseSHA= other than Y leaves the switch alone";
    // Key names inside the section are matched without regard to case (usesha, OldFormat=y), and
    // such keys are not counted as patterns.
    Load("[SNES]\nEXT=.smc\nusesha=Y\nOldFormat=y\nDatFile=lists/snes.dat\n");
    EXPECT_EQ(kest::Options.useSha1, 1);
    EXPECT_EQ(kest::Options.oldFormat, 1);
    EXPECT_EQ(Config.datFile, "lists/snes.dat");
    EXPECT_EQ(Config.patternCount, 0) << "global keys are not patterns";
    // OLDFORMAT=N must clear the 1 left by the previous Load, since Options are not reset between
    // Loads within one test.
    Load("[SNES]\nEXT=.smc\nOLDFORMAT=N\n");
    EXPECT_EQ(kest::Options.oldFormat, 0);
}

TEST_F(ConfigFile, At512PatternsLoadingEnds)
{
    // 600 pattern lines are written, so loading must stop at 512, keep P0 through P511 and print
    // the limit message.
    std::string text = "[SNES]\nEXT=.smc\n";
    for (int i = 0; i < 600; ++i)
        text += "P" + std::to_string(i) + ":F\n";
    Load(text);
    EXPECT_EQ(Config.patternCount, 512);
    EXPECT_EQ(Config.table[511].pattern, "P511");
    EXPECT_NE(messages.find("Only 512 patterns allowed!\n"), std::string::npos);
}

TEST_F(ConfigFile, MissingFile)
{
    // A file that cannot be opened leaves extList empty and prints only the Cannot open line with
    // the path as given.
    kest::LoadConfigurationFrom((dir / "nothere.cfg").string());
    EXPECT_TRUE(Config.extList.empty());
    EXPECT_EQ(messages, "Cannot open " + (dir / "nothere.cfg").string() + "\n");
}

TEST_F(ConfigFile, MatchPatternTable)
{
    // Patterns are tried in table order and the first match wins. A * splits a pattern into pieces
    // that must all appear, but in any order. A leading * followed by characters matches names
    // whose first letter is one of them, and * alone matches any name, so Never:Reached can never
    // be chosen.
    Load("[SNES]\nEXT=.smc\nMario*Hack):Hacks\\Mario;sfc;N\n*0123456789:Numbers\n*xz:Letters\nZelda:\n"
         "Chrono*Chrono:Twice\n*:All\nNever:Reached\n");
    struct {
        const char *name;
        int index;
    } cases[] = {
        {"Super Mario World (Hack)", 0},
        {"Hack) Mario", 0},          // pieces in any order
        {"Super mario World (Hack)", 5}, // pieces compare with case
        {"3 Ninjas Kick Back (U)", 1},
        {"Xardion (U)", 2},          // first-letter class ignores case
        {"zoop (U)", 2},
        {"Legend of Zelda, The", 3},
        {"Chrono Trigger (U)", 4},   // pieces may overlap
        {"Tetris", 5},               // "*" alone matches everything
    };
    for (auto &c : cases)
        EXPECT_EQ(kest::MatchPatternName(c.name), c.index) << c.name;
    // A line with an empty pattern ends the table, so the Tetris pattern after it is never reached
    // and the result is -1.
    Load("[SNES]\nEXT=.smc\n:EmptyPatternEndsTheTable\nTetris:T\n");
    EXPECT_EQ(kest::MatchPatternName("Tetris"), -1);
    Config.loaded = false;
    EXPECT_EQ(kest::MatchPatternName("Tetris"), -1) << "no configuration, no match";
}

TEST(ExtensionList, Matches)
{
    // The list is read as dot-led endings compared without regard to case. Text before the first
    // dot is skipped, and an empty ending from two dots in a row matches any name. Both * and an
    // empty list match nothing here.
    struct {
        const char *list, *name;
        bool match;
    } cases[] = {
        {".smc.sfc", "game.smc", true},    {".smc.sfc", "GAME.SFC", true},  {".smc.sfc", "game.fig", false},
        {".smc.sfc", "gamesmc", false},    // the dot is part of the ending
        {"junk.smc", "a.smc", true},       // text before the first dot is ignored
        {"junk.smc", "a.junk", false},     {".smc..sfc", "anything", true}, // a lone dot matches all
        {"*", "game.smc", false},          {"", "game.smc", false},         {".smc", "smc", false},
    };
    for (auto &c : cases)
        EXPECT_EQ(kest::ExtensionListMatches(c.list, c.name), c.match) << c.list << " " << c.name;
}

TEST_F(ConfigFile, PatternFoldersStayInsideTheRenameFolder)
{
    Load("[SNES]\nEXT=.smc\nA:Hacks\\Mario\nB:Hacks\\Mario\nC:Translations\nD:\nE:Deep\\Er\\Est\n");
    std::filesystem::path old = std::filesystem::current_path();
    // CreatePatternFolders works relative to the current directory, so it runs inside the
    // temporary folder, and the old directory is restored straight after the call, before any
    // check.
    std::filesystem::current_path(dir.path);
    messages.clear();
    EXPECT_TRUE(kest::CreatePatternFolders());
    std::filesystem::current_path(old);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "SNESRen/Hacks/Mario"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "SNESRen/Translations"));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "SNESRen/Deep/Er/Est"));
    // three distinct folders: two on the first line, one on the second
    auto line = [](const char *folder, const char *end) {
        // Each entry is Creating plus the folder padded to 25 columns and two spaces; repeated
        // folders and the empty one print nothing, every second entry ends the line, and a final
        // newline closes the last.
        char buf[200];
        std::snprintf(buf, sizeof buf, "Creating %-25s  %s", folder, end);
        return std::string(buf);
    };
    EXPECT_EQ(messages, line("Hacks\\Mario\\", "") + line("Translations\\", "\n") + line("Deep\\Er\\Est\\", "") + "\n");
}

} // namespace
