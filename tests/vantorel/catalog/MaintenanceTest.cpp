/*
 * Checks the catalog maintenance routines and the main window commands that call them, using the
 * Collection fixture's GamesDB and LocalDB. The helpers write rows straight into games_7z, games
 * and local_db. CleanDB, CleanLocalDB and MergeIntoLocalDB then run either directly or through
 * form handlers and buttons. Results are read back by SQL, from the fixture's captured message
 * boxes and from its error log. Each window test builds its own TMainForm, publishes it through
 * MainForm, and waits for any running file-view build before it inspects models or deletes the
 * form.
 */
#include "../sync/CollectionFixture.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "catalog/Maintenance.h"
#include "frmMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTreeView>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
// Platform ids for seeded rows; the bulk-command test's SQL uses 2 and 6 literally, so these
// values must stay in step with it.
constexpr int SNES = 2, GEN = 6;

qint64 AddTitle(const QString &name, int platform, const QVariant &year, const QVariant &publisher)
{
    // The new id is one past the largest in games_7z, and it is returned so callers can point
    // games.id_z7 at the title.
    const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")) + 1;
    // size and [7z] are fixed at 100 and 1; a null QVariant for year or publisher lands as SQL
    // NULL, which later expectations such as "Z|2|-|-" rely on.
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z],year,publisher)VALUES(?,?,?,100,1,?,?)"),
                    {id, name, platform, year, publisher});
    return id;
}

void AddLocal(const QString &name, int platform, const QVariant &year, const QVariant &publisher)
{
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,?,?,?)"),
                    {name, platform, year, publisher});
}

// local_db as "name|platform|year|publisher" lines, NULL shown as "-".
QStringList LocalRows()
{
    QStringList out;
    // Ordering by name then platform gives a stable list to compare with whole expected lists.
    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name,platform,year,publisher FROM local_db ORDER BY name,platform"));
    for (; !t.Eof(); t.Next()) {
        QStringList f;
        for (int i = 0; i < 4; ++i)
            f << (t.FieldIsNull(i) ? QStringLiteral("-") : t.FieldAsString(i));
        out << f.join(QLatin1Char('|'));
    }
    return out;
}

TEST(CleanDB, PlaceholderPublishersAndUnknownYearsBecomeNull)
{
    Collection c;
    struct Case {
        const char *year, *publisher;
        bool yearNull, publisherNull;
    };
    const Case cases[] = {
        {"???", "???", false, true}, // "???" is a placeholder publisher only
        {"199x", "Alpha", true, false},
        {"19XX", "", true, true},    // LIKE ignores A-Z case
        {"TBA", "Beta", true, false},
        {"0", " ", true, false},     // a blank publisher is a name, not the empty text
        {"", "Gamma", true, false},
        {"1994", "Delta", false, false},
    };
    int n = 0;
    for (const Case &k : cases) {
        // Names T0, T1, … tie each case to its row in both tables.
        const QString name = QStringLiteral("T%1").arg(n++);
        AddTitle(name, SNES, QString::fromUtf8(k.year), QString::fromUtf8(k.publisher));
        AddLocal(name, SNES, QString::fromUtf8(k.year), QString::fromUtf8(k.publisher));
    }
    // Both cleaners run before any check, and each is checked on its own table with the same
    // expectations.
    CleanDB();
    CleanLocalDB();
    n = 0;
    for (const Case &k : cases) {
        const QString name = QStringLiteral("T%1").arg(n++);
        for (TSQLiteDatabase *db : {&GamesDB, &LocalDB}) {
            const QString table = db == &GamesDB ? QStringLiteral("games_7z") : QStringLiteral("local_db");
            TSQLiteTable t = db->GetTable(QStringLiteral("SELECT year,publisher FROM %1 WHERE name = ?").arg(table), {name});
            // The cleaners may only null fields; a missing row fails here before the field checks.
            ASSERT_FALSE(t.Eof());
            EXPECT_EQ(t.FieldIsNull(0), k.yearNull) << table.toStdString() << " year " << k.year;
            EXPECT_EQ(t.FieldIsNull(1), k.publisherNull) << table.toStdString() << " publisher " << k.publisher;
        }
    }
    // Neither cleaner may raise a message box.
    EXPECT_TRUE(c.messages.empty());
}

// The merge of games_7z's years and publishers into local_db.
class MergeTest : public ::testing::Test {
protected:
    Collection c;
};

TEST_F(MergeTest, NewTitlesInsertedKnownOnesCompletedAndPlaceholdersNeverCarried)
{
    AddTitle(QStringLiteral("Super Mario"), SNES, QStringLiteral("1990"), QStringLiteral("Nintendo"));
    // Matched to the first title case-insensitively on name, with the same platform, so it is
    // completed rather than duplicated.
    AddLocal(QStringLiteral("SUPER MARIO"), SNES, QVariant(), QVariant()); // known in another letter case
    AddTitle(QStringLiteral("Super Mario"), GEN, QStringLiteral("1991"), QVariant()); // another platform: new
    // After cleaning, both fields of this title are NULL, so it is not inserted.
    AddTitle(QStringLiteral("Zelda"), SNES, QStringLiteral("199x"), QStringLiteral("???")); // nothing worth taking
    AddTitle(QStringLiteral("Don't Stop"), SNES, QStringLiteral(" 1993 "), QString());
    AddLocal(QStringLiteral("Kept"), SNES, QStringLiteral("1989"), QStringLiteral("Own"));
    // Local values that are already set win: Kept keeps 1989 and Own.
    AddTitle(QStringLiteral("kept"), SNES, QStringLiteral("2000"), QStringLiteral("Other"));

    std::vector<QString> statuses;
    // The callback receives step, done count, a third int that is ignored here, and a status text;
    // empty texts are skipped.
    const TMergeReport r = MergeIntoLocalDB([&](int, int, int, const QString &s) {
        if (!s.isEmpty())
            statuses.push_back(s);
    });
    // Inserts are "Super Mario" on GEN and "Don't Stop", whose year " 1993 " arrives trimmed;
    // SUPER MARIO gains 1990 and Nintendo. That gives 2 inserts, 1 year and 1 publisher.
    EXPECT_EQ(LocalRows(), (QStringList{QStringLiteral("Don't Stop|2|1993|-"), QStringLiteral("Kept|2|1989|Own"),
                                        QStringLiteral("SUPER MARIO|2|1990|Nintendo"),
                                        QStringLiteral("Super Mario|6|1991|-")}));
    EXPECT_EQ(r.inserts, 2);
    EXPECT_EQ(r.years, 1);
    EXPECT_EQ(r.publishers, 1);
    // The merge must end its own transaction on success.
    EXPECT_FALSE(LocalDB.InTransaction());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("Шаг 1: добавлено записей: 2")), statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("Шаг 2: дополнено записей: 1 > год: 1990")),
              statuses.end());
    EXPECT_NE(std::find(statuses.begin(), statuses.end(), QStringLiteral("Шаг 3: дополнено записей: 1 > издатель: Nintendo")),
              statuses.end());
    EXPECT_EQ(MergeReportText(r), QStringLiteral("Добавлено записей - 2\r\nОбновлено записей: \r\nY: 1\r\nP: 1"));
    // games_7z itself was tidied on the way.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE year IS NULL AND publisher IS NULL")), 1);

    // A second merge finds nothing new.
    const TMergeReport again = MergeIntoLocalDB();
    // The second run must be a no-op, with no counts and no extra rows.
    EXPECT_EQ(again.inserts + again.years + again.publishers, 0);
    EXPECT_EQ(LocalRows().size(), 4);
}

TEST_F(MergeTest, StopEndsTheStepSkipsTheRestAndCommitsWhatWasDone)
{
    for (const char *name : {"A", "B", "C"})
        AddTitle(QString::fromLatin1(name), SNES, QStringLiteral("1990"), QStringLiteral("P"));
    AddLocal(QStringLiteral("Z"), SNES, QVariant(), QVariant());
    AddTitle(QStringLiteral("z"), SNES, QStringLiteral("1999"), QStringLiteral("Q"));
    std::vector<int> steps;
    const TMergeReport r = MergeIntoLocalDB([&](int step, int done, int, const QString &) {
        steps.push_back(step);
        // StopFlag is raised after the first insert of step 1.
        if (step == 1 && done == 1)
            StopFlag = true;
    });
    // StopFlag is global, so it is reset at once; left set, it would stop later merges.
    StopFlag = false;
    EXPECT_EQ(r.inserts, 1);
    EXPECT_EQ(r.years + r.publishers, 0);
    // The callback is never called again after the stop, so steps 2 and 3 are skipped entirely.
    EXPECT_EQ(steps, std::vector<int>{1});
    EXPECT_FALSE(LocalDB.InTransaction());
    // A is committed; B and C are never inserted, and Z is not completed from z.
    EXPECT_EQ(LocalRows(), (QStringList{QStringLiteral("A|2|1990|P"), QStringLiteral("Z|2|-|-")}));
}

// The window's maintenance commands.
class MaintenanceWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TMainForm;
        // The code under test reaches the window through MainForm, so it must point at this form.
        MainForm = form;
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        AddPlatformEntry(form->cbbPlatform, SysName(GEN), GEN);
        form->cbbPlatform->setCurrentIndex(1);
    }
    void TearDown() override
    {
        // Any file-view build still running must end before the form is deleted.
        Wait();
        MainForm = nullptr;
        delete form;
    }
    static void Wait()
    {
        QElapsedTimer t;
        t.start();
        // Polls for up to 30 seconds, processing events through WaitStep each turn.
        while (ShowFilesRunning > 0 && t.elapsed() < 30000)
            testsupport::WaitStep();
        ASSERT_EQ(ShowFilesRunning, 0);
    }
    void Tick(int platform)
    {
        // Ticks the platform checkboxes whose Tag property equals the id; it never unticks, so
        // callers clear the boxes first when that matters.
        for (QCheckBox *b : form->findChild<QGroupBox *>(QStringLiteral("grpScarSys"))->findChildren<QCheckBox *>())
            if (b->property("Tag").toInt() == platform)
                b->setChecked(true);
    }
    QPushButton *Button(const char *name) { return form->findChild<QPushButton *>(QLatin1String(name)); }
    Collection c;
    TMainForm *form = nullptr;
};

TEST_F(MaintenanceWindowTest, MergeEngineErrorRollsBackLeavesBusyModeAndLogsWithPrefix)
{
    AddTitle(QStringLiteral("New"), SNES, QStringLiteral("1990"), QStringLiteral("P"));
    AddTitle(QStringLiteral("old"), SNES, QStringLiteral("1991"), QVariant());
    AddLocal(QStringLiteral("Old"), SNES, QVariant(), QVariant());
    // Step 2's update fails after step 1 has inserted "New".
    LocalDB.ExecSQL(QStringLiteral("CREATE TRIGGER fail BEFORE UPDATE OF year ON local_db WHEN NEW.year = '1991' "
                                   "BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
    form->btnAppendLocalDBClick(); // its group stays hidden and disabled as designed
    // The whole merge rolls back, including step 1's insert, and the transaction is closed.
    EXPECT_EQ(LocalRows(), QStringList{QStringLiteral("Old|2|-|-")});
    EXPECT_FALSE(LocalDB.InTransaction());
    // btnSearch enabled again shows the handler left busy mode even though it failed.
    EXPECT_TRUE(form->btnSearch->isEnabled());
    // The log entry carries the handler name as a prefix and the SQLite error text.
    EXPECT_TRUE(Collection::ErrorLog().contains(QStringLiteral("btnAppendLocalDBClick: "))) << Collection::ErrorLog().toStdString();
    EXPECT_TRUE(Collection::ErrorLog().contains(QStringLiteral("disk is full")));
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("ОШИБКА"));

    // Without the fault the same merge goes through and reports.
    LocalDB.ExecSQL(QStringLiteral("DROP TRIGGER fail"));
    c.messages.clear();
    QStringList statuses;
    // The window's status messages are recorded to check the final step notice.
    QObject::connect(form->stsbrBar, &QStatusBar::messageChanged, form, [&](const QString &m) { statuses << m; });
    form->btnAppendLocalDBClick(); // its group stays hidden and disabled as designed
    EXPECT_TRUE(statuses.contains(QStringLiteral("Шаг 3 завершен"))) << statuses.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(LocalRows(), (QStringList{QStringLiteral("New|2|1990|P"), QStringLiteral("Old|2|1991|-")}));
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("ОТЧЕТ"));
    EXPECT_EQ(c.messages[0].flags, MB_ICONINFORMATION);
    EXPECT_TRUE(form->btnSearch->isEnabled());
}

TEST_F(MaintenanceWindowTest, BulkCommandsRefuseAskAndActOnTickedPlatformsOnly)
{
    struct Case {
        const char *button, *caption, *question, *questionCaption, *done;
    };
    const Case cases[] = {
        {"btnDBClear", "Удаление базы", "Удалить базы выбранных систем ?", "Удалить базы", "Базы удалены"},
        {"btnInfoClear", "Очистка информации", "Очистить информацию выбранных систем ?", "Очистить информацию",
         "Информация очищена"},
    };
    auto rows = [](const char *sql) { return Collection::Count(QString::fromUtf8(sql)); };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.button);
        // Both tables are emptied so each button case starts from one title and one file per
        // platform.
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z"));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games"));
        for (int p : {SNES, GEN}) {
            const qint64 id = AddTitle(QStringLiteral("T"), p, QStringLiteral("1990"), QStringLiteral("P"));
            GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,'t.bin',?,1,'',0,1)"),
                            {id, p});
        }
        for (QCheckBox *b : form->findChild<QGroupBox *>(QStringLiteral("grpScarSys"))->findChildren<QCheckBox *>())
            b->setChecked(false);
        c.messages.clear();
        // With nothing ticked, only the "select systems" message appears, under the command's
        // caption.
        Button(k.button)->click(); // nothing ticked
        ASSERT_EQ(c.messages.size(), 1u);
        EXPECT_EQ(c.messages[0].text, QStringLiteral("Выберите системы!"));
        EXPECT_EQ(c.messages[0].caption, QString::fromUtf8(k.caption));

        Tick(GEN);
        c.messages.clear();
        // The fixture returns c.answer from the next question box; ID_NO must leave every row as
        // it was.
        c.answer = ID_NO;
        Button(k.button)->click();
        ASSERT_EQ(c.messages.size(), 1u);
        EXPECT_EQ(c.messages[0].text, QString::fromUtf8(k.question));
        EXPECT_EQ(c.messages[0].caption, QString::fromUtf8(k.questionCaption));
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games_7z WHERE year IS NOT NULL"), 2);

        c.messages.clear();
        c.answer = ID_YES;
        Button(k.button)->click();
        // With ID_YES, two messages appear: the question, then the completion notice at index 1.
        ASSERT_EQ(c.messages.size(), 2u);
        EXPECT_EQ(c.messages[1].text, QString::fromUtf8(k.done));
        EXPECT_EQ(c.messages[1].caption, QString::fromUtf8(k.caption));
        // SNES untouched, GEN deleted or emptied.
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games_7z WHERE platform = 2 AND year = '1990' AND publisher = 'P'"), 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games WHERE platform = 2"), 1);
        // btnDBClear deletes GEN rows from both tables; btnInfoClear keeps them and nulls year and
        // publisher. The check below holds for both.
        const bool deletes = QByteArray(k.button) == "btnDBClear";
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games_7z WHERE platform = 6"), deletes ? 0 : 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games WHERE platform = 6"), deletes ? 0 : 1);
        EXPECT_EQ(rows("SELECT COUNT(*) FROM games_7z WHERE platform = 6 AND (year IS NOT NULL OR publisher IS NOT NULL)"), 0);
    }
}

TEST_F(MaintenanceWindowTest, CompactSaysSoAndLeavesBusyMode)
{
    // The compact command reports the same text in a message box and in lblInfo.
    Button("btnDBVaccum")->click();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("База данных успешно сжата"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Сжатие базы"));
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("База данных успешно сжата"));
    EXPECT_TRUE(form->btnSearch->isEnabled());
}

TEST_F(MaintenanceWindowTest, FavouritesToggleEverySelectedRowInTheFileViews)
{
    const qint64 a = AddTitle(QStringLiteral("A"), SNES, QVariant(), QVariant());
    const qint64 b = AddTitle(QStringLiteral("B"), SNES, QVariant(), QVariant());
    // A owns a1 and a2 (not favourite), B owns b1 (favourite) and b2.
    for (auto [id, name, fav] : {std::tuple{a, "a1.sfc", 0}, std::tuple{a, "a2.sfc", 0}, std::tuple{b, "b1.sfc", 1},
                                 std::tuple{b, "b2.sfc", 0}})
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,1,'',?,1)"),
                        {id, QString::fromLatin1(name), SNES, fav});
    auto favs = [] { return Collection::Column(QStringLiteral("SELECT name FROM games WHERE fav = 1 ORDER BY name")); };
    form->rbFiles->click();
    Wait();
    TListModel *m = form->gamesModel;
    ASSERT_EQ(m->rowCount(), 4);
    // The favourite flag is the model's last column, where "Y" marks a favourite.
    const int flag = m->columnCount() - 1;
    QItemSelectionModel *sel = form->lvGames->selectionModel();
    sel->clearSelection();
    // Rows 0 to 2 are a1, a2 and b1, in the order the files view lists them.
    for (int row : {0, 1, 2})
        sel->select(m->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    // Each selected row flips its own flag: a1 and a2 on, b1 off.
    form->AddFav();
    EXPECT_EQ(favs(), (QStringList{QStringLiteral("a1.sfc"), QStringLiteral("a2.sfc")}));
    EXPECT_EQ(m->text(0, flag), QStringLiteral("Y"));
    EXPECT_EQ(m->text(1, flag), QStringLiteral("Y"));
    EXPECT_EQ(m->text(2, flag), QString());
    EXPECT_EQ(m->text(3, flag), QString());
    // With the same selection still active, a second toggle flips each row back.
    form->AddFav();
    EXPECT_EQ(favs(), QStringList{QStringLiteral("b1.sfc")});

    // Favourites view: the row un-marked stays listed until the next build.
    form->rbFav->click();
    Wait();
    // Only b1 is a favourite, so the favourites view lists one row.
    ASSERT_EQ(m->rowCount(), 1);
    form->lvGames->selectionModel()->select(m->index(0, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->AddFav();
    EXPECT_TRUE(favs().isEmpty());
    // The unmarked row stays in the model with an empty flag until the view is rebuilt.
    EXPECT_EQ(m->rowCount(), 1);
    EXPECT_EQ(m->text(0, flag), QString());

    // Archive view: the game menu belongs to the file list of the selected title.
    form->rbArchive->click();
    Wait();
    // Making title A current fills filesModel with its two files.
    form->lvGames->setCurrentIndex(form->gamesModel->index(0, 0));
    ASSERT_EQ(form->filesModel->rowCount(), 2);
    form->lvFiles->selectionModel()->select(form->filesModel->index(1, 0),
                                            QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    form->AddFav();
    EXPECT_EQ(favs(), QStringList{QStringLiteral("a2.sfc")});
    EXPECT_EQ(form->filesModel->text(1, form->filesModel->columnCount() - 1), QStringLiteral("Y"));
    auto *item = form->findChild<QAction *>(QStringLiteral("mnuFav"));
    // The menu item then reflects the marked file: its text and ImageIndex change.
    EXPECT_EQ(item->text(), QStringLiteral("Удалить из избранного"));
    EXPECT_EQ(item->property("ImageIndex").toInt(), 6);
    EXPECT_TRUE(c.messages.empty());
}

// In the favourites view the game menu's command takes the row off the list; the caption
// counts what is left, and an emptied list is back to the idle caption.
TEST_F(MaintenanceWindowTest, RemovingFavouritesFromTheirViewKeepsTheListCaptionTrue)
{
    const qint64 a = AddTitle(QStringLiteral("A"), SNES, QVariant(), QVariant());
    for (const char *name : {"a1.sfc", "a2.sfc"})
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,1,'',1,1)"),
                        {a, QString::fromLatin1(name), SNES});
    form->rbFav->click();
    Wait();
    ASSERT_EQ(form->gamesModel->rowCount(), 2);
    // The caption counts the listed rows.
    EXPECT_EQ(form->grpGames->title(), QStringLiteral("Список игр: 2"));
    auto *fav = form->findChild<QAction *>(QStringLiteral("mnuFav"));
    for (const char *caption : {"Список игр: 1", "Игры"}) {
        form->lvGames->selectionModel()->select(form->gamesModel->index(0, 0),
                                                QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        // The row is made current as well as selected before the menu command runs.
        form->lvGames->setCurrentIndex(form->gamesModel->index(0, 0));
        fav->trigger();
        EXPECT_EQ(form->grpGames->title(), QString::fromUtf8(caption));
    }
    EXPECT_EQ(form->gamesModel->rowCount(), 0);
    // Both files are unmarked and the list is empty.
    EXPECT_TRUE(Collection::Column(QStringLiteral("SELECT name FROM games WHERE fav = 1")).isEmpty());
    EXPECT_TRUE(c.messages.empty());
}

} // namespace
