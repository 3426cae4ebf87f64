#pragma once
// Layout of the right-hand pages of the main window (all but the platform page) and of
// its context menus. Only controls, captions, hints and tags; behaviour is wired elsewhere.
class QWidget;

void BuildCoverPage(QWidget *tsMain);
void BuildCodesPage(QWidget *tsGameGenie);
void BuildBasePage(QWidget *tsScarData);
void BuildEmulatorPage(QWidget *tsEmuls);
void BuildOptionsPage(QWidget *tsOptions);
void BuildUtilsPage(QWidget *tsUtils);
void BuildAboutPage(QWidget *tsAbout);
void BuildContextMenus(QWidget *form); // pmGames, pmArchives, pmCat as children of the form
