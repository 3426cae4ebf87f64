// Shutdown sequence of the main window.
#include "Func.h"
#include "frmMain.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Workers.h"
#include "update/Http.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QThread>
#include <QTreeView>

namespace {
void ClearView(QTreeView *v)
{
    if (QAbstractItemModel *m = v->model())
        m->removeRows(0, m->rowCount());
}
} // namespace

void TMainForm::closeEvent(QCloseEvent *event)
{
    static bool inClose = false;
    StopFlag = true;
    AbortFetches(); // a transfer under way, here or on a worker, ends now, not at its time-out
    // A sync pass below us on this thread: it stops after the item in hand and closes then.
    if (inClose || HoldCloseForWindowLoop(this)) {
        event->ignore();
        return;
    }
    inClose = true;
    // Every worker ends before the close steps, so none of them can undo one.
    JoinWorkers();
    if (onSettingChanged)
        Guard("FormClose", [&] {
            const QSize keep = placedSize.isValid() && size() == placedSize ? storedSize : size();
            onSettingChanged(QStringLiteral("Width"), QString::number(keep.width()));
            onSettingChanged(QStringLiteral("Height"), QString::number(keep.height()));
        });
    EnableUI(false);
    if (ImageMounted && SettingsFile)
        Guard("FormClose", [&] {
            const QString app = SettingsFile->ReadString(SettingsSection(), QStringLiteral("CDEmuApp"), QString()).trimmed();
            if (app.isEmpty() || !QFileInfo::exists(app))
                return;
            lblInfo->setText(QCoreApplication::translate("TMainForm", "Демонтирование образа"));
            ProcessMessages();
            Run(app, SettingsFile->ReadString(SettingsSection(), QStringLiteral("CDEmuCMDunmount"), QString()).trimmed());
            const int wait = SettingsFile->ReadInteger(SettingsSection(), QStringLiteral("CDEmuTime"), 1);
            QElapsedTimer t;
            t.start();
            // the window stays served, without spinning a core for the whole wait
            while (t.elapsed() < qint64(wait) * 1000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
                QThread::msleep(10);
            }
        });
    lblInfo->setText(QCoreApplication::translate("TMainForm", "Очистка списка"));
    ProcessMessages();
    ClearView(lvGames);
    ClearView(lvFiles);
    ClearView(vtCat);
    ClearTemp();
    inClose = false;
    event->accept();
}
