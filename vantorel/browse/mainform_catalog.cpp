// The catalog tree's events and menu, and the year and publisher filter lists.
#include "browse/CatalogInfo.h"
#include "browse/CatalogModel.h"
#include "frmMain.h"
#include "shell/Browser.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "update/Hosts.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTreeView>

namespace {
// The year list's first entry, every year; it is told by its place, its caption follows the language.
const char *const AllYears = QT_TRANSLATE_NOOP("TMainForm", "Все");

// Platform list index 0 and no selection (-1) both give platform 0, and any later entry gives its
// SelectedPlatform id. That platform is paired with the current catalog mode to scope the year and
// publisher queries.
TInfoScope Scope(const TMainForm *f)
{
    return {f->catalogMode(), f->cbbPlatform->currentIndex() <= 0 ? 0 : SelectedPlatform(f->cbbPlatform)};
}

// Typing while the tree has the focus: the keys typed within the keyboard interval make one text.
class TCatKeys : public QObject {
public:
    explicit TCatKeys(TMainForm *f) : QObject(f), f_(f) {}
    // Only key presses that carry printable text without Ctrl or Alt are handled, so navigation
    // keys and shortcuts reach the tree untouched. A key within
    // QApplication::keyboardInputInterval of the previous one extends the text. For example,
    // typing s then u quickly searches "su", and after a pause, m searches "m". Returning true
    // keeps the tree's own keyboard search from also moving the current row.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return QObject::eventFilter(o, e);
        auto *k = static_cast<QKeyEvent *>(e);
        const QString text = k->text();
        if (text.isEmpty() || !text.at(0).isPrint() || (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return QObject::eventFilter(o, e);
        // since_ is invalid until the first key, so the first key always starts a fresh text.
        if (!since_.isValid() || since_.elapsed() >= QApplication::keyboardInputInterval())
            typed_.clear();
        since_.restart();
        typed_ += text;
        f_->vtCatKeyPress(typed_);
        return true;
    }

private:
    TMainForm *f_;
    QString typed_;
    QElapsedTimer since_;
};
} // namespace

void TMainForm::wireCatView()
{
    vtCat->setUniformRowHeights(true);
    vtCat->setSelectionMode(QAbstractItemView::SingleSelection);
    vtCat->setSelectionBehavior(QAbstractItemView::SelectRows);
    vtCat->setAllColumnsShowFocus(true);
    QHeaderView *h = vtCat->header();
    h->setStretchLastSection(false);
    h->setSectionsClickable(true);
    h->setSortIndicatorShown(true);
    // Column -1 shows no sort arrow until the first header click.
    h->setSortIndicator(-1, Qt::AscendingOrder);
    for (int i = 0; i < TCatModel::ColumnCount; ++i)
        h->resizeSection(i, TCatModel::DesignWidth(i));
    // The header reports left-button clicks only.
    connect(h, &QHeaderView::sectionClicked, this, &TMainForm::vtCatHeaderClick);
    // A click in any column makes that column's index current, so the art lookup always takes the
    // row's first column.
    connect(vtCat->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex &cur) {
        if (cur.isValid())
            ShowArtCat(cur.siblingAtColumn(0));
    });
    // Columns follow what scrolls into view.
    for (QScrollBar *bar : {vtCat->verticalScrollBar(), vtCat->horizontalScrollBar()})
        connect(bar, &QScrollBar::valueChanged, this, [this] {
            // The option checkbox is looked up by name on each scroll; if it is absent or
            // unchecked, nothing is resized. Column 0 always keeps its width.
            auto *fit = findChild<QCheckBox *>(QStringLiteral("chkCatAutoOnScroll"));
            if (!fit || !fit->isChecked())
                return;
            for (int i = 1; i < TCatModel::ColumnCount; ++i)
                vtCat->resizeColumnToContents(i);
        });
    vtCat->installEventFilter(new TCatKeys(this));
    // Each action passes its "Tag" property to pmCatClick. An action without one reads as 0, which
    // expands all.
    if (auto *menu = findChild<QMenu *>(QStringLiteral("pmCat")))
        for (QAction *a : menu->actions())
            connect(a, &QAction::triggered, this, [this, a] { pmCatClick(a->property("Tag").toInt()); });
}

void TMainForm::vtCatHeaderClick(int column)
{
    const Qt::SortOrder order = catModel->headerClick(column);
    vtCat->header()->setSortIndicator(column, order);
}

void TMainForm::vtCatKeyPress(const QString &text)
{
    // The search starts from the current row's first column. An invalid result leaves the
    // selection as it is.
    const QModelIndex hit = catModel->findIncremental(text, vtCat->currentIndex().siblingAtColumn(0));
    if (!hit.isValid())
        return;
    // Only the direct parent is expanded. Making the row current fires currentChanged, which shows
    // its art.
    if (hit.parent().isValid())
        vtCat->expand(hit.parent());
    vtCat->setCurrentIndex(hit);
    vtCat->scrollTo(hit);
}

void TMainForm::pmCatClick(int tag)
{
    Guard("pmCatClick", [&] {
        // Tags 0 and 1 act on the whole tree and need no current row. Tag 2 copies the current
        // row's trimmed name, tag 3 opens a web search for it, and any other tag does nothing.
        switch (tag) {
        case 0:
            vtCat->expandAll();
            return;
        case 1:
            vtCat->collapseAll();
            return;
        default:
            break;
        }
        const QModelIndex cur = vtCat->currentIndex();
        if (!cur.isValid())
            return;
        const TCatRow &r = catModel->node(cur);
        if (tag == 2) {
            QGuiApplication::clipboard()->setText(r.name.trimmed());
        } else if (tag == 3) {
            const QString host = HostAddress(Host::WebSearch);
            // When HostAddress gives an empty address, the command does nothing and shows no
            // message.
            if (host.isEmpty())
                return;
            const QUrl url = CatWebSearchUrl(host, r.platform, r.name);
            // The failure message carries the full address so it can be opened by hand.
            if (!OpenInBrowser(url))
                ShowMsg(QCoreApplication::translate("TMainForm", "Не удалось открыть браузер: в системе не задан браузер по умолчанию или он не "
                                       "запускается. Откройте адрес вручную:\r\n%1")
                            .arg(url.toString()),
                        QCoreApplication::translate("TMainForm", "Искать в Google"), MB_ICONWARNING);
        }
    });
}

void TMainForm::GetInfo()
{
    Guard("GetInfo", [&] {
        const TInfoScope scope = Scope(this);
        const QString shown = cbbYear->currentText();
        cbbYear->clear();
        cbbYear->addItem(tr(AllYears));
        cbbYear->addItems(InfoYears(scope, cbbPublisher->currentText()));
        // The match is exact and case-sensitive, and only an index above 0 is kept. A year no
        // longer offered (-1) falls back to the all-years entry at index 0. Example: a shown year
        // 1991 now at index 4 stays selected.
        const int keep = cbbYear->findText(shown, Qt::MatchFixedString | Qt::MatchCaseSensitive);
        cbbYear->setCurrentIndex(keep > 0 ? keep : 0);
    });
    // This runs after the year list is rebuilt, so the publishers are read for the year selected
    // now.
    GetPublisher(cbbPublisher);
}

void TMainForm::GetPublisher(QComboBox *list)
{
    Guard("GetPublisher", [&] {
        const QString year = cbbYear->currentText();
        // Index 0 (the all-years entry) or no selection passes a null year, so the publishers are
        // not narrowed by year.
        const QStringList names = InfoPublishers(Scope(this), cbbYear->currentIndex() <= 0 ? QString() : year);
        // The typed filter text stays: the list under it is what changes.
        const QString typed = list->currentText();
        list->clear();
        list->addItem(QString());
        list->addItems(names);
        if (list->isEditable())
            list->setCurrentText(typed);
    });
}
