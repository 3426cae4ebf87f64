// The game list and the file list: building, modes, file list of a title, sorting, keys.
#include "Func.h"
#include "browse/CatalogModel.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Widgets.h"
#include "shell/Workers.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>

namespace {
int ListMode(TMainForm *f)
{
    return f->rbFiles->isChecked() ? lmFiles : f->rbFav->isChecked() ? lmFav : f->rbCat->isChecked() ? lmCat : lmArchive;
}

// Left and right arrows page the pictures; they act on release, as the buttons do.
class TGamesKeys : public QObject {
public:
    explicit TGamesKeys(TMainForm *f) : QObject(f), f_(f) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() == QEvent::KeyRelease) {
            const int key = static_cast<QKeyEvent *>(e)->key();
            QPushButton *b = key == Qt::Key_Left ? f_->btnImgPrev : key == Qt::Key_Right ? f_->btnImgNext : nullptr;
            if (b && b->isEnabled())
                b->click();
        }
        return QObject::eventFilter(o, e);
    }

private:
    TMainForm *f_;
};

// The name column follows the list's size, as the viewport loses or regains its scroll bar too;
// a new font changes what every text needs.
class TColumnFit : public QObject {
public:
    explicit TColumnFit(QTreeView *view) : QObject(view), view_(view)
    {
        view->installEventFilter(this);
        view->viewport()->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize)
            FitNameColumn(view_);
        else if (e->type() == QEvent::FontChange)
            FitColumns(view_);
        return false;
    }

private:
    QTreeView *view_;
};

constexpr int MinNameWidth = 60;

} // namespace

void FitColumns(QTreeView *view, int fromRow, bool reset)
{
    auto *m = qobject_cast<TListModel *>(view->model());
    if (!m)
        return;
    const QVector<TListColumn> &cols = m->columns();
    QHeaderView *h = view->header();
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].autoSize)
            continue;
        int w = reset ? qMax(cols[i].width, h->sectionSizeHint(i)) : view->columnWidth(i);
        if (cols[i].fitText) {
            const int row = m->widestRow(i, view->font(), fromRow);
            if (row >= 0)
                w = qMax(w, view->sizeHintForIndex(m->index(row, i)).width());
        }
        if (w != view->columnWidth(i))
            view->setColumnWidth(i, w);
    }
    FitNameColumn(view);
}

void FitNameColumn(QTreeView *view)
{
    auto *m = qobject_cast<TListModel *>(view->model());
    if (!m)
        return;
    const QVector<TListColumn> &cols = m->columns();
    int name = -1, others = 0;
    for (int i = 0; i < cols.size(); ++i) {
        if (cols[i].autoSize)
            name = i;
        else if (!view->isColumnHidden(i))
            others += view->columnWidth(i);
    }
    if (name < 0)
        return;
    const int w = qMax(MinNameWidth, qMin(view->width() - cols[name].reserve, view->viewport()->width() - others));
    if (w != view->columnWidth(name))
        view->setColumnWidth(name, w);
}

void TMainForm::wireBrowse()
{
    gamesModel = new TListModel(this);
    filesModel = new TListModel(this);
    catModel = new TCatModel(this);
    lvGames->setModel(gamesModel);
    lvFiles->setModel(filesModel);
    vtCat->setModel(catModel);
    for (QTreeView *v : {lvGames, lvFiles}) {
        v->setSelectionMode(QAbstractItemView::ExtendedSelection);
        v->setSelectionBehavior(QAbstractItemView::SelectRows);
        v->setEditTriggers(QAbstractItemView::NoEditTriggers);
        v->setContextMenuPolicy(Qt::CustomContextMenu);
        v->header()->setStretchLastSection(false);
        new TColumnFit(v);
    }
    vtCat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtCat->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Header click: ascending on a new column, toggled on the same one.
    lvGames->header()->setSectionsClickable(true);
    connect(lvGames->header(), &QHeaderView::sectionClicked, this, [this](int col) {
        const bool same = lvGames->property("SortColumn").toInt() == col && lvGames->header()->isSortIndicatorShown();
        const bool desc = same ? !lvGames->property("SortDesc").toBool() : false;
        lvGames->setProperty("SortColumn", col);
        lvGames->setProperty("SortDesc", desc);
        const Qt::SortOrder order = desc ? Qt::DescendingOrder : Qt::AscendingOrder;
        lvGames->header()->setSortIndicatorShown(true);
        lvGames->header()->setSortIndicator(col, order);
        gamesModel->sort(col, order);
        lastSelectedRow = lvGames->currentIndex().row();
    });

    connect(lvGames->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { lvGamesSelectItem(); });
    connect(lvFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { lvFilesSelectItem(); });
    connect(lvGames, &QTreeView::doubleClicked, this, [this] {
        if (ListMode(this) == lmArchive) {
            if (lvGames->selectionModel()->hasSelection())
                EditTitle();
        } else {
            btnPlayClick();
        }
    });
    connect(lvFiles, &QTreeView::doubleClicked, this, [this] { btnPlayClick(); });
    // The context menus are prepared and opened by the window (shell/mainform_window.cpp).
    lvGames->installEventFilter(new TGamesKeys(this));

    for (QRadioButton *rb : {rbArchive, rbFiles, rbFav, rbCat})
        connect(rb, &QRadioButton::clicked, this, [this] { rbArchiveClick(); });
    connect(splitLists, &QSplitter::splitterMoved, this, [this] {
        if (spnl2->height() > 0)
            spnl2->setProperty("DesignHeight", spnl2->height());
    });
    spnl2->setProperty("DesignHeight", 300);
    wireSearch();
}

void TMainForm::ShowFiles()
{
    lastSelectedRow = -1;
    auto *w = new TShowFiles(this);
    if (!w->Header()) {
        delete w;
        return;
    }
    ++ShowFilesRunning;
    RegisterWorker(w);
    w->start();
}

void TMainForm::lvGamesSelectItem()
{
    Guard("lvGamesSelectItem", [&] {
        if (ListMode(this) != lmArchive)
            return;
        const QModelIndexList sel = lvGames->selectionModel()->selectedRows();
        if (sel.size() != 1)
            return;
        const int row = sel.first().row();
        if (row == lastSelectedRow)
            return;
        CleanImages();
        ShowArt(); // another game: its cover, paging starts again
        filesModel->clear();
        const TListRow &r = gamesModel->row(row);
        const bool showBytes = Checked(this, "chkSize");
        const bool rebuild = r.platform != filesPlatform;
        if (rebuild)
            filesModel->setColumns(FileListColumns(r.platform, lvFiles->width(), showBytes));
        filesModel->setStyle(FileListMarks(this));
        TSQLiteTable t = GamesDB.GetTable(
            FilesOfTitleSQL(r.rec.id, Checked(this, "chkFilterFiles") ? FileFilter : QString()));
        QVector<TListRow> rows;
        rows.reserve(t.Count());
        for (; !t.Eof(); t.Next())
            Guard("lvGamesSelectItem", [&] { rows << FileRow(t, showBytes); }); // a bad row is skipped
        filesModel->append(std::move(rows));
        FitColumns(lvFiles, 0, rebuild);
        filesPlatform = r.platform;
        if (filesModel->rowCount() > 0)
            lvFiles->setCurrentIndex(filesModel->index(0, 0));
        lastSelectedRow = row;
    });
}

void TMainForm::lvFilesSelectItem()
{
    const QModelIndex cur = lvFiles->currentIndex();
    if (!cur.isValid())
        return;
    const TListRow &r = filesModel->row(cur.row());
    // The game menu's title item and favourites command follow the selected file.
    if (auto *title = findChild<QAction *>(QStringLiteral("mnuTitle")))
        title->setText(ShownLiterally(r.cells.value(0)));
    if (auto *fav = findChild<QAction *>(QStringLiteral("mnuFav"))) {
        const bool isFav = r.fav;
        fav->setText(isFav ? tr("Удалить из избранного") : tr("Добавить в избранное"));
        fav->setProperty("ImageIndex", isFav ? 6 : 5);
    }
}

void TMainForm::rbArchiveClick()
{
    Guard("rbArchiveClick", [&] {
        const int mode = ListMode(this);
        if (Checked(this, "chkClearSearch")) {
            cbbSearch->setCurrentText(QString());
            cbbSearch2->setCurrentText(QString());
        }
        const bool archive = mode == lmArchive, cat = mode == lmCat;
        spnl2->setVisible(archive || cat);
        vtCat->setVisible(cat);
        MainPanel->setVisible(!cat);
        cbbYear->setEnabled(archive || cat);
        cbbPublisher->setEnabled(archive || cat);
        lblYear->setEnabled(archive || cat);
        lblPublisher->setEnabled(archive || cat);
        if (archive) {
            const int h = qMax(spnl2->property("DesignHeight").toInt(), 1);
            const int total = splitLists->height();
            splitLists->setSizes({qMax(total - h, 1), h});
        } else if (!cat) {
            splitLists->setSizes({qMax(splitLists->height(), 1), 0});
            cbbYear->setCurrentIndex(0);
            cbbPublisher->setCurrentText(QString());
        }
        if (cat && Checked(this, "chkCatShowAllSys")) {
            FillAllPlatformsForCatalog();
        } else if (!cat && platformBoxShowsAll) {
            RestoreCheckedPlatforms();
        }
        filesPlatform = -1;
        if (ParamsLoaded && onSettingChanged)
            onSettingChanged(QStringLiteral("View"), QString::number(mode));
        if (Checked(this, "chkNoShowAllSystems") && cbbPlatform->currentIndex() <= 0)
            return;
        ShowFiles();
    });
}
