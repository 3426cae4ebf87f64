#pragma once
// The main window: layout and the controls' pointers. Handlers live in the
// folder of their subsystem (shell/mainform_*.cpp, sync/mainform_sync.cpp, ...).
#include <QMainWindow>
#include <QSize>
#include <QVector>
#include <functional>

#include "shell/Reporting.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSplitter;
class QStatusBar;
class QTabWidget;
class QTimer;
class QTreeView;
class QTreeWidget;
class QWidget;
class TaskbarProgress;
class TListModel;
class QStandardItemModel;
class TCatModel;
class IniFile;
class QListWidget;
class QMenu;
class QAction;
class QModelIndex;

class TMainForm : public QMainWindow, public TReportSink {
    Q_OBJECT
public:
    explicit TMainForm(QWidget *parent = nullptr);
    ~TMainForm() override;

    // Where reports go (the status bar and the boxes' parent).
    QWidget *reportWindow() override { return this; }
    void setStatusText(const QString &text) override;
    QString statusText() const override;
    bool catalogMode() const;

    // Finds a child control by its design name.
    template <class T = QWidget>
    T *control(const QString &name) const { return findChild<T *>(name); }

    // Left: the list group.
    QGroupBox *grpGames = nullptr;
    QComboBox *cbbPlatform = nullptr;
    QRadioButton *rbArchive = nullptr, *rbFiles = nullptr, *rbFav = nullptr, *rbCat = nullptr;
    QComboBox *cbbSearch = nullptr, *cbbSearch2 = nullptr, *cbbYear = nullptr, *cbbPublisher = nullptr;
    QLineEdit *edtSize = nullptr;
    QComboBox *cbbSize = nullptr;
    QComboBox *cbbNESMapper = nullptr, *cbbNESPRG = nullptr, *cbbNESCHR = nullptr;
    QLabel *lblSearch = nullptr, *lblSearch2 = nullptr, *lblYear = nullptr, *lblPublisher = nullptr, *lblSize = nullptr;
    QLabel *lblNESMapper = nullptr, *lblNESPRG = nullptr, *lblNESCHR = nullptr;
    QCheckBox *chkShowOnSel = nullptr, *chkFilterFiles = nullptr;
    QPushButton *btnSearch = nullptr, *btnClear = nullptr, *btnStop = nullptr;
    QWidget *MainPanel = nullptr;
    QSplitter *splitLists = nullptr;
    QTreeView *lvGames = nullptr;
    QWidget *spnl2 = nullptr;
    QTreeView *lvFiles = nullptr;
    QTreeView *vtCat = nullptr;
    QLabel *lblInfo = nullptr, *lblETA = nullptr;
    QPlainTextEdit *mmoLog = nullptr;
    QProgressBar *prbBar = nullptr, *prbBar2 = nullptr;

    // Right: the page control and its pages.
    QTabWidget *tpMain = nullptr;
    QWidget *tsMain = nullptr, *tsGameGenie = nullptr, *tsPlatforms = nullptr, *tsScarData = nullptr;
    QWidget *tsEmuls = nullptr, *tsOptions = nullptr, *tsUtils = nullptr, *tsAbout = nullptr;
    QPushButton *btnPlay = nullptr, *btnImgPrev = nullptr, *btnImgNext = nullptr;
    QComboBox *cbbGGPlatform = nullptr, *cbbStartPlatform = nullptr, *cbbEmuSys = nullptr, *cbbProfile = nullptr;
    QLabel *lblWhereBIOS = nullptr;
    QPushButton *btnHide = nullptr;
    QStatusBar *stsbrBar = nullptr;

    QTimer *tmrETA = nullptr;
    qint64 etaSeconds = 0;
    TaskbarProgress *taskbar = nullptr;

    // Writes key=value into section "settings" of the current profile; set by the settings store.
    std::function<void(const QString &key, const QString &value)> onSettingChanged;

    // The profile's window size and the size the window was given at start from it (smaller
    // on a small screen); until the user resizes, closing writes the profile's size back.
    QSize storedSize, placedSize;

    // Catalog mode replaced the platform selector's entries with every platform.
    bool platformBoxShowsAll = false;

    // Handlers (defined in shell/mainform_*.cpp).
    void chkChooseConsoleClick(QCheckBox *box);
    void imgSysClick(int id);
    void btnStopClick();
    void tmrETATimer();
    void FillAllPlatformsForCatalog();
    void RestoreCheckedPlatforms();

    // Game list, file list, search and its log (browse/mainform_*.cpp).
    TListModel *gamesModel = nullptr, *filesModel = nullptr;
    TCatModel *catModel = nullptr;
    QString FileFilter;       // conditions on [games] of the last build, for the file list
    int lastSelectedRow = -1; // game-list row whose files are shown
    int filesPlatform = -1;   // platform the file-list columns were built for
    void wireBrowse();
    void ShowFiles();
    void rbArchiveClick();
    void lvGamesSelectItem();
    void lvFilesSelectItem();
    void btnSearchClick();
    void btnClearClick();
    void btnCleanSearchClick();
    void cbbPlatformSelect();
    void LogSearch(QComboBox *box);
    void ShowLogSearch();
    void wireSearch();

    // Auditor group (auditor/mainform_auditor.cpp).
    void wireAuditor();
    void btnKMDatClick();
    void btnKestMergeClick();
    void cbbKMPlatformSelect();
    void btnKMArgsDefClick();
    void btnKMHelpClick(QObject *sender);

    // Repack tools, file utilities and the archive list's menu (archive/mainform_repack.cpp,
    // archive/mainform_utils.cpp, archive/mainform_menu.cpp).
    void wireUtils();
    void btnArchiveRepackClick();
    void btnRedumpRepackClick();
    void btnUtilsClick(QPushButton *sender);
    void edtCompareDirAfterDialog(const QString &folder);
    void btnCompareGo2Click();
    void mnuArchivesClick(QAction *item);

    // Folder sync (sync/mainform_sync.cpp).
    void wireSync();
    void btnSyncClick();

    // MAME list, auxiliary lists and the maintenance menu of the database page
    // (sync/mainform_mame.cpp).
    QMenu *pmMaint = nullptr;
    void wireMame();
    void btnMAMEXMLClick();
    int SyncMame(); // the MAME platform's sync with the page's options; member rows inserted
    void btnGetMergeClick();
    void btnGetZXClick();
    void ImportReleaseInfoClick(int platform);

    // Playing and the emulator page (launch/mainform_*.cpp).
    void wireLaunch();
    void btnPlayClick(const QString &emuHint = QString()); // hint: the open-with item's emulator
    void mnuGamesClick(QAction *item);
    void ShowEmuls(int platform, bool listMode);
    void ShowEmulsWeb(int platform);
    void lvEmuSelectItem();
    void cbbEmuExeSelect();
    void edtEmuChange(QWidget *edit);
    void chkEmuClick(QCheckBox *box);
    void rbEmuGGClick();
    void btnEmuAddClick();
    void btnEmuDelClick();
    void btnEmuClick(QPushButton *button);

    // Catalog maintenance: compact, delete, erase, merge into local_db (catalog/mainform_maintenance.cpp).
    void wireMaintenance();
    QVector<int> CheckedPlatforms() const; // ticked boxes of group "Системы"
    void btnDBVaccumClick();
    void btnDBClearClick();
    void btnInfoClearClick();
    void btnAppendLocalDBClick();

    // Catalog tree, its menu and the year and publisher lists (browse/mainform_catalog.cpp).
    void wireCatView();
    void GetPublisher(QComboBox *list);
    void pmCatClick(int tag);
    void vtCatHeaderClick(int column);
    void vtCatKeyPress(const QString &text);

    // Pictures of the selected title, paging, catalog covers, the title editor (metadata/mainform_art.cpp).
    void wireArt();
    void ShowArtProc(const QString &file);
    void ShowArt(bool screenshot);
    void ShowArtCat(bool screenshot, const QModelIndex &node);
    void ShowScr(const QString &code, const QString &name);
    void CleanImages();
    void btnImgClick(QPushButton *button);
    void imgScrClick(QWidget *thumb);
    void btnGetCatArtClick();
    void EditTitle();

    // Scraper runs (metadata/mainform_scrap.cpp) and the codes page (browse/mainform_codes.cpp).
    void wireScrap();
    void btnGetInfoClick(QPushButton *button);
    void btnImportCheatsClick();
    void wireCodes();
    void btnGGSearchClick();
    void ShowGG(int platform);
    void ShowSecrets(int platform);
    void SetGGControls(bool enabled);

    // Settings (shell/mainform_settings.cpp).
    // Applies a profile to the window.
    void ReadParams(IniFile &file, const QString &dir);
    void SetListFont(int size, bool bold, const QString &face);
    void chkClick(QCheckBox *box);
    void edtChange(QWidget *box);
    void cbbSelect(QComboBox *box);
    void cbbProfileSelect();
    void lvSkinsSelectItem();
    void rbKMCompressValueChanged();
    void edtKMArgsKeyUp();
    void ApplySearchLogOption();
    void ApplySkin();

    // Window-level behaviour (shell/mainform_window.cpp).
    void tpMainChange();
    void btnHideClick();
    void pmArchivesPopup(const QPoint &pos);
    void pmGamesPopup(QTreeView *list, const QPoint &pos);
    void pmCatPopup(const QPoint &pos);
    bool scrlEmuMouseWheel(int steps);

    // Steps that belong to other subsystems; each does nothing until its subsystem fills it in
    // (shell/mainform_pending.cpp lists the ones still empty).
    bool CheckUpdate();
    void ShowMapper();
    void GetInfo();
    void SyncPl2Emu();
    void cbbEmuSysSelect();
    void SetScrVisible(bool visible);
    void RefreshFileList();
    void ResizeArt();
    void ShowArt(); // the cover of the selected game (paging starts again)
    void ShowArtCat(const QModelIndex &node); // the box art of a catalog node (paging starts again)
    void DeleteImg(int row, bool screenshots); // a game-list row's cover or screenshots
    void AddFav();                             // toggle favourites of the selected game rows
    void ShowEmulsMenu(int platform);

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void connectHandlers();
    void buildListGroup(QWidget *host);
    void buildPages();
    void buildPlatformPage();
};

extern TMainForm *MainForm;

// Runs pending window events, as the design's long loops do after each item.
void ProcessMessages();
