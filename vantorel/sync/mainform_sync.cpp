// The "Синхронизировать" button: every ticked platform's archives and folders.
#include "Func.h"
#include "browse/ListModel.h"
#include "frmMain.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/Workers.h"
#include "sync/Sync.h"
#include "catalog/Catalog.h"
#include "shell/Busy.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

// Connects the sync button and installs the progress callback through which the sync routines
// report.
void TMainForm::wireSync()
{
    if (auto *b = findChild<QPushButton *>(QStringLiteral("btnSync")))
        connect(b, &QPushButton::clicked, this, [this] { btnSyncClick(); });
    // Bar and pending events at most every 40 ms: repainting for every archive would cost more
    // than reading it, and the stop button is still seen many times a second.
    SetSyncProgress([](int done, int count, const QString &) {
        // Being static, the timer lasts across calls and across passes; it starts out invalid, so
        // the very first report always draws.
        static QElapsedTimer tick;
        TMainForm *f = MainForm;
        // The first report (done 0) and the last (done == count) always pass, so the bar starts
        // and ends exactly; a middle report such as 5 of 200 that comes within 40 ms of the
        // previous one is dropped. Nothing is drawn while MainForm is null.
        if (!f || (tick.isValid() && tick.elapsed() < 40 && done != 0 && done != count))
            return;
        tick.restart();
        // qMax keeps a negative count off the bar; with a count of 0, the minimum and maximum are
        // both 0, and Qt then shows the bar as busy.
        f->prbBar2->setMaximum(qMax(count, 0));
        f->prbBar2->setValue(done);
        if (f->taskbar)
            f->taskbar->setProgress(done, count);
        ProcessMessages();
    });
}

// Collects the ticked platforms, counts their archives and folders, asks for confirmation, then
// syncs each platform in turn and reports the total. When Guard reports a failure, only the
// taskbar progress is reset.
void TMainForm::btnSyncClick()
{
    const bool ok = Guard("btnSyncClick", [&] {
        StopFlag = false;
        QVector<int> ticked;
        int sum = 0;
        if (auto *grp = findChild<QGroupBox *>(QStringLiteral("grpScarSys"))) {
            for (QCheckBox *c : grp->findChildren<QCheckBox *>()) {
                // The checkbox's Tag property holds the platform id; boxes whose id is outside
                // 1..PlatformCount, and unticked boxes, are skipped.
                const int id = c->property("Tag").toInt();
                if (id < 1 || id > PlatformCount || !c->isChecked())
                    continue;
                ticked << id;
                // The sum is the files under ROMs7z/<code> plus the folders under ROMs/<code>; for
                // example, 12 archives and 3 folders give 15. It serves only to refuse an empty
                // run and to fill the status line.
                sum += CountFiles(AppDir + QStringLiteral("ROMs7z/") + SysCode(id) + QStringLiteral("/*.*"), QString())
                    + CountDirs(AppDir + QStringLiteral("ROMs/") + SysCode(id) + QLatin1Char('/'));
            }
        }
        const QString caption = tr("Синхронизация");
        // The checks run in order: nothing ticked, then nothing to sync, then the question.
        if (ticked.isEmpty()) {
            ShowMsg(tr("Выберите системы!"), caption, MB_ICONINFORMATION);
            return;
        }
        if (sum == 0) {
            ShowMsg(tr("Папки с ромами пусты !!!"), caption, MB_ICONINFORMATION);
            return;
        }
        if (ShowMsg(tr("Синхронизировать выбранные системы ?"), caption, MB_YESNO | MB_ICONQUESTION) != ID_YES)
            return;

        TWindowLoop pass(this); // a close meanwhile waits for the pass to end
        // The temp folder and both lists are cleared before the pass; lastSelectedRow is set to -1
        // so that no old row points into the emptied model.
        ClearTemp();
        lblInfo->setText(tr("Очищаем список"));
        gamesModel->clear();
        filesModel->clear();
        lastSelectedRow = -1;
        TBusy busy;
        ShowStatus(tr("Найдено архивов: %1").arg(sum));
        // This bar counts platforms, while prbBar2 (from the callback) follows progress within one
        // platform. The value is set before each platform, so it shows how many have finished.
        prbBar->setMaximum(int(ticked.size()));
        int total = 0;
        int done = 0;
        for (int id : ticked) {
            prbBar->setValue(done++);
            lblInfo->setText(tr("Синхронизация \r\n%1").arg(SysName(id)));
            ProcessMessages();
            // MAME uses SyncMame alone; every other platform runs both the archive sync and the
            // folder sync, and both counts are added.
            if (id == PlatformMAME) {
                total += SyncMame();
            } else {
                total += Sync7z(id);
                total += SyncDir(id);
            }
            if (id == PlatformNES)
                ShowMapper();
            // The stop is checked only after a platform's routines return, so the platform under
            // way is not cut off here.
            if (StopFlag) {
                lblInfo->setText(tr("Синхронизация прервана"));
                break;
            }
        }
        // Busy ends before any message box is shown.
        busy.Leave();
        if (pass.closing())
            return; // the window is closing: no result box, no new list
        if (!StopFlag)
            lblInfo->setText(tr("Синхронизация завершена"));
        if (taskbar)
            taskbar->setProgress(0, 0);
        QString text = tr("Синхронизировано записей: %1").arg(total);
        // The hint is added only when MAME was synced and not stopped. An empty mame table means
        // no list was imported; otherwise, no row with ex = 1 means no set from the list was
        // found.
        if (ticked.contains(PlatformMAME) && !StopFlag) {
            // MAME titles come from the imported set list, not from the archives alone
            if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame")) == 0)
                text += tr("\r\n\r\nMAME: список наборов не импортирован, поэтому игры MAME не добавлены. "
                                       "Сначала импортируйте его: страница «База», «Обслуживание» → «Импорт списка MAME…».");
            else if (LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM mame WHERE ex = 1")) == 0)
                text += tr("\r\n\r\nMAME: ни один набор из импортированного списка не найден в папке %1.")
                            .arg(QDir::toNativeSeparators(AppDir + QStringLiteral("ROMs7z/MAME")));
        }
        ShowMsg(text, tr("Синхронизация завершена"), MB_ICONINFORMATION);
        // The list is rebuilt only after the result box is closed.
        ShowFiles();
    });
    // On failure the labels and the emptied models are left as they are; only the taskbar progress
    // is reset.
    if (!ok) {
        if (taskbar)
            taskbar->setProgress(0, 0);
    }
}
