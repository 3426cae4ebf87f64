#pragma once
// The game-list builder: the statement and the row adding run on the window thread,
// the row loop on a worker that hands rows over in batches, in order.
#include <QHash>
#include <QSet>
#include <QThread>
#include <QVector>
#include <atomic>

#include "browse/CatalogModel.h"
#include "browse/ListModel.h"
#include "browse/ListQuery.h"
#include "catalog/SQLite.h"

class TMainForm;
class QTreeView;

class TShowFiles : public QThread {
    Q_OBJECT
public:
    explicit TShowFiles(TMainForm *form);
    // Builds the statement and the list header; starts the row loop when there are rows.
    // Returns false when nothing was started (error, bad filter or no rows).
    bool Header();

    // Rows handed over per call to the window thread, at most.
    static constexpr int BatchRows = 512;

protected:
    void run() override;

private:
    void Body(QVector<TListRow> &rows, QVector<TCatRow> &cats, int done);
    void Footer();
    TListRow MakeRow();
    // The box-art flag of a record read from the catalog statement.
    void SetCatArt(TCatRow &c);

    TMainForm *f_;
    TListFilter filter_;
    TSQLiteTable table_;
    QVector<TCatRow> catRows_; // catalog view: the statement's rows, read straight into records
    int count_ = 0;
    bool showBytes_ = false;
    bool yearPubFiles_ = false;
    QHash<int, QSet<QString>> catArt_; // per platform: the files of IMAGES/<code>/CAT, listed once
};

// A list build is running (from ShowFiles until its finishing step).
extern std::atomic<int> ShowFilesRunning;

// Filter state of the window's list group and options.
TListFilter ReadListFilter(TMainForm *f);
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
