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
#include "shell/Taskbar.h"
#include "shell/QtTranslation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTreeView>

namespace {
// Checks the radio buttons in this order: files, then favourites, then catalog. When none of the
// three is checked, the mode is the archive. ReadListFilter picks its mode in the same order.
int ListMode(TMainForm *f)
{
    return f->rbFiles->isChecked() ? lmFiles : f->rbFav->isChecked() ? lmFav : f->rbCat->isChecked() ? lmCat : lmArchive;
}

// Left and right arrows page the pictures; they act on release, as the buttons do.
class TGamesKeys : public QObject {
public:
    // The filter is parented to the form, so it lives as long as the window does.
    explicit TGamesKeys(TMainForm *f) : QObject(f), f_(f) {}
    // The filter acts on key release only, and a disabled paging button is left alone. The event
    // is never consumed, because the base filter's answer is returned, so the list still gets the
    // arrow key for its own use.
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
    // The filter is parented to the view and goes with it. It watches both the view and its
    // viewport because a scroll bar appearing or vanishing resizes only the viewport.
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
        // The filter only reacts to events; it never swallows them.
        return false;
    }

private:
    QTreeView *view_;
};

// The floor for the auto-size column. It holds even when the fixed columns already fill the
// viewport, so the name stays partly visible.
constexpr int MinNameWidth = 60;

} // namespace

// The function only works with a TListModel. Auto-size columns are skipped here and sized by
// FitNameColumn at the end. With reset, a column's start is the larger of its layout width and the
// header's hint for the caption; without reset, its current width is kept. A text-fitted column
// measures just the one row the model reports as widest. Widths only grow from that start.
// Example: layout 70, caption hint 85, widest cell 120 gives 120.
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
        // A width is set only when it changes, which spares the header a relayout per column.
        if (w != view->columnWidth(i))
            view->setColumnWidth(i, w);
    }
    FitNameColumn(view);
}

// If more than one column is auto-size, the last one found wins. Hidden columns do not count
// against its room.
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
    // The width is the smaller of the view width less the column's reserve and the viewport width
    // less the other columns, but never below MinNameWidth. Example: view 800, reserve 20,
    // viewport 780, others 300 gives min(780, 480) = 480. With others 760 the result would be 20,
    // so it becomes 60.
    const int w = qMax(MinNameWidth, qMin(view->width() - cols[name].reserve, view->viewport()->width() - others));
    if (w != view->columnWidth(name))
        view->setColumnWidth(name, w);
}

void TMainForm::wireBrowse()
{
    // The models are owned by the form. Each is set on its view before the selectionModel()
    // connections below, because setModel gives the view a new selection model.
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
        // Widths come from FitNameColumn rather than from stretching the last section.
        v->header()->setStretchLastSection(false);
        new TColumnFit(v);
    }
    vtCat->setEditTriggers(QAbstractItemView::NoEditTriggers);
    vtCat->setSelectionBehavior(QAbstractItemView::SelectRows);

    // Header click: ascending on a new column, toggled on the same one.
    lvGames->header()->setSectionsClickable(true);
    connect(lvGames->header(), &QHeaderView::sectionClicked, this, [this](int col) {
        // The same column toggles only while the indicator is shown. After resetSort hides it, a
        // click on column 0 starts ascending again.
        const bool same = lvGames->property("SortColumn").toInt() == col && lvGames->header()->isSortIndicatorShown();
        const bool desc = same ? !lvGames->property("SortDesc").toBool() : false;
        lvGames->setProperty("SortColumn", col);
        lvGames->setProperty("SortDesc", desc);
        const Qt::SortOrder order = desc ? Qt::DescendingOrder : Qt::AscendingOrder;
        lvGames->header()->setSortIndicatorShown(true);
        lvGames->header()->setSortIndicator(col, order);
        gamesModel->sort(col, order);
        // The current row is recorded as it stands after the sort.
        lastSelectedRow = lvGames->currentIndex().row();
    });

    // The game list reacts to selection changes, so multi-row selections reach lvGamesSelectItem,
    // which ignores them. The file list follows only its current row.
    connect(lvGames->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { lvGamesSelectItem(); });
    connect(lvFiles->selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this] { lvFilesSelectItem(); });
    // In archive mode a double click edits the title, but only with a selection. In every other
    // mode it plays.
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

    // All four view buttons share one handler; it reads the mode back from the buttons.
    for (QRadioButton *rb : {rbArchive, rbFiles, rbFav, rbCat})
        connect(rb, &QRadioButton::clicked, this, [this] { rbArchiveClick(); });
    // A height of 0, as set when the file pane is collapsed outside archive mode, is not
    // remembered. That way rbArchiveClick can bring back the last real height.
    connect(splitLists, &QSplitter::splitterMoved, this, [this] {
        if (spnl2->height() > 0)
            spnl2->setProperty("DesignHeight", spnl2->height());
    });
    // The starting height of the file pane until the splitter is first moved.
    spnl2->setProperty("DesignHeight", 300);
    wireSearch();
}

// The window's side of the list build: the request read from its controls, and the window
// as the build's target.
namespace {
// Returns an empty text when no combo box has that name.
QString ComboText(TMainForm *f, const char *name)
{
    auto *c = f->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentText() : QString();
}
} // namespace

// Reads every filter control on the window thread, so the build itself needs no widgets.
TListFilter ReadListFilter(TMainForm *f)
{
    TListFilter flt;
    flt.mode = f->rbFiles->isChecked() ? lmFiles : f->rbFav->isChecked() ? lmFav : f->rbCat->isChecked() ? lmCat : lmArchive;
    // Entry 0 of the platform box means all platforms, which is stored as 0.
    flt.platform = f->cbbPlatform->currentIndex() <= 0 ? 0 : SelectedPlatform(f->cbbPlatform);
    // Every platform entry after the first is collected, whichever one is selected.
    for (int i = 1; i < f->cbbPlatform->count(); ++i)
        flt.listedPlatforms << EntryPlatform(f->cbbPlatform, i);
    flt.year = f->cbbYear->currentIndex() > 0 ? f->cbbYear->currentText() : QString(); // the first entry: every year
    flt.publisher = f->cbbPublisher->currentText();
    flt.include = f->cbbSearch->currentText();
    flt.exclude = f->cbbSearch2->currentText();
    flt.size = f->edtSize->text();
    flt.sizeUnit = f->cbbSize->currentText();
    flt.nesMapperIndex = f->cbbNESMapper->currentIndex();
    flt.nesMapperCaption = f->cbbNESMapper->currentText();
    flt.nesPrgIndex = f->cbbNESPRG->currentIndex();
    flt.nesPrgCaption = f->cbbNESPRG->currentText();
    flt.nesChrIndex = f->cbbNESCHR->currentIndex();
    flt.nesChrCaption = f->cbbNESCHR->currentText();
    flt.showYear = Checked(f, "chkShowYear");
    flt.showPublisher = Checked(f, "chkShowPublisher");
    flt.yearPubFiles = Checked(f, "chkYearPubFiles");
    flt.catRegSort = ComboText(f, "cbbCatRegSort");
    // Without the combo box, or with no current entry, datState keeps its default.
    if (auto *dat = f->findChild<QComboBox *>(QStringLiteral("cbbDat")); dat && dat->currentIndex() >= 0)
        flt.datState = dat->currentData().toInt();
    // the column appears once a DAT check has given verdicts: until then the list is as it was
    try {
        flt.datColumn = GamesDB.IsOpen() && GamesDB.GetInt64(QStringLiteral("SELECT EXISTS(SELECT 1 FROM games_dat)")) != 0;
    } catch (const EVantorel &) {
        flt.datColumn = false; // a catalog that could not gain the table lists as before
    }
    return flt;
}


namespace {
// Returns an invalid colour when the combo box is missing.
QColor ComboColor(TMainForm *f, const char *name)
{
    auto *c = f->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentData().value<QColor>() : QColor();
}
} // namespace

// NES highlighting never applies in archive mode. Bold and colour marks exist only for the game
// list.
TListStyle GameListMarks(TMainForm *f, int mode)
{
    TListStyle st;
    st.gameList = true;
    st.nesHighlight = Checked(f, "chkN8HL") && mode != lmArchive;
    st.nesColor = ComboColor(f, "cbbN8Colors");
    st.markBold = Checked(f, "chkMarkUncompressBold");
    st.markColor = Checked(f, "chkMarkUncompressColor");
    st.markColorValue = ComboColor(f, "cbbMarkUncompressColor");
    return st;
}

// The file list gets only the NES highlight, and it gets it in every mode.
TListStyle FileListMarks(TMainForm *f)
{
    TListStyle st;
    st.nesHighlight = Checked(f, "chkN8HL");
    st.nesColor = ComboColor(f, "cbbN8Colors");
    return st;
}

// The mode comes from the buttons as they are now, not from the last build.
void ApplyListMarks(TMainForm *f)
{
    f->gamesModel->setStyle(GameListMarks(f, ReadListFilter(f).mode));
    f->filesModel->setStyle(FileListMarks(f));
    // Bold rows on or off change what the size texts need.
    FitColumns(f->lvGames);
    FitColumns(f->lvFiles);
}

void EmptyLists(TMainForm *f)
{
    // With -1, the next selection reloads the file list even when the same row index is chosen.
    f->lastSelectedRow = -1;
    f->gamesModel->clear();
    f->filesModel->clear();
    f->catModel->removeRows(0, f->catModel->rowCount());
}

// A snapshot of the controls is taken at this moment; later changes do not reach a build already
// running.
TListRequest ReadListRequest(TMainForm *f)
{
    TListRequest r;
    r.filter = ReadListFilter(f);
    r.marks = GameListMarks(f, r.filter.mode);
    r.showBytes = Checked(f, "chkSize");
    r.catExpand = Checked(f, "chkCatExpand");
    r.platformCaption = f->cbbPlatform->currentText();
    r.listWidth = f->lvGames->width();
    return r;
}

namespace {
// Holds the form without owning it.
class TWindowList : public TListTarget {
public:
    explicit TWindowList(TMainForm *f) : f_(f) {}
    TListModel &games() override { return *f_->gamesModel; }
    TListModel &files() override { return *f_->filesModel; }
    TCatModel &catalog() override { return *f_->catModel; }
    // The sort properties and indicator go back to their start state. The next header click on
    // column 0 then counts as new and sorts ascending.
    void resetSort() override
    {
        f_->lvGames->setProperty("SortColumn", 0);
        f_->lvGames->setProperty("SortDesc", false);
        f_->lvGames->header()->setSortIndicatorShown(false);
    }
    void setFileFilter(const QString &filter) override { f_->FileFilter = filter; }
    void starting(int count) override
    {
        SetTr(f_->grpGames, "title", "TMainForm", QString::fromUtf8(QT_TRANSLATE_NOOP("TMainForm", "Список игр: %1")), {QString::number(count)});
        f_->lblInfo->setText(QCoreApplication::translate("TMainForm", "Очищаем список"));
        f_->CleanImages();
        // Clearing the remembered row means the first selection after the build loads that row's
        // files.
        f_->lastSelectedRow = -1;
    }
    QString info() const override { return f_->lblInfo->text(); }
    // An empty text clears the label instead of setting an empty string.
    void setInfo(const QString &text) override
    {
        if (text.isEmpty())
            f_->lblInfo->clear();
        else
            f_->lblInfo->setText(text);
    }
    void fitGameColumns(int fromRow, bool reset) override { FitColumns(f_->lvGames, fromRow, reset); }
    void progressRange(int count) override { f_->prbBar->setMaximum(count); }
    // The maximum is set on every step, so a count changed mid-build still scales the bar. The
    // taskbar is optional.
    void progress(int done, int count) override
    {
        f_->prbBar->setMaximum(count);
        f_->prbBar->setValue(done);
        if (f_->taskbar)
            f_->taskbar->setProgress(done, count);
    }
    void progressOver() override
    {
        if (f_->taskbar)
            f_->taskbar->setProgress(0, 0);
    }
    // Only one widget is touched per build: the catalog tree or the game list. An empty model gets
    // no current index.
    void built(bool catalog, bool expand) override
    {
        if (catalog) {
            // Expanded first, so that the releases' deeper names count in the first column's width.
            if (expand)
                f_->vtCat->expandAll();
            for (int i = 0; i < f_->catModel->columnCount(); ++i)
                f_->vtCat->resizeColumnToContents(i);
            if (f_->catModel->rowCount() > 0)
                f_->vtCat->setCurrentIndex(f_->catModel->index(0, 0));
        } else if (f_->gamesModel->rowCount() > 0) {
            f_->lvGames->setCurrentIndex(f_->gamesModel->index(0, 0));
        }
    }

private:
    TMainForm *f_;
};
} // namespace

std::unique_ptr<TListTarget> WindowListTarget(TMainForm *f)
{
    return std::make_unique<TWindowList>(f);
}

// The order matters here. StopFlag is cleared first, so a stop pressed while the request is read
// still ends this build.
void TMainForm::ShowFiles()
{
    lastSelectedRow = -1;
    // A stop pressed from here on ends this build.
    StopFlag = false;
    // The year and publisher lists first: a year the new platform lacks is "Все" by the time
    // the request is read, so the list shows what the lists say.
    GetInfo();
    auto *w = new TShowFiles(WindowListTarget(this), ReadListRequest(this));
    // When Header starts nothing, the builder is deleted here and the running count is left
    // unchanged.
    if (!w->Header()) {
        delete w;
        return;
    }
    // The count goes up before Start, so it already shows a running build when the worker begins.
    ++ShowFilesRunning;
    w->Start();
}

void TMainForm::lvGamesSelectItem()
{
    // The file list is rebuilt only in archive mode, for exactly one selected row, and only when
    // that row is not the one already shown.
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
        // The columns are rebuilt only for a new platform. rbArchiveClick sets filesPlatform to -1
        // so that the first selection after a mode change rebuilds them.
        const bool rebuild = r.platform != filesPlatform;
        if (rebuild)
            filesModel->setColumns(FileListColumns(r.platform, lvFiles->width(), showBytes));
        filesModel->setStyle(FileListMarks(this));
        // The build's conditions apply to the file list only when chkFilterFiles is ticked.
        TSQLiteTable t = GamesDB.GetTable(
            FilesOfTitleSQL(r.rec.id, Checked(this, "chkFilterFiles") ? FileFilter : QString()));
        QVector<TListRow> rows;
        rows.reserve(t.Count());
        for (; !t.Eof(); t.Next())
            Guard("lvGamesSelectItem", [&] { rows << FileRow(t, showBytes); }); // a bad row is skipped
        filesModel->append(std::move(rows));
        // Fixed widths return to their layout only after a rebuild; otherwise the current widths
        // are kept and only widened.
        FitColumns(lvFiles, 0, rebuild);
        filesPlatform = r.platform;
        if (filesModel->rowCount() > 0)
            lvFiles->setCurrentIndex(filesModel->index(0, 0));
        // The row is recorded last. If anything above throws, Guard catches it, the old row stays,
        // and selecting the row again retries.
        lastSelectedRow = row;
    });
}

void TMainForm::lvFilesSelectItem()
{
    const QModelIndex cur = lvFiles->currentIndex();
    // With no current file, the menu texts stay as they were.
    if (!cur.isValid())
        return;
    const TListRow &r = filesModel->row(cur.row());
    // The game menu's title item and favourites command follow the selected file.
    if (auto *title = findChild<QAction *>(QStringLiteral("mnuTitle")))
        title->setText(ShownLiterally(r.cells.value(0)));
    // The favourites item's text and icon index both follow the file's fav flag.
    if (auto *fav = findChild<QAction *>(QStringLiteral("mnuFav"))) {
        const bool isFav = r.fav;
        fav->setText(isFav ? tr("Удалить из избранного") : tr("Добавить в избранное"));
        fav->setProperty("ImageIndex", isFav ? 6 : 5);
    }
}

void TMainForm::rbArchiveClick()
{
    // Handles every mode change and then rebuilds the list, unless the platform guard below stops
    // it.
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
            // The pane restores the remembered height, at least 1, and gives the list the rest,
            // also at least 1. Example: total 600 with h 300 gives {300, 300}; h 700 gives {1,
            // 700}.
            const int h = qMax(spnl2->property("DesignHeight").toInt(), 1);
            const int total = splitLists->height();
            splitLists->setSizes({qMax(total - h, 1), h});
        } else if (!cat) {
            splitLists->setSizes({qMax(splitLists->height(), 1), 0});
            cbbYear->setCurrentIndex(0);
            cbbPublisher->setCurrentText(QString());
        }
        // The full platform list is filled for the catalog when chkCatShowAllSys asks for it. It
        // is put back on leaving the catalog if it is still showing.
        if (cat && Checked(this, "chkCatShowAllSys")) {
            FillAllPlatformsForCatalog();
        } else if (!cat && platformBoxShowsAll) {
            RestoreCheckedPlatforms();
        }
        filesPlatform = -1;
        // The view is saved only once parameters are loaded, so loading them does not write them
        // back.
        if (ParamsLoaded && onSettingChanged)
            onSettingChanged(QStringLiteral("View"), QString::number(mode));
        // With chkNoShowAllSystems set, the first platform entry builds nothing and leaves the
        // lists as they are.
        if (Checked(this, "chkNoShowAllSystems") && cbbPlatform->currentIndex() <= 0)
            return;
        ShowFiles();
    });
}
