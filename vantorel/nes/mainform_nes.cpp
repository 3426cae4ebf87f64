// NES handlers of the main window: the mapper, PRG and CHR filter lists.
#include "archive/Extract.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "nes/NesWindow.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"

#include <QAction>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QTreeView>
#include <algorithm>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>

void FillNesFilterLists(QComboBox *mapper, QComboBox *prg, QComboBox *chr)
{
    Guard("ShowMapper", [&] {
        const QString all = QStringLiteral("Все");
        QStringList infos;
        {
            TSQLiteTable t = GamesDB.GetTable(
                QStringLiteral("SELECT DISTINCT info FROM games WHERE platform = 1 ORDER BY info"));
            for (; !t.Eof(); t.Next())
                infos << t.FieldAsString(0);
        }
        for (auto [box, field] : {std::pair{prg, 2}, std::pair{chr, 3}}) {
            box->clear();
            box->addItem(all);
            box->addItems(NesSizeList(infos, field));
            box->setCurrentIndex(0);
        }

        QStringList mappers;
        {
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral(
                "SELECT DISTINCT SUBSTR(info,0,INSTR(info,'|')) FROM games WHERE platform = 1 "
                "ORDER BY CAST(info AS INTEGER)"));
            for (; !t.Eof(); t.Next())
                mappers << t.FieldAsString(0);
        }
        mapper->clear();
        mapper->addItems({all, QStringLiteral("UNKNOWN"), QStringLiteral("UNIF")});
        mapper->addItems(NesMapperList(mappers));
        mapper->setCurrentIndex(0);
    });
}

QString PrgChrCommand(const QVector<TNesRowRef> &rows, const std::function<QString()> &chooseFolder)
{
    QString base;
    ClearTemp();
    EnableUI(false);
    QVector<TSplitItem> items;
    for (const TNesRowRef &r : rows) {
        const QString image = ExtractRom(r.caption, r.platform, r.rec, AppDir + QStringLiteral("TEMP/"), false);
        items.push_back({r.caption, image, r.prg.trimmed().toInt(), r.chr.trimmed().toInt()});
    }
    base = SplitPrgChr(items);
    EnableUI(true);
    if (items.isEmpty())
        return base;
    const QString folder = chooseFolder ? chooseFolder()
                                        : QFileDialog::getExistingDirectory(MainForm, QStringLiteral("Укажите папку"), AppDir);
    if (!folder.isEmpty()) {
        Guard("mnuPRGCHR", [&] {
            for (const QString &part : {QStringLiteral("_PRG.bin"), QStringLiteral("_CHR.bin")}) {
                const QString to = folder + QLatin1Char('/') + base + part;
                if (QFileInfo::exists(to) && !QFile::remove(to))
                    throw EVantorel(QStringLiteral("Не удалось удалить %1").arg(to));
                const QString from = AppDir + QStringLiteral("TEMP/") + base + part;
                if (!QFile::rename(from, to))
                    throw EVantorel(QStringLiteral("Не удалось переместить %1 в %2").arg(from, to));
            }
        });
    }
    ShowStatus(QStringLiteral("Разделение PRG и CHR: ") + base);
    return base;
}

void WireNes(TMainForm *f)
{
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
    std::sort(sel.begin(), sel.end());
    QVector<TNesRowRef> rows;
    for (int r : sel)
        rows.push_back({model->row(r).cells.value(0), model->row(r).platform, model->row(r).rec,
                        prg >= 0 ? model->text(r, prg) : QString(), chr >= 0 ? model->text(r, chr) : QString()});
    if (!rows.isEmpty())
        PrgChrCommand(rows);
}
