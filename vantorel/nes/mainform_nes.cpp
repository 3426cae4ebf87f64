// NES handlers of the main window: the mapper, PRG and CHR filter lists.
#include "archive/Extract.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "nes/NesWindow.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Busy.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <memory>
#include <vector>

void FillNesFilterLists(QComboBox *mapper, QComboBox *prg, QComboBox *chr)
{
    // Guard logs any failure under "ShowMapper".
    Guard("ShowMapper", [&] {
        const QString all = QCoreApplication::translate("TMainForm", "Все");
        QStringList infos;
        {
            // Only platform 1 rows are read, each distinct info text once, so NesSizeList sees
            // every size that occurs.
            TSQLiteTable t = GamesDB.GetTable(
                QStringLiteral("SELECT DISTINCT info FROM games WHERE platform = 1 ORDER BY info"));
            for (; !t.Eof(); t.Next())
                infos << t.FieldAsString(0);
        }
        // PRG and CHR are fields 2 and 3 of "mapper|prg|chr"; each box starts with "Все" at index
        // 0, which is selected.
        for (auto [box, field] : {std::pair{prg, 2}, std::pair{chr, 3}}) {
            box->clear();
            box->addItem(all);
            box->addItems(NesSizeList(infos, field));
            box->setCurrentIndex(0);
        }

        QStringList mappers;
        {
            // SUBSTR from position 0 with length INSTR returns the text before the first '|': for
            // "4|32|8" INSTR is 2 and one character, "4", comes back. CAST reads the leading
            // digits, so mappers arrive in numeric order.
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral(
                "SELECT DISTINCT SUBSTR(info,0,INSTR(info,'|')) FROM games WHERE platform = 1 "
                "ORDER BY CAST(info AS INTEGER)"));
            for (; !t.Eof(); t.Next())
                mappers << t.FieldAsString(0);
        }
        mapper->clear();
        // UNKNOWN and UNIF stand for codes 256 and 255; NesMapperList drops those and 247 from the
        // rest.
        mapper->addItems({all, QStringLiteral("UNKNOWN"), QStringLiteral("UNIF")});
        mapper->addItems(NesMapperList(mappers));
        mapper->setCurrentIndex(0);
    });
}

QString PrgChrCommand(const QVector<TNesRowRef> &rows)
{
    // TEMP is cleared first, so parts from an earlier run cannot be mistaken for this one's.
    ClearTemp();
    TBusy busy;
    QVector<TSplitItem> items;
    for (const TNesRowRef &r : rows) {
        const QString image = ExtractRom(r.caption, r.platform, r.rec, AppDir + QStringLiteral("TEMP/"), false);
        // An empty or non-numeric size parses as 0, which makes LocatePrgChr use the iNES header's
        // sizes; an image that failed to extract is refused by SplitPrgChr.
        items.push_back({r.caption, image, r.prg.trimmed().toInt(), r.chr.trimmed().toInt()});
    }
    const QString base = items.isEmpty() ? QString() : SplitPrgChr(items);
    // The busy state ends before the folder dialog is shown.
    busy.Leave();
    // a split that failed has said why; there is nothing to place
    if (base.isEmpty())
        return base;
    const QString folder = AskFolder(MainForm, QCoreApplication::translate("TMainForm", "Укажите папку"), AppDir);
    if (folder.isEmpty())
        return base;
    const bool placed = Guard("mnuPRGCHR", [&] {
        // both successors are written beside the outputs first; an earlier output is
        // replaced only by a complete new one
        std::vector<std::unique_ptr<QSaveFile>> outs;
        for (const QString &part : {QStringLiteral("_PRG.bin"), QStringLiteral("_CHR.bin")}) {
            const QString from = AppDir + QStringLiteral("TEMP/") + base + part;
            QFile in(from);
            if (!in.open(QIODevice::ReadOnly))
                throw EVantorel(QCoreApplication::translate("TMainForm", "Не удаётся открыть %1: %2").arg(from, in.errorString()));
            const QByteArray data = in.readAll();
            const QString to = folder + QLatin1Char('/') + base + part;
            // An existing folder or other non-file with that name is refused before anything is
            // written.
            if (QFileInfo(to).exists() && !QFileInfo(to).isFile())
                throw EVantorel(QCoreApplication::translate("TMainForm", "%1 существует и не является файлом").arg(to));
            auto out = std::make_unique<QSaveFile>(to);
            if (!out->open(QIODevice::WriteOnly) || out->write(data) != data.size())
                throw EVantorel(QCoreApplication::translate("TMainForm", "Не удаётся записать %1: %2").arg(out->fileName(), out->errorString()));
            outs.push_back(std::move(out));
        }
        // Commits come only after both parts are fully written, so a failure while writing leaves
        // both earlier outputs untouched; the TEMP copies are removed only when every commit
        // succeeds.
        for (auto &out : outs)
            if (!out->commit())
                throw EVantorel(QCoreApplication::translate("TMainForm", "Не удаётся записать %1: %2").arg(out->fileName(), out->errorString()));
        for (const QString &part : {QStringLiteral("_PRG.bin"), QStringLiteral("_CHR.bin")})
            QFile::remove(AppDir + QStringLiteral("TEMP/") + base + part);
    });
    if (placed)
        ShowStatus(QCoreApplication::translate("TMainForm", "Разделение PRG и CHR: %1").arg(base));
    // The base name is returned even when placing failed or the folder choice was cancelled.
    return base;
}

void WireNes(TMainForm *f)
{
    // With no action of that name, nothing is connected.
    if (QAction *split = f->findChild<QAction *>(QStringLiteral("mnuPRGCHR")))
        QObject::connect(split, &QAction::triggered, f, [f] { mnuPRGCHRClick(f); });
}

void mnuPRGCHRClick(TMainForm *f)
{
    // the menu serves both lists; the one the user is in holds the selection
    QTreeView *list = f->lvFiles && f->lvFiles->hasFocus() ? f->lvFiles : f->lvGames;
    auto *model = qobject_cast<TListModel *>(list->model());
    if (!model || !list->selectionModel())
        return;
    int prg = -1, chr = -1;
    // PRG and CHR columns are found by header text; a list without them passes empty sizes, so the
    // image headers' values are used.
    for (int c = 0; c < model->columnCount(); ++c) {
        const QString h = model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString();
        if (h == QLatin1String("PRG"))
            prg = c;
        else if (h == QLatin1String("CHR"))
            chr = c;
    }
    QVector<int> sel;
    for (const QModelIndex &i : list->selectionModel()->selectedRows(0))
        sel << i.row();
    // Sorting the selected rows keeps the joined parts in list order, not in the order the rows
    // were selected.
    std::sort(sel.begin(), sel.end());
    QVector<TNesRowRef> rows;
    for (int r : sel)
        rows.push_back({model->row(r).cells.value(0), model->row(r).platform, model->row(r).rec,
                        prg >= 0 ? model->text(r, prg) : QString(), chr >= 0 ? model->text(r, chr) : QString()});
    if (!rows.isEmpty())
        PrgChrCommand(rows);
}
