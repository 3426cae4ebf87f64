// The archive list's menu: the delete commands and the copy of a title's name.
#include "archive/ArchiveWindow.h"
#include "archive/Extract.h"
#include "Func.h"
#include "browse/ListModel.h"
#include "frmMain.h"
#include "shell/Dialogs.h"
#include "shell/Reporting.h"
#include "shell/Workers.h"
#include "sync/Sync.h"
#include "shell/Busy.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTreeView>
#include <algorithm>

void TMainForm::mnuArchivesClick(QAction *item)
{
    // The Tag property picks the command: 12 extract, 13 copy the name, and 5, 6, 7, 8 or 11 a
    // delete kind. Any other tag does nothing.
    const int tag = item->property("Tag").toInt();
    // Extraction is handed off before the selection is read here, because N6Click collects the
    // selection itself.
    if (tag == 12) {
        N6Click(this);
        return;
    }
    auto *model = qobject_cast<TListModel *>(lvGames->model());
    if (!model || !lvGames->selectionModel())
        return;
    QVector<int> rows;
    for (const QModelIndex &i : lvGames->selectionModel()->selectedRows(0))
        rows << i.row();
    std::sort(rows.begin(), rows.end());
    if (rows.isEmpty())
        return;
    // The stop flag and progress are reset even for the copy command.
    StopFlag = false;
    MainProgress(0, rows.size());
    const QModelIndex cur = lvGames->currentIndex();
    // The focus row is the current row when it is selected, else the first selected row. It
    // supplies the single-row name and the wording.
    const int focus = cur.isValid() && rows.contains(cur.row()) ? cur.row() : rows.first();

    if (tag == 13) {
        QGuiApplication::clipboard()->setText(model->row(focus).cells.value(0).trimmed());
        return;
    }
    // What is deleted, as the question's caption and the big label name it (whole sentences, so
    // a translation can word each its own way).
    QString question, doing;
    switch (tag) {
    case 5: question = tr("Удалить запись в базе ?"), doing = tr("Удаляю запись в базе"); break;
    case 6:
        // The archive or folder wording follows rec.b of the focus row only, even when several
        // rows are selected.
        if (model->row(focus).rec.b)
            question = tr("Удалить запись в базе и архив ?"), doing = tr("Удаляю запись в базе и архив");
        else
            question = tr("Удалить запись в базе и папку ?"), doing = tr("Удаляю запись в базе и папку");
        break;
    case 7: question = tr("Удалить обложку ?"), doing = tr("Удаляю обложку"); break;
    case 8: question = tr("Удалить скриншоты ?"), doing = tr("Удаляю скриншоты"); break;
    case 11: question = tr("Удалить  ?"), doing = tr("Удаляю "); break;
    default: return;
    }
    Guard("mnuArchivesClick", [&] {
        // Several rows use the %n plural form; a single row is named by its first cell.
        const QString text = rows.size() > 1 ? tr("Удалить %n записей ?", nullptr, int(rows.size()))
                                             : tr("Удалить %1").arg(model->row(focus).cells.value(0));
        // The label is set before the question, so it shows even when the answer is no.
        lblInfo->setText(doing);
        if (!AskYesNo(text, question))
            return;
        TBusy busy;
        QVector<int> done;
        {
            TWindowLoop loop(this);
            for (int r : rows) {
                if (StopFlag)
                    break;
                // Progress counts the row being handled, e.g. 1 of 4 on the first.
                MainProgress(done.size() + 1, rows.size());
                const TListRow &row = model->row(r);
                switch (tag) {
                case 5: DeleteItem(row.rec, row.cells.value(0), row.platform, false); break;
                case 6: DeleteItem(row.rec, row.cells.value(0), row.platform, true); break;
                // Image deletion takes the list row number, not the record.
                case 7: DeleteImg(r, false); break;
                case 8: DeleteImg(r, true); break;
                // Kind 11 removes screenshots, then the cover, then the entry together with its
                // files.
                case 11:
                    DeleteImg(r, true);
                    DeleteImg(r, false);
                    DeleteItem(row.rec, row.cells.value(0), row.platform, true);
                    break;
                }
                // Each row reached is recorded so the removal below touches only rows the loop
                // acted on.
                done << r;
                ProcessMessages();
            }
        }
        if ((tag == 5 || tag == 6 || tag == 11) && !done.isEmpty()) {
            // only the rows acted on leave the list: a stop keeps the rest
            for (auto it = done.crbegin(); it != done.crend(); ++it)
                model->removeRows(*it, 1);
            // An emptied list reloads through ShowFiles; otherwise the first row becomes current.
            if (model->rowCount() == 0) {
                ShowFiles();
            } else {
                lvGames->clearSelection();
                lvGames->setCurrentIndex(model->index(0, 0));
            }
        }
    });
}
