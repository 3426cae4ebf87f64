#pragma once
// The metadata import's entry on the maintenance menu of the database page.
class QMenu;
class TMainForm;

// Adds "Импорт метаданных" with one entry per platform to menu.
void AddMetaImportMenu(TMainForm *form, QMenu *menu);
