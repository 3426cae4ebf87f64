#include "ArchiveFixtures.h"
#include "Func.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "shell/Reporting.h"
#include "sync/Sync.h"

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

// Sync takes archives in any letter case; the title is found, played, extracted and
// deleted by the file as it is spelled on disk.
TEST_F(CatalogTitles, ArchiveSpelledInAnotherLetterCaseServesItsTitle)
{
    struct Case {
        QString title, file;
    };
    const Case cases[] = {{"Upper", "Upper.7Z"}, {"mixed", "MIXED.7z"}, {"Ёжик", "ЁЖИК.7z"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        const QString id = AddArchive(2, "SNES", c.title, {"g.sfc", "notes.txt"}, {"g.sfc"});
        const QString file = AppDir + "ROMs7z/SNES/" + c.file;
        ASSERT_TRUE(QFile::rename(AppDir + "ROMs7z/SNES/" + c.title + ".7z", file));
        EXPECT_EQ(TitleArchive(2, c.title), file);

        const QString temp = tmp.filePath("temp-" + c.title);
        EXPECT_EQ(ExtractRom("g.sfc", 2, {id, true}, temp, false), temp + "/g.sfc");
        const QString out = tmp.filePath("out-" + c.title);
        EXPECT_TRUE(Extract(c.title, 2, {id, true}, out, Options({})));
        EXPECT_EQ(Files(out), QStringList{"g.sfc"});

        DeleteItem({id, true}, c.title, 2, true);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_EQ(GamesDB.GetInt64("SELECT COUNT(*) FROM games_7z WHERE id = " + id), 0);
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
    // nothing of that name: the path as the catalog spells it, for the message
    EXPECT_EQ(TitleArchive(2, "None"), AppDir + "ROMs7z/SNES/None.7z");
}
