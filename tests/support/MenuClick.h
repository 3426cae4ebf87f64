#pragma once
// A command of a button's drop-down menu reached as a user reaches it: the button's page
// brought forward by a click on its tab, the button clicked, then the entry in the menu.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QString>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace testsupport {

// True when the entry (found by objectName in the button's window) was clicked on the menu the
// button opened. The menu opens on the press and runs its own loop: the click on the entry is
// made from inside it. A menu without that entry is closed and nothing is clicked.
inline bool ClickMenuEntry(QToolButton *button, const QString &entryName)
{
    if (!button)
        return false;
    QWidget *window = button->window();
    // a page of a tab widget sits in its stack, the stack in the tab widget
    for (QWidget *w = button; w; w = w->parentWidget()) {
        auto *tabs = qobject_cast<QTabWidget *>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr);
        const int page = tabs ? tabs->indexOf(w) : -1;
        if (page >= 0 && tabs->currentIndex() != page)
            QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, {}, tabs->tabBar()->tabRect(page).center());
    }
    if (!button->isVisible() || !button->isEnabled())
        return false;
    bool clicked = false;
    // owned here: a menu that never opened leaves no timer behind to fire later
    QTimer inMenu;
    inMenu.setSingleShot(true);
    QObject::connect(&inMenu, &QTimer::timeout, [&] {
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QAction *entry = window->findChild<QAction *>(entryName);
        if (!menu || !entry || !menu->actions().contains(entry)) {
            if (menu)
                menu->close();
            return;
        }
        clicked = true;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(entry).center());
    });
    inMenu.start(0);
    QTest::mouseClick(button, Qt::LeftButton);
    return clicked;
}

} // namespace testsupport
