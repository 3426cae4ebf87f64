/*
 * The title editor dialog. The constructor reads one game-list row through TTitleHost and builds
 * three groups: cover, year and publisher, and screenshots. Most buttons reach btnClick, which
 * picks the action by the integer "Tag" property each button was given; the link button has its
 * own handler. Picture changes go to disk through the Artwork helpers at once, and then host_ is
 * told to redraw the main window's pictures or cells. FormClose runs only once, whether the dialog
 * ends by closeEvent or by done.
 */
#include "frmEdit.h"
#include "Func.h"
#include "browse/ListModel.h"
#include "catalog/Catalog.h"
#include "metadata/ArtView.h"
#include "shell/Browser.h"
#include "metadata/Artwork.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"
#include "update/Http.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QPainter>
#include <QDir>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

namespace {

constexpr QSize ThumbSize(100, 85);

// The tag is stored as a dynamic property and read back in btnClick's switch; an empty hint leaves
// the button without a tooltip.
QPushButton *Button(QWidget *parent, const char *name, const QString &caption, const QString &hint, int tag)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setProperty("Tag", tag);
    return b;
}

QString FileFilter()
{
    return QStringLiteral("JPG/PNG files (*.jpg *.png *.JPG *.PNG)");
}

QString FileCaption()
{
    return QStringLiteral("Please select JPEG/PNG file");
}

// One box per failed picture: what failed, then why and what to do.
void ConversionFailed(const QString &target, const QString &why)
{
    // The target path is on the first line; the reason is appended after ": " only when the
    // converter gave one.
    QString text = QCoreApplication::translate("TEditForm", "%1\r\nОшибка преобразования").arg(target);
    if (!why.isEmpty())
        text += QStringLiteral(": ") + why;
    ShowMsg(text, QCoreApplication::translate("TEditForm", "ОШИБКА"), MB_ICONERROR);
}

} // namespace

TEditForm::TEditForm(std::unique_ptr<TTitleHost> host, QWidget *parent, int row)
    : QDialog(parent), host_(std::move(host)), row_(row)
{
    setObjectName(QStringLiteral("EditForm"));
    // Only a title bar and a close button: CustomizeWindowHint drops the minimize and maximize
    // buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);
    // The row is read once; platform, id, system code and name (the first cell) are kept for the
    // dialog's life, and every cover and screenshot path is built from code_ and name_.
    const TListRow r = host_->Row(row_);
    platform_ = r.platform;
    id_ = r.rec.id;
    code_ = SysCode(platform_);
    name_ = r.cells.value(0);

    auto *v = new QVBoxLayout(this);

    grpArt = new QGroupBox(tr("Обложка"), this);
    grpArt->setObjectName(QStringLiteral("grpArt"));
    auto *av = new QHBoxLayout(grpArt);
    btnArtGoogle = Button(grpArt, "btnArtGoogle", QStringLiteral("Google"), tr("Найти обложки в google"), 5);
    btnArt = Button(grpArt, "btnArt", tr("Файл"), tr("Получить обложку из файла (jpg,png)"), 2);
    btnArtHTTP = Button(grpArt, "btnArtHTTP", tr("Ссылка"), tr("Получить обложку по ссылке"), 0);
    // This button is left out of the btnClick loop below and has its own handler, so its Tag is
    // cleared.
    btnArtHTTP->setProperty("Tag", QVariant());
    edtArtHTTP = new QLineEdit(QStringLiteral("http://"), grpArt);
    edtArtHTTP->setObjectName(QStringLiteral("edtArtHTTP"));
    edtArtHTTP->setMinimumWidth(180); // a link must stay readable beside the buttons
    btnPaste = Button(grpArt, "btnPaste", QStringLiteral("P"), tr("Вставить из буфера обмена"), 4);
    btnKillArt = Button(grpArt, "btnKillArt", tr("Удалить"), tr("Удалить обложку"), 6);
    for (QWidget *w : std::initializer_list<QWidget *>{btnArtGoogle, btnArt, btnArtHTTP, edtArtHTTP, btnPaste, btnKillArt})
        av->addWidget(w);
    av->setStretchFactor(edtArtHTTP, 1);
    v->addWidget(grpArt);

    grpInfo = new QGroupBox(tr("Информация"), this);
    grpInfo->setObjectName(QStringLiteral("grpInfo"));
    auto *iv = new QGridLayout(grpInfo);
    edtName = new QLineEdit(grpInfo);
    edtName->setObjectName(QStringLiteral("edtName"));
    edtName->setReadOnly(true);
    edtYear = new QLineEdit(grpInfo);
    edtYear->setObjectName(QStringLiteral("edtYear"));
    cbbPublisher = new QComboBox(grpInfo);
    cbbPublisher->setObjectName(QStringLiteral("cbbPublisher"));
    // Editable, so a publisher that is not in the list can be typed; save stores currentText().
    cbbPublisher->setEditable(true);
    btnSave = Button(grpInfo, "btnSave", tr("Сохранить"), tr("Сохранить информацию"), 0);
    btnCancel = Button(grpInfo, "btnCancel", tr("Отмена"), QString(), 1);
    iv->addWidget(new QLabel(tr("Имя:"), grpInfo), 0, 0);
    iv->addWidget(edtName, 0, 1, 1, 3);
    iv->addWidget(new QLabel(tr("Год:"), grpInfo), 1, 0);
    iv->addWidget(edtYear, 1, 1);
    iv->addWidget(new QLabel(tr("Издатель:"), grpInfo), 2, 0);
    iv->addWidget(cbbPublisher, 2, 1, 1, 3);
    auto *bh = new QHBoxLayout;
    bh->addStretch(1);
    bh->addWidget(btnSave);
    bh->addWidget(btnCancel);
    iv->addLayout(bh, 3, 0, 1, 4);
    v->addWidget(grpInfo);

    grpScr = new QGroupBox(tr("Скриншоты"), this);
    grpScr->setObjectName(QStringLiteral("grpScr"));
    auto *sv = new QVBoxLayout(grpScr);
    lvScr = new QListWidget(grpScr);
    lvScr->setObjectName(QStringLiteral("lvScr"));
    lvScr->setViewMode(QListView::IconMode);
    lvScr->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvScr->setIconSize(ThumbSize);
    // Each grid cell is the thumbnail height plus two text lines for wrapped file names plus 6 px.
    // For example, a font height of 16 gives 85 + 32 + 6 = 123.
    lvScr->setGridSize(QSize(105, ThumbSize.height() + 2 * fontMetrics().height() + 6));
    lvScr->setResizeMode(QListView::Adjust);
    lvScr->setMovement(QListView::Static);
    lvScr->setWordWrap(true);
    lvScr->setMinimumSize(460, 230);
    lvScr->setToolTip(tr("Удерживайте Ctrl для выделения нескольких скриншотов"));
    sv->addWidget(lvScr, 1);
    auto *sh = new QHBoxLayout;
    btnScrKill = Button(grpScr, "btnScrKill", tr("Удалить"), tr("Удалить выделенные скриншоты"), 7);
    btnScrAdd = Button(grpScr, "btnScrAdd", tr("Добавить"), tr("Добавить скриншот(ы)"), 8);
    btnScrLeft = Button(grpScr, "btnScrLeft", QStringLiteral("<-"), tr("Переместить назад"), 9);
    btnScrRight = Button(grpScr, "btnScrRight", QStringLiteral("->"), tr("Переместить вперед"), 10);
    btnScrShow = Button(grpScr, "btnScrShow", tr("Открыть"),
                        tr("Открыть изображение в просмотрщике по умолчанию"), 11);
    for (QPushButton *b : {btnScrKill, btnScrAdd, btnScrLeft, btnScrRight, btnScrShow})
        sh->addWidget(b);
    sv->addLayout(sh);
    v->addWidget(grpScr, 1);

    // Each lambda passes its own button, so btnClick can read that button's tag.
    for (QPushButton *b : {btnArtGoogle, btnArt, btnPaste, btnKillArt, btnSave, btnCancel, btnScrKill, btnScrAdd,
                           btnScrLeft, btnScrRight, btnScrShow})
        connect(b, &QPushButton::clicked, this, [this, b] { btnClick(b); });
    connect(btnArtHTTP, &QPushButton::clicked, this, &TEditForm::btnArtHTTPClick);

    // Opening.
    FillPublishers();
    edtName->setText(name_);
    setWindowTitle(name_);
    edtYear->setText(host_->Cell(row_, QStringLiteral("Год")));
    cbbPublisher->setCurrentText(host_->Cell(row_, QStringLiteral("Издатель / Разработчик")));
    // Delete-cover is enabled only when the cover file exists on disk.
    btnKillArt->setEnabled(QFileInfo::exists(coverPath()));
    ShowScrEdit();
    if (lvScr->count() > 0)
        lvScr->item(0)->setSelected(true);
    resize(500, 560);
}

QString TEditForm::coverPath() const
{
    return CoverPath(code_, name_);
}

void TEditForm::FillPublishers()
{
    Guard("GetPublisher", [&] {
        // The publisher list of the titles of this platform (and of the year the main list shows).
        QString cond = QStringLiteral(" AND platform = ") + QString::number(platform_);
        const QString year = host_->YearShown();
        // "Все" stands for all years, so it adds no year condition, just as an empty year does.
        if (!year.isEmpty() && year != QStringLiteral("Все"))
            cond += QStringLiteral(" AND year = ") + QuotedStr(year);
        TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT DISTINCT publisher FROM games_7z WHERE publisher <> ''")
                                          + cond + QStringLiteral(" ORDER BY publisher"));
        std::set<QString> names;
        for (; !t.Eof(); t.Next()) {
            const QString p = t.FieldAsString(0);
            // A combined entry "Alpha / Beta" adds both "Alpha" and "Beta". The std::set removes
            // duplicates across rows and keeps the names sorted.
            const qsizetype cut = p.indexOf(QLatin1String(" / "));
            if (cut < 0) {
                names.insert(p);
            } else {
                names.insert(p.left(cut).trimmed());
                names.insert(p.mid(cut + 3).trimmed());
            }
        }
        cbbPublisher->clear();
        // The empty first item lets the publisher be cleared.
        cbbPublisher->addItem(QString());
        for (const QString &n : names)
            cbbPublisher->addItem(n);
    });
}

bool TEditForm::lvScrCompare(const QString &a, const QString &b) const
{
    return ScreenshotNumber(a, name_) < ScreenshotNumber(b, name_);
}

void TEditForm::ShowScrEdit()
{
    Guard("ShowScrEdit", [&] {
        lvScr->clear();
        QStringList files = ScreenshotFiles(code_, name_);
        // stable_sort keeps ScreenshotFiles' order for captions whose numbers compare equal.
        std::stable_sort(files.begin(), files.end(), [this](const QString &a, const QString &b) { return lvScrCompare(a, b); });
        // The folder is taken from the path of screenshot 0, so each file name is joined to the
        // same directory.
        const QString dir = QFileInfo(ScreenshotPath(code_, name_, 0)).path() + QLatin1Char('/');
        for (const QString &file : files) {
            // The "jpeg" hint is overridden by the content check, so PNG files still load.
            QImageReader r(dir + file, "jpeg");
            r.setDecideFormatFromContent(true);
            const QSize full = r.size();
            if (full.isValid())
                r.setScaledSize(full.scaled(ThumbSize, Qt::KeepAspectRatio));
            // An unreadable file still gets a transparent icon, so its item and caption remain in
            // the list.
            QPixmap icon(ThumbSize);
            icon.fill(Qt::transparent);
            const QImage img = r.read();
            if (!img.isNull()) {
                QPainter p(&icon);
                p.drawImage((ThumbSize.width() - img.width()) / 2, (ThumbSize.height() - img.height()) / 2, img);
            }
            lvScr->addItem(new QListWidgetItem(QIcon(icon), file));
        }
        const bool any = !files.isEmpty();
        // Add stays enabled; delete, move and open need at least one screenshot.
        for (QPushButton *b : {btnScrKill, btnScrRight, btnScrLeft, btnScrShow})
            b->setEnabled(any);
        grpScr->setTitle(tr("Скриншоты (%1)").arg(files.size()));
    });
}

QStringList TEditForm::ListedFiles() const
{
    QStringList out;
    for (int i = 0; i < lvScr->count(); ++i)
        out << lvScr->item(i)->text();
    return out;
}

QSet<int> TEditForm::SelectedRows() const
{
    QSet<int> out;
    for (int i = 0; i < lvScr->count(); ++i)
        if (lvScr->item(i)->isSelected())
            out.insert(i);
    return out;
}

void TEditForm::RefreshScreenshots(int selectNumber)
{
    // The main window is redrawn first; ShowScrEdit then rebuilds the list and drops any
    // selection, and the item whose number equals selectNumber is selected again.
    host_->ShowPictures(code_, name_, false);
    ShowScrEdit();
    for (int i = 0; i < lvScr->count(); ++i)
        if (ScreenshotNumber(lvScr->item(i)->text(), name_) == selectNumber) {
            lvScr->setCurrentItem(lvScr->item(i));
            lvScr->item(i)->setSelected(true);
        }
}

void TEditForm::CoverStored()
{
    // Marks the row's "P" column "Y" and enables delete only if the converted cover really exists.
    host_->ShowPictures(code_, name_, true);
    host_->SetCell(row_, QStringLiteral("P"), QStringLiteral("Y"));
    btnKillArt->setEnabled(QFileInfo::exists(coverPath()));
}

QString TEditForm::StageChosenFile(const QString &file) const
{
    // The suffix is kept but lower-cased: "Shot.PNG" is staged as TEMP/img_file.png. An earlier
    // staged file is removed because QFile::copy does not overwrite.
    const QString staged = AppDir + QStringLiteral("TEMP/img_file.") + QFileInfo(file).suffix().toLower();
    QDir().mkpath(AppDir + QStringLiteral("TEMP"));
    if (QFileInfo::exists(staged))
        QFile::remove(staged);
    if (!QFile::copy(file, staged))
        throw EVantorel(tr("не удалось прочитать %1").arg(file));
    return staged;
}

void TEditForm::btnClick(QPushButton *button)
{
    Guard("btnClick", [&] {
        switch (button->property("Tag").toInt()) {
        case 0: { // save
            // The database gets the texts as typed, and the main list gets them trimmed.
            SaveTitleInfo(platform_, id_, edtYear->text(), cbbPublisher->currentText());
            host_->SetCell(row_, QStringLiteral("Год"), edtYear->text().trimmed());
            host_->SetCell(row_, QStringLiteral("Издатель / Разработчик"), cbbPublisher->currentText().trimmed());
            accept();
            break;
        }
        case 1:
            reject();
            break;
        case 2: { // cover from a file
            const QString file = AskOpenFile(this, FileCaption(), QString(), FileFilter());
            if (file.isEmpty())
                return;
            const QString cover = coverPath();
            QString why;
            const bool stored = JPGResize(StageChosenFile(file), cover, host_->ArtOptions(), &why);
            // The cover counts as stored only if the conversion reports success and the file is on
            // disk.
            if (!stored || !QFileInfo::exists(cover)) {
                ConversionFailed(cover, why);
                return;
            }
            CoverStored();
            break;
        }
        case 4:
            edtArtHTTP->setText(QApplication::clipboard()->text().trimmed());
            break;
        case 5:
            // The search is built from the image-search host, the platform's name and the title
            // name from edtName; TolerantMode accepts spaces and other unescaped characters.
            OpenInBrowser(QUrl(ImageSearchUrl(HostAddress(Host::ImageSearch), SysName(platform_), edtName->text()),
                                QUrl::TolerantMode));
            break;
        case 6:
            if (!AskYesNo(tr("%1\r\nУдалить обложку ?").arg(name_), tr("Удаление обложки")))
                return;
            host_->DeleteCover(row_);
            btnKillArt->setEnabled(false);
            break;
        case 7:
            if (!AskYesNo(tr("%1\r\nУдалить скриншот(ы) ?").arg(name_),
                          tr("Удаление скриншотов")))
                return;
            // The captions and selected row indexes go together, so the helper can map rows to
            // files before it renumbers.
            DeleteAndRenumber(code_, name_, ListedFiles(), SelectedRows());
            RefreshScreenshots();
            break;
        case 8: { // add a screenshot
            const QString file = AskOpenFile(this, FileCaption(), QString(), FileFilter());
            if (file.isEmpty())
                return;
            // The first free number, not the count: with a gap the count names a picture that exists.
            const int n = FirstFreeScreenshot(code_, name_);
            const QString target = ScreenshotPath(code_, name_, n);
            QString why;
            // Here success is judged only by whether the target file exists afterwards.
            JPGResize(StageChosenFile(file), target, host_->ArtOptions(), &why);
            if (!QFileInfo::exists(target)) {
                ConversionFailed(target, why);
                return;
            }
            RefreshScreenshots(n);
            break;
        }
        case 9:
        case 10: { // move back / forward
            // QSet has no order, so one selected row is taken with begin() and several rows are
            // refused.
            const QSet<int> sel = SelectedRows();
            if (sel.isEmpty())
                return;
            if (sel.size() > 1) {
                ShowMsg(tr("Нельзя выделять несколько скриншотов при перемещении !"), tr("Внимание"),
                        MB_ICONWARNING);
                return;
            }
            // The neighbour in the list: numbers may have gaps, so n - 1 or n + 1 may not exist.
            const int row = *sel.begin();
            const int other = button->property("Tag").toInt() == 9 ? row - 1 : row + 1;
            if (other < 0 || other >= lvScr->count())
                return;
            const int n = ScreenshotNumber(lvScr->item(row)->text(), name_);
            const int partner = ScreenshotNumber(lvScr->item(other)->text(), name_);
            if (n < 0 || partner < 0)
                return;
            // The two pictures trade numbers, so the moved picture now has the partner's number,
            // and selecting that number keeps it selected. For example, with numbers 1, 3, 4 and
            // row 1 (number 3) moved back, numbers 3 and 1 swap and number 1 is selected.
            SwapScreenshots(code_, name_, n, partner);
            RefreshScreenshots(partner);
            break;
        }
        case 11: {
            const QSet<int> sel = SelectedRows();
            if (sel.isEmpty())
                return;
            const QString dir = QFileInfo(ScreenshotPath(code_, name_, 0)).path() + QLatin1Char('/');
            // With several rows selected, the lowest row index is opened.
            OpenInBrowser(QUrl::fromLocalFile(dir + lvScr->item(*std::min_element(sel.begin(), sel.end()))->text()));
            break;
        }
        default:
            break;
        }
    });
}

void TEditForm::btnArtHTTPClick()
{
    Guard("TEditForm.btnArtHTTPClick", [&] {
        const QString link = edtArtHTTP->text().trimmed();
        const QString temp = LinkTempFile(link);
        // The second method is tried only when the first one fails.
        bool received = GetFile(link, temp);
        if (!received)
            received = GetFileMem(link, temp);
        if (!received) {
            ShowMsg(tr("Файл не получен"), tr("ОШИБКА"), MB_ICONERROR);
        } else {
            // The old cover is replaced only by a picture that converted: an HTML page loses nothing.
            const QString cover = coverPath();
            QString why;
            if (JPGResize(temp, cover, host_->ArtOptions(), &why) && QFileInfo::exists(cover)) {
                CoverStored();
                ShowMsg(tr("Обложка успешно получена"), tr("Получение обложки"), MB_ICONINFORMATION);
                // Brings the editor back to the front after the message box.
                activateWindow();
            } else {
                ConversionFailed(cover, why);
            }
        }
        // The fetched file, also under the name its content gave it.
        const QFileInfo fi(temp);
        // Cleanup runs whatever the outcome. For a temp file dir/abc.dat it also removes
        // dir/abc.jpg, abc.png and abc.gif.
        QFile::remove(temp);
        for (const char *ext : {".jpg", ".png", ".gif"})
            QFile::remove(fi.path() + QLatin1Char('/') + fi.completeBaseName() + QLatin1String(ext));
    });
}

void TEditForm::FormClose()
{
    // A closing can pass through both closeEvent and done (QDialog's close handling rejects, which
    // calls done), so closed_ keeps this to one run.
    if (closed_)
        return;
    closed_ = true;
    lvScr->clear(); // the thumbnails go with their items
}

void TEditForm::closeEvent(QCloseEvent *event)
{
    FormClose();
    QDialog::closeEvent(event);
}

void TEditForm::done(int result)
{
    FormClose();
    QDialog::done(result);
}
