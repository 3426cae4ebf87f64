// Settings: loading a profile into the window and writing each option the moment it changes.
#include "Func.h"
#include "frmMain.h"
#include "archive/Extract.h"
#include "browse/ShowFiles.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Widgets.h"
#include "shell/QtTranslation.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QCompleter>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QTreeWidget>

namespace {

QString S() { return SettingsSection(); }

void Write(const QString &key, const QString &value)
{
    // Without a settings file the write is silently dropped.
    if (SettingsFile)
        SettingsFile->WriteString(S(), key, value);
}

// The catalog tree's default row height.
class TRowHeightDelegate : public QStyledItemDelegate {
public:
    TRowHeightDelegate(int height, QObject *parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        // Rows are at least height_ tall, and a taller natural height is kept.
        s.setHeight(std::max(height_, s.height()));
        return s;
    }
private:
    int height_;
};

// Search boxes: with the log on they drop down the logged terms; with it off they are plain edit boxes.
void SetSearchBoxStyle(QComboBox *box, bool logged, bool dropDown, bool complete)
{
    // With the log off, the box's terms and text are emptied, the completer is removed, the
    // drop-down arrow is hidden by the style sheet, and "plainEdit" is set.
    if (!logged) {
        box->clear();
        box->clearEditText();
        box->setCompleter(nullptr);
        box->setStyleSheet(QStringLiteral("QComboBox::drop-down { width: 0px; border: none; } QComboBox::down-arrow { image: none; }"));
        box->setProperty("plainEdit", true);
        return;
    }
    box->setStyleSheet(QString());
    box->setProperty("plainEdit", false);
    // Log on with neither option: the arrow shows again but nothing completes.
    if (!dropDown && !complete) {
        box->setCompleter(nullptr);
        return;
    }
    // One completer per box, set up again on each switch: a new one each time would stay as a child of the box.
    auto *c = box->findChild<QCompleter *>(QStringLiteral("cmpSearchLog"), Qt::FindDirectChildrenOnly);
    if (!c) {
        // The completer runs on the box's own model, so it offers the same logged terms the box
        // holds.
        c = new QCompleter(box->model(), box);
        c->setObjectName(QStringLiteral("cmpSearchLog"));
    }
    c->setCaseSensitivity(Qt::CaseInsensitive);
    // With both options on, the popup is used.
    c->setCompletionMode(dropDown ? QCompleter::PopupCompletion : QCompleter::InlineCompletion);
    box->setCompleter(c);
}

// Places the window inside its screen's available area (Part of the start; see StartGeometry).
void FitToScreen(TMainForm *f)
{
    QScreen *scr = f->screen();
    // The frame's extra size is known only once the window is visible, so it is counted as zero
    // before the first show.
    const QSize frame = f->isVisible() ? f->frameGeometry().size() - f->size() : QSize(0, 0);
    const QRect g = StartGeometry(f->storedSize, scr ? scr->availableGeometry() : QRect(), frame);
    // The controls' own minimum may be larger than a small screen: then the screen wins.
    f->setMinimumSize(QSize(0, 0));
    f->setMinimumSize(f->minimumSizeHint().boundedTo(g.size()));
    f->resize(g.size());
    f->move(g.topLeft());
    // closeEvent compares the size against placedSize: while they are equal it writes storedSize
    // back, not the fitted size.
    f->placedSize = f->size();
}

class TFitOnShow : public QObject {
public:
    explicit TFitOnShow(TMainForm *f) : QObject(f), f_(f) {}
    bool eventFilter(QObject *o, QEvent *e) override
    {
        // Only the first Show is handled. The window is refitted only if it has not been resized,
        // maximized or made full-screen since the first fit, and the filter then deletes itself.
        if (o == f_ && e->type() == QEvent::Show) {
            if (f_->size() == f_->placedSize && !(f_->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen)))
                FitToScreen(f_);
            deleteLater();
        }
        // Returns false so the Show event still reaches the window.
        return false;
    }

private:
    TMainForm *f_;
};
} // namespace

void TMainForm::SetListFont(int size, bool bold, const QString &face)
{
    // tvGGList is looked up by name and skipped by the null check when it is absent.
    QWidget *lists[] = {control<QTreeView>(QStringLiteral("tvGGList")), lvGames, lvFiles, vtCat};
    for (QWidget *w : lists) {
        if (!w)
            continue;
        QFont f = w->font();
        f.setFamily(face);
        f.setPointSize(size);
        f.setBold(bold);
        w->setFont(f);
    }
    // The delegate is replaced only when it is not already a TRowHeightDelegate, so repeated font
    // changes do not stack new ones. Catalog rows are at least 18 pixels high.
    if (!vtCat->itemDelegate() || !dynamic_cast<TRowHeightDelegate *>(vtCat->itemDelegate()))
        vtCat->setItemDelegate(new TRowHeightDelegate(18, vtCat));
}

void TMainForm::ApplySkin()
{
    auto *chkSkins = control<QCheckBox>(QStringLiteral("chkSkins"));
    auto *lvSkins = control<QListWidget>(QStringLiteral("lvSkins"));
    lvSkins->setEnabled(chkSkins->isChecked());
    QString sheet;
    // With skins off or no skin selected, the sheet stays empty and the application style sheet is
    // cleared.
    if (chkSkins->isChecked() && lvSkins->currentItem()) {
        QFile f(SkinFileName(AppDir, lvSkins->currentItem()->text()));
        // A skin file that cannot be opened throws, with its name and the error text.
        if (!f.open(QIODevice::ReadOnly))
            throw EVantorel(QCoreApplication::translate("TMainForm", "Не удалось прочитать %1: %2").arg(f.fileName(), f.errorString()));
        sheet = QString::fromUtf8(f.readAll());
    }
    qApp->setStyleSheet(sheet);
}

void TMainForm::ApplySearchLogOption()
{
    const bool logged = control<QCheckBox>(QStringLiteral("chkLogSearch"))->isChecked();
    const bool dropDown = control<QCheckBox>(QStringLiteral("chkLogSearchADD"))->isChecked();
    const bool complete = control<QCheckBox>(QStringLiteral("chkLogSearchAC"))->isChecked();
    for (QComboBox *box : {cbbSearch, cbbSearch2})
        SetSearchBoxStyle(box, logged, dropDown, complete);
    // With the log on, the logged terms are loaded into the boxes.
    if (logged)
        ShowLogSearch();
}

void TMainForm::ReadParams(IniFile &file, const QString &dir)
{
    Guard("ReadParams", [&] {
        // 1
        AppDir = dir;
        // ParamsLoaded stays false while loading, so chkClick, edtChange and lvSkinsSelectItem
        // write nothing back as the controls are set. It becomes true only at the end.
        ParamsLoaded = false;
        // 2: every check box of the window under its own name
        for (QCheckBox *box : findChildren<QCheckBox *>())
            if (!box->objectName().isEmpty())
                box->setChecked(file.ReadBool(S(), box->objectName(), false));
        auto chk = [this](const char *name) { return control<QCheckBox>(QLatin1String(name))->isChecked(); };
        // 3: the update check runs once the window is shown (StartUpdateCheck), once per start
        const TParams p = ReadOtherParams(file);
        // 4: skins
        InstallShippedSkins(AppDir);
        auto *lvSkins = control<QListWidget>(QStringLiteral("lvSkins"));
        lvSkins->clear();
        lvSkins->addItems(ListSkins(AppDir));
        // A stored row outside the list is ignored. Otherwise the row six below it is scrolled
        // into view when it exists, so rows under the selection show; stored row 3 of 10 scrolls
        // to row 9.
        if (p.lvSkins >= 0 && p.lvSkins < lvSkins->count()) {
            lvSkins->setCurrentRow(p.lvSkins);
            if (lvSkins->count() > 6 && p.lvSkins + 6 < lvSkins->count())
                lvSkins->scrollToItem(lvSkins->item(p.lvSkins + 6));
        }
        // Runs after the list is filled, because ApplySkin reads its current item.
        ApplySkin();
        // 5
        SortPlatformBox(cbbPlatform);
        SortPlatformBox(cbbEmuSys);
        SortPlatformBox(cbbStartPlatform);
        // 6
        for (int id = 1; id <= PlatformCount; ++id)
            if (auto *img = tsPlatforms->findChild<QLabel *>(QStringLiteral("imgSys") + SysCode(id)))
                img->setToolTip(SysInfo(id));
        // 7
        if (chk("chkMaxOnStart")) {
            // The normal geometry is set to the screen's available area before maximizing.
            if (QScreen *scr = screen())
                setGeometry(scr->availableGeometry());
            setWindowState(windowState() | Qt::WindowMaximized);
        } else {
            // A stored size larger than this screen is shown smaller, but kept in the profile
            // until the user resizes the window (closing writes it back as it was).
            storedSize = QSize(p.Width, p.Height);
            FitToScreen(this);
            if (!isVisible()) // the frame is known once the window is shown: fit again then
                installEventFilter(new TFitOnShow(this));
        }
        // 8
        control<QLineEdit>(QStringLiteral("edtKMArgs"))->setText(p.KM7zArgs.isEmpty() ? Default7zArgs() : p.KM7zArgs);
        // 9
        QStringList captions;
        for (int i = 0; i < cbbPlatform->count(); ++i)
            captions << cbbPlatform->itemText(i);
        // One index serves both boxes; when it lies beyond cbbStartPlatform's items, that box
        // falls back to 0.
        const int start = StartPlatformIndex(captions, p.cbbStartPlatform);
        cbbPlatform->setCurrentIndex(start);
        cbbStartPlatform->setCurrentIndex(start < cbbStartPlatform->count() ? start : 0);
        QStringList emuCaptions;
        for (int i = 0; i < cbbEmuSys->count(); ++i)
            emuCaptions << cbbEmuSys->itemText(i);
        const int emu = EmuSysIndex(emuCaptions, p.cbbStartPlatform);
        cbbEmuSys->setCurrentIndex(emu);
        // When no emulator caption matches, the box is left without a selection and its select
        // handler is not run.
        if (emu >= 0)
            cbbEmuSysSelect();
        // 10
        control<QRadioButton>(QStringLiteral("rbKMCompress"))->setChecked(p.KMCompress);
        // Both radio buttons are set explicitly from the one stored flag.
        control<QRadioButton>(QStringLiteral("rbKMRename"))->setChecked(!p.KMCompress);
        // 11
        control<QLineEdit>(QStringLiteral("edtHex"))->setText(p.Hex);
        control<QSpinBox>(QStringLiteral("edtImgLvlCompress"))->setValue(p.ImgLvlCompress);
        control<QSpinBox>(QStringLiteral("edtLimitScr"))->setValue(p.LimitScr);
        control<QSpinBox>(QStringLiteral("edtCDEmuTime"))->setValue(p.CDEmuTime);
        control<QLineEdit>(QStringLiteral("edtCDEmuApp"))->setText(p.CDEmuApp);
        control<QLineEdit>(QStringLiteral("edtCDEmuCMDmount"))->setText(p.CDEmuCMDmount);
        control<QLineEdit>(QStringLiteral("edtCDEmuCMDunmount"))->setText(p.CDEmuCMDunmount);
        control<QLineEdit>(QStringLiteral("edtCDEmuExts"))->setText(p.CDEmuExts);
        control<QSpinBox>(QStringLiteral("edtArtHeight"))->setValue(p.ArtHeight);
        control<QComboBox>(QStringLiteral("cbbN8Colors"))->setCurrentIndex(p.cbbN8Colors);
        control<QComboBox>(QStringLiteral("cbbMarkUncompressColor"))->setCurrentIndex(p.cbbMarkUncompressColor);
        control<QComboBox>(QStringLiteral("cbbScrNum"))->setCurrentIndex(p.cbbScrNum);
        control<QComboBox>(QStringLiteral("cbbCatRegSort"))->setCurrentIndex(p.cbbCatRegSort);
        // the profile's language (Russian when none or an unknown one is stored)
        const int language = file.ReadInteger(S(), QStringLiteral("cbbLanguage"), 0);
        // A stored index outside the code list falls back to the first code; for example 7 with
        // three codes gives codes[0].
        const QString code = LanguageCodes().value(language, LanguageCodes().first());
        control<QComboBox>(QStringLiteral("cbbLanguage"))->setCurrentIndex(LanguageCodes().indexOf(code));
        // The language is switched only when it differs from the one in use.
        if (code != CurrentLanguage())
            SetLanguage(code);
        control<QSpinBox>(QStringLiteral("edtFontSize"))->setValue(p.FontSize);
        auto *font = control<QFontComboBox>(QStringLiteral("cbbFontName"));
        font->setCurrentFont(QFont(p.FontName));
        // Later font changes read this property rather than the combo's font, so a face that is
        // not installed is not replaced by the substitute the combo shows.
        font->setProperty("FontName", p.FontName); // the face asked for, even when it is not installed
        // 12
        SetListFont(p.FontSize, chk("chkFontBold"), p.FontName);
        // 13
        ShowMapper();
        GetInfo();
        SyncPl2Emu();
        // 14
        ApplySearchLogOption();
        SetScrVisible(chk("chkShowScr"));
        // 15
        if (chk("chkShowOnStart"))
            ShowFiles();
        else
            EmptyLists(this); // a profile switch leaves nothing of the last profile's lists
        // 16
        ParamsLoaded = true;
    });
}

void TMainForm::chkClick(QCheckBox *box)
{
    // Ignored until a profile is loaded, which also covers the box changes ReadParams makes.
    if (!ParamsLoaded)
        return;
    Guard("chkClick", [&] {
        const QString name = box->objectName();
        // Every named check box is stored as "1" or "0" under its own name before any reaction
        // below.
        Write(name, box->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
        if (name == QLatin1String("chkMarkUncompressBold") || name == QLatin1String("chkMarkUncompressColor")
            || name == QLatin1String("chkN8HL")) {
            ApplyListMarks(this);
        } else if (name == QLatin1String("chkSkins")) {
            ApplySkin();
        } else if (name == QLatin1String("chkFilterFiles")) {
            // The file list is rebuilt only in archive view.
            if (rbArchive->isChecked())
                RefreshFileList();
        } else if (name == QLatin1String("chkLogSearch")) {
            ApplySearchLogOption();
        } else if (name == QLatin1String("chkLogSearchSep")) {
            ShowLogSearch();
        } else if (name == QLatin1String("chkLogSearchADD") || name == QLatin1String("chkLogSearchAC")) {
            // These two options matter only while the search log is on.
            if (control<QCheckBox>(QStringLiteral("chkLogSearch"))->isChecked())
                ApplySearchLogOption();
        } else if (name == QLatin1String("chkShowScr")) {
            SetScrVisible(box->isChecked());
        } else if (name == QLatin1String("chkArtProp")) {
            ResizeArt();
        } else if (name == QLatin1String("chkUnderlineSys")) {
            // Unchecking removes the underline from every check box in grpScarSys; checking
            // changes nothing here.
            if (!box->isChecked())
                for (QCheckBox *c : control<QGroupBox>(QStringLiteral("grpScarSys"))->findChildren<QCheckBox *>()) {
                    QFont f = c->font();
                    f.setUnderline(false);
                    c->setFont(f);
                }
        }
        // A separate test: chkFontBold matches none of the branches above, and it rebuilds the
        // list fonts with the stored face.
        if (name == QLatin1String("chkFontBold"))
            SetListFont(control<QSpinBox>(QStringLiteral("edtFontSize"))->value(), box->isChecked(),
                        control<QComboBox>(QStringLiteral("cbbFontName"))->property("FontName").toString());
    });
}

void TMainForm::edtChange(QWidget *box)
{
    if (!ParamsLoaded)
        return;
    Guard("edtChange", [&] {
        // The "Tag" property and the control's kind pick the settings key; an empty key means the
        // control is not stored.
        const int tag = box->property("Tag").toInt();
        if (auto *spin = qobject_cast<QSpinBox *>(box)) {
            const QString key = EdtKey(EdtKind::Spin, tag);
            if (key.isEmpty())
                return;
            Write(key, QString::number(spin->value()));
            if (key == QLatin1String("FontSize"))
                SetListFont(spin->value(), control<QCheckBox>(QStringLiteral("chkFontBold"))->isChecked(),
                            control<QComboBox>(QStringLiteral("cbbFontName"))->property("FontName").toString());
            else if (key == QLatin1String("ArtHeight"))
                ResizeArt();
            return;
        }
        auto *edit = qobject_cast<QLineEdit *>(box);
        if (!edit)
            return;
        // TFileEdit boxes use the FileName kind and other line edits use Edit; EdtTrimmed decides
        // per kind whether surrounding spaces are stored.
        const EdtKind kind = qobject_cast<TFileEdit *>(box) ? EdtKind::FileName : EdtKind::Edit;
        const QString key = EdtKey(kind, tag);
        if (!key.isEmpty())
            Write(key, EdtTrimmed(kind) ? edit->text().trimmed() : edit->text());
    });
}

void TMainForm::cbbSelect(QComboBox *box)
{
    Guard("cbbSelect", [&] {
        const QString name = box->objectName();
        // The chosen face goes into the "FontName" property and the settings, so later SetListFont
        // calls use it.
        if (auto *font = qobject_cast<QFontComboBox *>(box)) {
            const QString face = font->currentFont().family();
            font->setProperty("FontName", face);
            SetListFont(control<QSpinBox>(QStringLiteral("edtFontSize"))->value(),
                        control<QCheckBox>(QStringLiteral("chkFontBold"))->isChecked(), face);
            Write(QStringLiteral("FontName"), face);
        } else if (box == cbbStartPlatform) {
            // The start platform is stored by caption, not by index, and ReadParams matches it
            // against the box's captions.
            Write(name, box->currentText());
        } else if (qobject_cast<TColorBox *>(box)) {
            // The lists are repainted so their marks take the new colour; the colour itself is
            // stored by index.
            lvGames->viewport()->update();
            lvFiles->viewport()->update();
            Write(name, QString::number(box->currentIndex()));
        } else if (name == QLatin1String("cbbScrNum")) {
            SetScrVisible(control<QCheckBox>(QStringLiteral("chkShowScr"))->isChecked());
            Write(name, QString::number(box->currentIndex()));
        } else if (name == QLatin1String("cbbLanguage")) {
            Write(name, QString::number(box->currentIndex()));
            SetLanguage(LanguageCodes().value(box->currentIndex()));
        } else if (box != cbbProfile) {
            Write(name, QString::number(box->currentIndex()));
        }
    });
}

void TMainForm::cbbProfileSelect()
{
    Guard("cbbProfileSelect", [&] {
        const QString name = cbbProfile->currentText();
        // The profile file is opened first, its values are loaded into the window, and only then
        // is it recorded as the current profile.
        OpenSettingsFile(AppDir, name);
        ReadParams(*SettingsFile, AppDir);
        WriteCurrentProfile(AppDir, name);
    });
}

void TMainForm::lvSkinsSelectItem()
{
    auto *chkSkins = control<QCheckBox>(QStringLiteral("chkSkins"));
    // While skins are off, nothing is stored or applied.
    if (!ParamsLoaded || !chkSkins->isChecked())
        return;
    Guard("lvSkinsSelectItem", [&] {
        // The stored row is what ReadParams restores through p.lvSkins.
        Write(QStringLiteral("lvSkins"), QString::number(control<QListWidget>(QStringLiteral("lvSkins"))->currentRow()));
        ApplySkin();
    });
}

void TMainForm::rbKMCompressValueChanged()
{
    Guard("rbKMCompressValueChanged", [&] {
        // Only rbKMCompress is stored; ReadParams sets rbKMRename to its opposite.
        Write(QStringLiteral("KMCompress"),
              control<QRadioButton>(QStringLiteral("rbKMCompress"))->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
}

void TMainForm::edtKMArgsKeyUp()
{
    // The text is written on each key release, untrimmed.
    Guard("edtKMArgsKeyUp", [&] { Write(QStringLiteral("KM7zArgs"), control<QLineEdit>(QStringLiteral("edtKMArgs"))->text()); });
}
