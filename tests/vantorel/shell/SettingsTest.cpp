#include "shell/Settings.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class ProfilesTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString app;
    void SetUp() override
    {
        app = tmp.path() + QLatin1Char('/');
        QDir().mkpath(app + "CFG");
    }
    void touch(const QString &name)
    {
        QFile f(app + "CFG/" + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
};

TEST_F(ProfilesTest, ChoosesTheRememberedProfileOrTheFirst)
{
    touch("Default.ini");
    touch("Work.ini");
    touch("my.set.ini");
    touch("profiles.ini");
    const QStringList names = ListProfiles(app);
    EXPECT_EQ(names, QStringList({"Default", "my", "Work"}));

    // no name remembered yet: the default "Default.ini" never equals a profile name, so the first is used
    EXPECT_EQ(ReadWantedProfile(app), "Default.ini");
    EXPECT_EQ(PickProfile(names, ReadWantedProfile(app)), 0);

    WriteCurrentProfile(app, "Work");
    EXPECT_EQ(names[PickProfile(names, ReadWantedProfile(app))], "Work");
    EXPECT_EQ(PickProfile(names, "work"), 0); // case matters
    EXPECT_EQ(PickProfile({}, "Work"), -1);

    // a profile listed as "my" is read from and written to CFG/my.ini
    EXPECT_EQ(ProfileFileName(app, names[1]), app + "CFG/my.ini");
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
