#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "shell/Reporting.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace fixtures;

// A program folder with a catalog and titles under ROMs7z and ROMs.
class CatalogTitles : public CatalogFolderTest {
protected:
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + ": " + t; }
    // Title id of a new archive title with the given files (member names: separators removed).
    QString AddArchive(int platform, const QString &code, const QString &name, const QStringList &files,
                       const QStringList &members)
    {
        QList<std::pair<QString, QByteArray>> contents;
        for (const QString &f : files)
            contents.append({f, f.toUtf8()});
        const qint64 id = PackTitle(platform, code, name, contents);
        for (const QString &m : members)
            AddMember(id, m, platform, platform == 1 ? QString("4|32|8") : QString("0"));
        return QString::number(id);
    }
    QStringList boxes;
};

TEST_F(CatalogTitles, ExtractRomUsesTempAsACache)
{
    const QString id = AddArchive(1, "NES", "Title", {"game.nes", "other.nes"}, {"game.nes", "other.nes"});
    const QString temp = AppDir + "TEMP/";
    const QString path = ExtractRom("game.nes", 1, {id, true}, temp, true);
    EXPECT_EQ(path, AppDir + "TEMP/game.nes");
    EXPECT_EQ(Files(temp), QStringList{"game.nes"});

    // the second call does not open the archive again
    ASSERT_TRUE(QFile::remove(AppDir + "ROMs7z/NES/Title.7z"));
    EXPECT_EQ(ExtractRom("game.nes", 1, {id, true}, temp, true), path);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // not cached and the archive gone: the message and no path
    EXPECT_EQ(ExtractRom("other.nes", 1, {id, true}, temp, false), "");
    EXPECT_EQ(boxes, QStringList{"Файл не найден: " + AppDir + "ROMs7z/NES/Title.7z"});
}

TEST_F(CatalogTitles, ExtractRomTakesTheWholeGameFolderOnDiscPlatforms)
{
    const QString id = AddArchive(8, "PSX", "Discs", {"Game A/a.cue", "Game A/Sub/a.bin", "Game B/b.cue"},
                                  {"Game A", "Game ASub", "Game B"});
    const QString temp = AppDir + "TEMP";
    EXPECT_EQ(ExtractRom("Game A", 8, {id, true}, temp, false), temp + "/Game A");
    EXPECT_EQ(Files(temp), (QStringList{"Game A/Sub/a.bin", "Game A/a.cue"}));
}

TEST_F(CatalogTitles, ExtractRomOfAFolderTitleIsItsPathAndAMissingMemberIsNone)
{
    GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(5,'Plain',2,1,0)");
    EXPECT_EQ(ExtractRom("x.sfc", 2, {"5", false}, AppDir + "TEMP/", false), AppDir + "ROMs/SNES/Plain/x.sfc");

    const QString id = AddArchive(1, "NES", "T", {"a.nes"}, {"a.nes"});
    EXPECT_EQ(ExtractRom("gone.nes", 1, {id, true}, AppDir + "TEMP/", false), "");
    EXPECT_EQ(ExtractRom("a.nes", 1, {"1 OR 1=1", true}, AppDir + "TEMP/", false), "");
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("ExtractRom: ")) << boxes[0].toStdString();
}

TEST_F(CatalogTitles, CatalogMembersDecideWhatStays)
{
    const QString id = AddArchive(1, "NES", "Mix", {"a.nes", "junk.txt", "Sub/b.nes"}, {"a.nes", "Subb.nes"});
    AddArchive(1, "NES", "Other", {"junk.txt"}, {"junk.txt"}); // another title's member does not count
    const QString dest = tmp.filePath("out");
    ASSERT_TRUE(ExtractAllToFolder(AppDir + "ROMs7z/NES/Mix.7z", dest, id, TCFG{}, 1));
    EXPECT_EQ(Files(dest), (QStringList{"Sub/b.nes", "a.nes"}));

    // a filter condition of the game list narrows the members when the option is on in the window
    EXPECT_EQ(QueryMembers(1, id, " AND name = 'a.nes'").keys(), QStringList{"a.nes"});
    EXPECT_EQ(QueryMembers(1, id, "").value("a.nes"), "4");
}
