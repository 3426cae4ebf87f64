// Shutdown sequence of the main window.
#include "Func.h"
#include "frmMain.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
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
    StopFlag = true;
    if (onSettingChanged)
        Guard("FormClose", [&] {
            onSettingChanged(QStringLiteral("Width"), QString::number(width()));
            onSettingChanged(QStringLiteral("Height"), QString::number(height()));
        });
    EnableUI(false);
    if (ImageMounted && SettingsFile)
        Guard("FormClose", [&] {
            const QString app = SettingsFile->ReadString(SettingsSection(), QStringLiteral("CDEmuApp"), QString()).trimmed();
            if (app.isEmpty() || !QFileInfo::exists(app))
                return;
            lblInfo->setText(QStringLiteral("Демонтирование образа"));
            ProcessMessages();
            Run(app, SettingsFile->ReadString(SettingsSection(), QStringLiteral("CDEmuCMDunmount"), QString()).trimmed());
            const int wait = SettingsFile->ReadInteger(SettingsSection(), QStringLiteral("CDEmuTime"), 1);
            QElapsedTimer t;
            t.start();
            while (t.elapsed() < qint64(wait) * 1000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        });
    lblInfo->setText(QStringLiteral("Очистка списка"));
    ProcessMessages();
    ClearView(lvGames);
    ClearView(lvFiles);
    ClearView(vtCat);
    ClearTemp();
    event->accept();
}
