#include "browse/ShowFiles.h"
#include "browse/CatalogRows.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/QtTranslation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRadioButton>
#include <QTreeView>

std::atomic<int> ShowFilesRunning{0};

bool Checked(const QObject *form, const char *name)
{
    auto *c = form->findChild<QCheckBox *>(QLatin1String(name));
    return c && c->isChecked();
}

namespace {
QString ComboText(TMainForm *f, const char *name)
{
    auto *c = f->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentText() : QString();
}

QString Field(const QStringList &f, int i)
{
    return i < f.size() ? f[i] : QString();
}

// Why "All Systems" lists nothing when it does: it takes only the platforms ticked on
// "Платформы", and after a first sync those are often not the ones with titles.
QString EmptyListText(const TListFilter &flt)
{
    const QString none = QCoreApplication::translate("TMainForm", "Записи не найдены!");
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
    for (; !t.Eof(); t.Next()) {
        const int id = int(t.FieldAsInteger(0));
        if (!flt.listedPlatforms.contains(id) && !SysCode(id).isEmpty())
            unticked << SysCode(id);
    }
    if (unticked.isEmpty())
        return none;
    // a few codes a line: the label does not wrap, and a long line would widen the window
    QStringList lines;
    for (qsizetype i = 0; i < unticked.size(); i += 8)
        lines << unticked.mid(i, 8).join(QStringLiteral(", "));
    return none + QCoreApplication::translate("TMainForm", "\r\nВ «All Systems» входят только платформы, отмеченные на странице «Платформы».")
        + QCoreApplication::translate("TMainForm", "\r\nОтметьте там платформы с играми: %1").arg(lines.join(QStringLiteral(",\r\n")));
}
} // namespace

TListFilter ReadListFilter(TMainForm *f)
{
    TListFilter flt;
    flt.mode = f->rbFiles->isChecked() ? lmFiles : f->rbFav->isChecked() ? lmFav : f->rbCat->isChecked() ? lmCat : lmArchive;
    flt.platform = f->cbbPlatform->currentIndex() <= 0 ? 0 : SelectedPlatform(f->cbbPlatform);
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
    return flt;
}

QVector<TListColumn> GameListColumns(const TListFilter &flt, int W, bool showSize)
{
    QVector<TListColumn> c;
    if (flt.mode == lmArchive) {
        const int reserve = 651 - (flt.showYear ? 0 : 50) - (flt.showPublisher ? 0 : 400) - (showSize ? 0 : 75);
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Имя"), W - reserve, 0, true, reserve};
        if (flt.showYear)
            c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Год"), 50, 2, false};
        if (flt.showPublisher)
            c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Издатель / Разработчик"), 400, 2, false};
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Размер"), showSize ? 150 : 75, 0, false, 0, true};
        c << TListColumn{QStringLiteral("P"), 30, 2, false};
        return c;
    }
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
    const int reserve = S + (platform == PlatformNES ? 332 : platform == PlatformMAME ? 90 + 52 : 52);
    QVector<TListColumn> c;
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Имя"), W - reserve, 0, true, reserve};
    if (platform == PlatformNES) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Маппер"), 140, 2, false} << TListColumn{QStringLiteral("PRG"), 70, 2, false}
          << TListColumn{QStringLiteral("CHR"), 70, 2, false};
    } else if (platform == PlatformMAME) {
        c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Файл"), 90, 2, false};
    }
    c << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Размер"), S, 2, false, 0, true} << TListColumn{QT_TRANSLATE_NOOP("TListModel", "Изб."), 30, 2, false};
    return c;
}

namespace {
QColor ComboColor(TMainForm *f, const char *name)
{
    auto *c = f->findChild<QComboBox *>(QLatin1String(name));
    return c ? c->currentData().value<QColor>() : QColor();
}
} // namespace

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

TListStyle FileListMarks(TMainForm *f)
{
    TListStyle st;
    st.nesHighlight = Checked(f, "chkN8HL");
    st.nesColor = ComboColor(f, "cbbN8Colors");
    return st;
}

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
    f->lastSelectedRow = -1;
    f->gamesModel->clear();
    f->filesModel->clear();
    f->catModel->removeRows(0, f->catModel->rowCount());
}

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
        r.cells << r.mapper << Field(f, 1) << Field(f, 2);
    } else if (r.platform == PlatformMAME) {
        r.cells << info.section(QLatin1Char('|'), 0, 0);
    }
    r.cells << FormatSize(t.FieldAsString(2), showBytes);
    r.cells << (r.fav ? QStringLiteral("Y") : QString());
    return r;
}

TShowFiles::TShowFiles(TMainForm *form) : f_(form)
{
    connect(this, &QThread::finished, this, &QObject::deleteLater);
}

bool TShowFiles::Header()
{
    bool started = false;
    bool busy = false;
    const bool ok = Guard("TShowFiles.Header", [&] {
        StopFlag = false;
        f_->lvGames->setProperty("SortColumn", 0);
        f_->lvGames->setProperty("SortDesc", false);
        f_->lvGames->header()->setSortIndicatorShown(false);

        // The year and publisher lists first: a year the new platform lacks is "Все" by the time
        // the statement is built, so the list shows what the lists say.
        f_->GetInfo();
        filter_ = ReadListFilter(f_);
        TListQuery q;
        try {
            q = BuildListQuery(filter_);
        } catch (const ESizeFilter &e) {
            ShowStatus(QString::fromUtf8(e.what()));
            return;
        }
        ShowStatus(QString()); // a search that runs replaces what an earlier one said
        if (!q.local)
            f_->FileFilter = q.fileFilter;
        showBytes_ = Checked(f_, "chkSize");
        yearPubFiles_ = filter_.yearPubFiles;

        if (filter_.mode == lmCat) {
            catRows_ = ReadCatRows(LocalDB, q.sql);
            count_ = int(catRows_.size());
        } else {
            table_ = (q.local ? LocalDB : GamesDB).GetTable(q.sql);
            count_ = table_.Count();
        }

        EnableUI(false);
        busy = true;
        SetTr(f_->grpGames, "title", "TMainForm", QString::fromUtf8(QT_TRANSLATE_NOOP("TMainForm", "Список игр: %1")), {QString::number(count_)});
        f_->lblInfo->setText(QCoreApplication::translate("TMainForm", "Очищаем список"));
        f_->CleanImages();
        f_->lastSelectedRow = -1;
        if (filter_.mode == lmCat) {
            f_->catModel->clear();
            f_->catModel->setCompareEnabled(filter_.platform != 0);
        } else {
            f_->gamesModel->clear();
        }
        f_->filesModel->clear();

        if (count_ == 0) {
            f_->lblInfo->setText(EmptyListText(filter_));
            EnableUI(true);
            busy = false;
            return;
        }
        f_->lblInfo->setText(QCoreApplication::translate("TMainForm", "Загружаю - %1").arg(f_->cbbPlatform->currentText()));
        if (filter_.mode != lmCat) {
            f_->gamesModel->setStyle(GameListMarks(f_, filter_.mode));
            f_->gamesModel->setColumns(GameListColumns(filter_, f_->lvGames->width(), showBytes_));
            FitColumns(f_->lvGames);
        }
        f_->prbBar->setMaximum(count_);
        if (filter_.mode == lmCat) {
            f_->catModel->beginUpdate();
            f_->catModel->reserve(count_);
        }
        started = true;
    });
    if (!ok && busy)
        EnableUI(true);
    return ok && started;
}

TListRow TShowFiles::MakeRow()
{
    const TSQLiteTable &t = table_;
    TListRow r;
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
        r.cells << FormatSize(t.FieldAsString(2), showBytes_);
        const bool art = QFileInfo::exists(AppDir + QStringLiteral("IMAGES/") + code + QLatin1Char('/')
                                           + SafeFileName(r.cells[0]) + QStringLiteral(".jpg"));
        r.cells << (art ? QStringLiteral("Y") : QString());
        return r;
    }
    // name,platform,size,info,fav,[7z],id_z7[,year,publisher]
    r.fav = t.FieldAsInteger(4) == 1;
    const QString info = t.FieldAsString(3);
    if (r.platform == PlatformNES)
        r.mapper = MapperText(info);
    if (yearPubFiles_)
        r.cells << t.FieldAsString(7) << t.FieldAsString(8);
    if (filter_.platform == PlatformNES) {
        const QStringList f = info.split(QLatin1Char('|'));
        r.cells << r.mapper << Field(f, 1) << Field(f, 2);
    }
    r.cells << FormatSize(t.FieldAsString(2), showBytes_);
    r.cells << (r.fav ? QStringLiteral("Y") : QString());
    return r;
}

void TShowFiles::SetCatArt(TCatRow &c)
{
    // One listing of the picture folder instead of one file lookup per release.
    auto pics = catArt_.find(c.platform);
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

void TShowFiles::run()
{
    Guard("TShowFiles.Execute", [&] {
        QVector<TListRow> rows;
        QVector<TCatRow> cats;
        QElapsedTimer since;
        since.start();
        int done = 0;
        auto handOver = [&] {
            QMetaObject::invokeMethod(f_, [&] { Body(rows, cats, done); }, Qt::BlockingQueuedConnection);
            rows.clear();
            cats.clear();
            since.restart();
        };
        if (filter_.mode == lmCat) {
            // The tree shows nothing before the finishing step: the box-art flags are set in place,
            // the hand-overs on the way only move the progress, and the records go over whole.
            for (; done < catRows_.size() && !StopFlag; ++done) {
                Guard("TShowFiles.Body", [&] { SetCatArt(catRows_[done]); });
                if (since.elapsed() >= 40)
                    handOver();
            }
            // Stopped: the records checked so far.
            catRows_.resize(done);
            if (!catRows_.isEmpty()) {
                cats = std::move(catRows_);
                handOver();
            }
        }
        while (filter_.mode != lmCat && !table_.Eof() && !StopFlag) {
            // A row that cannot be built is skipped: the list goes on with the next one.
            Guard("TShowFiles.Body", [&] { rows << MakeRow(); });
            ++done;
            table_.Next();
            // Small first batches so the first rows show at once, then bigger ones.
            if (rows.size() >= BatchRows || since.elapsed() >= 40)
                handOver();
        }
        if (!StopFlag && rows.size() > 0)
            handOver();
    });
    table_ = TSQLiteTable();
    catRows_ = QVector<TCatRow>();
    QMetaObject::invokeMethod(f_, [this] { Footer(); }, Qt::BlockingQueuedConnection);
}

void TShowFiles::Body(QVector<TListRow> &rows, QVector<TCatRow> &cats, int done)
{
    Guard("TShowFiles.Body", [&] {
        if (!cats.isEmpty())
            f_->catModel->append(std::move(cats));
        if (!rows.isEmpty()) {
            const int from = f_->gamesModel->rowCount();
            f_->gamesModel->append(std::move(rows));
            FitColumns(f_->lvGames, from, false);
        }
    });
    f_->prbBar->setMaximum(count_);
    f_->prbBar->setValue(done);
    if (f_->taskbar)
        f_->taskbar->setProgress(done, count_);
}

void TShowFiles::Footer()
{
    if (f_->taskbar)
        f_->taskbar->setProgress(0, 0);
    if (filter_.mode == lmCat)
        f_->catModel->endUpdate();
    const bool ok = Guard("TShowFiles.Footer", [&] {
        if (filter_.mode == lmCat) {
            // Expanded first, so that the releases' deeper names count in the first column's width.
            if (Checked(f_, "chkCatExpand"))
                f_->vtCat->expandAll();
            for (int i = 0; i < f_->catModel->columnCount(); ++i)
                f_->vtCat->resizeColumnToContents(i);
            if (f_->catModel->rowCount() > 0)
                f_->vtCat->setCurrentIndex(f_->catModel->index(0, 0));
        } else if (f_->gamesModel->rowCount() > 0) {
            f_->lvGames->setCurrentIndex(f_->gamesModel->index(0, 0));
        }
        // The build is over: its step text goes (another step's text stays).
        if (f_->lblInfo->text().startsWith(QCoreApplication::translate("TMainForm", "Загружаю - %1").arg(QString())))
            f_->lblInfo->clear();
        EnableUI(true);
    });
    if (!ok)
        EnableUI(true);
    --ShowFilesRunning;
}
