// Closing the window while a list is being built or a sync pass is running.
#include "../sync/CollectionFixture.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "shell/Platforms.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTimer>
#include <QTreeView>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
constexpr int SNES = 2;

class CloseTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        form->cbbPlatform->setCurrentIndex(form->cbbPlatform->count() - 1);
    }
    void TearDown() override
    {
        QElapsedTimer t;
        t.start();
        while (ShowFilesRunning > 0 && t.elapsed() < 60000)
            testsupport::WaitStep();
        MainForm = nullptr;
        form.reset();
        StopFlag = false;
    }
    // Titles written straight into the catalog, one file each.
    static void AddTitles(int n)
    {
        GamesDB.ExecSQL(QStringLiteral("BEGIN"));
        for (int i = 1; i <= n; ++i) {
            const QString name = QStringLiteral("Title %1").arg(i, 5, 10, QLatin1Char('0'));
            GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(?,?,?,?,1)"),
                            {i, name, SNES, 1000});
            GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,?,'0',0,1)"),
                            {i, name + QStringLiteral(".sfc"), SNES, 1000});
        }
        GamesDB.ExecSQL(QStringLiteral("COMMIT"));
    }
    // The close steps ran last: busy mode, the lists and the tree empty.
    void ExpectClosedState()
    {
        EXPECT_EQ(ShowFilesRunning, 0);
        EXPECT_EQ(form->gamesModel->rowCount(), 0);
        EXPECT_EQ(form->filesModel->rowCount(), 0);
        EXPECT_EQ(form->catModel->rowCount(), 0);
        EXPECT_FALSE(form->btnSearch->isEnabled());
        EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Очистка списка"));
    }
    Collection c;
    std::unique_ptr<TMainForm> form;
};

TEST_F(CloseTest, ClosingJoinsTheListWorkerFirstThenEmptiesTheLists)
{
    AddTitles(3000);
    form->show();
    form->btnSearch->click(); // the worker now runs; its hand-overs need this thread
    ASSERT_EQ(ShowFilesRunning, 1);
    form->close();
    EXPECT_FALSE(form->isVisible());
    ExpectClosedState();
    // nothing of the worker is left to run afterwards and enable the window again
    QCoreApplication::processEvents();
    ExpectClosedState();
    for (const auto &m : c.messages)
        ADD_FAILURE() << m.caption.toStdString() << ": " << m.text.toStdString();
}

TEST_F(CloseTest, ClosingAFilledListEmptiesIt)
{
    AddTitles(3);
    form->btnSearch->click();
    QElapsedTimer t;
    t.start();
    while (ShowFilesRunning > 0 && t.elapsed() < 60000)
        testsupport::WaitStep();
    ASSERT_EQ(form->gamesModel->rowCount(), 3);
    form->lvGames->setCurrentIndex(form->gamesModel->index(0, 0));
    form->show();
    form->close();
    ExpectClosedState();
}

TEST_F(CloseTest, ClosingDuringASyncEndsThePassThenClosesWithoutItsResultOrANewList)
{
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Folder/f.sfc"), QByteArray(5, 'f'));
    auto *snes = form->findChild<QCheckBox *>(QStringLiteral("chkSysSNES"));
    ASSERT_NE(snes, nullptr);
    snes->setChecked(true);
    form->show();
    // the first time the pass lets events through, the user closes the window
    bool closeAsked = false;
    QTimer::singleShot(0, form.get(), [&] {
        closeAsked = true;
        form->close();
    });
    form->btnSyncClick();
    EXPECT_TRUE(closeAsked);
    EXPECT_EQ(ShowFilesRunning, 0); // no list rebuild after the pass
    QElapsedTimer t;
    t.start();
    while (form->isVisible() && t.elapsed() < 60000)
        testsupport::WaitStep();
    EXPECT_FALSE(form->isVisible());
    ExpectClosedState();
    ASSERT_EQ(c.messages.size(), 1u); // the question only, no result box
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Синхронизировать выбранные системы ?"));
}

} // namespace
