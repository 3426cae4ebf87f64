/*
 * Tests the MAME list import and the MAME catalog sync against a throwaway program folder. Lists
 * are written as files and fed to ImportMameList through Import, which turns a thrown error into
 * -1 together with its message and the set in hand. SetRows and RomRows read back the mame and
 * mame_files tables as SQL literals, so NULL and '' stay distinct. Present fakes archives in
 * ROMs7z/MAME, SyncMAME7z builds catalog titles from them, and MameCatalog flattens those titles
 * for comparison. The last tests drive the same paths through the main form's buttons, with a
 * scripted file dialog.
 */
#include "CollectionFixture.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "sync/Mame.h"

#include <QCheckBox>
#include <QDir>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
// Platform ids; the catalog queries below hard-code 23 for MAME.
constexpr int MAME = 23, SNES = 2;

// The same list in both forms: a header, a parent with two roms and quotes, a clone, a BIOS set.
const char kXml[] = R"(<?xml version="1.0"?>
<!DOCTYPE datafile [ <!ELEMENT datafile (header?, game*)> ]>
<datafile>
  <header><name>Arcade</name><description>Sets</description></header>
  <game name="p1">
    <description>Parent "One"</description>
    <year>1980</year>
    <manufacturer>Maker's</manufacturer>
    <rom name="a.bin" size="16" crc="0a0b0c0d"/>
    <rom name="b.bin" size="32" crc="11223344"/>
  </game>
  <game name="c1" cloneof="p1" romof="p1">
    <description>Clone</description>
    <driver status="good"/>
    <rom name="a.bin" size="16" crc="0a0b0c0d"/>
  </game>
  <game name="bios" isbios="yes"><description>BIOS</description></game>
</datafile>
)";

// The text form spells the BIOS set as a resource block instead of an isbios attribute and escapes
// quotes with backslashes, yet it must yield the same rows as kXml.
const char kText[] = "header (\n\tname \"Arcade\"\n\tdescription \"Sets\"\n)\n\n"
                     "game (\n\tname p1\n\tdescription \"Parent \\\"One\\\"\"\n\tyear 1980\n"
                     "\tmanufacturer \"Maker's\"\n"
                     "\trom ( name a.bin size 16 crc 0a0b0c0d )\n\trom ( name b.bin size 32 crc 11223344 )\n)\n"
                     "game ( name c1 cloneof p1 romof p1 description \"Clone\" driver ( status good )\n"
                     "\trom ( name a.bin size 16 crc 0a0b0c0d ) )\n"
                     "resource ( name bios description \"BIOS\" )\n";

// Expected mame rows as quote() prints them: id, name, cloneof, romof, description, year,
// manufacturer, bios, device. Absent fields are '' rather than NULL, and quote() doubles the
// apostrophe in Maker's.
const QStringList kSets = {
    QStringLiteral("1,'p1','','','Parent \"One\"','1980','Maker''s',0,0"),
    QStringLiteral("2,'c1','p1','p1','Clone','','',0,0"),
    QStringLiteral("3,'bios','','','BIOS','','',1,0"),
};
// Expected mame_files rows: set id, file, size, crc, and a test column holding the file name
// followed by its crc.
const QStringList kRoms = {
    QStringLiteral("1,'a.bin',16,'0a0b0c0d','a.bin0a0b0c0d'"),
    QStringLiteral("1,'b.bin',32,'11223344','b.bin11223344'"),
    QStringLiteral("2,'a.bin',16,'0a0b0c0d','a.bin0a0b0c0d'"),
};

QStringList Local(const QString &sql)
{
    QStringList out;
    TSQLiteTable t = LocalDB.GetTable(sql);
    for (; !t.Eof(); t.Next())
        out << t.FieldAsString(0);
    return out;
}

// Every column of mame with NULL told apart from ''.
QStringList SetRows()
{
    return Local(QStringLiteral("SELECT quote(id)||','||quote(name)||','||quote(cloneof)||','||quote(romof)||','||"
                                "quote(description)||','||quote(year)||','||quote(manufacturer)||','||quote(bios)||','||"
                                "quote(device) FROM mame ORDER BY id"));
}

QStringList RomRows()
{
    return Local(QStringLiteral("SELECT quote(id_name)||','||quote(file)||','||quote(size)||','||quote(crc)||','||"
                                "quote(test) FROM mame_files ORDER BY id_name, file"));
}

QString ListFile(const QString &name, const QByteArray &content)
{
    const QString path = AppDir + name;
    Collection::Write(path, content);
    return path;
}

// Returns the imported set count, or -1 when ImportMameList throws. In both cases current receives
// cur, the name of the set being read, and on failure error receives the exception text.
int Import(const QString &path, QString *error = nullptr, QString *current = nullptr)
{
    QString cur;
    try {
        const int n = ImportMameList(path, {}, cur);
        if (current)
            *current = cur;
        return n;
    } catch (const std::exception &e) {
        if (error)
            *error = QString::fromUtf8(e.what());
        if (current)
            *current = cur;
        return -1;
    }
}

class MameTest : public ::testing::Test {
protected:
    Collection c;
};

TEST_F(MameTest, BothFormsImportOnlyTheSetsInFileOrderWithQuotesIntact)
{
    // An import replaces the previous one, so each pass must leave exactly the three kSets rows,
    // not six.
    for (const auto &[name, content] : {std::pair{"list.xml", QByteArray(kXml)}, std::pair{"list.dat", QByteArray(kText)}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(Import(ListFile(QString::fromLatin1(name), content)), 3);
        EXPECT_EQ(SetRows(), kSets);
        EXPECT_EQ(RomRows(), kRoms);
    }
}

TEST_F(MameTest, SecondImportReplacesTheFirst)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("first.xml"), kXml)), 3);
    const QByteArray second = "<datafile><game name=\"only\"><description>Only</description>"
                              "<rom name=\"o.bin\" size=\"x\" crc=\"ffffffff\"/></game></datafile>";
    EXPECT_EQ(Import(ListFile(QStringLiteral("second.xml"), second)), 1);
    // Only the new list's one set remains, and its id starts again at 1.
    EXPECT_EQ(SetRows(), QStringList{QStringLiteral("1,'only','','','Only','','',0,0")});
    // A size that is no number is stored as NULL, never spliced into a statement.
    EXPECT_EQ(RomRows(), QStringList{QStringLiteral("1,'o.bin',NULL,'ffffffff','o.binffffffff'")});
}

TEST_F(MameTest, MalformedFileKeepsThePreviousListAndNamesLineAndColumn)
{
    struct Case {
        const char *file;
        QByteArray content;
        const char *place; // expected "строке L, столбце C" part (column omitted when "")
        const char *set;   // the set in hand
    };
    // XML names a set from its start tag, so the cut file reports b. The text form names only
    // whole blocks, so quote.dat reports a, the last block read before the broken one, and
    // open.dat, which fails in its first block, reports no set.
    const Case cases[] = {
        {"cut.xml",
         "<datafile>\n<game name=\"a\"><description>A</description></game>\n<game name=\"b\">\n<description>B</descr>\n",
         "строке 4", "b"},
        {"quote.dat", "game ( name a )\ngame ( name \"b )\n", "строке 2, столбце 13", "a"},
        {"open.dat", "game ( name a\n  rom ( name x size 1 )\n", "строке 1, столбце 1", ""},
        {"empty.xml", "", "строке 1", ""},
        {"junk.xml", "<datafile></datafile>\n<more/>", "строке 2", ""},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.file);
        // The good list is re-imported on each pass so that every failed import meets a known
        // previous state, which must survive intact with no transaction left open.
        ASSERT_EQ(Import(ListFile(QStringLiteral("good.xml"), kXml)), 3);
        QString error, current;
        EXPECT_EQ(Import(ListFile(QString::fromLatin1(k.file), k.content), &error, &current), -1);
        EXPECT_TRUE(error.contains(QString::fromUtf8(k.place))) << error.toStdString();
        EXPECT_EQ(current, QString::fromUtf8(k.set));
        EXPECT_EQ(SetRows(), kSets);
        EXPECT_EQ(RomRows(), kRoms);
        EXPECT_FALSE(LocalDB.InTransaction());
    }
}

TEST_F(MameTest, StopCommitsTheSetsReadSoFar)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("old.xml"), "<datafile><game name=\"old\"/></datafile>")), 1);
    QString current;
    // The callback gets each set's id; raising StopFlag at id 2 still keeps set 2, so two of the
    // three sets are committed and the earlier old list is gone.
    const int n = ImportMameList(ListFile(QStringLiteral("list.xml"), kXml), [](int id) {
        if (id == 2)
            StopFlag = true;
    }, current);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(SetRows(), kSets.mid(0, 2));
}

// Archives present in ROMs7z/MAME (only their names and sizes count).
void Present(const QStringList &names)
{
    // Sizes grow by 10 per name in the order given, starting at 100, so catalog totals reveal
    // which archives were counted.
    int i = 0;
    for (const QString &n : names)
        Collection::Write(Collection::Roms7z(MAME) + n + QStringLiteral(".7z"), QByteArray(100 + 10 * i++, 'z'));
}

// Covers two parent groups, a BIOS set, a device set, and a set whose name and description contain
// quotes that must survive SQL.
const QByteArray kArcade = R"(<datafile>
  <game name="p1"><description>Parent One</description><year>1981</year><manufacturer>It's Us</manufacturer></game>
  <game name="c1a" cloneof="p1"><description>Clone A</description></game>
  <game name="c1b" cloneof="p1"><description>Clone B</description></game>
  <game name="p2"><description>Parent Two</description></game>
  <game name="c2a" cloneof="p2"><description>Orphan Clone</description></game>
  <game name="neogeo" isbios="yes"><description>BIOS</description></game>
  <game name="dev" isdevice="yes"><description>Device</description></game>
  <game name="don't"><description>Don't "Quote"</description></game>
</datafile>)";

// Titles as "name=size:member|info=size,..." in id order.
QStringList MameCatalog()
{
    QStringList out;
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id,name,size FROM games_7z WHERE platform = 23 ORDER BY id"));
    for (; !t.Eof(); t.Next()) {
        // Members are the games rows that point at the title through id_z7, in insertion order.
        const QStringList members = Collection::Column(
            QStringLiteral("SELECT name || '|' || info || '=' || size FROM games WHERE platform = 23 AND id_z7 = %1 "
                           "ORDER BY rowid")
                .arg(t.FieldAsInteger(0)));
        out << t.FieldAsString(1) + QLatin1Char('=') + t.FieldAsString(2) + QLatin1Char(':') + members.join(QLatin1Char(','));
    }
    return out;
}

TEST_F(MameTest, SyncListsPresentParentsWithTheirClonesByTheSetOptions)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("arcade.xml"), kArcade)), 8);
    // Archive sizes: P1 100, c1a 110, c2a 120, neogeo 130, dev 140, don't 150. The parent's
    // archive name differs in letter case; p2 and c1b have no archive.
    Present({QStringLiteral("P1"), QStringLiteral("c1a"), QStringLiteral("c2a"), QStringLiteral("neogeo"),
             QStringLiteral("dev"), QStringLiteral("don't")});
    // Another platform's title keeps its id; MAME ids follow the largest.
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size)VALUES(40,'Other',2,1)"));

    struct Case {
        TMameSyncOptions o;
        int rows;
        QStringList catalog;
    };
    // Split lists only clones that have an archive: Parent One totals 100 from P1 plus 110 from
    // c1a, which is 210. Merged also lists the absent c1b with size 0, and the total is unchanged.
    const QString p1Split = QStringLiteral("Parent One=210:Parent One|p1|p1=100,Clone A|c1a|c1a=110");
    const QString p1Merged =
        QStringLiteral("Parent One=210:Parent One|p1|p1=100,Clone A|c1a|c1a=110,Clone B|c1b|c1b=0");
    const QString others[] = {QStringLiteral("BIOS=130:BIOS|neogeo|neogeo=130"),
                              QStringLiteral("Device=140:Device|dev|dev=140"),
                              QStringLiteral("Don't \"Quote\"=150:Don't \"Quote\"|don't|don't=150")};
    // Rows count member entries: split gives p1, c1a and the three others, 5; merged adds c1b, 6;
    // noBiosDevice drops neogeo and dev, 3. c2a, whose parent p2 has no archive, appears in no
    // case.
    const Case cases[] = {
        {{false, false}, 5, {p1Split, others[0], others[1], others[2]}},
        {{true, false}, 6, {p1Merged, others[0], others[1], others[2]}},
        {{false, true}, 3, {p1Split, others[2]}},
    };
    // All three syncs run on the same data, so each one must replace the MAME titles rather than
    // add to them. Ids keep starting at 41, after the other platform's id 40, and that row stays.
    for (const Case &k : cases) {
        SCOPED_TRACE(std::to_string(k.o.merged) + std::to_string(k.o.noBiosDevice));
        EXPECT_EQ(SyncMAME7z(k.o), k.rows);
        EXPECT_EQ(MameCatalog(), k.catalog);
        EXPECT_EQ(Collection::Count(QStringLiteral("SELECT MIN(id) FROM games_7z WHERE platform = 23")), 41);
        EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = 2")), 1);
    }
    // The title takes its year from the parent set and its publisher from the parent's
    // manufacturer.
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT year,publisher FROM games_7z WHERE name = 'Parent One'"));
    EXPECT_EQ(t.FieldAsString(0), QStringLiteral("1981"));
    EXPECT_EQ(t.FieldAsString(1), QStringLiteral("It's Us"));
    // ex marks the sets whose archive was found, together with its size; p1 matches the file P1.7z
    // despite the different letter case.
    EXPECT_EQ(Local(QStringLiteral("SELECT name || '=' || size FROM mame WHERE ex = 1 ORDER BY id")),
              (QStringList{QStringLiteral("p1=100"), QStringLiteral("c1a=110"), QStringLiteral("c2a=120"),
                           QStringLiteral("neogeo=130"), QStringLiteral("dev=140"), QStringLiteral("don't=150")}));
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(MameTest, StopInStepOneKeepsThePreviousCatalogRows)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("arcade.xml"), kArcade)), 8);
    // The first sync finds p1 and neogeo, giving 2 rows; its catalog is the baseline.
    Present({QStringLiteral("p1"), QStringLiteral("neogeo")});
    ASSERT_EQ(SyncMAME7z({}), 2);
    const QStringList before = MameCatalog();
    Present({QStringLiteral("c1a"), QStringLiteral("dev"), QStringLiteral("don't")});
    // Stopping during step 1 at its second item gives 0 rows and leaves the baseline. Once
    // StopFlag is cleared, the same files give 5 rows: p1, c1a, neogeo, dev and don't.
    const int rows = SyncMAME7z({}, [](int step, int done, int) {
        if (step == 1 && done == 2)
            StopFlag = true;
    });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(MameCatalog(), before);
    StopFlag = false;
    EXPECT_EQ(SyncMAME7z({}), 5);
}

TEST_F(MameTest, FailedCatalogStepKeepsThePreviousRowsAndIsLogged)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("arcade.xml"), kArcade)), 8);
    Present({QStringLiteral("p1")});
    ASSERT_EQ(SyncMAME7z({}), 1);
    const QStringList before = MameCatalog();
    // The step fails after it has deleted the old rows.
    GamesDB.ExecSQL(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON games_7z WHEN NEW.platform = 23 "
                                   "BEGIN SELECT RAISE(ABORT, 'no room'); END"));
    // The abort must roll back the deletion as well: the result is 0, the old titles return, no
    // transaction is left open, and one message puts the function name before the error.
    EXPECT_EQ(SyncMAME7z({}), 0);
    EXPECT_EQ(MameCatalog(), before);
    EXPECT_FALSE(GamesDB.InTransaction());
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("SyncMAME7z: \r\n"))) << c.messages[0].text.toStdString();
}

// For its lifetime, replaces the file dialog with one that records the start folder and filter it
// was given and returns path; the next test uses an empty path as a cancel, which shows no
// message.
class FileAnswer {
public:
    explicit FileAnswer(QString path)
        : old_(SetFileAsker([this, path](const QString &, const QString &start, const QString &filter) {
              asked << start << filter;
              return path;
          }))
    {
    }
    ~FileAnswer() { SetFileAsker(old_); }
    QStringList asked;

private:
    FileAsker old_;
};

TEST_F(MameTest, ImportButtonReportsSuccessAndLogsAFailureWithTheSetName)
{
    TMainForm form;
    MainForm = &form;
    auto *btn = form.findChild<QPushButton *>(QStringLiteral("btnMAMEXML"));
    auto *lbl = form.findChild<QLabel *>(QStringLiteral("lblMAMEXLM"));
    ASSERT_TRUE(btn && lbl);
    {
        FileAnswer cancel{QString()};
        form.btnMAMEXMLClick();
        EXPECT_TRUE(c.messages.empty());
        EXPECT_EQ(cancel.asked, (QStringList{AppDir, QStringLiteral("DAT files (*.dat);;XML files (*.xml)")}));
    }
    {
        FileAnswer file(ListFile(QStringLiteral("list.dat"), kText));
        form.btnMAMEXMLClick();
        ASSERT_EQ(c.messages.size(), 1u);
        // A success reports the set count both in the message and in the label, and the button
        // caption returns to MAMEXML.
        EXPECT_EQ(c.messages[0].text, QStringLiteral("Импорт успешно завершен\r\nНаборов в списке: 3"));
        EXPECT_EQ(c.messages[0].caption, QStringLiteral("MAME Импорт"));
        EXPECT_EQ(lbl->text(), QStringLiteral("3"));
        EXPECT_EQ(btn->text(), QStringLiteral("MAMEXML"));
    }
    c.messages.clear();
    {
        FileAnswer file(ListFile(QStringLiteral("bad.xml"), "<datafile><game name=\"it's\"><year>1</datafile>"));
        form.btnMAMEXMLClick();
    }
    MainForm = nullptr;
    ASSERT_EQ(c.messages.size(), 1u);
    // The set name appears SQL-quoted with its apostrophe doubled, followed by the error place;
    // the list.dat import stays, so SetRows still matches kSets.
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("btnMAMEXMLClick: 'it''s'\r\nОшибка в строке 1, столбце ")))
        << c.messages[0].text.toStdString();
    EXPECT_EQ(SetRows(), kSets);
    EXPECT_EQ(btn->text(), QStringLiteral("MAMEXML"));

    // a well-formed file without a single set says so instead of a bare success
    c.messages.clear();
    {
        FileAnswer file(ListFile(QStringLiteral("header.dat"), "clrmamepro ( name \"Not MAME\" )\n"));
        MainForm = &form;
        form.btnMAMEXMLClick();
        MainForm = nullptr;
    }
    ASSERT_EQ(c.messages.size(), 1u);
    // The zero-count line is kept, and the note follows it.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Импорт успешно завершен\r\nНаборов в списке: 0\r\n"
                                                 "В файле не найдено ни одного набора (элементов game или machine): "
                                                 "проверьте, что выбран список MAME."));
}

TEST_F(MameTest, SecondClickDuringTheImportStopsItAndKeepsTheSetsRead)
{
    TMainForm form;
    MainForm = &form;
    auto *btn = form.findChild<QPushButton *>(QStringLiteral("btnMAMEXML"));
    FileAnswer file(ListFile(QStringLiteral("list.xml"), kXml));
    // The click waits in the event queue until the import lets events through after its first set.
    QStringList captions;
    // The lambda records the button caption around the second click: STOP while the import runs,
    // MAMEXML once it has stopped.
    QMetaObject::invokeMethod(
        &form,
        [&] {
            captions << btn->text();
            form.btnMAMEXMLClick();
            captions << btn->text();
        },
        Qt::QueuedConnection);
    form.btnMAMEXMLClick();
    MainForm = nullptr;
    EXPECT_EQ(captions, (QStringList{QStringLiteral("STOP"), QStringLiteral("MAMEXML")}));
    // Only the first set had been read before the stop; it is committed and reported as a success
    // with count 1.
    EXPECT_EQ(SetRows(), kSets.mid(0, 1));
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Импорт успешно завершен\r\nНаборов в списке: 1"));
    EXPECT_EQ(btn->text(), QStringLiteral("MAMEXML"));
}

TEST_F(MameTest, SyncButtonRunsTheMameSyncAndCountsItsRows)
{
    ASSERT_EQ(Import(ListFile(QStringLiteral("arcade.xml"), kArcade)), 8);
    Present({QStringLiteral("p1"), QStringLiteral("c1a"), QStringLiteral("neogeo")});
    TMainForm form;
    MainForm = &form;
    // Merged, with BIOS and device sets excluded: p1, c1a and the absent clone c1b make 3 rows,
    // and neogeo is skipped.
    form.findChild<QCheckBox *>(QStringLiteral("chkSysMAME"))->setChecked(true);
    form.findChild<QCheckBox *>(QStringLiteral("chkMAMENoSyncBiosDevice"))->setChecked(true);
    form.findChild<QComboBox *>(QStringLiteral("cbbMAMESet"))->setCurrentText(QStringLiteral("Merged"));
    form.btnSyncClick();
    QElapsedTimer t;
    t.start();
    // btnSyncClick can return while ShowFiles work is still running; the loop pumps events until
    // ShowFilesRunning drops to 0, giving up after 30 seconds.
    while (ShowFilesRunning > 0 && t.elapsed() < 30000)
        testsupport::WaitStep();
    MainForm = nullptr;
    ASSERT_EQ(c.messages.size(), 2u);
    EXPECT_EQ(c.messages[1].text, QStringLiteral("Синхронизировано записей: 3"));
    EXPECT_EQ(MameCatalog(), QStringList{QStringLiteral(
                                 "Parent One=210:Parent One|p1|p1=100,Clone A|c1a|c1a=110,Clone B|c1b|c1b=0")});
}

TEST_F(MameTest, SyncThatAddsNoMameTitleSaysWhy)
{
    // archives are present; first no list was imported, then one that names none of them
    Present({QStringLiteral("p1"), QStringLiteral("c1a")});
    struct Case {
        QByteArray list; // empty: no import
        QString note;
    };
    // The first case imports nothing. The second imports a list that names only "other", matching
    // neither p1 nor c1a, so its note names the ROMs7z/MAME folder in native separators.
    const Case cases[] = {
        {{}, QStringLiteral("MAME: список наборов не импортирован, поэтому игры MAME не добавлены. Сначала "
                            "импортируйте его: страница «База», «Обслуживание» → «Импорт списка MAME…».")},
        {"<datafile><game name=\"other\"><description>Other</description></game></datafile>",
         QStringLiteral("MAME: ни один набор из импортированного списка не найден в папке ")
             + QDir::toNativeSeparators(AppDir + QStringLiteral("ROMs7z/MAME")) + QLatin1Char('.')},
    };
    for (const Case &k : cases) {
        if (!k.list.isEmpty())
            ASSERT_EQ(Import(ListFile(QStringLiteral("other.xml"), k.list)), 1);
        // Messages are cleared after the import, so only the sync's two messages are counted.
        c.messages.clear();
        TMainForm form;
        MainForm = &form;
        form.findChild<QCheckBox *>(QStringLiteral("chkSysMAME"))->setChecked(true);
        form.btnSyncClick();
        QElapsedTimer t;
        t.start();
        while (ShowFilesRunning > 0 && t.elapsed() < 30000)
            testsupport::WaitStep();
        MainForm = nullptr;
        ASSERT_EQ(c.messages.size(), 2u);
        // A zero result carries its reason after a blank line.
        EXPECT_EQ(c.messages[1].text, QStringLiteral("Синхронизировано записей: 0\r\n\r\n") + k.note);
    }
}

} // namespace
