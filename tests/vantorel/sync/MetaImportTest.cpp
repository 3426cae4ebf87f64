// The metadata import: published per-field lists (clrmamepro form, keyed by comment and CRC, by
// name, or by serial) into meta_db, and the older years-and-publishers import on top of it.
#include "CollectionFixture.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "sync/MetaImport.h"

#include <QAction>

using fixtures::Collection;

namespace {

constexpr int NES = 1, PS = 8;

// Lists as the community publishes them: a header block, then one block per game.
const QByteArray kYears = R"list(clrmamepro (
	name "Nintendo - Nintendo Entertainment System"
	description "Nintendo - Nintendo Entertainment System - releaseyear"
	version 20240101-000000
)

game (
	comment "Contra (USA)"
	releaseyear "1988"
	rom ( crc 7D6B4C6E )
)

game (
	comment "Gradius (USA)"
	releaseyear "1986"
	rom ( crc 1A2B3C4D )
)

game (
	comment "Only Year (USA)"
	releaseyear "1990"
	rom ( crc 0BADF00D )
)
)list";

const QByteArray kPublishers = R"list(clrmamepro (
	name "Nintendo - Nintendo Entertainment System"
	description "Nintendo - Nintendo Entertainment System - publisher"
)
game ( comment "Contra (USA)" publisher "Konami" rom ( crc 7d6b4c6e ) )
game ( comment "Gradius (USA)" publisher "Konami" rom ( crc 1A2B3C4D ) )
game ( comment "Only Publisher (Japan)" publisher "Hudson Soft" rom ( crc 12345678 ) )
)list";

// keyed by name, without checksums
const QByteArray kDevelopers = R"list(clrmamepro ( name "Nintendo - Nintendo Entertainment System" )
game ( name "Contra (USA)" developer "Konami" )
game ( name "Gradius (USA)" developer "Konami Kaihatsu" )
)list";

class MetaImportTest : public ::testing::Test {
protected:
    QString File(const char *name, const QByteArray &text)
    {
        const QString path = AppDir + QString::fromLatin1(name);
        Collection::Write(path, text);
        return path;
    }
    // meta_db rows of a platform as "name|crc|serial|year|publisher|developer|genre" ("-" for NULL).
    static QStringList Rows(int platform)
    {
        QStringList out;
        for (TSQLiteTable t = LocalDB.GetTable(
                 QStringLiteral("SELECT IFNULL(name,'-'), CASE WHEN crc IS NULL THEN '-' ELSE printf('%08X', crc) END, IFNULL(serial,'-'), IFNULL(year,'-'),"
                                " IFNULL(publisher,'-'), IFNULL(developer,'-'), IFNULL(genre,'-') FROM meta_db"
                                " WHERE platform = ? ORDER BY name"),
                 {platform});
             !t.Eof(); t.Next()) {
            QStringList cells;
            for (int i = 0; i < 7; ++i)
                cells << t.FieldAsString(i);
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    Collection c;
};

TEST_F(MetaImportTest, FieldListsGatherIntoOneRowPerGameAndAReimportReplacesWhatItBrings)
{
    const TMetaImport first = ImportMetadata({File("years.dat", kYears)}, NES);
    EXPECT_EQ(first.games, 3);
    EXPECT_EQ(first.added, 3);
    // the second field lists complete the rows of the first; a game only in one list has a row
    const TMetaImport second = ImportMetadata({File("publishers.dat", kPublishers), File("developers.dat", kDevelopers)}, NES);
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.completed, 2);
    EXPECT_EQ(Rows(NES), (QStringList{
                             QStringLiteral("Contra (USA)|7D6B4C6E|-|1988|Konami|Konami|-"),
                             QStringLiteral("Gradius (USA)|1A2B3C4D|-|1986|Konami|Konami Kaihatsu|-"),
                             QStringLiteral("Only Publisher (Japan)|12345678|-|-|Hudson Soft|-|-"),
                             QStringLiteral("Only Year (USA)|0BADF00D|-|1990|-|-|-"),
                         }));
    EXPECT_TRUE(Rows(PS).isEmpty());

    // a corrected list replaces the field it brings and leaves the others; a genre list adds its own
    const TMetaImport again = ImportMetadata(
        {File("years2.dat", "clrmamepro ( name \"x\" )\ngame ( comment \"Contra (USA)\" releaseyear \"1987\" rom ( crc 7D6B4C6E ) )\n"),
         File("genres.dat", "game ( comment \"Gradius (USA)\" genre \"Shoot'em Up\" rom ( crc 1A2B3C4D ) )\n")},
        NES);
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.completed, 2);
    EXPECT_EQ(Rows(NES).mid(0, 2), (QStringList{QStringLiteral("Contra (USA)|7D6B4C6E|-|1987|Konami|Konami|-"),
                                                QStringLiteral("Gradius (USA)|1A2B3C4D|-|1986|Konami|Konami Kaihatsu|Shoot'em Up")}));
    // nothing new: nothing written
    const TMetaImport same = ImportMetadata({AppDir + QStringLiteral("years2.dat")}, NES);
    EXPECT_EQ(same.added + same.completed, 0);
}

TEST_F(MetaImportTest, SerialKeyedDiscListAndNamesWithQuotesAndEntities)
{
    // a disc list keys its games by serial, at the game or in a rom block
    const QByteArray years = R"list(clrmamepro ( name "Sony - PlayStation" )
game ( comment "Tom &amp; Jerry: \"Live\" (USA)" serial "SLUS-00001" releaseyear "1995" )
game ( comment "Don't Stop (Europe)" serial "SLES-00002" releaseyear "1996" )
)list";
    const QByteArray publishers = R"list(clrmamepro ( name "Sony - PlayStation" )
game ( comment "Tom &amp; Jerry: \"Live\" (USA)" publisher "Firm &#38; Sons" rom ( serial "SLUS-00001" ) )
game ( comment "Don't Stop (Europe)" publisher "Other" rom ( serial "SLES-00002" ) )
)list";
    const TMetaImport r = ImportMetadata({File("ps-years.dat", years), File("ps-publishers.dat", publishers)}, PS);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(Rows(PS), (QStringList{QStringLiteral("Don't Stop (Europe)|-|SLES-00002|1996|Other|-|-"),
                                     QStringLiteral("Tom & Jerry: \"Live\" (USA)|-|SLUS-00001|1995|Firm & Sons|-|-")}));
}

TEST_F(MetaImportTest, ChecksumListAfterANameKeyedOneJoinsItsRowsAndKeepsVariantsApart)
{
    // name-keyed rows first: no checksum yet
    ImportMetadata({File("developers.dat", kDevelopers)}, NES);
    // the checksum list finds them by name (letter case aside); a second checksum under a known
    // name is a variant of its own, and a third list finds each by its checksum
    const TMetaImport r = ImportMetadata(
        {File("years.dat", kYears),
         File("variant.dat", "game ( comment \"Contra (USA)\" releaseyear \"1990\" rom ( crc 22222222 ) )\n"
                             "game ( comment \"contra (usa)\" publisher \"Konami\" rom ( crc 7D6B4C6E ) )\n"
                             "game ( comment \"Contra (USA)\" publisher \"Ultra\" rom ( crc 22222222 ) )\n")},
        NES);
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.completed, 2);
    EXPECT_EQ(Rows(NES), (QStringList{
                             QStringLiteral("Contra (USA)|22222222|-|1990|Ultra|-|-"),
                             QStringLiteral("Gradius (USA)|1A2B3C4D|-|1986|-|Konami Kaihatsu|-"),
                             QStringLiteral("Only Year (USA)|0BADF00D|-|1990|-|-|-"),
                             QStringLiteral("contra (usa)|7D6B4C6E|-|1988|Konami|Konami|-"),
                         }));
}

TEST_F(MetaImportTest, MalformedListKeepsTheEarlierRows)
{
    ImportMetadata({File("years.dat", kYears), File("publishers.dat", kPublishers)}, NES);
    const QStringList before = Rows(NES);
    ASSERT_EQ(before.size(), 4);
    const QString changed = File("changed.dat", "game ( comment \"Contra (USA)\" releaseyear \"2001\" rom ( crc 7D6B4C6E ) )\n"
                                                "game ( comment \"New (USA)\" releaseyear \"2002\" rom ( crc 00000001 ) )\n");
    const QString bad = File("bad.dat", "clrmamepro ( name \"x\" )\ngame ( comment \"Fine\" releaseyear \"1990\" )\n"
                                        "game ( comment \"Broken\" releaseyear \"1991\"\n");
    try {
        ImportMetadata({changed, bad}, NES);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.dat: ошибка в строке 3, столбце 1")))
            << e.what();
    }
    EXPECT_EQ(Rows(NES), before);
    EXPECT_FALSE(LocalDB.InTransaction());
}

TEST_F(MetaImportTest, MenuImportsThePickedFilesForItsPlatform)
{
    QStringList asked;
    const QString years = File("years.dat", kYears);
    const FilesAsker old = SetFilesAsker([&](const QString &caption, const QString &, const QString &) {
        asked << caption;
        return QStringList{years};
    });
    TMainForm form;
    MainForm = &form;
    QAction *snes = form.findChild<QAction *>(QStringLiteral("miImportMeta2"));
    ASSERT_NE(snes, nullptr);
    snes->trigger();
    MainForm = nullptr;
    SetFilesAsker(old);
    EXPECT_EQ(asked, QStringList{QStringLiteral("Метаданные: ") + SysName(2)});
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Метаданные, SNES: игр в файлах: 3, добавлено записей: 3, дополнено: 0"));
    EXPECT_EQ(Rows(2).size(), 3);
    EXPECT_TRUE(Rows(NES).isEmpty());
}

// The years-and-publishers entry reads the published lists too: they key games by comment.
TEST_F(MetaImportTest, ReleaseInfoEntryTakesTheCommentKeyedLists)
{
    const QStringList files{File("years.dat", kYears), File("publishers.dat", kPublishers), File("developers.dat", kDevelopers)};
    const FilesAsker old = SetFilesAsker([&](const QString &, const QString &, const QString &) { return files; });
    TMainForm form;
    MainForm = &form;
    form.findChild<QAction *>(QStringLiteral("miReleaseInfo1"))->trigger();
    MainForm = nullptr;
    SetFilesAsker(old);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Локальная база, NES: добавлено записей: 4, дополнено: 0"));
    QStringList rows;
    for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name || '|' || IFNULL(year,'-') || '|' || IFNULL(publisher,'-')"
                                                          " FROM local_db WHERE platform = 1 ORDER BY name"));
         !t.Eof(); t.Next())
        rows << t.FieldAsString(0);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Contra (USA)|1988|Konami"),
                                 QStringLiteral("Gradius (USA)|1986|Konami / Konami Kaihatsu"),
                                 QStringLiteral("Only Publisher (Japan)|-|Hudson Soft"),
                                 QStringLiteral("Only Year (USA)|1990|-")}));
}

} // namespace
