// Catalog upkeep: the buttons of group "База данных", the merge into local_db, favourites.
#include "Func.h"
#include "browse/ListModel.h"
#include "catalog/Maintenance.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"
#include "shell/Busy.h"

#include <QAction>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeView>

// Connects each button listed below, found by object name, to its handler. A button the form lacks
// is passed over without an error, so a renamed button just stops responding.
void TMainForm::wireMaintenance()
{
    // Pairs of object name and member handler; adding a row here is all it takes to wire another
    // button.
    const std::pair<const char *, void (TMainForm::*)()> buttons[] = {
        {"btnDBVaccum", &TMainForm::btnDBVaccumClick},
        {"btnDBClear", &TMainForm::btnDBClearClick},
        {"btnInfoClear", &TMainForm::btnInfoClearClick},
        {"btnAppendLocalDB", &TMainForm::btnAppendLocalDBClick},
    };
    for (const auto &[name, handler] : buttons)
        if (auto *b = findChild<QPushButton *>(QLatin1String(name)))
            connect(b, &QPushButton::clicked, this, handler);
}

// Reads the platform id from each check box's "Tag" property under the group. A box whose tag is
// outside 1..PlatformCount (a missing tag converts to 0), or that is unticked, is ignored. The
// result is empty when the group is absent.
QVector<int> TMainForm::CheckedPlatforms() const
{
    QVector<int> ids;
    if (auto *grp = findChild<QGroupBox *>(QStringLiteral("grpScarSys")))
        for (QCheckBox *c : grp->findChildren<QCheckBox *>()) {
            const int id = c->property("Tag").toInt();
            if (id >= 1 && id <= PlatformCount && c->isChecked())
                ids << id;
        }
    return ids;
}

void TMainForm::btnDBVaccumClick()
{
    Guard("btnDBVaccumClick", [&] {
        TBusy busy;
        lblInfo->setText(QCoreApplication::translate("TMainForm", "Сжатие базы данных"));
        ShowStatus(QCoreApplication::translate("TMainForm", "Сжатие базы данных"));
        // Lets the window repaint both texts before the compaction blocks the event loop.
        ProcessMessages();
        CompactGamesDB();
        // Busy mode is left here, before the success text and the message box, not at the end of
        // the lambda.
        busy.Leave();
        lblInfo->setText(QCoreApplication::translate("TMainForm", "База данных успешно сжата"));
        ShowMsg(QCoreApplication::translate("TMainForm", "База данных успешно сжата"), QCoreApplication::translate("TMainForm", "Сжатие базы"), MB_ICONINFORMATION);
    });
}

namespace {
// The platform check and the question the two bulk commands share: the ticked platforms, or
// nothing when none is ticked or the user says No.
QVector<int> ConfirmedPlatforms(const TMainForm *f, const QString &caption, const QString &question,
                                const QString &questionCaption)
{
    const QVector<int> ids = f->CheckedPlatforms();
    if (ids.isEmpty()) {
        ShowMsg(QCoreApplication::translate("TMainForm", "Выберите системы!"), caption, MB_ICONINFORMATION);
        return {};
    }
    // An empty result covers both an empty selection and a No answer, so callers cannot tell them
    // apart; in either case nothing is deleted.
    if (!AskYesNo(question, questionCaption))
        return {};
    return ids;
}
} // namespace

void TMainForm::btnDBClearClick()
{
    Guard("btnDBClearClick", [&] {
        const QString caption = QCoreApplication::translate("TMainForm", "Удаление базы");
        const QVector<int> ids =
            ConfirmedPlatforms(this, caption, QCoreApplication::translate("TMainForm", "Удалить базы выбранных систем ?"), QCoreApplication::translate("TMainForm", "Удалить базы"));
        if (ids.isEmpty())
            return;
        // Reached only for a non-empty list that the user confirmed.
        DeletePlatformRows(ids);
        ShowMsg(QCoreApplication::translate("TMainForm", "Базы удалены"), caption, MB_ICONINFORMATION);
    });
}

void TMainForm::btnInfoClearClick()
{
    Guard("btnInfoClearClick", [&] {
        const QString caption = QCoreApplication::translate("TMainForm", "Очистка информации");
        const QVector<int> ids = ConfirmedPlatforms(this, caption, QCoreApplication::translate("TMainForm", "Очистить информацию выбранных систем ?"),
                                                    QCoreApplication::translate("TMainForm", "Очистить информацию"));
        if (ids.isEmpty())
            return;
        ErasePlatformInfo(ids);
        ShowMsg(QCoreApplication::translate("TMainForm", "Информация очищена"), caption, MB_ICONINFORMATION);
    });
}

void TMainForm::btnAppendLocalDBClick()
{
    TWindowLoop pass(this); // a close meanwhile waits for the merge to end
    // Cleared first, so a stop pressed during an earlier pass does not end this merge at once.
    StopFlag = false;
    TBusy busy;
    // The merge rolls itself back on an engine error; the window leaves busy mode and says why.
    Guard("btnAppendLocalDBClick", [&] {
        QElapsedTimer tick;
        // The callback's first argument is not used. done and count drive the progress bar, and a
        // non-empty status replaces the status line.
        const TMergeReport r = MergeIntoLocalDB([&](int, int done, int count, const QString &status) {
            if (!status.isEmpty())
                ShowStatus(status);
            // Repainting for every row would cost more than the row; the stop button is
            // still seen many times a second.
            if (tick.isValid() && tick.elapsed() < 40 && done != count)
                return;
            // The first call always paints, because the timer has not started yet. Later calls
            // paint only after 40 ms, except the last one, where done equals count, so the bar
            // ends at its maximum.
            tick.restart();
            // At least 1, so a pass with count 0 never gives the bar a zero maximum.
            prbBar->setMaximum(qMax(count, 1));
            prbBar->setValue(done);
            ProcessMessages();
        });
        ShowStatus(QCoreApplication::translate("TMainForm", "Шаг 3 завершен"));
        busy.Leave();
        // When the window is being closed, no report is shown and the merge result is dropped.
        if (!pass.closing())
            ShowMsg(MergeReportText(r), QCoreApplication::translate("TMainForm", "ОТЧЕТ"), MB_ICONINFORMATION);
    });
}

void TMainForm::AddFav()
{
    Guard("AddFav", [&] {
        // The game menu's list: the file list in archive view, the game list in the file views.
        if (catalogMode())
            return;
        // The archive view uses lvFiles with filesModel, and the file views use lvGames with
        // gamesModel. The list and its model must stay paired, because rows are looked up by index
        // in the model.
        QTreeView *list = rbArchive->isChecked() ? lvFiles : lvGames;
        TListModel *model = list == lvFiles ? filesModel : gamesModel;
        QModelIndexList rows = list->selectionModel()->selectedRows(0);
        // With no row selected, the current row counts. It is taken at column 0 so that it names
        // the same model row as a selection would.
        if (rows.isEmpty() && list->currentIndex().isValid())
            rows << list->currentIndex().siblingAtColumn(0);
        bool last = false;
        for (const QModelIndex &ix : std::as_const(rows)) {
            const TListRow &r = model->row(ix.row());
            // Each row is flipped on its own. A selection mixing favourites and others swaps both
            // ways, e.g. rows fav, not-fav become not-fav, fav.
            const bool on = !r.fav;
            SetFavourite(r.cells.value(0), r.rec.id, on);
            model->setFav(ix.row(), on);
            last = on;
        }
        // The menu caption follows only the last row's new state. In the favourites view the
        // caption is left unchanged.
        if (rows.isEmpty() || rbFav->isChecked())
            return;
        if (auto *fav = findChild<QAction *>(QStringLiteral("mnuFav"))) {
            fav->setText(last ? QCoreApplication::translate("TMainForm", "Удалить из избранного") : QCoreApplication::translate("TMainForm", "Добавить в избранное"));
            // Image index 6 goes with the remove caption and 5 with the add caption.
            fav->setProperty("ImageIndex", last ? 6 : 5);
        }
    });
}
