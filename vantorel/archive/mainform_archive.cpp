// Archive handlers of the main window.
#include "archive/ArchiveView.h"
#include "archive/ArchiveWindow.h"
#include "archive/Extract.h"
#include "browse/ListModel.h"
#include "frmMain.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"

#include <QAction>
#include <QCheckBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <algorithm>
#include <QLabel>

#include <QCoreApplication>
#include <QProgressBar>
#include <QThread>

namespace {
// The hooks of archive work (ArchiveView.h) on this window's controls.
void SecondBarProgress(qint64 value, qint64 maximum)
{
    // Returns without touching widgets when the window or its second bar is gone, or when called
    // off the window's thread, so archive work running without a window or on a worker stays
    // silent.
    if (!MainForm || !MainForm->prbBar2 || !OnWindowThread())
        return;
    // ScaleArchiveProgress turns the 64-bit pair into the maximum and position that are put on the
    // bar, instead of the raw counts.
    const auto [max, pos] = ScaleArchiveProgress(value, maximum);
    MainForm->prbBar2->setMaximum(max);
    MainForm->prbBar2->setValue(pos);
    // Lets the window repaint and handle pending input between archive steps.
    ProcessMessages();
}

QString FilesFilterWhenOn()
{
    // An unchecked or missing filter box yields an empty string, so callers see no filter rather
    // than a stale FileFilter text.
    if (!MainForm || !MainForm->chkFilterFiles || !MainForm->chkFilterFiles->isChecked())
        return QString();
    return MainForm->FileFilter;
}

void InfoLabelText(const QString &text)
{
    if (MainForm && MainForm->lblInfo && OnWindowThread())
        MainForm->lblInfo->setText(text);
}

void PendingEvents()
{
    if (MainForm && OnWindowThread())
        ProcessMessages();
}

void MainBarProgress(qint64 value, qint64 maximum)
{
    if (!MainForm || !OnWindowThread())
        return;
    if (MainForm->prbBar) {
        const auto [max, pos] = ScaleArchiveProgress(value, maximum);
        MainForm->prbBar->setMaximum(max);
        MainForm->prbBar->setValue(pos);
    }
    // The taskbar gets the raw 64-bit values, while the bar above gets the scaled pair.
    if (MainForm->taskbar)
        MainForm->taskbar->setProgress(value, maximum);
}

// The hook table handed to SetArchiveView in WireArchive. It is a namespace-scope constant, so the
// pointer stays valid for the whole run.
const TArchiveView windowArchiveView{.archiveProgress = &SecondBarProgress,
                                     .mainProgress = &MainBarProgress,
                                     .infoLabel = &InfoLabelText,
                                     .breathe = &PendingEvents,
                                     .fileFilter = &FilesFilterWhenOn};
} // namespace

void ArchiveProgress2(QProgressBar *prbDownload, qint64 value, qint64 maximum)
{
    if (!prbDownload || !OnWindowThread())
        return;
    // the bar holds 32-bit numbers; larger downloads are scaled rather than cut
    while (maximum > 0x7FFFFFFF) {
        // Both numbers shift together so their ratio holds. For example, maximum 0x100000000 with
        // value 0x80000000 becomes 0x1000000 and 0x800000, still half, after one pass.
        maximum >>= 8;
        value >>= 8;
    }
    prbDownload->setMaximum(int(maximum));
    prbDownload->setValue(int(value));
    ProcessMessages();
}

namespace {
// Selected rows of a list, in list order, as the commands walk them.
QVector<int> SelectedRows(const QTreeView *list)
{
    // The list stays empty without a selection model.
    QVector<int> rows;
    if (list && list->selectionModel())
        for (const QModelIndex &i : list->selectionModel()->selectedRows(0))
            rows << i.row();
    // The sort puts the rows in list order, which the selection model's order need not follow.
    std::sort(rows.begin(), rows.end());
    return rows;
}
} // namespace

void WireArchive(TMainForm *f)
{
    // Archive commands show progress on this window only after this call.
    SetArchiveView(&windowArchiveView); // archive work shows itself on this window from now on
    // Each control is looked up by object name, and a missing one is skipped, leaving that command
    // unwired.
    if (QAction *n6 = f->findChild<QAction *>(QStringLiteral("N6")))
        QObject::connect(n6, &QAction::triggered, f, [f] { N6Click(f); });
    auto *edt = f->findChild<QLineEdit *>(QStringLiteral("edtKMArgs"));
    // The default button is wired only when the edit also exists, because Reset7zArgs writes into
    // it.
    if (auto *def = f->findChild<QPushButton *>(QStringLiteral("btn7zDef")); def && edt)
        QObject::connect(def, &QPushButton::clicked, f, [edt] { Reset7zArgs(edt); });
    if (auto *help = f->findChild<QPushButton *>(QStringLiteral("btn7zHelp")))
        QObject::connect(help, &QPushButton::clicked, f, [f] { Show7zHelp(f); });
}

void N6Click(TMainForm *f)
{
    QTreeView *lvGames = f->lvGames;
    auto *model = qobject_cast<TListModel *>(lvGames->model());
    const QVector<int> sel = SelectedRows(lvGames);
    // With no model or no selected row, nothing is extracted.
    if (!model || sel.isEmpty())
        return;
    QVector<TTitleRef> rows;
    for (int r : sel)
        rows.push_back({model->row(r).cells.value(0), model->row(r).platform, model->row(r).rec});
    const QModelIndex cur = lvGames->currentIndex();
    // The current row's platform decides the nes flag (platform 1) even if that row is not
    // selected. An invalid or out-of-range current index falls back to the first selected row.
    const int platform = cur.isValid() && cur.row() < model->rowCount() ? model->row(cur.row()).platform : rows[0].platform;
    ExtractCommand(rows, platform == 1);
}
