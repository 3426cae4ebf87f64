#pragma once
// The game-list builder: the statement and the row adding run on the window thread,
// the row loop on a worker that hands rows over in batches, in order. It is given the
// request as one value and reaches the window only through TListTarget.
#include <QHash>
#include <QSet>
#include <QVector>
#include <atomic>

#include "browse/CatalogModel.h"
#include "browse/ListModel.h"
#include "browse/ListQuery.h"
#include "catalog/SQLite.h"
#include "shell/Background.h"

#include <memory>

class TMainForm;
class QTreeView;

// What one list build is asked for, read by the window's handler from its controls.
struct TListRequest {
    TListFilter filter;      // view, platform, filters, the columns shown
    TListStyle marks;        // row marks of the game list in that view
    bool showBytes = false;  // sizes with their byte counts
    bool catExpand = false;  // the catalog tree is shown expanded
    QString platformCaption; // the platform box's text, for the loading line
    int listWidth = 0;       // the game list's width, frame included, for its columns
};

// The window's side of a list build; every call comes on the window thread.
class TListTarget {
public:
    virtual ~TListTarget() = default;
    virtual TListModel &games() = 0;
    virtual TListModel &files() = 0;
    virtual TCatModel &catalog() = 0;
    // Back to the statement's own order: first column, ascending, no sort mark.
    virtual void resetSort() = 0;
    // The conditions of this build that the file list of a title applies.
    virtual void setFileFilter(const QString &filter) = 0;
    // A build of count rows begins: the list's caption, the step text, no pictures shown,
    // no row remembered as the one whose files are shown.
    virtual void starting(int count) = 0;
    virtual QString info() const = 0;
    virtual void setInfo(const QString &text) = 0;
    // Game-list columns fitted to the rows from fromRow on (reset: back to their layout widths).
    virtual void fitGameColumns(int fromRow, bool reset) = 0;
    virtual void progressRange(int count) = 0;
    virtual void progress(int done, int count) = 0;
    virtual void progressOver() = 0;
    // The build is over: the first row chosen; the catalog tree expanded as asked, its
    // columns fitted.
    virtual void built(bool catalog, bool expand) = 0;
};

class TShowFiles : public TBackground {
public:
    TShowFiles(std::unique_ptr<TListTarget> target, TListRequest request);
    // Builds the statement and the list header; the row loop then runs when there are rows.
    // Returns false when nothing was started (error, bad filter or no rows). The caller clears
    // StopFlag before it reads the request, so a stop pressed meanwhile ends this build.
    bool Header();

    // Rows handed over per step to the window thread, at most.
    static constexpr int BatchRows = 512;

protected:
    void Work() override;

private:
    void Body(QVector<TListRow> &rows, QVector<TCatRow> &cats, int done);
    void Footer();
    TListRow MakeRow();
    // The box-art flag of a record read from the catalog statement.
    void SetCatArt(TCatRow &c);

    std::unique_ptr<TListTarget> t_;
    TListRequest req_;
    const TListFilter &filter_ = req_.filter;
    TSQLiteTable table_;
    QVector<TCatRow> catRows_; // catalog view: the statement's rows, read straight into records
    int count_ = 0;
    QHash<int, QSet<QString>> catArt_; // per platform: the files of IMAGES/<code>/CAT, listed once
};

// A list build is running (from ShowFiles until its finishing step).
extern std::atomic<int> ShowFilesRunning;

// The window's side, defined with its handlers (browse/mainform_browse.cpp).
// Filter state of the window's list group and options.
TListFilter ReadListFilter(TMainForm *f);
// The request of a list build as the window's controls give it.
TListRequest ReadListRequest(TMainForm *f);
// The window as the target of a list build.
std::unique_ptr<TListTarget> WindowListTarget(TMainForm *f);
// Column layouts of the game list and of the file list (W: the list's width, frame included).
QVector<TListColumn> GameListColumns(const TListFilter &flt, int W, bool showSize);
QVector<TListColumn> FileListColumns(int platform, int W, bool showSize);
// Row marks of the game list for a view (lmArchive, ...) and of the file list, read from the options.
TListStyle GameListMarks(TMainForm *f, int mode);
TListStyle FileListMarks(TMainForm *f);
// Lays out a list's columns. Fixed columns: reset to their layout width (never narrower than their
// caption) or, without reset, kept; text-fitted ones widened to their widest text of the rows from
// `fromRow` on. The auto-size column then takes the list's width less its reserve, within the viewport.
void FitColumns(QTreeView *view, int fromRow = 0, bool reset = true);
// The auto-size column alone, after the list or its viewport changed size.
void FitNameColumn(QTreeView *view);
// Redraws both lists with the marks the options give now.
void ApplyListMarks(TMainForm *f);
// Empties the game list, the file list and the catalog tree.
void EmptyLists(TMainForm *f);
// Title id, platform and texts of one file-list row read from the file statement.
TListRow FileRow(const TSQLiteTable &t, bool showBytes);
// A check box of the window, found by its name, is there and ticked.
bool Checked(const QObject *form, const char *name);
// SafeFileName, the picture names.
#include "metadata/Artwork.h"
