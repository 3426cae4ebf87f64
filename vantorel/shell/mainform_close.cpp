// Shutdown sequence of the main window.
#include "Func.h"
#include "frmMain.h"
#include "shell/Reporting.h"

#include <QAbstractItemModel>
#include <QCloseEvent>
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
    if (onUnmountImage && ImageMounted) {
        lblInfo->setText(QStringLiteral("Демонтирование образа"));
        ProcessMessages();
        onUnmountImage();
    }
    lblInfo->setText(QStringLiteral("Очистка списка"));
    ProcessMessages();
    ClearView(lvGames);
    ClearView(lvFiles);
    ClearView(vtCat);
    if (onClearTemp)
        onClearTemp();
    event->accept();
}
