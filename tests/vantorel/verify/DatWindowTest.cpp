// "Проверка по DAT" as a user reaches it: the maintenance menu by clicks, DAT files chosen per platform,
// a run started by a click, then the list's "DAT" column and its filter.
#include "../sync/CollectionFixture.h"
#include "DatFixtures.h"
#include "MenuClick.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Settings.h"
#include "sync/Sync.h"
#include "verify/DatVerify.h"
#include "verify/frmDatCheck.h"

#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <QThread>
#include <QToolButton>
#include <atomic>
#include "WaitStep.h"

using fixtures::Collection;
using namespace datfix;

namespace {
// Platform ids passed to Collection::Roms7z, Sync7z, SysName and the stored-DAT calls. The second
// test writes 2 straight into games_dat as the SNES platform, so the two must stay equal.
constexpr int SNES = 2, GEN = 6;

// Each member's bytes are a short tag plus padding, so all four differ. The DATs below reuse
// kAlpha, kGamma and kSonic. kOdd is in no DAT, which is why "Homebrew" is later expected to be
// marked "?".
const QByteArray kAlpha = QByteArray("alpha") + QByteArray(800, 'a'), kGamma = QByteArray("gamma") + QByteArray(500, 'g'),
                 kSonic = QByteArray("sonic") + QByteArray(900, 's'), kOdd = QByteArray("odd") + QByteArray(300, 'o');

// Builds a four-title collection over two platforms and writes one DAT for each. It swaps the file
// chooser for a stub and opens a main form. TearDown undoes this: it waits for list builds,
// deletes the form, restores the old asker and drops the settings file.
class DatWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // "Alpha (USA)" carries its DAT game's name. "my gamma" holds Gamma's bytes under another
        // name, which gives the expected "OK*" mark and "другое имя 1". "Homebrew" holds bytes
        // that no DAT lists, which gives "?" and "неизвестно 1".
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Alpha (USA).7z"), {{QStringLiteral("alpha.sfc"), kAlpha}});
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("my gamma.7z"), {{QStringLiteral("g.sfc"), kGamma}});
        c.Pack(Collection::Roms7z(GEN) + QStringLiteral("Sonic (World).7z"), {{QStringLiteral("sonic.md"), kSonic}});
        c.Pack(Collection::Roms7z(GEN) + QStringLiteral("Homebrew.7z"), {{QStringLiteral("odd.md"), kOdd}});
        // Each platform must register exactly its two archives before any DAT exists. A failed
        // ASSERT returns from SetUp, and gtest then skips the test body.
        ASSERT_EQ(Sync7z(SNES), 2);
        ASSERT_EQ(Sync7z(GEN), 2);
        // The two DATs use different formats, ClrMamePro text for SNES and Logiqx XML for Genesis,
        // so one run reads both kinds. "Lost (Japan)" has no archive in the collection.
        snesDat = AppDir + QStringLiteral("dats/snes.dat");
        genDat = AppDir + QStringLiteral("dats/gen.xml");
        Collection::Write(snesDat, ClrMamePro(Dat{QStringLiteral("Nintendo - Super Test"), QStringLiteral("1.0"),
                                                  {{QStringLiteral("Alpha (USA)"), {}, {{QStringLiteral("a.sfc"), kAlpha, {}}}},
                                                   {QStringLiteral("Gamma (USA)"), {}, {{QStringLiteral("g.sfc"), kGamma, {}}}},
                                                   {QStringLiteral("Lost (Japan)"), {}, {{QStringLiteral("l.sfc"), "lost", {}}}}}}));
        Collection::Write(genDat, Logiqx(Dat{QStringLiteral("Sega - Mega Test"), QStringLiteral("2.0"),
                                             {{QStringLiteral("Sonic (World)"), {}, {{QStringLiteral("s.md"), kSonic, {}}}}}}));
        // Opens the "Default" profile under AppDir. StoredDatFiles and the raw IniFile read in the
        // first test both go through this SettingsFile.
        OpenSettingsFile(AppDir, QStringLiteral("Default"));

        // The stub stands in for the file dialog. It records each caption and answers with snesDat
        // when the caption contains the SNES system name, otherwise with genDat. The previous
        // asker is kept in oldFiles for TearDown.
        oldFiles = SetFilesAsker([this](const QString &caption, const QString &, const QString &) {
            asked << caption;
            return QStringList{caption.contains(SysName(SNES)) ? snesDat : genDat};
        });
        // The global MainForm points at this form. TearDown clears it before the delete, so it
        // never points at a freed form.
        form = new TMainForm;
        MainForm = form;
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        AddPlatformEntry(form->cbbPlatform, SysName(GEN), GEN);
        form->cbbPlatform->setCurrentIndex(0); // "All Systems": both platforms
    }
    void TearDown() override
    {
        // Lets list builds still running finish before the form they fill is deleted.
        Wait();
        MainForm = nullptr;
        delete form;
        SetFilesAsker(oldFiles);
        SettingsFile.reset();
    }
    static void Wait()
    {
        // Runs the event loop for up to 30 s until ShowFilesRunning reaches zero. The ASSERT turns
        // a timeout into a failure instead of letting checks read a half-built list.
        QTest::qWaitFor([] { return ShowFilesRunning == 0; }, 30000);
        ASSERT_EQ(ShowFilesRunning, 0);
    }
    template <class W>
    static W *Child(QObject *parent, const QString &name)
    {
        // A miss is a non-fatal failure that names the widget, and null is still returned. Callers
        // such as Click then stop on their ASSERT_NE.
        W *w = parent->findChild<W *>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    static void Click(QWidget *w)
    {
        ASSERT_NE(w, nullptr);
        // Acts only on a visible, enabled widget, as a user could, and clicks at its centre.
        ASSERT_TRUE(w->isVisible() && w->isEnabled()) << w->objectName().toStdString();
        QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    }
    int DatColumn() const
    {
        // Finds the column by its header caption. It returns -1 when there is no column, which is
        // the state before any check has run.
        for (int i = 0; i < form->gamesModel->columnCount(); ++i)
            if (form->gamesModel->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("DAT"))
                return i;
        return -1;
    }
    // title -> its mark in the DAT column
    QMap<QString, QString> Marks() const
    {
        // Keyed by the column 0 title. QMap sorts by key, so the comparisons do not depend on row
        // order.
        QMap<QString, QString> out;
        const int col = DatColumn();
        for (int i = 0; i < form->gamesModel->rowCount(); ++i)
            out.insert(form->gamesModel->text(i, 0), form->gamesModel->text(i, col));
        return out;
    }

    Collection c;
    TMainForm *form = nullptr;
    QString snesDat, genDat;
    QStringList asked;
    FilesAsker oldFiles;
};

TEST_F(DatWindowTest, DatsChosenPerPlatformRunByClickThenTheListMarksAndFiltersTitles)
{
    // The later checks need the DAT cell inside the viewport at this size and again at 1920x1080.
    form->resize(1600, 750);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));

    // no check run yet: the list is as it always was, without the column
    Click(form->btnSearch);
    Wait();
    // Four archives were synced, so there are four rows.
    EXPECT_EQ(form->gamesModel->rowCount(), 4);
    EXPECT_EQ(DatColumn(), -1);

    QString shownSnes, shownGen, result;
    bool stopWasOn = false;
    // Replaces how the check dialog is run. The lambda chooses both DATs, reads the labels, clicks
    // Run and notes Stop's state. It then polls for up to 30 s until Run is enabled again, which
    // marks the run's end, reads the result and returns Accepted.
    const FormRunner oldForm = SetFormRunner([&](QDialog &d) {
        d.show();
        Click(Child<QPushButton>(&d, QStringLiteral("btnDatChooseSNES")));
        Click(Child<QPushButton>(&d, QStringLiteral("btnDatChooseGEN")));
        shownSnes = Child<QLabel>(&d, QStringLiteral("lblDatSNES"))->text();
        shownGen = Child<QLabel>(&d, QStringLiteral("lblDatGEN"))->text();
        auto *run = Child<QPushButton>(&d, QStringLiteral("btnDatRun"));
        Click(run);
        // Read right after Run's click: if Stop is enabled at that moment, a run was in progress.
        stopWasOn = Child<QPushButton>(&d, QStringLiteral("btnDatStop"))->isEnabled();
        QElapsedTimer t;
        t.start();
        while (!run->isEnabled() && t.elapsed() < 30000)
            testsupport::WaitStep();
        result = Child<QLabel>(&d, QStringLiteral("lblDatResult"))->text();
        return int(QDialog::Accepted);
    });
    QAction *menu = form->findChild<QAction *>(QStringLiteral("miDatCheck"));
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(form->pmMaint->actions().contains(menu));
    // reached as a user does: the maintenance button clicked, then its entry on the menu
    const bool clicked = testsupport::ClickMenuEntry(Child<QToolButton>(form, QStringLiteral("btnMaint")),
                                                     QStringLiteral("miDatCheck"));
    // The old runner is restored before the ASSERT on clicked, so a failed click does not leave
    // the stub in place.
    SetFormRunner(oldForm);
    ASSERT_TRUE(clicked);
    // After the dialog closes the list is built again, and this waits for that build.
    Wait();

    // Captions arrive in the order the choose buttons were clicked, SNES first.
    EXPECT_EQ(asked, (QStringList{QStringLiteral("DAT-файлы для ") + SysName(SNES), QStringLiteral("DAT-файлы для ") + SysName(GEN)}));
    EXPECT_EQ(shownSnes, QStringLiteral("Nintendo - Super Test"));
    EXPECT_EQ(shownGen, QStringLiteral("Sega - Mega Test"));
    EXPECT_TRUE(stopWasOn);
    // SNES counts one exact match, Alpha, and one other name, "my gamma". GEN counts Sonic as
    // checked and Homebrew as unknown.
    EXPECT_NE(result.indexOf(QStringLiteral("SNES: проверено 1, другое имя 1")), -1) << result.toStdString();
    EXPECT_NE(result.indexOf(QStringLiteral("GEN: проверено 1, другое имя 0, плохой дамп 0, частично 0, неизвестно 1")), -1)
        << result.toStdString();
    ASSERT_FALSE(c.messages.empty());
    EXPECT_EQ(c.messages.back().caption, QStringLiteral("Проверка по DAT"));
    // remembered in the profile per platform
    EXPECT_EQ(StoredDatFiles(SNES), QStringList{snesDat});
    EXPECT_EQ(IniFile(SettingsFile->FileName()).ReadString(SettingsSection(), QStringLiteral("DatFilesGEN"), QString()), genDat);

    // the list was built again after the run: every title with its mark
    const int col = DatColumn();
    ASSERT_GE(col, 0);
    // "OK" means the name and content match a DAT game. "OK*" means the content matched under
    // another name. "?" means no DAT lists the content.
    EXPECT_EQ(Marks(), (QMap<QString, QString>{{QStringLiteral("Alpha (USA)"), QStringLiteral("OK")},
                                               {QStringLiteral("Homebrew"), QStringLiteral("?")},
                                               {QStringLiteral("Sonic (World)"), QStringLiteral("OK")},
                                               {QStringLiteral("my gamma"), QStringLiteral("OK*")}}));
    // the column is on screen, and the hint of a clicked title names its DAT game
    QTreeView *view = form->lvGames;
    int gammaRow = -1;
    for (int i = 0; i < form->gamesModel->rowCount(); ++i)
        if (form->gamesModel->text(i, 0) == QStringLiteral("my gamma"))
            gammaRow = i;
    ASSERT_GE(gammaRow, 0);
    // The DAT cell of gamma's row must lie wholly inside the viewport, not scrolled or clipped
    // off.
    const QRect cell = view->visualRect(form->gamesModel->index(gammaRow, col));
    EXPECT_TRUE(view->viewport()->rect().contains(cell)) << cell.x() << "," << cell.width();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(view->currentIndex().row(), gammaRow);
    // The tooltip of the clicked row's DAT cell must name the matched DAT game.
    const QString hint = view->currentIndex().siblingAtColumn(col).data(Qt::ToolTipRole).toString();
    EXPECT_NE(hint.indexOf(QStringLiteral("Gamma (USA)")), -1) << hint.toStdString();

    // the filter: "Другое имя" picked with the keys on the box, then a search by click
    auto *filter = Child<QComboBox>(form, QStringLiteral("cbbDat"));
    ASSERT_NE(filter, nullptr);
    ASSERT_TRUE(filter->isVisible());
    // From index 0, two Down keys reach "Другое имя" and three more reach "Неизвестно". Each
    // ASSERT_EQ pins this item order.
    filter->setFocus();
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Down);
    ASSERT_EQ(filter->currentText(), QStringLiteral("Другое имя"));
    Click(form->btnSearch);
    Wait();
    // Only the renamed match passes the "Другое имя" filter.
    EXPECT_EQ(Marks(), (QMap<QString, QString>{{QStringLiteral("my gamma"), QStringLiteral("OK*")}}));
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Down);
    QTest::keyClick(filter, Qt::Key_Down);
    ASSERT_EQ(filter->currentText(), QStringLiteral("Неизвестно"));
    Click(form->btnSearch);
    Wait();
    EXPECT_EQ(Marks(), (QMap<QString, QString>{{QStringLiteral("Homebrew"), QStringLiteral("?")}}));
    // "X" clears it with the other criteria
    Click(form->btnClear);
    EXPECT_EQ(filter->currentIndex(), 0);

    // a larger window: the column stays on screen
    form->resize(1920, 1080);
    Click(form->btnSearch);
    Wait();
    EXPECT_EQ(form->gamesModel->rowCount(), 4);
    const QRect wide = view->visualRect(form->gamesModel->index(0, DatColumn()));
    EXPECT_TRUE(view->viewport()->rect().contains(wide)) << wide.x() << "," << wide.width();
}

// The stop button ends a run in hand (here one that would read titles until stopped); what the
// last run stored stays, and the form says it stopped.
TEST_F(DatWindowTest, StopClickedDuringARunEndsItAndKeepsWhatWasStored)
{
    // Before the run, the SNES DAT is stored and games_dat gets one row for archive 1 on platform
    // 2 with state 1. A stopped run must leave that row as it is.
    StoreDatFiles(SNES, {snesDat});
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_dat(id_z7,platform,state,dat_game)VALUES(1,2,1,'kept')"));
    std::atomic_bool reading{false};
    // Builds the dialog for SNES only with a callback in place of title reading. The callback
    // signals that it started, then sleeps in 10 ms steps until the stop flag it is handed is set.
    // It gives up after 3000 steps and returns no titles.
    TfrmDatCheck d({SNES}, form, [&](int, const std::atomic_bool *stop) {
        reading = true;
        for (int i = 0; i < 3000 && !*stop; ++i) // bounded: a stop that never comes fails below, not hangs
            QThread::msleep(10);
        return std::vector<TVerifyTitle>{};
    });
    d.resize(1600, 750);
    d.show();
    auto *run = Child<QPushButton>(&d, QStringLiteral("btnDatRun"));
    auto *stop = Child<QPushButton>(&d, QStringLiteral("btnDatStop"));
    Click(run);
    QElapsedTimer t;
    t.start();
    // Waits until the callback is actually running, so the Stop click lands mid-run.
    while (!reading && t.elapsed() < 30000)
        testsupport::WaitStep();
    ASSERT_TRUE(reading);
    EXPECT_FALSE(run->isEnabled());
    Click(stop);
    // t is not restarted, so both waits share one 30 s budget.
    while (!run->isEnabled() && t.elapsed() < 30000)
        testsupport::WaitStep();
    ASSERT_TRUE(run->isEnabled());
    // StopFlag is a program-wide global. It is cleared at the end so later tests start with it
    // off.
    EXPECT_TRUE(StopFlag);
    EXPECT_NE(Child<QLabel>(&d, QStringLiteral("lblDatResult"))->text().indexOf(QStringLiteral("Проверка остановлена")), -1);
    // "state || dat_game" joins the row's state and game name, so the one earlier row reads
    // "1kept".
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT state || dat_game FROM games_dat")), QStringList{QStringLiteral("1kept")});
    EXPECT_FALSE(d.Changed());
    StopFlag = false;
}

} // namespace
