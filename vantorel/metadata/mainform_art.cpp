// The picture panel of the first page: cover, screenshot strip and paging; deleting a title's
// pictures; the catalog covers; opening the title editor.
#include "Func.h"
#include "browse/CatalogRoles.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "frmEdit.h"
#include "frmMain.h"
#include "metadata/ArtView.h"
#include "metadata/ArtWindow.h"
#include "metadata/CatArt.h"
#include "shell/Busy.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"
#include "shell/Widgets.h"
#include "shell/Workers.h"
#include "update/Hosts.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QPixmapCache>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTreeView>

#include <sys/stat.h>

namespace {

// The big picture label. Its Tag holds the screenshot number on show, with -1 for the cover. Its
// properties ArtCode, ArtName, ArtFile and ArtImage keep what is shown, so paging, relayout and
// reload can work from them.
TImage *Art(const TMainForm *f)
{
    return f->control<TImage>(QStringLiteral("imgArt"));
}

// Strip place i, found by the name "imgScr" followed by i. Its Tag holds the screenshot number
// shown there, or -1 when the place is empty.
TImage *Thumb(const TMainForm *f, int i)
{
    return f->control<TImage>(QStringLiteral("imgScr") + QString::number(i));
}

// Tags are a dynamic "Tag" property. A widget that never had one reads as 0, because an invalid
// QVariant converts to 0.
int Tag(const QObject *o)
{
    return o->property("Tag").toInt();
}

void SetTag(QObject *o, int v)
{
    o->setProperty("Tag", v);
}

// A missing box counts as unchecked, so callers need no null check.
bool IsChecked(const TMainForm *f, const char *name)
{
    const auto *c = f->control<QCheckBox>(QLatin1String(name));
    return c && c->isChecked();
}

// Returns def when the spin box is missing, e.g. 75 for the JPEG quality.
int SpinValue(const TMainForm *f, const char *name, int def)
{
    const auto *s = f->control<QSpinBox>(QLatin1String(name));
    return s ? s->value() : def;
}

// Only the exact text "6" selects six places; any other text, or no combo box at all, gives 3.
int StripPlacesChosen(const TMainForm *f)
{
    const auto *c = f->control<QComboBox>(QStringLiteral("cbbScrNum"));
    return c && c->currentText() == QLatin1String("6") ? 6 : 3;
}

// The selected row of the game list (column 0), or an invalid index.
QModelIndex SelectedGame(const TMainForm *f)
{
    const QItemSelectionModel *sel = f->lvGames->selectionModel();
    if (!f->lvGames->model() || !sel || !sel->hasSelection())
        return {};
    // The focused row wins when it is part of the selection; otherwise the first row the selection
    // model reports is used.
    const QModelIndex cur = f->lvGames->currentIndex();
    if (cur.isValid() && sel->isRowSelected(cur.row(), cur.parent()))
        return cur.siblingAtColumn(0);
    const QModelIndexList rows = sel->selectedRows(0);
    return rows.isEmpty() ? QModelIndex() : rows.first();
}

// A thumbnail for a box of the given size (JPEG decodes at a reduced scale when it can). Paging
// moves the strip by one place, so the others come from the cache; the key carries the file's
// identity and time, so a replaced or renumbered file is read again.
QPixmap LoadThumb(const QString &file, QSize box)
{
    // A file that cannot be stat'ed (missing or unreadable) gives a null pixmap before any
    // decoding is tried.
    struct stat st {};
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return QPixmap();
    // The box size is part of the key, so the same file shown in boxes of two sizes is cached
    // twice.
    const QString key = QStringLiteral("thumb|%1|%2x%3|%4|%5|%6|%7")
                            .arg(file)
                            .arg(box.width())
                            .arg(box.height())
                            .arg(qulonglong(st.st_ino))
                            .arg(qlonglong(st.st_size))
                            .arg(qlonglong(st.st_mtim.tv_sec))
                            .arg(qlonglong(st.st_mtim.tv_nsec));
    QPixmap pm;
    if (QPixmapCache::find(key, &pm))
        return pm;
    QImageReader r(file);
    r.setDecideFormatFromContent(true);
    const QSize full = r.size();
    // Only shrinks. A 640x480 shot in a 160x120 box is read at 160x120, while a 100x80 shot is
    // read at full size and left small.
    if (full.isValid() && (full.width() > box.width() || full.height() > box.height()))
        r.setScaledSize(full.scaled(box, Qt::KeepAspectRatio));
    pm = QPixmap::fromImage(r.read());
    // Null pixmaps are not cached, so a file that failed to decode is tried again on the next
    // paging.
    if (!pm.isNull())
        QPixmapCache::insert(key, pm);
    return pm;
}

// Steps 2 to 4 of showing a title's pictures, for the game list and the catalog alike.
void ShowPictures(TMainForm *f, const QString &code, const QString &name, const QString &file)
{
    // The Tag is read first because it chooses which file the caller built. Tag -1 means the
    // cover: Prev is disabled, and Next is enabled only if screenshot 0 exists.
    TImage *art = Art(f);
    const int tag = Tag(art);
    art->setProperty("ArtCode", code);
    art->setProperty("ArtName", name);
    f->ShowArtProc(file);
    if (IsChecked(f, "chkShowScr"))
        f->ShowScr(code, name);
    f->btnImgPrev->setEnabled(tag != -1);
    f->btnImgNext->setEnabled(QFileInfo::exists(ScreenshotPath(code, name, tag + 1)));
}

// The cover column of the game list ("P"), -1 when the list has none.
int CoverColumn(const TListModel *m)
{
    // Matches the caption "P" exactly and returns the first such column.
    const QVector<TListColumn> &cols = m->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].caption == QLatin1String("P"))
            return i;
    return -1;
}

// The big picture fitted to the room the page leaves it: the height rule of the settings first,
// then no bigger than the label the layout gives it (ratio kept), so the thumbnails and buttons
// below never cover it. Before the window is shown there is no room to measure: the rule alone.
void LayOutArt(TMainForm *f)
{
    // Worked case: a rule box of 300x400 in a 300x200 label becomes 150x200. Before the window is
    // shown, the room is not measured and the rule box stays as it is.
    TImage *art = Art(f);
    const QImage img = art->property("ArtImage").value<QImage>();
    if (img.isNull())
        return;
    // max keeps the height at least 1, so the box is never empty even if the height rule returns
    // 0.
    const int h = std::max(1, ArtHeight(SpinValue(f, "edtArtHeight", MaxArtHeight), img.width(), img.height()));
    QSize box(ArtLayoutWidth, h);
    const QSize room = art->contentsRect().size();
    if (art->isVisible() && !room.isEmpty() && (box.width() > room.width() || box.height() > room.height()))
        box = box.scaled(room, Qt::KeepAspectRatio).expandedTo(QSize(1, 1));
    // With chkArtProp unchecked, the image is stretched to fill the whole box.
    const Qt::AspectRatioMode mode = IsChecked(f, "chkArtProp") ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio;
    art->setPixmap(QPixmap::fromImage(img.scaled(box, mode, Qt::SmoothTransformation)));
}

void ClearArt(TImage *art)
{
    // The stored image is dropped too, so a later resize event finds nothing to lay out instead of
    // bringing back the old picture.
    art->clear();
    art->setProperty("ArtImage", QVariant());
}

// Lays the big picture out again whenever its label changes size (window resized, strip shown).
class TArtFitter : public QObject {
public:
    // Parented to the picture label, so it lives and dies with the widget it watches.
    TArtFitter(TMainForm *f, QObject *parent) : QObject(parent), f_(f) {}
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Resize || e->type() == QEvent::Show)
            LayOutArt(f_);
        // Returns false so the label still gets every resize and show event itself.
        return false;
    }

private:
    TMainForm *f_;
};

} // namespace


// Shared by the title editor and the catalog cover run. Quality falls back to 75 and smoothing to
// off when their controls are missing.
JpegOptions ArtJpegOptions(const TMainForm *f)
{
    JpegOptions o;
    o.quality = SpinValue(f, "edtImgLvlCompress", 75);
    o.smooth = IsChecked(f, "chkImgSmooth");
    return o;
}

// Each button passes itself, so btnImgClick can tell Next from Prev by its Tag. Each thumbnail is
// captured by value for its own click handler.
void TMainForm::wireArt()
{
    connect(btnImgPrev, &QPushButton::clicked, this, [this] { btnImgClick(btnImgPrev); });
    connect(btnImgNext, &QPushButton::clicked, this, [this] { btnImgClick(btnImgNext); });
    for (int i = 0; i < StripPlaces; ++i) {
        TImage *t = Thumb(this, i);
        connect(t, &TImage::clicked, this, [this, t] { imgScrClick(t); });
    }
    if (auto *b = control<QPushButton>(QStringLiteral("btnGetCatArt")))
        connect(b, &QPushButton::clicked, this, &TMainForm::btnGetCatArtClick);
    if (auto *a = findChild<QAction *>(QStringLiteral("mnuEdit")))
        connect(a, &QAction::triggered, this, &TMainForm::EditTitle);
    // The fitter's parent is the label, so nothing else has to delete it.
    Art(this)->installEventFilter(new TArtFitter(this, Art(this)));
}

// ArtFile is stored even when the file is missing, so ResizeArt later retries the same path. The
// "jpeg" hint is overridden by content detection, so other formats load as well.
void TMainForm::ShowArtProc(const QString &file)
{
    Guard("ShowArtProc", [&] {
        TImage *art = Art(this);
        art->setProperty("ArtFile", file);
        if (!QFileInfo::exists(file)) {
            ClearArt(art);
            art->setVisible(false);
            return;
        }
        QImageReader r(file, "jpeg");
        r.setDecideFormatFromContent(true);
        const QImage img = r.read();
        // A read failure hides the label and throws through Guard with the reader's error text.
        if (img.isNull()) {
            ClearArt(art);
            art->setVisible(false);
            throw EVantorel(QCoreApplication::translate("TMainForm", "не удалось показать картинку %1 (%2)").arg(file, r.errorString()));
        }
        art->setProperty("ArtImage", img);
        art->setVisible(true);
        LayOutArt(this);
    });
}

// Starts at the cover: Tag -1 makes ArtFile pick the cover and disables Prev.
void TMainForm::ShowArt()
{
    SetTag(Art(this), -1);
    ShowArt(false);
}

// Does nothing unless a game row is selected, tsMain is the current tab, and btnHide reads "->".
void TMainForm::ShowArt(bool screenshot)
{
    Guard("ShowArt", [&] {
        const QModelIndex cur = SelectedGame(this);
        if (!cur.isValid() || tpMain->currentWidget() != tsMain || btnHide->text() != QLatin1String("->"))
            return;
        const TListRow &r = gamesModel->row(cur.row());
        const QString code = SysCode(r.platform);
        QString name = r.cells.value(0);
        // When not in archive mode, the title's name comes from games_7z for the same id and
        // platform. A missing row gives an empty name.
        if (!rbArchive->isChecked()) {
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z WHERE id = ? AND platform = ?"),
                                              {r.rec.id.toLongLong(), r.platform});
            name = t.Eof() ? QString() : t.FieldAsString(0);
        }
        name = SafeFileName(name);
        // The current Tag selects the screenshot number when screenshot is true.
        ShowPictures(this, code, name, ArtFile(code, name, screenshot, Tag(Art(this))));
    });
}

void TMainForm::ShowArtCat(const QModelIndex &node)
{
    SetTag(Art(this), -1);
    ShowArtCat(false, node);
}

// Catalog nodes carry platform, name and region in their roles. The cover path depends on the
// region, and screenshots depend only on the Tag.
void TMainForm::ShowArtCat(bool screenshot, const QModelIndex &node)
{
    Guard("ShowArtCat", [&] {
        if (tpMain->currentWidget() != tsMain || !node.isValid())
            return;
        const QModelIndex n = node.siblingAtColumn(0);
        const QString code = SysCode(n.data(CatPlatformRole).toInt());
        const QString name = SafeFileName(n.data(CatNameRole).toString());
        const QString file = screenshot ? ScreenshotPath(code, name, Tag(Art(this)))
                                        : CatalogArtPath(code, name, n.data(CatRegionRole).toString());
        ShowPictures(this, code, name, file);
    });
}

// PlanStrip decides each place from the chosen place count, the number of screenshots and the
// current Tag. Untouched places keep their pixmap, so paging by one reloads only what changed.
void TMainForm::ShowScr(const QString &code, const QString &name)
{
    Guard("ShowScr", [&] {
        const TStripPlan plan = PlanStrip(StripPlacesChosen(this), CountScreenshots(code, name), Tag(Art(this)));
        for (int i = 0; i < StripPlaces; ++i) {
            TImage *t = Thumb(this, i);
            const int n = plan.place[i];
            if (n == StripUntouched)
                continue;
            if (n == StripEmpty) {
                t->clear();
                SetTag(t, -1);
                continue;
            }
            const QPixmap pm = LoadThumb(ScreenshotPath(code, name, n), t->size());
            t->setPixmap(pm);
            // A shot that fails to load gets Tag -1, so clicking it does nothing.
            SetTag(t, pm.isNull() ? -1 : n);
        }
    });
}

// Places 3 and up follow visible; places 0 to 2 appear only in six-place mode. In three-place
// mode, therefore, places 3 to 5 are the ones shown.
void TMainForm::SetScrVisible(bool visible)
{
    Guard("SetScrVisible", [&] {
        const bool six = StripPlacesChosen(this) == 6;
        for (int i = 0; i < StripPlaces; ++i)
            Thumb(this, i)->setVisible(i >= 3 ? visible : visible && six);
        btnImgPrev->setVisible(visible);
        btnImgNext->setVisible(visible);
    });
}

// Reads the file from disk again through ShowArtProc. After CleanImages, ArtFile is empty and
// nothing happens.
void TMainForm::ResizeArt()
{
    // The proportion or the height limit changed: the picture shown is laid out again.
    const QString file = Art(this)->property("ArtFile").toString();
    if (!file.isEmpty())
        ShowArtProc(file);
}

// Every place Tag goes back to -1 and ArtFile is emptied, so a later ResizeArt has nothing to
// reload.
void TMainForm::CleanImages()
{
    Guard("CleanImages", [&] {
        for (int i = 0; i < StripPlaces; ++i) {
            Thumb(this, i)->clear();
            SetTag(Thumb(this, i), -1);
        }
        TImage *art = Art(this);
        ClearArt(art);
        art->setProperty("ArtFile", QString());
        btnImgPrev->setEnabled(false);
        btnImgNext->setEnabled(false);
    });
}

// Tag 1 marks Next. For example, cover -1 goes Next to screenshot 0; Prev from 0 goes back to -1
// and shows the cover; Prev at -1 stays at -1. ShowPictures then sets both buttons again from the
// new Tag.
void TMainForm::btnImgClick(QPushButton *button)
{
    Guard("btnImgClick", [&] {
        TImage *art = Art(this);
        int tag = Tag(art);
        bool screenshot = true;
        // Prev is enabled at once, since moving forward always leaves something to go back to.
        if (Tag(button) == 1) {
            btnImgPrev->setEnabled(true);
            ++tag;
        } else {
            tag = std::max(-1, tag - 1);
            screenshot = tag >= 0;
        }
        SetTag(art, tag);
        if (catalogMode())
            ShowArtCat(screenshot, vtCat->currentIndex());
        else
            ShowArt(screenshot);
    });
}

// Clicking a thumbnail puts its screenshot number in the big picture's Tag, so later Prev and Next
// paging continues from that shot.
void TMainForm::imgScrClick(QWidget *thumb)
{
    const int n = Tag(thumb);
    if (n < 0)
        return; // an empty place
    SetTag(Art(this), n);
    if (catalogMode())
        ShowArtCat(true, vtCat->currentIndex());
    else
        ShowArt(true);
}

// Rows out of range are ignored. For screenshots, each deleted path is reported on the status bar
// by the callback.
void TMainForm::DeleteImg(int row, bool screenshots)
{
    Guard("DeleteImg", [&] {
        if (row < 0 || row >= gamesModel->rowCount())
            return;
        const TListRow &r = gamesModel->row(row);
        const QString code = SysCode(r.platform), name = r.cells.value(0);
        if (screenshots) {
            DeleteScreenshots(code, name, [](const QString &path) { ShowStatus(QCoreApplication::translate("TMainForm", "Удален скриншот: %1").arg(path)); });
            return;
        }
        const QString path = CoverPath(code, name);
        // No cover file means nothing to do: no error and no status line.
        if (!QFileInfo::exists(path))
            return;
        ClearArt(Art(this));
        // The picture is cleared before the remove. A failed remove therefore leaves an empty
        // panel and throws.
        if (!QFile::remove(path))
            throw EVantorel(tr("не удалось удалить %1").arg(path));
        ShowStatus(tr("Удалена обложка: %1").arg(path));
        const int col = CoverColumn(gamesModel);
        // The cover column's mark is emptied only when the list has such a column.
        if (col >= 0)
            gamesModel->setText(row, col, QString());
    });
}

namespace {
// First column whose caption matches exactly, or -1 when none does.
int ColumnCaptioned(const TListModel *m, const QString &caption)
{
    const QVector<TListColumn> &cols = m->columns();
    for (int i = 0; i < cols.size(); ++i)
        if (cols[i].caption == caption)
            return i;
    return -1;
}

// The window as the title editor sees it: the game list's rows and the picture panel, whose
// names are made as the window makes them.
class TWindowTitleHost : public TTitleHost {
public:
    // Borrows the main window and never deletes it. Columns are looked up by caption on every
    // call, so a list without a given column reads empty text and ignores writes.
    explicit TWindowTitleHost(TMainForm *f) : f_(f) {}
    TListRow Row(int row) const override { return f_->gamesModel->row(row); }
    QString Cell(int row, const QString &caption) const override
    {
        const int col = ColumnCaptioned(f_->gamesModel, caption);
        return col < 0 ? QString() : f_->gamesModel->row(row).cells.value(col);
    }
    void SetCell(int row, const QString &caption, const QString &text) override
    {
        const int col = ColumnCaptioned(f_->gamesModel, caption);
        if (col >= 0)
            f_->gamesModel->setText(row, col, text);
    }
    // For the cover it calls ShowArt(), which resets to the cover of the row selected in the list,
    // not of the code and name passed in.
    void ShowPictures(const QString &code, const QString &name, bool cover) override
    {
        if (cover)
            f_->ShowArt();
        else
            f_->ShowScr(code, SafeFileName(name));
    }
    void DeleteCover(int row) override { f_->DeleteImg(row, false); }
    // the first entry (every year) is named in the interface's language: none then
    QString YearShown() const override
    {
        return f_->cbbYear && f_->cbbYear->currentIndex() > 0 ? f_->cbbYear->currentText() : QString();
    }
    JpegOptions ArtOptions() const override { return ArtJpegOptions(f_); }

private:
    TMainForm *f_;
};
} // namespace

// Builds the editor over the real window through TWindowTitleHost. The other constructor gets the
// host, the window and the row.
TEditForm::TEditForm(TMainForm *main, int row) : TEditForm(std::make_unique<TWindowTitleHost>(main), main, row)
{
}

// Works only in archive mode and with a selected row. The form lives on the stack until RunForm
// returns.
void TMainForm::EditTitle()
{
    Guard("EditTitle", [&] {
        if (!rbArchive->isChecked())
            return;
        const QModelIndex cur = SelectedGame(this);
        if (!cur.isValid())
            return;
        TEditForm form(this, cur.row());
        RunForm(form);
    });
}

// StopFlag is cleared before any check, so a run started after a stop is not cancelled at once.
void TMainForm::btnGetCatArtClick()
{
    Guard("btnGetCatArtClick", [&] {
        StopFlag = false;
        QVector<TCatBox> boxes;
        auto *group = control<QGroupBox>(QStringLiteral("grpScarSys"));
        int checked = 0;
        if (group) {
            for (QCheckBox *c : group->findChildren<QCheckBox *>()) {
                // Boxes tagged 0 or lower are skipped. Every platform box is passed with its
                // checked state, and at least one must be checked.
                if (Tag(c) <= 0)
                    continue; // "Все"
                boxes.append({Tag(c), c->isChecked()});
                checked += c->isChecked() ? 1 : 0;
            }
        }
        if (checked == 0) {
            ShowMsg(QCoreApplication::translate("TMainForm", "Выберите системы!"), QCoreApplication::translate("TMainForm", "Системы"), MB_ICONWARNING);
            return;
        }
        if (!AskYesNo(QCoreApplication::translate("TMainForm", "Получить обложки для каталога ?"), QCoreApplication::translate("TMainForm", "Обложки для каталога")))
            return;
        TCatSteps steps;
        // Busy from the run's first step to its end; a run that ends without either leaves
        // busy mode when its thread has ended.
        auto busy = std::make_shared<std::optional<TBusy>>();
        steps.begin = [this, busy](int n) {
            busy->emplace();
            prbBar2->setMaximum(n);
            prbBar2->setValue(0);
        };
        steps.rows = [this](int n) {
            prbBar->setMaximum(n);
            prbBar->setValue(0);
            if (taskbar)
                taskbar->setProgress(0, n);
        };
        steps.row = [this](int platform, const QString &name, int count, int index) {
            lblInfo->setText(SysName(platform) + QStringLiteral("\r\n") + name + QStringLiteral("\r\n") + QStringLiteral("[")
                             + QString::number(count) + QStringLiteral(" / ") + QString::number(index) + QStringLiteral("]"));
            ShowStatus(QString::number(count) + QStringLiteral(" / ") + QString::number(index));
            prbBar->setValue(index);
            if (taskbar)
                taskbar->setProgress(index, count);
        };
        // Clamped to the maximum, so a box count past the one announced by begin cannot overrun
        // the bar.
        steps.boxDone = [this](int box) { prbBar2->setValue(std::min(box, prbBar2->maximum())); };
        steps.finish = [this, busy](int fetched, int present) {
            busy->reset();
            if (taskbar)
                taskbar->setProgress(0, 0);
            ShowMsg(tr("ПОЛУЧЕНО: %1\r\nСУЩЕСТВУЕТ: %2").arg(fetched).arg(present),
                    QCoreApplication::translate("TMainForm", "ОТЧЕТ (обложки для каталога)"), MB_ICONINFORMATION);
        };
        steps.failed = [busy](const QString &message) {
            busy->reset();
            LogError(QStringLiteral("btnGetCatArtClick: ") + message);
        };
        // The worker gets the BoxArt host address at start. deleteLater on finished frees it once
        // its thread has ended.
        auto *worker = new TCat(this, boxes, HostAddress(Host::BoxArt), ArtJpegOptions(this), steps);
        connect(worker, &QThread::finished, this, [busy] { busy->reset(); });
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        worker->Start();
    });
}
