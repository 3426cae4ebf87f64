// The key script reaches the started program's window, in order, with the pasted path, and
// the clipboard gets its old text back afterwards. A display of the test's own and a
// clipboard served over X by the test, so the stand-in's paste is a real X selection request.
#include "LaunchFixtures.h"
#include "browse/ListModel.h"
#include "frmMain.h"
#include "launch/Launch.h"
#include "XClipboard.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>


using namespace fixtures;

namespace {

class KeyScript : public CatalogFolderTest {
protected:
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }
    QStringList boxes;
};

TEST_F(KeyScript, KeysReachTheEmulatorWindowInOrderWithThePastedPath)
{
    OwnDisplay display;
    if (!display.ok())
        GTEST_SKIP() << "no Xvfb";
    XClipboard clipboard("text from before");
    ASSERT_TRUE(clipboard.ok());
    QStringList sets;
    QElapsedTimer sinceFirstSet;
    qint64 heldMs = -1;
    const TClipboardAccess old = SetClipboardAccess(
        {[&] { return clipboard.text(); },
         [&](const QString &t) {
             if (sets.isEmpty())
                 sinceFirstSet.start();
             else
                 heldMs = sinceFirstSet.elapsed();
             sets << t;
             clipboard.setText(t);
         }});

    UseOwnSettings();
    auto *form = new TMainForm;
    MainForm = form;
    form->rbFiles->setChecked(true);
    const QString emu = PlaceFakeEmulator(AppDir + "EMU/3DO/Phoenix/phoenix");
    SettingsFile->WriteString("lvEmu3DO", "Name", "Phoenix");
    SettingsFile->WriteString("lvEmu3DO", "Phoenix_Exe", "phoenix");
    SettingsFile->WriteBool("lvEmu3DO", "Phoenix_UseHook", true);
    SettingsFile->WriteString("lvEmu3DO", "Phoenix_Hook", "T5,+ALT,-ALT,+ENTER,-ENTER,+ENTER,-ENTER,T5,N,+ENTER,-ENTER");
    const qint64 id = GamesDB.GetInt64("SELECT COALESCE(MAX(id),0)+1 FROM games_7z");
    GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size)VALUES(?,?,9,1)", {id, "T"});
    const QString image = AppDir + "ROMs/3DO/T/Game/game.iso";
    WriteFile(image, "x");
    auto *model = qobject_cast<TListModel *>(form->lvGames->model());
    TListRow row;
    row.cells << "Game";
    row.platform = 9;
    row.rec = {QString::number(id), false};
    model->setColumns({{"Файл", 300}});
    model->append({row});
    form->lvGames->selectionModel()->setCurrentIndex(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);

    form->btnPlay->click(); // returns after the script and the restore

    const QStringList want = {"+Alt_L", "-Alt_L", "+Return", "-Return", "+Return", "-Return", "+Control_L",
                              "+v",     "PASTE\t" + image, "-v", "-Control_L", "+Return", "-Return"};
    EXPECT_TRUE(WaitForLog(emu, "-Control_L"));
    QStringList keys;
    QDeadlineTimer deadline(30000);
    while (!deadline.hasExpired()) {
        keys.clear();
        for (const QString &l : LogLines(emu))
            if (l.startsWith('+') || l.startsWith('-') || l.startsWith("PASTE"))
                keys << l;
        if (keys.size() >= want.size())
            break;
        QThread::msleep(20);
    }
    EXPECT_EQ(keys, want);
    EXPECT_EQ(LoggedArgs(emu), QStringList{image});
    EXPECT_EQ(sets, (QStringList{image, "text from before"}));
    EXPECT_EQ(clipboard.text(), "text from before");
    EXPECT_GE(heldMs, 2000); // two half-second waits, then a second after the last step
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    EndLastRun();
    delete form;
    MainForm = nullptr;
    SetClipboardAccess(old);
}

} // namespace
