// Window-level behaviour: page change, hiding the right panel, menus' preparation, panel sizing.
#include "Func.h"
#include "frmMain.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Widgets.h"
#include "shell/QtTranslation.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTreeView>

namespace {

// Finds an action of the menu by its object name; findChild also searches nested submenus. The
// callers use the result without a null check, so each name looked up must exist in the menu.
QAction *Item(QMenu *menu, const char *name)
{
    return menu->findChild<QAction *>(QLatin1String(name));
}

} // namespace

void TMainForm::tpMainChange()
{
    // The art is refreshed only while the main tab is current. In catalog mode it follows the
    // current catalog node. Otherwise it needs a model with at least one row and a valid selected
    // row.
    Guard("tpMainChange", [&] {
        if (tpMain->currentWidget() != tsMain)
            return;
        if (catalogMode()) {
            ShowArtCat(vtCat->currentIndex());
        } else if (lvGames->model() && lvGames->model()->rowCount() > 0 && SelectedRow(lvGames).isValid()) {
            ShowArt();
        }
    });
}

void TMainForm::btnHideClick()
{
    // The two branches mirror each other. Hiding moves the button 7 px left and to y 69, and
    // showing moves it 7 px right and back to y 9. For example, x 500 becomes 493 and then 500
    // again, so repeated clicks never drift sideways.
    if (tpMain->isVisible()) {
        tpMain->hide();
        SetTr(btnHide, "toolTip", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Показать правую панель")));
        btnHide->setText(QStringLiteral("<-"));
        btnHide->move(btnHide->x() - 7, 69);
    } else {
        tpMain->show();
        SetTr(btnHide, "toolTip", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Скрыть правую панель")));
        btnHide->setText(QStringLiteral("->"));
        btnHide->move(btnHide->x() + 7, 9);
    }
}

void TMainForm::pmArchivesPopup(const QPoint &pos)
{
    const QModelIndex row = SelectedRow(lvGames);
    if (!row.isValid())
        return; // no selected row: no menu
    auto *menu = findChild<QMenu *>(QStringLiteral("pmArchives"));
    // The title and extract/copy texts are rewritten only when lvGames has focus. Otherwise the
    // menu opens with the texts it had last time.
    if (lvGames->hasFocus()) {
        Item(menu, "mnuArchiveTitle")->setText(ShownLiterally(row.data(Qt::DisplayRole).toString()));
        if (!catalogMode()) {
            // The b flag of the row's TListRec picks which of the two labels N6 shows.
            const bool packed = row.data(ListRecRole).value<TListRec>().b;
            Item(menu, "N6")->setText(packed ? tr("Извлечь") : tr("Копировать"));
        }
    }
    menu->popup(lvGames->viewport()->mapToGlobal(pos));
}

void TMainForm::pmGamesPopup(QTreeView *list, const QPoint &pos)
{
    const QModelIndex row = SelectedRow(list);
    if (!row.isValid())
        return; // no selected row: no menu
    auto *menu = findChild<QMenu *>(QStringLiteral("pmGames"));
    const QString caption = row.data(Qt::DisplayRole).toString();
    const int platform = row.data(PlatformRole).toInt();
    // The mnuPRGCHR item is shown only for platform id 1.
    Item(menu, "mnuPRGCHR")->setVisible(platform == 1);
    Item(menu, "mnuTitle")->setText(ShownLiterally(caption));
    auto *openAs = menu->findChild<QMenu *>(QStringLiteral("mnuOpenAs"));
    QAction *emu = Item(menu, "mnuEmu");
    // The .nfo test ignores case. Such rows hide the "open as" submenu and relabel the default
    // action instead of building the emulator list.
    if (caption.toLower().endsWith(QLatin1String(".nfo"))) {
        openAs->menuAction()->setVisible(false);
        emu->setText(tr("Открыть в блокноте"));
    } else {
        openAs->menuAction()->setVisible(true);
        emu->setText(tr("Открыть в эмуляторе (по умлочанию)"));
        // With settings loaded, EmuPlatform maps the row's platform through them before the
        // emulator menu is built. Without settings the raw id is used.
        ShowEmulsMenu(SettingsFile ? EmuPlatform(platform, *SettingsFile) : platform);
    }
    Item(menu, "mnuFav")->setText(row.data(FavRole).toBool() ? tr("Удалить из избранного")
                                                             : tr("Добавить в избранное"));
    menu->popup(list->viewport()->mapToGlobal(pos));
}

void TMainForm::pmCatPopup(const QPoint &pos)
{
    if (!vtCat->indexAt(pos).isValid())
        return;
    // The node under the cursor is made current first, so the menu's actions apply to the node
    // that was clicked.
    vtCat->setCurrentIndex(vtCat->indexAt(pos)); // right-click selects
    findChild<QMenu *>(QStringLiteral("pmCat"))->popup(vtCat->viewport()->mapToGlobal(pos));
}

bool TMainForm::scrlEmuMouseWheel(int steps)
{
    auto *scroll = control<QScrollArea>(QStringLiteral("scrlEmu"));
    QScrollBar *bar = scroll->verticalScrollBar();
    // Positive steps scroll up. For example, with value 100, steps 2 and singleStep 20, the value
    // becomes 60. QScrollBar clamps the result to its range, and the method returns true in every
    // case.
    bar->setValue(bar->value() - steps * bar->singleStep());
    return true;
}
