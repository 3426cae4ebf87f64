#pragma once
// The export command of the window: its menu entry and its options form.
class QMenu;
class QWidget;

// Adds "Экспорт…" to menu; the form it opens belongs to window.
void AddExportCommand(QMenu *menu, QWidget *window);
