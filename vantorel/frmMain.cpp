/*
 * Builds the main window in code: the list group on the left, a narrow column for the panel-hide
 * button, and the page control on the right, whose pages are filled by the builders in
 * frmMainPages. Every control gets an object name, so handlers in other files can reach it through
 * control<T>(). The constructor builds everything first, then lets each subsystem connect its
 * handlers, records the source captions and applies the installed language. A single event filter
 * on the window handles language changes, clicks on platform pictures, key releases in the
 * archiver-arguments edit, wheel turns over the emulator page and resizes of the file-list panel.
 */
#include "frmMain.h"
#include "shell/Busy.h"
#include "archive/ArchiveWindow.h"
#include "nes/NesWindow.h"
#include "frmMainPages.h"
#include "browse/CatalogModel.h"
#include "browse/Codes.h"
#include "browse/ListModel.h"
#include "shell/QtTranslation.h"
#include "shell/Platforms.h"
#include "shell/ReadableMarks.h"
#include "shell/Settings.h"
#include "shell/Taskbar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QWheelEvent>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

// The constructor does not set this pointer. The report sink source reads it on every report, and
// the destructor clears it only while it still names the window being destroyed.
TMainForm *MainForm = nullptr;

void ProcessMessages()
{
    // Handles pending events for at most 50 milliseconds per call. A long loop that calls this
    // after each item stays responsive, and no single call can stall the loop for long.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
}

namespace {
template <class T>
T *named(T *w, const char *name)
{
    // Sets the object name that control<T>() and findChild search for, and returns the same
    // pointer, so creating, naming and storing a widget fit in one expression.
    w->setObjectName(QLatin1String(name));
    return w;
}

QLabel *label(const QString &text, const char *name, QWidget *parent)
{
    // The label is parented to the given widget, so it lives and dies with that widget even before
    // a layout adopts it.
    return named(new QLabel(text, parent), name);
}
} // namespace

// Busy mode on the window (shell/mainform_reporting.cpp).
void WindowEnableUI(bool enabled);

namespace {
// The window's texts in the language now installed: every caption that follows the language,
// and the lists' column captions (the models give them translated).
void RetranslateMainForm(TMainForm &f)
{
    RetranslateTexts(&f);
    // The codes tree is retitled only when its model is a TCodesModel; any other model is skipped.
    if (auto *codes = dynamic_cast<TCodesModel *>(f.control<QTreeView>(QStringLiteral("tvGGList"))->model()))
        RetitleCodes(*codes);
    // Models are not told about a language change. Emitting headerDataChanged across every column
    // makes each view ask again for its translated column captions. Null models and models with no
    // columns are skipped, because an empty model would give the range 0 to -1.
    for (QAbstractItemModel *m : {static_cast<QAbstractItemModel *>(f.gamesModel), static_cast<QAbstractItemModel *>(f.filesModel),
                                  static_cast<QAbstractItemModel *>(f.catModel)})
        if (m && m->columnCount() > 0)
            emit m->headerDataChanged(Qt::Horizontal, 0, m->columnCount() - 1);
}
} // namespace

// The order of steps matters. The list group and the pages must exist before btnStop is connected,
// and before the wire steps and connectHandlers look controls up by name. Captions are recorded
// only after every builder has run, so each one is still in its source text when it is recorded.
TMainForm::TMainForm(QWidget *parent) : QMainWindow(parent)
{
    // Reports reach whichever window is MainForm at the time (tests swap it).
    SetReportSinkSource([]() -> TReportSink * { return MainForm; });
    SetBusyPresenter(&WindowEnableUI);
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Vantorel"));
    // The preferred family is used only if the font database lists it; otherwise the fallback
    // family is used. Either way the font is set at 8 points on the window, so child widgets
    // inherit it.
    QFont base(QStringLiteral("Tahoma"));
    if (!QFontDatabase::families().contains(QStringLiteral("Tahoma")))
        base = QFont(QStringLiteral("DejaVu Sans"));
    base.setPointSize(8);
    setFont(base);

    auto *central = new QWidget(this);
    central->setObjectName(QStringLiteral("pnlMain"));
    auto *row = new QHBoxLayout(central);
    // The list group gets stretch 1 and the page control gets 0, so extra window width goes to the
    // lists and the pages keep their preferred width.
    row->setContentsMargins(4, 4, 4, 4);
    buildListGroup(central);
    row->addWidget(grpGames, 1);

    // btnHide sits in its own narrow column, placed by hand: hiding the right panel moves it.
    auto *hideCol = new QWidget(central);
    hideCol->setObjectName(QStringLiteral("pnlHide"));
    // The column has no layout, so the button stays where move() puts it. A 36-pixel column around
    // a 22-pixel button leaves 7 pixels on each side.
    hideCol->setFixedWidth(36);
    btnHide = named(new QPushButton(QStringLiteral("->"), hideCol), "btnHide");
    // QT_TR_NOOP only marks the text for translation. The tooltip holds the source text until
    // RetranslateMainForm runs below.
    btnHide->setToolTip(QT_TR_NOOP("Скрыть правую панель"));
    btnHide->setFixedSize(22, 22);
    btnHide->move(7, 9);
    row->addWidget(hideCol);

    tpMain = named(new QTabWidget(central), "tpMain");
    tpMain->setDocumentMode(true);
    // Every page tab stays in view: the page control is never narrower than its tabs.
    tpMain->tabBar()->setUsesScrollButtons(false);
    buildPages();
    row->addWidget(tpMain, 0);
    setCentralWidget(central);

    // statusBar() creates the bar on its first call; from here on stsbrBar is not null.
    stsbrBar = statusBar();
    stsbrBar->setObjectName(QStringLiteral("stsbrBar"));
    stsbrBar->showMessage(QStringLiteral("System start"));

    tmrETA = named(new QTimer(this), "tmrETA");
    // The timer delivers one tick per second to tmrETATimer. Creating it does not start it.
    tmrETA->setInterval(1000);
    connect(tmrETA, &QTimer::timeout, this, &TMainForm::tmrETATimer);
    // btnStop can be connected here only because buildListGroup created it above.
    connect(btnStop, &QPushButton::clicked, this, &TMainForm::btnStopClick);

    // Each wire step connects the controls of its own subsystem, so every one of them needs the
    // widgets built above.
    wireBrowse();
    wireSync();
    wireMame();
    wireMaintenance();
    wireCatView();
    wireAuditor();
    wireLaunch();
    wireScrap();
    wireCodes();
    wireArt();
    connectHandlers();
    WireArchive(this);
    WireNes(this);
    wireUtils();

    // Every caption above was built from its Russian source text: from here on it follows the language.
    RememberTexts(this, "TMainForm");
    // The window filters its own events so that the LanguageChange branch of eventFilter runs. The
    // call that follows applies the language already installed at start.
    installEventFilter(this); // LanguageChange
    RetranslateMainForm(*this);

    resize(1258, 694);
    // Centres the window on the available area. For example, a 1920 by 1040 area at the origin has
    // its centre at (959, 519); the 1258 by 694 rect has its centre at (628, 346); the window's
    // top-left therefore lands at (331, 173).
    if (QScreen *scr = QGuiApplication::primaryScreen())
        move(scr->availableGeometry().center() - rect().center());
}

TMainForm::~TMainForm()
{
    // The pointer is cleared only if it names this window, so destroying some other TMainForm
    // leaves the current one in place.
    if (MainForm == this)
        MainForm = nullptr;
}

void TMainForm::setStatusText(const QString &text) { stsbrBar->showMessage(text); }

// Returns an empty string before the status bar exists.
QString TMainForm::statusText() const { return stsbrBar ? stsbrBar->currentMessage() : QString(); }

// Returns false before rbCat is built.
bool TMainForm::catalogMode() const { return rbCat && rbCat->isChecked(); }

// Fills the left group from top to bottom: the platform selector with the four view modes, the
// search grid, an options row ending in the stop button, the game and file lists in a vertical
// splitter, the hidden catalog tree, and the busy-mode label, clock, log and two progress bars.
void TMainForm::buildListGroup(QWidget *host)
{
    grpGames = named(new QGroupBox(QT_TR_NOOP("Игры"), host), "grpGames");
    auto *v = new QVBoxLayout(grpGames);

    auto *top = new QHBoxLayout;
    cbbPlatform = named(new QComboBox(grpGames), "cbbPlatform");
    cbbPlatform->setMinimumWidth(260);
    AddPlatformEntry(cbbPlatform, QStringLiteral("All Systems"), 0);
    top->addWidget(cbbPlatform, 1);
    rbArchive = named(new QRadioButton(QT_TR_NOOP("Архивы"), grpGames), "rbArchive");
    rbFiles = named(new QRadioButton(QT_TR_NOOP("Файлы"), grpGames), "rbFiles");
    rbFav = named(new QRadioButton(QT_TR_NOOP("Избранное"), grpGames), "rbFav");
    rbCat = named(new QRadioButton(QT_TR_NOOP("Каталог"), grpGames), "rbCat");
    // The Tag values let a shared handler tell the modes apart: rbArchive is 0, rbFiles 1, rbFav 2
    // and rbCat 3.
    int tag = 0;
    for (QRadioButton *rb : {rbArchive, rbFiles, rbFav, rbCat}) {
        rb->setProperty("Tag", tag++);
        top->addWidget(rb);
    }
    // The window starts in archive mode.
    rbArchive->setChecked(true);
    v->addLayout(top);

    auto *grid = new QGridLayout;
    // Both search boxes share this tooltip.
    const QString sepHint = QT_TR_NOOP("; -  разделитель для поиска нескольких записей");
    lblSearch = label(QT_TR_NOOP("Поиск (имя):"), "lblSearch", grpGames);
    cbbSearch = named(new QComboBox(grpGames), "cbbSearch");
    cbbSearch->setEditable(true);
    cbbSearch->setToolTip(sepHint);
    lblSearch2 = label(QT_TR_NOOP("Исключить:"), "lblSearch2", grpGames);
    cbbSearch2 = named(new QComboBox(grpGames), "cbbSearch2");
    cbbSearch2->setEditable(true);
    cbbSearch2->setToolTip(sepHint);
    lblYear = label(QT_TR_NOOP("Год:"), "lblYear", grpGames);
    cbbYear = named(new QComboBox(grpGames), "cbbYear");
    cbbYear->addItem(QT_TR_NOOP("Все"));
    lblPublisher = label(QT_TR_NOOP("Издатель:"), "lblPublisher", grpGames);
    cbbPublisher = named(new QComboBox(grpGames), "cbbPublisher");
    cbbPublisher->setEditable(true);
    cbbPublisher->setToolTip(QT_TR_NOOP("Издатель / Разработчик"));
    lblSize = label(QT_TR_NOOP("Размер:"), "lblSize", grpGames);
    edtSize = named(new QLineEdit(grpGames), "edtSize");
    edtSize->setToolTip(QT_TR_NOOP("Для поиска меньше или больше заданного размера используйте знаки <,>"));
    cbbSize = named(new QComboBox(grpGames), "cbbSize");
    cbbSize->addItems({QStringLiteral("B"), QStringLiteral("KB"), QStringLiteral("MB")});
    cbbSize->setToolTip(QT_TR_NOOP("Байты, Килобайты, Мегабайты"));
    lblNESMapper = label(QT_TR_NOOP("Маппер:"), "lblNESMapper", grpGames);
    cbbNESMapper = named(new QComboBox(grpGames), "cbbNESMapper");
    lblNESPRG = label(QStringLiteral("PRG:"), "lblNESPRG", grpGames);
    cbbNESPRG = named(new QComboBox(grpGames), "cbbNESPRG");
    lblNESCHR = label(QStringLiteral("CHR:"), "lblNESCHR", grpGames);
    cbbNESCHR = named(new QComboBox(grpGames), "cbbNESCHR");
    btnSearch = named(new QPushButton(QT_TR_NOOP("ПОИСК"), grpGames), "btnSearch");
    btnClear = named(new QPushButton(QStringLiteral("X"), grpGames), "btnClear");
    btnClear->setToolTip(QT_TR_NOOP("Очистить критерии поиска"));
    chkShowOnSel = named(new QCheckBox(QT_TR_NOOP("Обновлять список при смене системы"), grpGames), "chkShowOnSel");
    chkFilterFiles = named(new QCheckBox(QT_TR_NOOP("Фильтровать архивы"), grpGames), "chkFilterFiles");

    // The search box spans columns 1 to 3 and the exclusion box spans columns 5 to 7. btnSearch
    // takes rows 0 and 1 of column 8, and btnClear sits under it in row 2.
    grid->addWidget(lblSearch, 0, 0);
    grid->addWidget(cbbSearch, 0, 1, 1, 3);
    grid->addWidget(lblSearch2, 0, 4);
    grid->addWidget(cbbSearch2, 0, 5, 1, 3);
    grid->addWidget(lblYear, 1, 0);
    grid->addWidget(cbbYear, 1, 1);
    grid->addWidget(lblPublisher, 1, 2);
    grid->addWidget(cbbPublisher, 1, 3);
    grid->addWidget(lblSize, 1, 4);
    grid->addWidget(edtSize, 1, 5);
    grid->addWidget(cbbSize, 1, 6);
    grid->addWidget(lblNESMapper, 2, 0);
    grid->addWidget(cbbNESMapper, 2, 1);
    grid->addWidget(lblNESPRG, 2, 2);
    grid->addWidget(cbbNESPRG, 2, 3);
    grid->addWidget(lblNESCHR, 2, 4);
    grid->addWidget(cbbNESCHR, 2, 5);
    grid->addWidget(btnSearch, 0, 8, 2, 1);
    grid->addWidget(btnClear, 2, 8);
    // Filter lists may hold long entries; they must not push the window past a 1280-pixel screen.
    for (QWidget *w : std::initializer_list<QWidget *>{cbbYear, cbbPublisher, cbbNESMapper, cbbNESPRG, cbbNESCHR, edtSize})
        w->setMinimumWidth(76);
    v->addLayout(grid);
    auto *opts = new QHBoxLayout;
    opts->addWidget(chkShowOnSel);
    opts->addWidget(chkFilterFiles);
    opts->addStretch();
    btnStop = named(new QPushButton(QT_TR_NOOP("СТОП"), grpGames), "btnStop");
    // The stop button is created disabled.
    btnStop->setEnabled(false);
    opts->addWidget(btnStop);
    v->addLayout(opts);

    MainPanel = named(new QWidget(grpGames), "MainPanel");
    auto *mp = new QVBoxLayout(MainPanel);
    mp->setContentsMargins(0, 0, 0, 0);
    // The splitter holds the game list on top and spnl2, which wraps the file list, below it.
    // connectHandlers installs the filter that records spnl2's height.
    splitLists = named(new QSplitter(Qt::Vertical, MainPanel), "splitLists");
    lvGames = named(new QTreeView(splitLists), "lvGames");
    lvGames->setRootIsDecorated(false);
    lvGames->setUniformRowHeights(true);
    lvGames->setAlternatingRowColors(true);
    lvGames->setItemDelegate(new TReadableMarksDelegate(lvGames)); // marks stay readable on a dark skin
    spnl2 = named(new QWidget(splitLists), "spnl2");
    auto *sp = new QVBoxLayout(spnl2);
    sp->setContentsMargins(0, 0, 0, 0);
    lvFiles = named(new QTreeView(spnl2), "lvFiles");
    lvFiles->setRootIsDecorated(false);
    lvFiles->setUniformRowHeights(true);
    lvFiles->setItemDelegate(new TReadableMarksDelegate(lvFiles));
    sp->addWidget(lvFiles);
    splitLists->addWidget(lvGames);
    splitLists->addWidget(spnl2);
    mp->addWidget(splitLists);
    v->addWidget(MainPanel, 1);
    // The catalog tree starts hidden. It has the same stretch of 1 as MainPanel, so when one is
    // swapped for the other the visible one gets the same room.
    vtCat = named(new QTreeView(grpGames), "vtCat");
    vtCat->hide();
    v->addWidget(vtCat, 1);

    // The information label, clock and log share the list area while busy.
    lblInfo = label(QString(), "lblInfo", grpGames);
    lblInfo->setAlignment(Qt::AlignCenter);
    QFont big = lblInfo->font();
    big.setPointSize(14);
    lblInfo->setFont(big);
    lblETA = label(QT_TR_NOOP("Прошло: 00:00:00"), "lblETA", grpGames);
    lblETA->setAlignment(Qt::AlignCenter);
    mmoLog = named(new QPlainTextEdit(grpGames), "mmoLog");
    mmoLog->setReadOnly(true);
    mmoLog->hide();
    v->addWidget(lblInfo);
    v->addWidget(lblETA);
    v->addWidget(mmoLog);
    prbBar = named(new QProgressBar(grpGames), "prbBar");
    prbBar2 = named(new QProgressBar(grpGames), "prbBar2");
    // Both bars show no text, are capped at 12 pixels high and start at zero.
    for (QProgressBar *b : {prbBar, prbBar2}) {
        b->setTextVisible(false);
        b->setMaximumHeight(12);
        b->setValue(0);
        v->addWidget(b);
    }
}

void TMainForm::buildPages()
{
    // Each page is created without a parent; addTab reparents it to the tab widget. Tabs appear in
    // the order of the calls below.
    auto page = [this](const char *name, const QString &caption) {
        auto *w = named(new QWidget, name);
        tpMain->addTab(w, caption);
        return w;
    };
    tsMain = page("tsMain", QT_TR_NOOP("Обложка"));
    tsGameGenie = page("tsGameGenie", QT_TR_NOOP("Коды"));
    tsPlatforms = page("tsPlatforms", QT_TR_NOOP("Платформы"));
    tsScarData = page("tsScarData", QT_TR_NOOP("База"));
    tsEmuls = page("tsEmuls", QT_TR_NOOP("Эмуляторы"));
    tsOptions = page("tsOptions", QT_TR_NOOP("Настройки"));
    tsUtils = page("tsUtils", QT_TR_NOOP("Утилиты"));
    tsAbout = page("tsAbout", QStringLiteral("?"));

    // Each builder must run on its own page before the control<T>() lookups below, because
    // findChild searches only widgets that already exist.
    BuildCoverPage(tsMain);
    BuildCodesPage(tsGameGenie);
    buildPlatformPage();
    BuildBasePage(tsScarData);
    BuildEmulatorPage(tsEmuls);
    BuildOptionsPage(tsOptions);
    BuildUtilsPage(tsUtils);
    BuildAboutPage(tsAbout);
    BuildContextMenus(this);

    btnPlay = control<QPushButton>(QStringLiteral("btnPlay"));
    btnImgPrev = control<QPushButton>(QStringLiteral("btnImgPrev"));
    btnImgNext = control<QPushButton>(QStringLiteral("btnImgNext"));
    cbbGGPlatform = control<QComboBox>(QStringLiteral("cbbGGPlatform"));
    cbbEmuSys = control<QComboBox>(QStringLiteral("cbbEmuSys"));
    cbbProfile = control<QComboBox>(QStringLiteral("cbbProfile"));
    cbbStartPlatform = control<QComboBox>(QStringLiteral("cbbStartPlatform"));
    // The options builder gave this box one item. It is cleared and refilled through
    // AddPlatformEntry, in the same way as cbbPlatform.
    cbbStartPlatform->clear();
    AddPlatformEntry(cbbStartPlatform, QStringLiteral("All Systems"), 0);
    lblWhereBIOS = control<QLabel>(QStringLiteral("lblWhereBIOS"));
}

// Connects the controls to their handlers; handlers of other subsystems connect themselves.
void TMainForm::connectHandlers()
{
    // Names that WrittenCheckBoxes returns but that match no check box are skipped. Each lambda
    // captures its sender, so one handler serves every box.
    for (const QString &name : WrittenCheckBoxes())
        if (auto *box = control<QCheckBox>(name))
            connect(box, &QCheckBox::toggled, this, [this, box] { chkClick(box); });
    // These lookups are not checked for null, so every listed name must exist on the built pages.
    for (const char *name : {"edtHex", "edtCDEmuApp", "edtCDEmuCMDmount", "edtCDEmuCMDunmount", "edtCDEmuExts"}) {
        auto *e = control<QLineEdit>(QLatin1String(name));
        connect(e, &QLineEdit::textChanged, this, [this, e] { edtChange(e); });
    }
    for (const char *name : {"edtImgLvlCompress", "edtLimitScr", "edtCDEmuTime", "edtFontSize", "edtArtHeight"}) {
        auto *s = control<QSpinBox>(QLatin1String(name));
        connect(s, &QSpinBox::valueChanged, this, [this, s] { edtChange(s); });
    }
    for (const char *name : {"cbbStartPlatform", "cbbN8Colors", "cbbMarkUncompressColor", "cbbScrNum", "cbbCatRegSort",
                             "cbbFontName", "cbbLanguage"}) {
        auto *b = control<QComboBox>(QLatin1String(name));
        connect(b, &QComboBox::activated, this, [this, b] { cbbSelect(b); });
    }
    connect(cbbProfile, &QComboBox::activated, this, &TMainForm::cbbProfileSelect);
    connect(control<QListWidget>(QStringLiteral("lvSkins")), &QListWidget::currentRowChanged, this,
            &TMainForm::lvSkinsSelectItem);
    for (const char *name : {"rbKMCompress", "rbKMRename"})
        connect(control<QRadioButton>(QLatin1String(name)), &QRadioButton::clicked, this,
                &TMainForm::rbKMCompressValueChanged);
    // These three filters feed the key, wheel and resize branches of eventFilter.
    control<QLineEdit>(QStringLiteral("edtKMArgs"))->installEventFilter(this);
    control<QScrollArea>(QStringLiteral("scrlEmu"))->viewport()->installEventFilter(this);
    spnl2->installEventFilter(this);

    connect(tpMain, &QTabWidget::currentChanged, this, &TMainForm::tpMainChange);
    connect(btnHide, &QPushButton::clicked, this, &TMainForm::btnHideClick);
    // With the custom policy, each view emits customContextMenuRequested instead of showing a
    // default menu.
    for (QTreeView *v : {lvGames, lvFiles, vtCat})
        v->setContextMenuPolicy(Qt::CustomContextMenu);
    // Archive mode shows the archive menu. Catalog mode shows nothing for this list. Files and
    // favourites modes show the games menu.
    connect(lvGames, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) {
        if (rbArchive->isChecked())
            pmArchivesPopup(pos);
        else if (!catalogMode())
            pmGamesPopup(lvGames, pos);
    });
    connect(lvFiles, &QTreeView::customContextMenuRequested, this, [this](const QPoint &pos) { pmGamesPopup(lvFiles, pos); });
    connect(vtCat, &QTreeView::customContextMenuRequested, this, &TMainForm::pmCatPopup);

    // A change is written only while a settings file exists; otherwise it is dropped.
    onSettingChanged = [](const QString &key, const QString &value) {
        if (SettingsFile)
            SettingsFile->WriteString(SettingsSection(), key, value);
    };
}

void TMainForm::buildPlatformPage()
{
    // Three columns keep the longest captions whole at the page's usual width.
    constexpr int PlatformColumns = 3;
    auto *scroll = new QScrollArea(tsPlatforms);
    scroll->setWidgetResizable(true);
    auto *inner = new QWidget;
    inner->setObjectName(QStringLiteral("pnlPlatforms"));
    auto *grid = new QGridLayout(inner);
    // The page order decides cell positions, not the platform ids.
    const QVector<int> &order = PlatformPageOrder();
    for (int i = 0; i < order.size(); ++i) {
        const int id = order[i];
        // PlatformTable is indexed from zero while platform ids start at 1, so id 1 is row 0.
        const PlatformRow &r = PlatformTable()[id - 1];
        auto *cell = new QWidget(inner);
        auto *cv = new QVBoxLayout(cell);
        cv->setContentsMargins(2, 2, 2, 2);
        auto *chk = new QCheckBox(QString::fromUtf8(r.caption), cell);
        chk->setObjectName(QStringLiteral("chkChoose") + QLatin1String(r.code));
        chk->setProperty("Tag", id);
        auto *img = new QLabel(cell);
        // The "imgSys" name prefix is what eventFilter matches to turn a mouse release into
        // imgSysClick, and the Tag carries the platform id.
        img->setObjectName(QStringLiteral("imgSys") + QLatin1String(r.code));
        img->setProperty("Tag", id);
        img->setPixmap(PlatformPicture(id, true));
        img->setCursor(Qt::PointingHandCursor);
        img->installEventFilter(this);
        cv->addWidget(chk);
        cv->addWidget(img);
        // Cells fill left to right in three columns. For example, i = 4 goes to row 1, column 1.
        grid->addWidget(cell, i / PlatformColumns, i % PlatformColumns);
        connect(chk, &QCheckBox::toggled, this, [this, chk] { chkChooseConsoleClick(chk); });
    }
    // A stretch row under the cells keeps them at the top. For example, 23 entries fill rows 0 to
    // 7 and the stretch goes to row 8; 24 entries also end at row 7, and the stretch goes to row
    // 9.
    grid->setRowStretch(order.size() / PlatformColumns + 1, 1);
    scroll->setWidget(inner);
    auto *v = new QVBoxLayout(tsPlatforms);
    v->setContentsMargins(0, 0, 0, 0);
    v->addWidget(scroll);
}

bool TMainForm::eventFilter(QObject *watched, QEvent *event)
{
    // There is no return here, so the language event still reaches the base filter.
    if (watched == this && event->type() == QEvent::LanguageChange)
        RetranslateMainForm(*this);
    // A release on any platform picture is consumed, and its Tag gives the platform id.
    if (event->type() == QEvent::MouseButtonRelease && watched->objectName().startsWith(QLatin1String("imgSys"))) {
        imgSysClick(watched->property("Tag").toInt());
        return true;
    }
    if (event->type() == QEvent::KeyRelease && watched->objectName() == QLatin1String("edtKMArgs")) {
        edtKMArgsKeyUp();
    } else if (event->type() == QEvent::Wheel && watched == control<QScrollArea>(QStringLiteral("scrlEmu"))->viewport()) {
        // One wheel notch is 120 units. A delta of 240 gives 2 steps and -120 gives -1. A delta of
        // 60 gives 0 steps and is swallowed without scrolling.
        const int steps = static_cast<QWheelEvent *>(event)->angleDelta().y() / 120;
        if (steps != 0)
            return scrlEmuMouseWheel(steps);
        return true;
    } else if (event->type() == QEvent::Resize && watched == spnl2) {
        // A zero height is not recorded, so the last nonzero height survives.
        if (spnl2->height() > 0)
            spnl2->setProperty("DesignHeight", spnl2->height()); // restored when archive view is chosen again
    }
    return QMainWindow::eventFilter(watched, event);
}
