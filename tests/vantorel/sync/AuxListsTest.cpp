/*
 * Tests the list builders of sync/AuxLists.h: ZxYearPublisher on member names, GetZX filling
 * zx_temp in GamesDB, GetMerge filling kestmerge in LocalDB, and ImportReleaseInfo filling
 * local_db. It also drives the same routines through the main window's maintenance actions. Each
 * fixture test gets a fresh Collection, which packs archives under ROMs7z and collects shown
 * messages in c.messages with text and caption. Tests that use the window set the global MainForm
 * and put nullptr back before their final checks. A file picker installed with SetFilesAsker is
 * swapped back to the previous one afterwards.
 */
#include "CollectionFixture.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "sync/AuxLists.h"

#include <QAction>
#include <QProgressBar>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>

using fixtures::Collection;

namespace {
// Platform numbers as they appear in SQL rows and folder names; NES is the platform 1 in the
// inserts below.
constexpr int NES = 1, SNES = 2, ZX = 12;

// First column of every row of a LocalDB query, in row order.
QStringList Local(const QString &sql)
{
    QStringList out;
    TSQLiteTable t = LocalDB.GetTable(sql);
    for (; !t.Eof(); t.Next())
        out << t.FieldAsString(0);
    return out;
}

class AuxListsTest : public ::testing::Test {
protected:
    Collection c;
};

// The cases show these rules. Only members with ")(" count. A year needs four digits, and all
// counting members must agree on it. A publisher of "-", or differing publishers, gives null. A
// leading non-year group such as "(demo)" does not hide the year after it. Quotes inside the
// publisher are kept.
TEST(ZxYearPublisher, MemberNamesGiveOneYearAndOnePublisherOrNull)
{
    struct Case {
        QStringList members;
        QVariant year, publisher;
    };
    const QVariant null;
    const Case cases[] = {
        {{QStringLiteral("Game (1985)(Ocean).tzx")}, 1985, QStringLiteral("Ocean")},
        {{QStringLiteral("Game (1985)(Ocean)[a].tzx"), QStringLiteral("Game (1985)(Ocean) Side B.tzx")}, 1985,
         QStringLiteral("Ocean")},
        {{QStringLiteral("Game (1985)(Ocean).tzx"), QStringLiteral("Game (1986)(Ocean).tzx")}, null,
         QStringLiteral("Ocean")},
        {{QStringLiteral("Game (198x)(Ocean).tzx")}, null, QStringLiteral("Ocean")},
        {{QStringLiteral("Game (19xx)(Ocean).tzx"), QStringLiteral("Game (19xx)(Ocean) [a].tzx")}, null,
         QStringLiteral("Ocean")},
        {{QStringLiteral("Game (19855)(Ocean).tzx")}, null, QStringLiteral("Ocean")},
        {{QStringLiteral("Game (1985)(-).tzx")}, 1985, null},
        {{QStringLiteral("Game (1985)(Ocean).tzx"), QStringLiteral("Game (1985)(Imagine).tzx")}, 1985, null},
        {{QStringLiteral("Game (demo)(1987)(Rainbow).tzx")}, 1987, QStringLiteral("Rainbow")},
        {{QStringLiteral("Game (1985).tzx"), QStringLiteral("Readme.txt")}, null, null},
        // A member without ")(" contributes nothing, even beside one that has it.
        {{QStringLiteral("Game (1985)(Ocean).tzx"), QStringLiteral("Game (1999) (Other).tzx")}, 1985,
         QStringLiteral("Ocean")},
        {{QStringLiteral("Game (1985)(Say \"Hi\" Ltd).tzx")}, 1985, QStringLiteral("Say \"Hi\" Ltd")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.members.join(QStringLiteral(" + ")).toStdString());
        const TZxInfo info = ZxYearPublisher(k.members);
        // Null-ness and value are compared separately, because a null QVariant converts to 0 or an
        // empty string and would otherwise match a real value.
        EXPECT_EQ(info.year.isNull(), k.year.isNull());
        EXPECT_EQ(info.year.toInt(), k.year.toInt());
        EXPECT_EQ(info.publisher.isNull(), k.publisher.isNull());
        EXPECT_EQ(info.publisher.toString(), k.publisher.toString());
    }
}

// Of the three archives only the first has a year or publisher. "Plain" has no ")(", and "Decade"
// has a non-numeric year and a "-" publisher. The earlier "Old" row is gone, and the name is the
// archive's base name with its quotes and apostrophe intact.
TEST_F(AuxListsTest, GetZXWritesOneRowPerArchiveWithAYearOrAPublisher)
{
    const QString dir = Collection::Roms7z(ZX);
    c.Pack(dir + QStringLiteral("It's \"Game\".7z"),
           {{QStringLiteral("It's Game (1984)(Ocean \"UK\").tzx"), "a"},
            {QStringLiteral("It's Game (1984)(Ocean \"UK\")[a].tzx"), "b"}});
    c.Pack(dir + QStringLiteral("Plain.7z"), {{QStringLiteral("Plain.tzx"), "p"}});
    c.Pack(dir + QStringLiteral("Decade.7z"), {{QStringLiteral("sub/Decade (198x)(-).tzx"), "d"}});
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO zx_temp(name,year,publisher)VALUES('Old',1,'x')"));
    EXPECT_EQ(GetZX(), 1);
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name,year,publisher FROM zx_temp"));
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.FieldAsString(0), QStringLiteral("It's \"Game\""));
    EXPECT_EQ(t.FieldAsString(1), QStringLiteral("1984"));
    EXPECT_EQ(t.FieldAsString(2), QStringLiteral("Ocean \"UK\""));
}

// Three rows: one per member of the two NES archives. The file column is the member path without
// its extension, including a subfolder. Older platform 1 rows are replaced, while the platform 2
// row stays.
TEST_F(AuxListsTest, GetMergeWritesOneRowPerMemberForThePlatformOnly)
{
    const QString dir = Collection::Roms7z(NES);
    c.Pack(dir + QStringLiteral("Don't Stop.7z"), {{QStringLiteral("Don't Stop (U).nes"), fixtures::INes(0, 1, 1)},
                                                   {QStringLiteral("Don't Stop (E).nes"), fixtures::INes(0, 1, 1)}});
    c.Pack(dir + QStringLiteral("Deep.7z"), {{QStringLiteral("v1.0/Deep.nes"), "d"}});
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO kestmerge(arc,file,platform)VALUES('Gone','Gone',1),('Keep','Keep',2)"));
    EXPECT_EQ(GetMerge(NES), 3);
    EXPECT_EQ(Local(QStringLiteral("SELECT arc || '|' || file || '|' || platform FROM kestmerge ORDER BY platform, arc, file")),
              (QStringList{QStringLiteral("Deep|v1.0/Deep|1"), QStringLiteral("Don't Stop|Don't Stop (E)|1"),
                           QStringLiteral("Don't Stop|Don't Stop (U)|1"), QStringLiteral("Keep|Keep|2")}));
}

TEST_F(AuxListsTest, BrokenArchiveKeepsThePreviousRowsAndTheWindowLeavesBusyMode)
{
    c.Pack(Collection::Roms7z(NES) + QStringLiteral("Good.7z"), {{QStringLiteral("Good.nes"), "g"}});
    ASSERT_EQ(GetMerge(NES), 1);
    // A short fixed header followed by 4096 generated bytes, so the file fails while being read.
    // Its name sorts after Good.7z, so the failure comes after a good archive has been read.
    QByteArray junk("7z\xbc\xaf\x27\x1c", 6);
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) & 0xff));
    Collection::Write(Collection::Roms7z(NES) + QStringLiteral("Zbroken.7z"), junk);
    Collection::Write(Collection::Roms7z(ZX) + QStringLiteral("Zbroken.7z"), junk);
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO zx_temp(name,year,publisher)VALUES('Old',1,'x')"));

    // Handlers reach the window through the global MainForm, so it is set for the clicks and
    // cleared before the database checks.
    TMainForm form;
    MainForm = &form;
    struct Case {
        const char *routine;
        std::function<void()> click;
    };
    const Case cases[] = {
        {"btnGetMergeClick: ", [&] {
             form.findChild<QSpinBox *>(QStringLiteral("edtGetMerge"))->setValue(NES);
             form.btnGetMergeClick();
         }},
        {"btnGetZXClick: ", [&] { form.btnGetZXClick(); }},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.routine);
        c.messages.clear();
        k.click();
        // One message per click, naming the routine that failed; afterwards the search and
        // maintenance buttons are enabled again.
        ASSERT_EQ(c.messages.size(), 1u);
        EXPECT_TRUE(c.messages[0].text.contains(QString::fromLatin1(k.routine))) << c.messages[0].text.toStdString();
        EXPECT_TRUE(form.btnSearch->isEnabled());
        EXPECT_TRUE(form.findChild<QToolButton *>(QStringLiteral("btnMaint"))->isEnabled());
    }
    MainForm = nullptr;
    // The rows from before the failed runs survive and no transaction is left open, so each
    // failing pass wrote nothing.
    EXPECT_EQ(Local(QStringLiteral("SELECT arc FROM kestmerge")), QStringList{QStringLiteral("Good")});
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM zx_temp")), QStringList{QStringLiteral("Old")});
    EXPECT_FALSE(LocalDB.InTransaction());
    EXPECT_FALSE(GamesDB.InTransaction());
}

// Metadata in the game-block text format: name, year, publisher, developer and ROM lines, with
// quoted and unquoted values and one block on a single line.
const QByteArray kMetaA = R"meta(header (
	name "Meta"
)
game (
	name "Contra (USA)"
	releaseyear "1988"
	publisher "Konami"
	developer "Konami"
	rom ( name "Contra (USA).nes" size 131088 crc 7d6b4c6e )
)
game (
	name "Gradius (USA)"
	releaseyear "1986"
	publisher "Konami"
	developer "Konami Kaihatsu"
)
game ( name "Don't \"Stop\"" releaseyear 1990 )
game ( name "Unknown" releaseyear "19xx" publisher "???" )
game ( name "Made By" developer "Studio" )
)meta";
// Its first name differs from a kMetaA name only in letter case and carries other values, which
// must not overwrite the ones already filled.
const QByteArray kMetaB = R"meta(game ( name "GRADIUS (USA)" releaseyear 1999 publisher Other )
game ( name "Later" releaseyear 1991 )
)meta";

// local_db rows of a platform as "name|year|publisher" (NULL shown as "-").
QStringList LocalRows(int platform)
{
    return Local(QStringLiteral("SELECT name || '|' || IFNULL(year,'-') || '|' || IFNULL(publisher,'-') FROM local_db "
                                "WHERE platform = %1 ORDER BY name")
                     .arg(platform));
}

TEST_F(AuxListsTest, ReleaseInfoFillsLocalDbMatchingNamesWithoutLetterCase)
{
    const QString a = AppDir + QStringLiteral("a.dat"), b = AppDir + QStringLiteral("b.dat");
    Collection::Write(a, kMetaA);
    Collection::Write(b, kMetaB);
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES"
                                   "('CONTRA (USA)',1,NULL,'Old'),('Contra (USA)',2,NULL,NULL)"));
    const TReleaseImport r = ImportReleaseInfo({a, b}, NES);
    EXPECT_EQ(r.added, 4);
    EXPECT_EQ(r.completed, 1);
    EXPECT_EQ(LocalRows(NES), (QStringList{QStringLiteral("CONTRA (USA)|1988|Old"), QStringLiteral("Don't \"Stop\"|1990|-"),
                                           QStringLiteral("Gradius (USA)|1986|Konami / Konami Kaihatsu"),
                                           QStringLiteral("Later|1991|-"), QStringLiteral("Made By|-|Studio")}));
    EXPECT_EQ(LocalRows(SNES), QStringList{QStringLiteral("Contra (USA)|-|-")});
    // Nothing left to fill: a second run changes nothing.
    const TReleaseImport again = ImportReleaseInfo({a, b}, NES);
    EXPECT_EQ(again.added + again.completed, 0);
}

TEST_F(AuxListsTest, MalformedMetadataFileWritesNothing)
{
    const QString a = AppDir + QStringLiteral("a.dat"), bad = AppDir + QStringLiteral("bad.dat");
    Collection::Write(a, kMetaA);
    Collection::Write(bad, "game ( name \"Fine\" releaseyear 1990 )\ngame ( name \"Broken\" releaseyear 1991\n");
    try {
        // The second file's unclosed block makes the whole call throw with the file name and a
        // position, and nothing from the valid first file is kept.
        ImportReleaseInfo({a, bad}, NES);
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("bad.dat: ошибка в строке 2, столбце 1")))
            << e.what();
    }
    EXPECT_TRUE(LocalRows(NES).isEmpty());
    EXPECT_FALSE(LocalDB.InTransaction());
}

TEST_F(AuxListsTest, MaintenanceMenuReachesTheCommands)
{
    const QString a = AppDir + QStringLiteral("a.dat");
    Collection::Write(a, kMetaB);
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Pack.7z"), {{QStringLiteral("x.sfc"), "x"}});
    QStringList asked;
    // The picker records each caption it is asked with and always returns a.dat, so no dialog
    // opens.
    const FilesAsker old = SetFilesAsker([&](const QString &caption, const QString &, const QString &) {
        asked << caption;
        return QStringList{a};
    });
    TMainForm form;
    MainForm = &form;
    auto *button = form.findChild<QToolButton *>(QStringLiteral("btnMaint"));
    ASSERT_TRUE(button && button->menu());
    QAction *merge = form.findChild<QAction *>(QStringLiteral("miGetMerge2"));
    QAction *years = form.findChild<QAction *>(QStringLiteral("miReleaseInfo1"));
    ASSERT_TRUE(merge && years && form.findChild<QAction *>(QStringLiteral("miGetZX"))
                && form.findChild<QAction *>(QStringLiteral("miMAMEXML")));
    // Sets the busy state so the check after the trigger can tell the pass reset it.
    form.prbBar2->setRange(0, 0); // the busy bar, as a pass over nothing leaves it
    // This action builds the platform 2 list from Pack.7z.
    merge->trigger();
    // the pass over: the second bar is empty again, not the busy bar
    EXPECT_EQ(form.prbBar2->value(), form.prbBar2->minimum());
    EXPECT_GT(form.prbBar2->maximum(), form.prbBar2->minimum());
    // The NES years action imports kMetaB's two named games, both new.
    years->trigger();
    // the hidden group's other commands: its buttons are disabled, the actions still run them
    QAction *catalog = form.findChild<QAction *>(QStringLiteral("miGetCat"));
    QAction *importCheats = form.findChild<QAction *>(QStringLiteral("miImportCheats"));
    ASSERT_TRUE(catalog && importCheats && form.findChild<QAction *>(QStringLiteral("miAppendLocalDB"))
                && form.findChild<QAction *>(QStringLiteral("miGetCheats")));
    catalog->trigger();
    EXPECT_TRUE(form.findChild<QCheckBox *>(QStringLiteral("chkGetCat"))->isChecked());
    // With no platform chosen on the codes page this only shows the refusal, which is the third
    // message.
    importCheats->trigger(); // no platform chosen on the codes page: the handler's own refusal
    MainForm = nullptr;
    SetFilesAsker(old);
    EXPECT_EQ(Local(QStringLiteral("SELECT arc || '|' || file FROM kestmerge WHERE platform = 2")),
              QStringList{QStringLiteral("Pack|x")});
    // One picker call, for the years action; its caption ends with the platform's name.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Годы и издатели: ") + SysName(NES)});
    EXPECT_EQ(LocalRows(NES).size(), 2);
    ASSERT_EQ(c.messages.size(), 3u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Список наборов для KestMerge, SNES: архивов: 1, записано файлов: 1"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Get Merge"));
    EXPECT_EQ(c.messages[1].text, QStringLiteral("Локальная база, NES: добавлено записей: 2, дополнено: 0"));
    EXPECT_EQ(c.messages[2].text, QStringLiteral("Выберите систему"));
}

TEST_F(AuxListsTest, ImportsThatWriteNothingSayWhy)
{
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES('Done',1,'1990','Firm')"));
    QString chosen;
    // The picker returns whatever file the current case has just written.
    const FilesAsker old = SetFilesAsker([&](const QString &, const QString &, const QString &) { return QStringList{chosen}; });
    TMainForm form;
    MainForm = &form;
    struct Case {
        QByteArray file;
        QString said;
    };
    // Each case adds and completes nothing: a file with no game blocks, games without a usable
    // year or publisher, and a game whose only match, "DONE" against "Done", is already filled.
    const Case cases[] = {
        {"clrmamepro ( name \"Only a header\" )\n",
         QStringLiteral("В выбранных файлах не найдено ни одной игры (блоков game или machine): выберите список с "
                        "годами и издателями.")},
        {"game ( name \"A\" )\ngame ( name \"B\" releaseyear \"19xx\" publisher \"???\" )\n",
         QStringLiteral("Игр в файлах: 2, но ни у одной нет года или издателя.")},
        {"game ( name \"DONE\" releaseyear 1991 publisher Other )\ngame ( name \"C\" )\n",
         QStringLiteral("Игр с годом или издателем: 1; все они уже есть в локальной базе с этими данными.")},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.said.toStdString());
        chosen = AppDir + QStringLiteral("meta.dat");
        Collection::Write(chosen, k.file);
        c.messages.clear();
        form.findChild<QAction *>(QStringLiteral("miReleaseInfo1"))->trigger();
        ASSERT_EQ(c.messages.size(), 1u);
        // The counts line always comes first, with the reason on its own line after "\r\n".
        EXPECT_EQ(c.messages[0].text, QStringLiteral("Локальная база, NES: добавлено записей: 0, дополнено: 0\r\n") + k.said);
    }
    EXPECT_EQ(LocalRows(NES), QStringList{QStringLiteral("Done|1990|Firm")});

    // a platform without a single archive: its set list is now empty, and the box says so
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO kestmerge(arc,file,platform)VALUES('Old','Old',1)"));
    c.messages.clear();
    // NES has no archives, so its old list row is removed and the message names the empty folder
    // with native separators.
    form.findChild<QAction *>(QStringLiteral("miGetMerge1"))->trigger();
    MainForm = nullptr;
    SetFilesAsker(old);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Список наборов для KestMerge, NES: архивов: 0, записано файлов: 0\r\n"
                                                 "В папке %1 нет архивов 7z: список наборов платформы теперь пуст.")
                                      .arg(QDir::toNativeSeparators(AppDir + QStringLiteral("ROMs7z/NES"))));
    EXPECT_TRUE(Local(QStringLiteral("SELECT arc FROM kestmerge WHERE platform = 1")).isEmpty());
}

} // namespace
