/*
 * Fills the game list or the catalog from the list filters, as one build object. Header runs
 * first: it builds the statement, reads the count, clears the lists and sets the columns, and
 * returns true only when rows are to come. Work then walks the rows, builds TListRow or TCatRow
 * values and hands them over in batches through Post to Body, which appends them and moves the
 * progress. Footer is reached through Sync at the end. It closes the progress and the catalog
 * update, reports the build and enables the interface again. The object deletes itself when its
 * thread finishes.
 */
#include "browse/ShowFiles.h"
#include "browse/CatalogRows.h"
#include "catalog/Catalog.h"
#include "nes/NesHeader.h"
#include "shell/Platforms.h"
#include "shell/Busy.h"
#include "shell/Reporting.h"
#include "verify/DatVerify.h"
#include "shell/QtTranslation.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>

// The count of list builds under way; Footer lowers it by one.
std::atomic<int> ShowFilesRunning{0};

bool Checked(const QObject *form, const char *name)
{
    // A missing checkbox counts as unchecked.
    auto *c = form->findChild<QCheckBox *>(QLatin1String(name));
    return c && c->isChecked();
}

namespace {
// The same width is used in the Name column's reserve and in the DAT column itself, so the Name
// column shrinks by exactly that much.
constexpr int DatColumnWidth = 40;

// Why "All Systems" lists nothing when it does: it takes only the platforms ticked on
// "Платформы", and after a first sync those are often not the ones with titles.
QString EmptyListText(const TListFilter &flt)
{
    const QString none = QCoreApplication::translate("TMainForm", "Записи не найдены!");
    // An explanation is given only for "All Systems" in the archive and file views. Catalog,
    // favourites and a single platform get the plain message.
    if (flt.platform != 0 || flt.mode == lmCat || flt.mode == lmFav)
        return none;
    QStringList ids;
    for (int id : flt.listedPlatforms)
        ids << QString::number(id);
    if (!ids.isEmpty()
        && GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform IN (%1)").arg(ids.join(QLatin1Char(','))))
               > 0)
        return none; // the ticked platforms have titles: the search itself found nothing
    QStringList unticked;
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT DISTINCT platform FROM games_7z ORDER BY platform"));
    // This collects the platforms that have titles but are not on the list, skipping ids without a
    // system code.
    for (; !t.Eof(); t.Next()) {
        const int id = int(t.FieldAsInteger(0));
        if (!flt.listedPlatforms.contains(id) && !SysCode(id).isEmpty())
            unticked << SysCode(id);
    }
    if (unticked.isEmpty())
        return none;
    // a few codes a line: the label does not wrap, and a long line would widen the window
    QStringList lines;
    // Codes go eight to a line, so 20 codes make lines of 8, 8 and 4.
    for (qsizetype i = 0; i < unticked.size(); i += 8)
        lines << unticked.mid(i, 8).join(QStringLiteral(", "));
    return none + QCoreApplication::translate("TMainForm", "\r\nВ «All Systems» входят только платформы, отмеченные на странице «Платформы».")
        + QCoreApplication::translate("TMainForm", "\r\nОтметьте там платформы с играми: %1").arg(lines.join(QStringLiteral(",\r\n")));
}
} // namespace

QVector<TListColumn> GameListColumns(const TListFilter &flt, int W, bool showSize)
{
    QVector<TListColumn> c;
    if (flt.mode == lmArchive) {
        // Name takes W less the reserve, and each hidden column takes its width off the reserve.
        // For W = 1000 with year shown, publisher hidden, sizes in bytes and no DAT column, the
        // reserve is 651 - 400 = 251 and Name is 749 wide.
        const int reserve =
            651 + (flt.datColumn ? DatColumnWidth : 0) - (flt.showYear ? 0 : 50) - (flt.showPublisher ? 0 : 400) - (showSize ? 0 : 75);
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Имя"), W - reserve, 0, true, reserve};
        if (flt.showYear)
            c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Год"), 50, 2, false};
        if (flt.showPublisher)
            c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Издатель / Разработчик"), 400, 2, false};
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Размер"), showSize ? 150 : 75, 0, false, 0, true};
        if (flt.datColumn)
            c << TListColumn{QStringLiteral("DAT"), DatColumnWidth, 2, false, 0, false, true};
        c << TListColumn{QStringLiteral("P"), 30, 2, false};
        return c;
    }
    // The NES columns follow the selected platform rather than each row's platform, the same test
    // MakeRow uses to write their cells.
    const bool nes = flt.platform == PlatformNES;
    const int X = flt.yearPubFiles ? 450 : 0;
    const int reserve = X + (nes ? 461 : 202);
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Имя"), W - reserve, 0, true, reserve};
    if (flt.yearPubFiles) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Год"), 50, 2, false};
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Издатель / Разработчик"), 400, 2, false};
    }
    if (nes) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Маппер"), 160, 2, false};
        c << TListColumn{QStringLiteral("PRG"), 50, 2, false};
        c << TListColumn{QStringLiteral("CHR"), 50, 2, false};
    }
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Размер"), 150, 2, false, 0, true};
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Из"), 30, 2, false};
    return c;
}

QVector<TListColumn> FileListColumns(int platform, int W, bool showSize)
{
    const int S = showSize ? 130 : 75;
    // The reserve is the size width plus 332 for NES, 142 for MAME or 52 otherwise. For example,
    // NES with byte sizes gives 130 + 332 = 462.
    const int reserve = S + (platform == PlatformNES ? 332 : platform == PlatformMAME ? 90 + 52 : 52);
    QVector<TListColumn> c;
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Имя"), W - reserve, 0, true, reserve};
    if (platform == PlatformNES) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Маппер"), 140, 2, false} << TListColumn{QStringLiteral("PRG"), 70, 2, false}
          << TListColumn{QStringLiteral("CHR"), 70, 2, false};
    } else if (platform == PlatformMAME) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Файл"), 90, 2, false};
    }
    // The favourite column is last, which is the cell setFav rewrites.
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Размер"), S, 2, false, 0, true} << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Изб."), 30, 2, false};
    return c;
}

// The field positions follow FilesOfTitleSQL, and the cells follow FileListColumns for the same
// platform. A missing PRG or CHR part of [info] gives an empty cell.
TListRow FileRow(const TSQLiteTable &t, bool showBytes)
{
    // name,platform,size,info,fav,[7z],id_z7
    TListRow r;
    r.platform = int(t.FieldAsInteger(1));
    r.rec.id = t.FieldAsString(6);
    r.rec.b = t.FieldAsInteger(5) == 1;
    r.cells << t.FieldAsString(0);
    const QString info = t.FieldAsString(3);
    r.fav = t.FieldAsInteger(4) == 1;
    if (r.platform == PlatformNES) {
        const QStringList f = info.split(QLatin1Char('|'));
        r.mapper = MapperText(info);
        r.cells << r.mapper << f.value(1) << f.value(2);
    } else if (r.platform == PlatformMAME) {
        r.cells << info.section(QLatin1Char('|'), 0, 0);
    }
    r.cells << FormatSize(t.FieldAsString(2), showBytes);
    r.cells << (r.fav ? QStringLiteral("Y") : QString());
    return r;
}

TShowFiles::TShowFiles(std::unique_ptr<TListTarget> target, TListRequest request)
    : t_(std::move(target)), req_(std::move(request))
{
    // Once the thread finishes the object frees itself, and with it the target it owns.
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool TShowFiles::Header()
{
    bool started = false;
    std::optional<TBusy> busy;
    const bool ok = Guard("TShowFiles.Header", [&] {
        t_->resetSort();
        TListQuery q;
        try {
            // With a bad size, the message goes to the status line and nothing is cleared. started
            // stays false, so no build runs.
            q = BuildListQuery(filter_);
        } catch (const ESizeFilter &e) {
            ShowStatus(QString::fromUtf8(e.what()));
            return;
        }
        ShowStatus(QString()); // a search that runs replaces what an earlier one said
        // Only the game database statement gives a file filter; the catalog uses none.
        if (!q.local)
            t_->setFileFilter(q.fileFilter);

        // Catalog records are read in full up front, while the other views keep an open table and
        // walk it in Work.
        if (filter_.mode == lmCat) {
            catRows_ = ReadCatRows(LocalDB, q.sql);
            count_ = int(catRows_.size());
        } else {
            table_ = (q.local ? LocalDB : GamesDB).GetTable(q.sql);
            count_ = table_.Count();
        }

        busy.emplace();
        t_->starting(count_);
        if (filter_.mode == lmCat) {
            t_->catalog().clear();
            t_->catalog().setCompareEnabled(filter_.platform != 0);
        } else {
            t_->games().clear();
        }
        t_->files().clear();

        // For an empty result the explanation is shown and busy mode is left here, because no row
        // loop follows.
        if (count_ == 0) {
            t_->setInfo(EmptyListText(filter_));
            busy.reset();
            return;
        }
        t_->setInfo(QCoreApplication::translate("TMainForm", "Загружаю - %1").arg(req_.platformCaption));
        if (filter_.mode != lmCat) {
            t_->games().setStyle(req_.marks);
            t_->games().setColumns(GameListColumns(filter_, req_.listWidth, req_.showBytes));
            t_->fitGameColumns(0, true);
        }
        t_->progressRange(count_);
        // beginUpdate is paired with the endUpdate in Footer.
        if (filter_.mode == lmCat) {
            t_->catalog().beginUpdate();
            t_->catalog().reserve(count_);
        }
        started = true;
    });
    // Busy mode stays on for the row loop: the finishing step leaves it.
    if (ok && started)
        busy->Release();
    return ok && started;
}

TListRow TShowFiles::MakeRow()
{
    const TSQLiteTable &t = table_;
    TListRow r;
    // The field positions follow BuildListQuery: year 3, publisher 4, [7z] 5, id 6, and DAT state,
    // game and file at 7 to 9.
    r.cells << t.FieldAsString(0);
    r.platform = int(t.FieldAsInteger(1));
    r.rec.id = t.FieldAsString(6);
    r.rec.b = t.FieldAsInteger(5) == 1;
    const QString code = SysCode(r.platform);
    if (filter_.mode == lmArchive) {
        // name,platform,size,year,publisher,[7z],id
        if (filter_.showYear)
            r.cells << t.FieldAsString(3);
        if (filter_.showPublisher)
            r.cells << t.FieldAsString(4);
        r.cells << FormatSize(t.FieldAsString(2), req_.showBytes);
        // name,...,id,state,dat_game,dat_file: the DAT column
        if (filter_.datColumn) {
            const auto dat = TDatState(t.FieldAsInteger(7));
            r.cells << DatMark(dat);
            r.datHint = DatHint(dat, t.FieldAsString(8), t.FieldAsString(9));
        }
        // A row is marked "Y" when AppDir/IMAGES/<system code>/<cleaned name>.jpg exists.
        const bool art = QFileInfo::exists(AppDir + QStringLiteral("IMAGES/") + code + QLatin1Char('/')
                                           + SafeFileName(r.cells[0]) + QStringLiteral(".jpg"));
        r.cells << (art ? QStringLiteral("Y") : QString());
        return r;
    }
    // name,platform,size,info,fav,[7z],id_z7[,year,publisher]
    r.fav = t.FieldAsInteger(4) == 1;
    const QString info = t.FieldAsString(3);
    // The mapper text is kept for every NES row, even when no mapper column is shown, because the
    // highlight colour reads it.
    if (r.platform == PlatformNES)
        r.mapper = MapperText(info);
    if (filter_.yearPubFiles)
        r.cells << t.FieldAsString(7) << t.FieldAsString(8);
    if (filter_.platform == PlatformNES) {
        const QStringList f = info.split(QLatin1Char('|'));
        r.cells << r.mapper << f.value(1) << f.value(2);
    }
    r.cells << FormatSize(t.FieldAsString(2), req_.showBytes);
    r.cells << (r.fav ? QStringLiteral("Y") : QString());
    return r;
}

void TShowFiles::SetCatArt(TCatRow &c)
{
    // One listing of the picture folder instead of one file lookup per release.
    auto pics = catArt_.find(c.platform);
    // The set of file names is cached in catArt_ per platform, so each folder is listed once per
    // build.
    if (pics == catArt_.end()) {
        const QStringList files = QDir(AppDir + QStringLiteral("IMAGES/") + SysCode(c.platform) + QStringLiteral("/CAT/"))
                                      .entryList(QDir::Files | QDir::Hidden | QDir::System);
        pics = catArt_.insert(c.platform, QSet<QString>(files.begin(), files.end()));
    }
    // Without pictures there is no file name worth making.
    // The name the fetcher writes and the picture panel reads: name and region both cleaned.
    if (!pics->isEmpty() && pics->contains(QFileInfo(CatalogArtPath(SysCode(c.platform), c.name, c.region)).fileName()))
        c.art = QStringLiteral("Y");
}

void TShowFiles::Work()
{
    Guard("TShowFiles.Execute", [&] {
        QVector<TListRow> rows;
        int done = 0;
        // Each batch goes over as one step; the helper gathers the steps of 40 ms into one
        // hand-over, so the first rows show at once and later ones come in bigger groups.
        auto handOver = [&] {
            // rows is moved into the task and replaced with an empty vector, so the next batch
            // starts clean. done is copied, so the progress shows the count at hand-over time.
            Post([this, rows = std::move(rows), done]() mutable {
                QVector<TCatRow> none;
                Body(rows, none, done);
            });
            rows = QVector<TListRow>();
        };
        if (filter_.mode == lmCat) {
            // The tree shows nothing before the finishing step: the box-art flags are set in place,
            // the hand-overs on the way only move the progress, and the records go over whole.
            for (; done < catRows_.size() && !Stopped(); ++done) {
                Guard("TShowFiles.Body", [&] { SetCatArt(catRows_[done]); });
                // Catalog hand-overs carry no rows. They fire at done = 0 and every BatchRows
                // records, only to move the progress.
                if (done % BatchRows == 0)
                    handOver();
            }
            // Stopped: the records checked so far.
            catRows_.resize(done);
            if (!catRows_.isEmpty()) {
                Post([this, cats = std::move(catRows_), done]() mutable {
                    QVector<TListRow> none;
                    Body(none, cats, done);
                });
            }
        }
        while (filter_.mode != lmCat && !table_.Eof() && !Stopped()) {
            // A row that cannot be built is skipped: the list goes on with the next one.
            Guard("TShowFiles.Body", [&] { rows << MakeRow(); });
            // done and the table advance even when a row fails to build, so the progress keeps
            // pace with the table.
            ++done;
            table_.Next();
            if (rows.size() >= BatchRows)
                handOver();
        }
        // The last partial batch goes over only when the build was not stopped.
        if (!Stopped() && rows.size() > 0)
            handOver();
    });
    // The open table and the catalog records are dropped before Footer runs.
    table_ = TSQLiteTable();
    catRows_ = QVector<TCatRow>();
    Sync([this] { Footer(); });
}

void TShowFiles::Body(QVector<TListRow> &rows, QVector<TCatRow> &cats, int done)
{
    Guard("TShowFiles.Body", [&] {
        if (!cats.isEmpty())
            t_->catalog().append(std::move(cats));
        if (!rows.isEmpty()) {
            const int from = t_->games().rowCount();
            t_->games().append(std::move(rows));
            // Column fitting looks only at the rows just added, starting at the old row count.
            t_->fitGameColumns(from, false);
        }
    });
    // The progress moves even when appending failed.
    t_->progress(done, count_);
}

void TShowFiles::Footer()
{
    t_->progressOver();
    if (filter_.mode == lmCat)
        t_->catalog().endUpdate();
    const bool ok = Guard("TShowFiles.Footer", [&] {
        t_->built(filter_.mode == lmCat, req_.catExpand);
        // The build is over: its step text goes (another step's text stays).
        if (t_->info().startsWith(QCoreApplication::translate("TMainForm", "Загружаю - %1").arg(QString())))
            t_->setInfo(QString());
        EnableUI(true);
    });
    // If the Guarded part fails, the interface is still enabled again, and the running count is
    // lowered either way.
    if (!ok)
        EnableUI(true);
    --ShowFilesRunning;
}
