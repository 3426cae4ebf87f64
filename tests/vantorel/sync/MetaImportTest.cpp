// The metadata import: published per-field lists (clrmamepro form, keyed by comment and CRC, by
// name, or by serial) into meta_db, and the older years-and-publishers import on top of it.
#include "CollectionFixture.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "sync/MetaImport.h"

#include <QAction>

using fixtures::Collection;

namespace {

// Platform numbers passed to ImportMetadata and matched against meta_db.platform; the tests import
// into one and check that the other stays empty.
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

// Contra's checksum is written in lower case here and in upper case in kYears, so checksum
// matching must ignore the letter case of hex digits; "Only Publisher (Japan)" is in no other list
// and so must get a row of its own.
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

// Each test gets a fresh Collection in c; File puts list text under AppDir, and Rows reads back
// what the import stored in meta_db.
class MetaImportTest : public ::testing::Test {
protected:
    QString File(const char *name, const QByteArray &text)
    {
        // AppDir is joined to the name with no separator, so it must end in one, as the other
        // paths built from it here assume.
        const QString path = AppDir + QString::fromLatin1(name);
        Collection::Write(path, text);
        return path;
    }
    // meta_db rows of a platform as "name|crc|serial|year|publisher|developer|genre" ("-" for NULL).
    static QStringList Rows(int platform)
    {
        QStringList out;
        // The checksum is printed as eight upper-case hex digits, so 0x0BADF00D reads "0BADF00D"
        // with its leading zero. ORDER BY name uses SQLite's binary order, so "contra (usa)" sorts
        // after "Only Year (USA)".
        for (TSQLiteTable t = LocalDB.GetTable(
                 QStringLiteral("SELECT IFNULL(name,'-'), CASE WHEN crc IS NULL THEN '-' ELSE printf('%08X', crc) END, IFNULL(serial,'-'), IFNULL(year,'-'),"
                                " IFNULL(publisher,'-'), IFNULL(developer,'-'), IFNULL(genre,'-') FROM meta_db"
                                " WHERE platform = ? ORDER BY name"),
                 {platform});
             !t.Eof(); t.Next()) {
            QStringList cells;
            // Seven cells, in the SELECT's column order; unlike StoredRows, month is not among
            // them.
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
    // games counts the games read from the files, and added counts the new rows: all three are new
    // on an empty table.
    EXPECT_EQ(first.games, 3);
    EXPECT_EQ(first.added, 3);
    // the second field lists complete the rows of the first; a game only in one list has a row
    const TMetaImport second = ImportMetadata({File("publishers.dat", kPublishers), File("developers.dat", kDevelopers)}, NES);
    // Contra and Gradius come from both publishers.dat and the name-keyed developers.dat, yet each
    // is counted once as completed; only "Only Publisher" is added.
    EXPECT_EQ(second.added, 1);
    EXPECT_EQ(second.completed, 2);
    // The developer list has no checksums, yet its values land on the checksum-keyed rows of the
    // same names.
    EXPECT_EQ(Rows(NES), (QStringList{
                             QStringLiteral("Contra (USA)|7D6B4C6E|-|1988|Konami|Konami|-"),
                             QStringLiteral("Gradius (USA)|1A2B3C4D|-|1986|Konami|Konami Kaihatsu|-"),
                             QStringLiteral("Only Publisher (Japan)|12345678|-|-|Hudson Soft|-|-"),
                             QStringLiteral("Only Year (USA)|0BADF00D|-|1990|-|-|-"),
                         }));
    // Only the platform passed to ImportMetadata is written.
    EXPECT_TRUE(Rows(PS).isEmpty());

    // a corrected list replaces the field it brings and leaves the others; a genre list adds its own
    const TMetaImport again = ImportMetadata(
        {File("years2.dat", "clrmamepro ( name \"x\" )\ngame ( comment \"Contra (USA)\" releaseyear \"1987\" rom ( crc 7D6B4C6E ) )\n"),
         File("genres.dat", "game ( comment \"Gradius (USA)\" genre \"Shoot'em Up\" rom ( crc 1A2B3C4D ) )\n")},
        NES);
    // Contra's year 1988 becomes 1987 and Gradius gains a genre: two rows completed, none added,
    // and Contra's publisher and developer stay as they were.
    EXPECT_EQ(again.added, 0);
    EXPECT_EQ(again.completed, 2);
    // Only the first two rows, by name order, are checked; the other two are untouched by these
    // lists.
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
    // The same games keyed by a serial inside a rom block must join the rows made from the
    // game-level serials.
    const QByteArray publishers = R"list(clrmamepro ( name "Sony - PlayStation" )
game ( comment "Tom &amp; Jerry: \"Live\" (USA)" publisher "Firm &#38; Sons" rom ( serial "SLUS-00001" ) )
game ( comment "Don't Stop (Europe)" publisher "Other" rom ( serial "SLES-00002" ) )
)list";
    const TMetaImport r = ImportMetadata({File("ps-years.dat", years), File("ps-publishers.dat", publishers)}, PS);
    // publishers.dat only completes the two rows years.dat made, so no more than two are added.
    EXPECT_EQ(r.added, 2);
    // "&amp;" and "&#38;" both decode to "&", and the escaped quotes become plain quotes; with no
    // checksum the crc column is NULL.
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
    // The new rows are "Only Year" and the 0x22222222 variant of Contra; the two name-keyed rows
    // count as completed.
    EXPECT_EQ(r.added, 2);
    EXPECT_EQ(r.completed, 2);
    // The 0x7D6B4C6E row that began name-keyed now bears the "contra (usa)" spelling, and keeps
    // its year 1988 and developer; the 0x22222222 row takes year 1990 and publisher "Ultra".
    // Binary order puts lower-case "contra" last.
    EXPECT_EQ(Rows(NES), (QStringList{
                             QStringLiteral("Contra (USA)|22222222|-|1990|Ultra|-|-"),
                             QStringLiteral("Gradius (USA)|1A2B3C4D|-|1986|-|Konami Kaihatsu|-"),
                             QStringLiteral("Only Year (USA)|0BADF00D|-|1990|-|-|-"),
                             QStringLiteral("contra (usa)|7D6B4C6E|-|1988|Konami|Konami|-"),
                         }));
}

TEST_F(MetaImportTest, MalformedListKeepsTheEarlierRows)
{
    // Four rows: the three from kYears plus "Only Publisher".
    ImportMetadata({File("years.dat", kYears), File("publishers.dat", kPublishers)}, NES);
    const QStringList before = Rows(NES);
    ASSERT_EQ(before.size(), 4);
    const QString changed = File("changed.dat", "game ( comment \"Contra (USA)\" releaseyear \"2001\" rom ( crc 7D6B4C6E ) )\n"
                                                "game ( comment \"New (USA)\" releaseyear \"2002\" rom ( crc 00000001 ) )\n");
    const QString bad = File("bad.dat", "clrmamepro ( name \"x\" )\ngame ( comment \"Fine\" releaseyear \"1990\" )\n"
                                        "game ( comment \"Broken\" releaseyear \"1991\"\n");
    try {
        // The valid file comes first, so the import has read good changes before the broken file
        // fails.
        ImportMetadata({changed, bad}, NES);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.dat: ошибка в строке 3, столбце 1")))
            << e.what();
    }
    // Neither Contra's year 2001 nor "New (USA)" from the valid file is kept.
    EXPECT_EQ(Rows(NES), before);
    // The failed import leaves no transaction open behind it.
    EXPECT_FALSE(LocalDB.InTransaction());
}

TEST_F(MetaImportTest, MenuImportsThePickedFilesForItsPlatform)
{
    QStringList asked;
    const QString years = File("years.dat", kYears);
    // The asker records each caption and always returns the years file. It captures locals by
    // reference, so the old asker is put back before they go out of scope.
    const FilesAsker old = SetFilesAsker([&](const QString &caption, const QString &, const QString &) {
        asked << caption;
        return QStringList{years};
    });
    TMainForm form;
    MainForm = &form;
    // The number in the action's name is the platform it imports for, as the caption and the rows
    // checked below bear out.
    QAction *snes = form.findChild<QAction *>(QStringLiteral("miImportMeta2"));
    ASSERT_NE(snes, nullptr);
    snes->trigger();
    // MainForm is cleared before form is destroyed at the end of the block, so the global never
    // points at a dead form.
    MainForm = nullptr;
    SetFilesAsker(old);
    // The files are asked for once, under "Metadata: " plus the platform's name.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Метаданные: ") + SysName(2)});
    ASSERT_EQ(c.messages.size(), 1u);
    // The summary gives, in Russian, the games read from the files, the rows added and the rows
    // completed.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Метаданные, SNES: игр в файлах: 3, добавлено записей: 3, дополнено: 0"));
    EXPECT_EQ(Rows(2).size(), 3);
    // Nothing is written to NES, because the platform comes from the action and not from the
    // list's header.
    EXPECT_TRUE(Rows(NES).isEmpty());
}

// The years-and-publishers entry reads the published lists too: they key games by comment.
TEST_F(MetaImportTest, ReleaseInfoEntryTakesTheCommentKeyedLists)
{
    // The third list is keyed by name and brings developers, which this entry also reads.
    const QStringList files{File("years.dat", kYears), File("publishers.dat", kPublishers), File("developers.dat", kDevelopers)};
    const FilesAsker old = SetFilesAsker([&](const QString &, const QString &, const QString &) { return files; });
    TMainForm form;
    MainForm = &form;
    form.findChild<QAction *>(QStringLiteral("miReleaseInfo1"))->trigger();
    MainForm = nullptr;
    SetFilesAsker(old);
    ASSERT_EQ(c.messages.size(), 1u);
    // This entry writes local_db, not meta_db, and its summary ("Local database, NES") reports
    // four rows added.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Локальная база, NES: добавлено записей: 4, дополнено: 0"));
    QStringList rows;
    for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name || '|' || IFNULL(year,'-') || '|' || IFNULL(publisher,'-')"
                                                          " FROM local_db WHERE platform = 1 ORDER BY name"));
         !t.Eof(); t.Next())
        rows << t.FieldAsString(0);
    // Gradius's developer differs from its publisher, so the two are joined as "Konami / Konami
    // Kaihatsu". Contra's developer equals its publisher and is not repeated.
    EXPECT_EQ(rows, (QStringList{QStringLiteral("Contra (USA)|1988|Konami"),
                                 QStringLiteral("Gradius (USA)|1986|Konami / Konami Kaihatsu"),
                                 QStringLiteral("Only Publisher (Japan)|-|Hudson Soft"),
                                 QStringLiteral("Only Year (USA)|1990|-")}));
}

// A platform's meta_db rows, every column, as "name|crc|serial|year|month|publisher|developer|genre"
// ("-" for NULL), sorted.
QStringList StoredRows(int platform)
{
    QStringList out;
    // Unlike Rows, this also reads month. There is no ORDER BY; the sort below makes the result
    // independent of row order.
    for (TSQLiteTable t = LocalDB.GetTable(
             QStringLiteral("SELECT IFNULL(name,'-'), CASE WHEN crc IS NULL THEN '-' ELSE printf('%08X', crc) END, IFNULL(serial,'-'),"
                            " IFNULL(year,'-'), IFNULL(month,'-'), IFNULL(publisher,'-'), IFNULL(developer,'-'), IFNULL(genre,'-')"
                            " FROM meta_db WHERE platform = ?"),
             {platform});
         !t.Eof(); t.Next()) {
        QStringList cells;
        for (int i = 0; i < 8; ++i)
            cells << t.FieldAsString(i);
        out << cells.join(QLatin1Char('|'));
    }
    // QStringList::sort compares by UTF-16 code units, so the order does not depend on the locale.
    out.sort();
    return out;
}

// The same rows made from the general list reader's records of a file whose games have keys of
// their own (no two alike): what the import must store for it.
QStringList ReaderRows(const QString &path)
{
    QStringList out;
    // An empty text becomes "-", the same as a NULL cell in StoredRows.
    const auto cell = [](const QString &s) { return s.isEmpty() ? QStringLiteral("-") : s; };
    ReadMetaLists({path}, [&](const TMetaGame &g) {
        // Records with no name, no checksum and no serial, and those hasInfo rejects, are skipped,
        // so that only what the import stores is compared.
        if ((g.name.isEmpty() && !g.crc && g.serial.isEmpty()) || !g.hasInfo())
            return;
        // The checksum is padded to eight hex digits and upper-cased, the same form as
        // printf('%08X'), e.g. 0xABCD gives "0000ABCD".
        out << QStringList{cell(g.name), g.crc ? QStringLiteral("%1").arg(*g.crc, 8, 16, QLatin1Char('0')).toUpper() : QStringLiteral("-"),
                           cell(g.serial), cell(g.year), cell(g.month), cell(g.publisher), cell(g.developer), cell(g.genre)}
                   .join(QLatin1Char('|'));
    });
    out.sort();
    return out;
}

// The import reads a list's bytes in place; each case is a list whose texts take one of the
// less common ways through the grammar, and the rows must be what the general reader reads.
TEST_F(MetaImportTest, ListsReadInPlaceGiveWhatTheListReaderReads)
{
    // Texts of 16, 17 and 31 bytes put a text's end, an entity or a byte above ASCII at or just
    // past a sixteen-byte mark, as the last case's title asks.
    const QByteArray x16(16, 'x'), x17(17, 'x'), x31(31, 'x');
    // In the first case the invalid-UTF-8 "Caf\xe9" comes out as Latin-1 "Café". In the second,
    // the keys' letter case does not matter, a "machine" block counts as a game, and " 7 " and "
    // Spaced  " are trimmed. In the third, the game's own checksum wins over its rom's, "Second
    // Rom" is stored as 0000ABCD, an empty publisher or year gives way to the next value, and an
    // empty comment falls back to the name.
    const struct {
        const char *what;
        QByteArray list;
        QStringList rows;
    } cases[] = {
        {"escaped quotes, a lone backslash, entities, UTF-8 and Latin-1",
         "game ( comment \"Say \\\"Hi\\\" \\o/ (USA)\" releaseyear \"1990\" rom ( crc 00000001 ) )\n"
         "game ( comment \"Pok\xc3\xa9mon &amp; Friends Forever Long Name (Japan)\" publisher \"\xd0\x9a\xd0\xbe\xd0\xbd\xd0\xb0\xd0\xbc\xd0\xb8\" rom ( crc 00000002 ) )\n"
         "game ( comment \"Caf\xe9 (France)\" developer \"Caf\xe9 Soft\" rom ( crc 00000003 ) )\n"
         "game ( comment \"A Rather Long Title Then &amp; More (USA)\" genre \"Shoot&#39;em Up\" rom ( crc 00000004 ) )\n",
         {QStringLiteral("A Rather Long Title Then & More (USA)|00000004|-|-|-|-|-|Shoot'em Up"),
          QStringLiteral("Café (France)|00000003|-|-|-|-|Café Soft|-"),
          QStringLiteral("Pokémon & Friends Forever Long Name (Japan)|00000002|-|-|-|Конами|-|-"),
          QStringLiteral("Say \"Hi\" \\o/ (USA)|00000001|-|1990|-|-|-|-")}},
        {"blanks inside quotes, CR LF, bare words, letter case of keys and hex digits",
         "clrmamepro (\r\n\tname \"x\"\r\n)\r\n\r\nGAME (\r\n\tCOMMENT \"  Spaced  \"\r\n\tReleaseYear 1992\r\n\tReleaseMonth \" 7 \"\r\n"
         "\tROM ( CRC abcdef01 )\r\n)\r\nmachine ( name Bare releaseyear 1993 rom ( crc 0000000a ) )",
         {QStringLiteral("Bare|0000000A|-|1993|-|-|-|-"), QStringLiteral("Spaced|ABCDEF01|-|1992|7|-|-|-")}},
        {"the game's own checksum before its rom's, a checksum that is none, the first value that is not empty",
         "game ( comment \"Own\" rom ( crc 11111111 ) crc 22222222 genre \"Action\" )\n"
         "game ( comment \"Second Rom\" rom ( crc 1234 ) rom ( crc 0x00ABCD ) rom ( crc 0000ABCD ) publisher \"\" publisher \"P\" )\n"
         "game ( comment \"\" name \"By Name\" releaseyear \"\" releaseyear \"1994\" rom ( name a.bin x ( crc 33333333 ) crc 44444444 ) )\n",
         {QStringLiteral("By Name|44444444|-|1994|-|-|-|-"), QStringLiteral("Own|22222222|-|-|-|-|-|Action"),
          QStringLiteral("Second Rom|0000ABCD|-|-|-|P|-|-")}},
        {"serials at the game and in a rom block, blocks that are not games",
         "clrmamepro ( name \"Sony - PlayStation\" releaseyear \"1999\" )\n"
         "resource ( name \"Not A Game\" releaseyear \"1999\" rom ( crc 55555555 ) )\n"
         "game ( comment \"Disc One\" serial \"\" releaseyear \"1995\" rom ( serial \" SLUS-00001 \" ) )\n"
         "game ( comment \"Disc Two\" serial \" SLES-00002 \" publisher \"X\" rom ( serial \"Other\" ) )\n"
         "game ( comment \"Disc Three\" genre \"RPG\" rom ( serial \"A&amp;B\" ) )",
         {QStringLiteral("Disc One|-|SLUS-00001|1995|-|-|-|-"), QStringLiteral("Disc Three|-|A&amp;B|-|-|-|-|RPG"),
          QStringLiteral("Disc Two|-|SLES-00002|-|-|X|-|-")}},
        {"texts ending at and around sixteen bytes, with an entity or a byte above ASCII beyond them",
         "game ( comment \"" + x16 + "\" releaseyear \"1\" rom ( crc 00000010 ) )\n"
         "game ( comment \"" + x17 + "\" publisher \"&amp;" + x16 + "\" rom ( crc 00000011 ) )\n"
         "game ( comment \"" + x31 + "&lt;\" publisher \"" + x16 + "\xc3\xa9\" rom ( crc 00000012 ) )\n"
         "game ( comment \"" + x16 + "\\\"" + x16 + "\" genre \"" + x16 + "\" rom ( crc 00000013 ) )",
         {QString::fromLatin1(x16) + QStringLiteral("|00000010|-|1|-|-|-|-"),
          QString::fromLatin1(x16) + QStringLiteral("\"") + QString::fromLatin1(x16) + QStringLiteral("|00000013|-|-|-|-|-|") + QString::fromLatin1(x16),
          QString::fromLatin1(x17) + QStringLiteral("|00000011|-|-|-|&") + QString::fromLatin1(x16) + QStringLiteral("|-|-"),
          QString::fromLatin1(x31) + QStringLiteral("<|00000012|-|-|-|") + QString::fromLatin1(x16) + QStringLiteral("é|-|-")}},
    };
    // The table must exist before the first DELETE, since no import has run yet in this test.
    EnsureMetaTable();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty table, so rows are not joined to the last case's rows
        // that share a checksum, such as 00000001.
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM meta_db"));
        const QString path = File("case.dat", c.list);
        ImportMetadata({path}, NES);
        const QStringList stored = StoredRows(NES);
        // Matching the general reader catches the in-place path going its own way. Matching the
        // literal rows catches both drifting together: the serial "A&amp;B" stays undecoded, while
        // the header and "resource" blocks give no rows.
        EXPECT_EQ(stored, ReaderRows(path));
        QStringList want = c.rows;
        want.sort();
        EXPECT_EQ(stored, want);
    }
}

// New rows go in many to a statement: every row of a long list arrives whole, in the list's order.
TEST_F(MetaImportTest, ALongListIsWrittenWholeInItsOrder)
{
    QByteArray list = "clrmamepro ( name \"Nintendo - Nintendo Entertainment System\" )\n";
    QStringList want;
    // For example, i = 0 gives "Game 0" with year 1980, publisher "P0" and checksum a0000000,
    // while i = 1 has no publisher. Only every third game has one.
    for (int i = 0; i < 345; ++i) { // more than a few statements' worth, and some left over
        const QByteArray n = QByteArray::number(i);
        list += "game ( comment \"Game " + n + "\" releaseyear \"" + QByteArray::number(1980 + i % 20) + "\""
            + (i % 3 ? QByteArray() : " publisher \"P" + n + "\"") + " rom ( crc " + QByteArray::number(0xA0000000u + i, 16) + " ) )\n";
        want << QStringLiteral("Game %1|%2|%3|%4").arg(i).arg(0xA0000000u + i, 0, 16).arg(1980 + i % 20)
                    .arg(i % 3 ? QStringLiteral("-") : QStringLiteral("P%1").arg(i));
    }
    // Every game has its own name and checksum, so each one is a new row.
    EXPECT_EQ(ImportMetadata({File("long.dat", list)}, NES).added, 345);
    QStringList rows;
    // Ordering by rowid checks that the rows were inserted in the list's order.
    for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name || '|' || printf('%x', crc) || '|' || year || '|' ||"
                                                          " IFNULL(publisher,'-') FROM meta_db WHERE platform = ? ORDER BY rowid"),
                                           {NES});
         !t.Eof(); t.Next())
        rows << t.FieldAsString(0);
    EXPECT_EQ(rows, want);

    // Blocks shorter than the import allows room for: the checksum map grows as it goes, and a
    // second list still finds every row by its checksum.
    QByteArray years, publishers;
    // Blocks without spaces before their brackets, with bare values and no names. Their checksums
    // are 0xB0000000 + i·7919, e.g. i = 3 gives B0005CCD, with year 1993 and publisher P3.
    for (int i = 0; i < 700; ++i) {
        const QByteArray crc = QByteArray::number(0xB0000000u + i * 7919u, 16);
        years += "game(crc " + crc + " releaseyear " + QByteArray::number(1990 + i % 10) + ")\n";
        publishers += "game(crc " + crc + " publisher P" + QByteArray::number(i) + ")\n";
    }
    // These go to PS so they never meet the NES rows; the publishers file must find each row by
    // its checksum alone.
    const TMetaImport r = ImportMetadata({File("short-years.dat", years), File("short-publishers.dat", publishers)}, PS);
    EXPECT_EQ(r.added, 700);
    // 2952790016 is 0xB0000000, so the query recovers i from each checksum, and each row's year
    // and publisher must be the ones for its own i.
    EXPECT_EQ(LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM meta_db WHERE platform = ? AND year = 1990 + (crc - 2952790016) / 7919 % 10"
                                              " AND publisher = 'P' || ((crc - 2952790016) / 7919)"),
                               -1, {PS}),
              700);
}

// A stop during the reading writes nothing, whichever file it comes in.
TEST_F(MetaImportTest, AStopWritesNothing)
{
    ImportMetadata({File("years.dat", kYears)}, NES);
    const QStringList before = StoredRows(NES);
    QByteArray many;
    // A thousand games make many.dat long enough to report its progress more than once.
    for (int i = 0; i < 1000; ++i)
        many += "game ( comment \"Game " + QByteArray::number(i) + "\" publisher \"P\" rom ( crc " + QByteArray::number(0xC0000000u + i, 16) + " ) )\n";
    const QStringList files{File("publishers.dat", kPublishers), File("many.dat", many)};
    // as a file's reading begins, and inside it (its second report)
    const struct {
        const char *file;
        int report;
    } stops[] = {{"publishers.dat", 1}, {"many.dat", 2}};
    for (const auto &stop : stops) {
        SCOPED_TRACE(stop.file);
        // Counts this run's reports for the chosen file; it starts again at zero for each stop.
        int shown = 0;
        const TMetaImport r = ImportMetadata(files, NES, [&](const QString &file) {
            // The callback is given the file's bare name, not its path, since that is what it is
            // compared with.
            if (file == QLatin1String(stop.file) && ++shown == stop.report)
                StopFlag = true;
        });
        // The import leaves the flag set, so it is cleared here; otherwise it would stop the next
        // run and the later tests.
        EXPECT_TRUE(StopFlag);
        StopFlag = false;
        // Even though publishers.dat was read in full before the stop in many.dat, nothing is
        // counted.
        EXPECT_EQ(r.added + r.completed, 0);
        EXPECT_EQ(StoredRows(NES), before);
        EXPECT_FALSE(LocalDB.InTransaction());
    }
}

// Whatever the grammar does not allow fails the whole import with the list reader's own line,
// column and reason, and leaves the rows as they were.
TEST_F(MetaImportTest, MalformedListsFailAsTheListReaderSaysAndKeepTheRows)
{
    ImportMetadata({File("years.dat", kYears)}, NES);
    const QStringList before = StoredRows(NES);
    // The three rows of kYears.
    ASSERT_EQ(before.size(), 3);
    const QByteArray good = "game ( comment \"Contra (USA)\" releaseyear \"2001\" rom ( crc 7D6B4C6E ) )\n";
    // Forty nested "b (" blocks go past the depth the grammar allows.
    QByteArray deep = "game ( comment \"Deep\" releaseyear \"1\" ";
    for (int i = 0; i < 40; ++i)
        deep += "b ( ";
    for (int i = 0; i < 40; ++i)
        deep += ") ";
    deep += ")\n";
    const struct {
        const char *what;
        QByteArray list;
    } cases[] = {
        {"a quote left open at the end", good + "game ( comment \"Open"},
        {"a quote left open at a line's end", good + "game ( comment \"Open\n\" releaseyear \"1\" )\n"},
        {"a quote left open after the last block", good + "\"stray"},
        {"an escaped quote that leaves the text open", good + "game ( comment \"Open\\\" releaseyear 1 )\n"},
        {"a block left open", good + "game ( comment \"Open\" releaseyear \"1\"\n"},
        {"a rom block left open", good + "game ( comment \"Open\" rom ( crc 00000001 )\n"},
        {"blocks nested too deep", good + deep},
        {"a quoted key", good + "game ( \"comment\" \"x\" )\n"},
        {"a key without a value", good + "game ( releaseyear \"1\" comment )\n"},
        {"a block opened where a key is due", good + "game ( ( comment \"x\" ) )\n"},
        {"a quoted block kind", good + "\"game\" ( comment \"x\" )\n"},
        {"a kind without its block", good + "game comment \"x\"\n"},
        {"a kind at the very end", good + "game"},
        {"a stray closing bracket", good + ")\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case writes over bad.dat with its own text.
        const QString path = File("bad.dat", c.list);
        QString readerSays;
        try {
            // Asks the general reader first for its message; below, the import's error must equal
            // it exactly.
            ReadMetaLists({path}, [](const TMetaGame &) {});
        } catch (const std::exception &e) {
            readerSays = QString::fromUtf8(e.what());
        }
        // The case must really be malformed: the reader reports, in Russian, an "error in line".
        ASSERT_TRUE(readerSays.contains(QStringLiteral("ошибка в строке"))) << readerSays.toStdString();
        try {
            // The valid file comes first, so a good change to Contra has already been read when
            // the failure comes, and it must not be kept.
            ImportMetadata({File("fine.dat", good), path}, NES);
            ADD_FAILURE() << "no error";
        } catch (const std::exception &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), readerSays);
        }
        // Contra's year stays 1988, and nothing from the bad file is stored.
        EXPECT_EQ(StoredRows(NES), before);
        EXPECT_FALSE(LocalDB.InTransaction());
    }
}

} // namespace
