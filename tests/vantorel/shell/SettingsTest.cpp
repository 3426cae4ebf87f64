#include "shell/Settings.h"
#include "shell/Startup.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Profiles, TheSwitchedProfileIsWhatTheNextStartSelects)
{
    QTemporaryDir tmp;
    const QString app = tmp.path() + QLatin1Char('/');
    QDir().mkpath(app + "CFG");
    for (const char *name : {"Default.ini", "Work.ini", "my.set.ini"})
        IniFile(app + "CFG/" + name).WriteString("settings", "x", "1");
    EXPECT_EQ(ListProfiles(app + "CFG", WantedProfile(app)).selected, 0); // no profiles.ini: the first
    WriteCurrentProfile(app, "Work");
    const ProfileList next = ListProfiles(app + "CFG", WantedProfile(app));
    ASSERT_EQ(next.names, QStringList({"Default", "my", "Work"}));
    EXPECT_EQ(next.names[next.selected], "Work");
    // a profile listed as "my" is read from and written to CFG/my.ini
    EXPECT_EQ(ProfileFileName(app, next.names[1]), app + "CFG/my.ini");
}

TEST(SettingsKeys, AnEmptyProfileGivesTheDefaults)
{
    QTemporaryDir tmp;
    const TParams p = ReadOtherParams(IniFile(tmp.filePath("CFG/New.ini")));
    EXPECT_EQ(p.Width, 1600);
    EXPECT_EQ(p.Height, 750);
    EXPECT_EQ(p.CDEmuExts, "cue;ccd;iso;img");
    EXPECT_EQ(p.FontName, "Verdana");
    EXPECT_EQ(p.FontSize, 8);
    EXPECT_EQ(p.cbbStartPlatform, "All Systems");
    EXPECT_EQ(p.lvSkins, 1);
    EXPECT_EQ(p.ImgLvlCompress, 75);
    EXPECT_EQ(p.LimitScr, 6);
    EXPECT_EQ(p.ArtHeight, 680);
    EXPECT_EQ(p.cbbN8Colors, 1);
    EXPECT_EQ(p.cbbMarkUncompressColor, 1);
    EXPECT_TRUE(p.KM7zArgs.isEmpty());
    EXPECT_FALSE(p.KMCompress);
}

TEST(SettingsKeys, StoredValuesWin)
{
    QTemporaryDir tmp;
    IniFile ini(tmp.filePath("CFG/P.ini"));
    ini.WriteInteger("settings", "Width", 900);
    ini.WriteString("settings", "FontName", "DejaVu Sans");
    ini.WriteBool("settings", "KMCompress", true);
    ini.WriteString("settings", "CDEmuExts", "iso;cue");
    ini.WriteString("lvEmuNES", "Width", "1"); // another section's key of the same name is not ours
    const TParams p = ReadOtherParams(ini);
    EXPECT_EQ(p.Width, 900);
    EXPECT_EQ(p.FontName, "DejaVu Sans");
    EXPECT_TRUE(p.KMCompress);
    EXPECT_EQ(p.CDEmuExts, "iso;cue");
}

TEST(SettingsKeys, EditBoxKindAndTagSelectTheKey)
{
    struct Case { EdtKind kind; int tag; const char *key; };
    const Case cases[] = {
        {EdtKind::FileName, 1, "Hex"}, {EdtKind::FileName, 2, "CDEmuApp"}, {EdtKind::FileName, 3, ""},
        {EdtKind::Spin, 1, "ImgLvlCompress"}, {EdtKind::Spin, 2, "LimitScr"}, {EdtKind::Spin, 3, "CDEmuTime"},
        {EdtKind::Spin, 4, "FontSize"}, {EdtKind::Spin, 5, "ArtHeight"}, {EdtKind::Spin, 0, ""},
        {EdtKind::Edit, 1, "CDEmuCMDmount"}, {EdtKind::Edit, 2, "CDEmuCMDunmount"}, {EdtKind::Edit, 3, "CDEmuExts"},
        {EdtKind::Edit, 4, ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(EdtKey(c.kind, c.tag), QString::fromLatin1(c.key)) << int(c.kind) << " tag " << c.tag;
}

TEST(SettingsKeys, StartPlatformFallsBackToAllSystems)
{
    const QStringList sel = {"All Systems", "Nintendo Entertainment System", "SEGA Saturn"};
    EXPECT_EQ(StartPlatformIndex(sel, "SEGA Saturn"), 2);
    EXPECT_EQ(StartPlatformIndex(sel, "MS-DOS"), 0); // no longer chosen
    EXPECT_EQ(EmuSysIndex({"Nintendo Entertainment System"}, "SEGA Saturn"), 0);
    EXPECT_EQ(EmuSysIndex({}, "SEGA Saturn"), -1);
}

} // namespace

namespace {

TEST(StartGeometry, TheStoredSizeIsClampedToTheAvailableAreaAndCentred)
{
    struct Case {
        QSize stored;
        QRect available;
        QSize frame;
        QRect want; // client size at the frame's top-left corner
    };
    const Case cases[] = {
        // fits: unchanged size, centred
        {{1600, 750}, {0, 0, 1920, 1080}, {0, 0}, {160, 165, 1600, 750}},
        // too wide and too high for a small screen: the whole area
        {{1600, 750}, {0, 0, 1024, 600}, {0, 0}, {0, 0, 1024, 600}},
        // a panel on the left and top: the area starts there
        {{1600, 750}, {64, 30, 1216, 690}, {0, 0}, {64, 30, 1216, 690}},
        // only the height is too large
        {{800, 2000}, {0, 0, 1280, 1024}, {0, 0}, {240, 0, 800, 1024}},
        // the frame's size counts against the area
        {{1600, 750}, {0, 0, 1024, 768}, {10, 40}, {0, 0, 1014, 728}},
        // a second screen to the right
        {{1600, 750}, {1920, 0, 1280, 1024}, {0, 0}, {1920, 137, 1280, 750}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StartGeometry(c.stored, c.available, c.frame), c.want)
            << c.stored.width() << "x" << c.stored.height() << " in " << c.available.width() << "x"
            << c.available.height();
}

} // namespace
