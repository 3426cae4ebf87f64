// Archive handlers of the main window.
#include "archive/Extract.h"
#include "frmMain.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"

#include <QCheckBox>
#include <QLabel>

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>

namespace {
bool OnWindowThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}
} // namespace

void ArchiveProgress(qint64 value, qint64 maximum)
{
    if (!MainForm || !MainForm->prbBar2 || !OnWindowThread())
        return;
    const auto [max, pos] = ScaleArchiveProgress(value, maximum);
    MainForm->prbBar2->setMaximum(max);
    MainForm->prbBar2->setValue(pos);
    ProcessMessages();
}

void ArchiveProgress2(QProgressBar *prbDownload, qint64 value, qint64 maximum)
{
    if (!prbDownload || !OnWindowThread())
        return;
    // the bar holds 32-bit numbers; larger downloads are scaled rather than cut
    while (maximum > 0x7FFFFFFF) {
        maximum >>= 8;
        value >>= 8;
    }
    prbDownload->setMaximum(int(maximum));
    prbDownload->setValue(int(value));
    ProcessMessages();
}

QString CurrentFileFilter()
{
    if (!MainForm || !MainForm->chkFilterFiles || !MainForm->chkFilterFiles->isChecked() || !FileFilterCondition)
        return QString();
    return FileFilterCondition();
}

void ShowArchiveInfo(const QString &text)
{
    if (MainForm && MainForm->lblInfo && OnWindowThread())
        MainForm->lblInfo->setText(text);
    ShowStatus(text);
    if (MainForm && OnWindowThread())
        ProcessMessages();
}

void MainProgress(qint64 value, qint64 maximum)
{
    if (!MainForm || !OnWindowThread())
        return;
    if (MainForm->prbBar) {
        const auto [max, pos] = ScaleArchiveProgress(value, maximum);
        MainForm->prbBar->setMaximum(max);
        MainForm->prbBar->setValue(pos);
    }
    if (MainForm->taskbar)
        MainForm->taskbar->setProgress(value, maximum);
}
