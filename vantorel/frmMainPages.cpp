/*
 * Builds the controls of the main window's pages and its three context menus in code. Small
 * helpers create widgets with no parent, each with an object name and an integer "Tag" property;
 * layouts adopt them when they are added. The window's control<T>() lookups find each control by
 * name, and shared handlers tell related controls apart by tag. Most captions are marked with
 * QT_TRANSLATE_NOOP in the TMainForm context, so they stay source text until the window
 * retranslates them. The builders here create widgets and connect nothing; the window wires its
 * handlers after all of them have run.
 */
#include "frmMainPages.h"
#include "shell/QtTranslation.h"
#include "shell/Widgets.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QComboBox>
#include <QFontComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTextBrowser>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

template <class W>
W *Named(W *w, const char *name, int tag = 0)
{
    // Tag defaults to 0, so a control built without a tag reads back the same value as one given 0
    // on purpose.
    w->setObjectName(QString::fromLatin1(name));
    w->setProperty("Tag", tag);
    return w;
}

QCheckBox *Chk(const char *name, const QString &caption, int tag = 0)
{
    // The check box is created with no parent; it is owned by whatever layout or widget later
    // adopts it.
    return Named(new QCheckBox(caption), name, tag);
}

QRadioButton *Rb(const char *name, const QString &caption, int tag = 0)
{
    return Named(new QRadioButton(caption), name, tag);
}

QPushButton *Btn(const char *name, const QString &caption, const QString &hint = {}, int tag = 0)
{
    // An empty hint leaves the button with no tooltip at all.
    auto *b = Named(new QPushButton(caption), name, tag);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

QLabel *Lbl(const QString &caption, const char *name = nullptr)
{
    // A label sets no Tag property, so property("Tag") on a label is invalid and toInt() returns
    // 0.
    auto *l = new QLabel(caption);
    if (name)
        l->setObjectName(QString::fromLatin1(name));
    return l;
}

QComboBox *Cbb(const char *name, const QStringList &items = {}, int tag = 0)
{
    auto *c = Named(new QComboBox, name, tag);
    // When items are given, the first one becomes current. An empty list leaves the box with no
    // current item.
    c->addItems(items);
    if (!items.isEmpty())
        c->setCurrentIndex(0);
    return c;
}

QLineEdit *Edt(const char *name, const QString &text = {}, int tag = 0)
{
    auto *e = Named(new QLineEdit(text), name, tag);
    return e;
}

TFileEdit *FileEdt(const char *name, TFileEdit::Mode mode, int tag = 0)
{
    return Named(new TFileEdit(mode), name, tag);
}

QSpinBox *Spin(const char *name, int min, int max, int value, int tag = 0)
{
    auto *s = Named(new QSpinBox, name, tag);
    // The range is set before the value. Setting the value first would clamp it to the spin box's
    // default maximum of 99: for example, 680 would become 99.
    s->setRange(min, max);
    s->setValue(value);
    return s;
}

QGroupBox *Grp(const QString &caption, const char *name = nullptr)
{
    // A group box sets no Tag; the name is set only when one is passed.
    auto *g = new QGroupBox(caption);
    if (name)
        g->setObjectName(QString::fromLatin1(name));
    return g;
}

QHBoxLayout *Row(std::initializer_list<QWidget *> ws, bool stretch = true)
{
    // The trailing stretch keeps the widgets packed at the left. Passing false lets them share the
    // whole row.
    auto *h = new QHBoxLayout;
    for (QWidget *w : ws)
        h->addWidget(w);
    if (stretch)
        h->addStretch(1);
    return h;
}

QVBoxLayout *Column(QWidget *parent)
{
    // Every page and group column uses 6-pixel margins and 4-pixel spacing.
    auto *v = new QVBoxLayout(parent);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(4);
    return v;
}

// A page whose content scrolls when it is taller than the page.
QVBoxLayout *ScrolledColumn(QWidget *page, const char *scrollName)
{
    // The outer layout has no margins, so the scroll area fills the page. With widgetResizable,
    // the body follows the page width and scrolls only vertically once it is taller. The named
    // scroll area is how the window finds it, as with the wheel filter on "scrlEmu".
    auto *outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *scroll = new QScrollArea;
    scroll->setObjectName(QLatin1String(scrollName));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *body = new QWidget;
    scroll->setWidget(body);
    outer->addWidget(scroll);
    return Column(body);
}

} // namespace

void BuildCoverPage(QWidget *ts)
{
    auto *v = Column(ts);
    // The cover picture carries Tag -1, while the thumbnails below carry 0 to 5.
    auto *art = Named(new TImage, "imgArt", -1);
    art->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The picture takes the room the strip and the buttons leave; its pixmap never asks for more.
    art->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // The 680-pixel cap matches the top of the edtArtHeight range on the options page.
    art->setMaximumHeight(680);
    art->setScaledContents(false);
    v->addWidget(art, 1);

    auto *thumbs = new QGridLayout;
    // Six fixed 150 by 112 thumbnails are laid out in two rows of three. For example, imgScr4 goes
    // to row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        const QByteArray name = "imgScr" + QByteArray::number(i);
        auto *img = Named(new TImage, name.constData(), i);
        img->setFixedSize(150, 112);
        img->setAlignment(Qt::AlignCenter);
        thumbs->addWidget(img, i / 3, i % 3);
    }
    v->addLayout(thumbs);

    // Tags 0 and 1 let one handler tell the previous and next buttons apart. Both start disabled.
    auto *prev = Btn("btnImgPrev", QStringLiteral("<<<<"), {}, 0);
    auto *next = Btn("btnImgNext", QStringLiteral(">>>>"), {}, 1);
    prev->setEnabled(false);
    next->setEnabled(false);
    auto *play = Btn("btnPlay", QStringLiteral("Play"));
    play->setMinimumHeight(32);
    auto *h = new QHBoxLayout;
    h->addWidget(prev);
    h->addStretch(1);
    // Between two stretches of 1, the play button with stretch 2 takes about half of the row's
    // free width.
    h->addWidget(play, 2);
    h->addStretch(1);
    h->addWidget(next);
    v->addLayout(h);
}

void BuildCodesPage(QWidget *ts)
{
    auto *h = new QHBoxLayout(ts);
    h->setContentsMargins(6, 6, 6, 6);

    auto *list = Grp(QT_TRANSLATE_NOOP("TMainForm", "Список"), "grpGGList");
    auto *lv = Column(list);
    auto *platform = Cbb("cbbGGPlatform");
    platform->setToolTip(QT_TRANSLATE_NOOP("TMainForm", "Выбрать систему"));
    lv->addWidget(platform);
    // The item order fixes the index: 0 is the first entry and 1 the second.
    lv->addWidget(Cbb("cbbGGType", {QT_TRANSLATE_NOOP("TMainForm", "Коды"), QT_TRANSLATE_NOOP("TMainForm", "Секреты")}));
    auto *search = Edt("edtGGSearch");
    search->setToolTip(QT_TRANSLATE_NOOP("TMainForm", "Поиск"));
    auto *ok = Btn("btnGGSearch", QStringLiteral("OK"));
    auto *sh = new QHBoxLayout;
    sh->addWidget(search, 1);
    sh->addWidget(ok);
    lv->addLayout(sh);
    // RetranslateMainForm finds this tree by the name "tvGGList" to retitle its model's columns.
    auto *tree = Named(new QTreeView, "tvGGList");
    tree->setHeaderHidden(true);
    lv->addWidget(tree, 1);
    auto *bar = Named(new QProgressBar, "prbBarGG");
    bar->setTextVisible(false);
    bar->setMaximumHeight(12);
    bar->setValue(0);
    lv->addWidget(bar);
    // The list group gets stretch 2 and the code group 3, so the list takes about two fifths of
    // the width.
    h->addWidget(list, 2);

    auto *code = Grp(QT_TRANSLATE_NOOP("TMainForm", "Код"), "grpGGCode");
    auto *cv = Column(code);
    auto *wb = Named(new QTextBrowser, "wbGG");
    // With link opening off, a clicked link does not replace the browser's content; it only emits
    // anchorClicked.
    wb->setOpenLinks(false);
    cv->addWidget(wb);
    h->addWidget(code, 3);
}

void BuildBasePage(QWidget *ts)
{
    auto *v = ScrolledColumn(ts, "scrlBase");

    // Catalog upkeep
    auto *db = Grp(QT_TRANSLATE_NOOP("TMainForm", "База данных"), "grpDB");
    auto *dv = Column(db);
    // The database group holds three rows: the sync button with its refresh option, then the
    // delete, clear and compact buttons, then the set type with its option.
    dv->addLayout(Row({Btn("btnSync", QT_TRANSLATE_NOOP("TMainForm", "Синхронизировать")),
                       Chk("chkRefreshAfterSync", QT_TRANSLATE_NOOP("TMainForm", "Обновить список"))}));
    dv->addLayout(Row({Btn("btnDBClear", QT_TRANSLATE_NOOP("TMainForm", "Удалить")), Btn("btnInfoClear", QT_TRANSLATE_NOOP("TMainForm", "Очистить")),
                       Btn("btnDBVaccum", QT_TRANSLATE_NOOP("TMainForm", "Сжать"))}));
    dv->addLayout(Row({Lbl(QStringLiteral("MAME Set:")),
                       Cbb("cbbMAMESet", {QStringLiteral("Split"), QStringLiteral("Merged")}),
                       Chk("chkMAMENoSyncBiosDevice", QT_TRANSLATE_NOOP("TMainForm", "Не синхронизировать BIOS и DEVICE"))}));
    v->addWidget(db);

    // Platforms the sync and the scrapers work on, in the order they are processed
    auto *sys = Grp(QT_TRANSLATE_NOOP("TMainForm", "Системы"), "grpScarSys");
    auto *sg = new QGridLayout(sys);
    sg->setContentsMargins(6, 6, 6, 6);
    sg->setVerticalSpacing(2);
    sg->addWidget(Chk("chkSysAll", QT_TRANSLATE_NOOP("TMainForm", "Все")), 0, 0);
    struct P { const char *name; const char *caption; int id; };
    // Each box's Tag is the platform id, not its position. Row 0 holds the "all" box, so the table
    // starts at row 1.
    static const P platforms[] = {
        {"chkSysPS2", "SONY PlayStation 2", 11}, {"chkSys3DS", "Nintendo 3DS", 20}, {"chkSysNES", "Nintendo", 1},
        {"chkSysSNES", "Super Nintendo", 2}, {"chkSysN64", "Nintendo 64", 3}, {"chkSysGEN", "SEGA Megadrive", 6},
        {"chkSysNDS", "Nintendo DS", 5}, {"chkSysPSX", "SONY PlayStation", 8}, {"chkSysGBA", "Game Boy Advance", 4},
        {"chkSysSCD", "SEGA CD / Mega CD", 10}, {"chkSys3DO", "Panasonic 3DO", 9}, {"chkSysSS", "SEGA Saturn", 7},
        {"chkSysZX", "ZX Spectrum", 12}, {"chkSysA2600", "Atari 2600", 13}, {"chkSysSMS", "SEGA Master System", 14},
        {"chkSysPCE", "TurboGrafx-16", 15}, {"chkSysGBX", "Game Boy Color", 16}, {"chkSysGG", "SEGA Game Gear", 17},
        {"chkSysDC", "SEGA Dreamcast", 18}, {"chkSysGC", "Nintendo GameCube", 19}, {"chkSysC64", "Commodore 64", 21},
        {"chkSysWII", "Nintendo Wii", 22}, {"chkSysMAME", "MAME", 23}, {"chkSysDOS", "MS-DOS", 24},
    };
    for (int i = 0; i < int(std::size(platforms)); ++i) {
        auto *c = Chk(platforms[i].name, QString::fromUtf8(platforms[i].caption), platforms[i].id);
        // The box with id 11 is created disabled.
        if (platforms[i].id == 11)
            c->setEnabled(false);
        // Three columns, starting below the "all" box. For example, i = 4 goes to row 2, column 1,
        // and the 24 entries fill rows 1 to 8.
        sg->addWidget(c, 1 + i / 3, i % 3);
    }
    v->addWidget(sys);

    // Scraper run and picture options
    auto *opt = Grp(QT_TRANSLATE_NOOP("TMainForm", "Скраперы"), "grpScrapOpts");
    auto *ov = Column(opt);
    ov->addLayout(Row({Btn("btnGetInfo", QT_TRANSLATE_NOOP("TMainForm", "Получить данные"), {}, 1),
                       Btn("btnGetCatArt", QT_TRANSLATE_NOOP("TMainForm", "Обложки к каталогу"))}));
    ov->addWidget(Chk("chkSyncImg", QT_TRANSLATE_NOOP("TMainForm", "Получать обложки")));
    ov->addWidget(Chk("chkScreen", QT_TRANSLATE_NOOP("TMainForm", "Получать скриншоты")));
    ov->addLayout(Row({Chk("chkLimitScr", QT_TRANSLATE_NOOP("TMainForm", "Ограничить получение скриншотов до ")),
                       Spin("edtLimitScr", 3, 50, 6, 2)}));
    ov->addWidget(Chk("chkRewrite", QT_TRANSLATE_NOOP("TMainForm", "Перезаписывать существующие записи")));
    // Compression spin box: 1 to 100, default 75, Tag 1.
    ov->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Уровень сжатия изображений:")), Spin("edtImgLvlCompress", 1, 100, 75, 1),
                       Chk("chkImgSmooth", QT_TRANSLATE_NOOP("TMainForm", "Сглаживть изображения"))}));
    ov->addWidget(Chk("chkUnderlineSys", QT_TRANSLATE_NOOP("TMainForm", "Подчеркивать системы поддерживаемые скрапером")));
    v->addWidget(opt);

    // Sources; the tag selects the routine
    auto *src = Grp(QT_TRANSLATE_NOOP("TMainForm", "Ресурсы"), "grpScrapers");
    auto *rg = new QGridLayout(src);
    rg->setContentsMargins(6, 6, 6, 6);
    struct S { const char *name; const char *caption; const char *hint; };
    static const S sources[] = {
        {"chkScrap1", "GameFAQs", QT_TRANSLATE_NOOP("TMainForm", "[обложки,скрины]")}, {"chkScrap2", "TV-Games", QT_TRANSLATE_NOOP("TMainForm", "[скрины]")},
        {"chkScrap3", "MobyGames", QT_TRANSLATE_NOOP("TMainForm", "[обложки,скрины]")}, {"chkScrap4", "Emu-Russia", QT_TRANSLATE_NOOP("TMainForm", "[скрины]")},
        {"chkScrap5", "AdvanScene", QT_TRANSLATE_NOOP("TMainForm", "[обложки,скрины]")}, {"chkScrap6", "TheGamesDB", QT_TRANSLATE_NOOP("TMainForm", "[обложки]")},
        {"chkScrap7", QT_TRANSLATE_NOOP("TMainForm", "Локальная база"), QT_TRANSLATE_NOOP("TMainForm", "[только информация]")},
    };
    for (int i = 0; i < int(std::size(sources)); ++i) {
        // A source's Tag is its index in the table, 0 to 6. This index is what selects the
        // routine.
        auto *c = Chk(sources[i].name, QString::fromUtf8(sources[i].caption), i);
        c->setToolTip(QString::fromUtf8(sources[i].hint));
        rg->addWidget(c, i / 2, i % 2);
    }
    // The sources that read no site's pages: the imported metadata lists, and pictures by DAT name.
    const QPair<const char *, QPair<QString, QString>> listSources[] = {
        {"chkScrap8", {QCoreApplication::translate("TMainForm", "Метаданные (офлайн)"),
                       QCoreApplication::translate("TMainForm", "[только информация, из импортированных списков]")}},
        {"chkScrap9", {QCoreApplication::translate("TMainForm", "Обложки по имени DAT"),
                       QCoreApplication::translate("TMainForm", "[обложки,скрины]")}},
    };
    for (int k = 0; k < int(std::size(listSources)); ++k) {
        // Tags continue after the table: chkScrap8 gets 7 and chkScrap9 gets 8. Positions follow
        // the same two-column rule, so 7 goes to row 3, column 1, and 8 to row 4, column 0.
        const int i = int(std::size(sources)) + k;
        auto *c = Chk(listSources[k].first, listSources[k].second.first, i);
        c->setToolTip(listSources[k].second.second);
        rg->addWidget(c, i / 2, i % 2);
    }
    v->addWidget(src);

    // Maintenance tools for preparing the shipped tables: hidden and disabled
    auto *adv = Grp(QT_TRANSLATE_NOOP("TMainForm", "Дополнительно"), "grpAdv");
    auto *av = Column(adv);
    av->addLayout(Row({Btn("btnAppendLocalDB", QT_TRANSLATE_NOOP("TMainForm", "Дополнить локальную базу")),
                       Btn("btnGetChaets", QT_TRANSLATE_NOOP("TMainForm", "Коды"), {}, 0), Btn("btnCRC", QStringLiteral("CRC"))}));
    av->addLayout(Row({Btn("btnImportCheats", QT_TRANSLATE_NOOP("TMainForm", "Импорт кодов"), QT_TRANSLATE_NOOP("TMainForm", "Файлы кодов cheatN_desc / cheatN_code"))}));
    // The merge spin box runs from 1 to 24 with a default of 1.
    av->addLayout(Row({Btn("btnGetZX", QStringLiteral("Get ZX")), Btn("btnGetMerge", QStringLiteral("Get Merge")),
                       Spin("edtGetMerge", 1, 24, 1), Chk("chkGetCat", QStringLiteral("Catalog"))}));
    av->addLayout(Row({Btn("btnMAMEXML", QStringLiteral("MAMEXML")), Lbl(QStringLiteral("0"), "lblMAMEXLM")}));
    adv->setVisible(false);
    adv->setEnabled(false);
    v->addWidget(adv);
    v->addStretch(1);
}

void BuildEmulatorPage(QWidget *ts)
{
    // The window's wheel filter is installed on the viewport of this scroll area, found by the
    // name "scrlEmu".
    auto *v = ScrolledColumn(ts, "scrlEmu");

    auto *emuSys = Cbb("cbbEmuSys");
    emuSys->setMinimumWidth(280);
    v->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Система:")), emuSys}));
    auto *info = Lbl(QString(), "lblEmuInfo");
    // The info label starts hidden.
    info->setVisible(false);
    v->addWidget(info);

    auto *lists = new QGridLayout;
    lists->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Установленные эмуляторы:"), "lblEmu"), 0, 0);
    lists->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Доступные для установки:"), "lblEmuWeb"), 0, 1);
    auto *lvEmu = Named(new QListWidget, "lvEmu");
    auto *lvEmuWeb = Named(new QListWidget, "lvEmuWeb");
    lvEmu->setMinimumHeight(120);
    lvEmuWeb->setMinimumHeight(120);
    lists->addWidget(lvEmu, 1, 0);
    lists->addWidget(lvEmuWeb, 1, 1);
    lists->addLayout(Row({Btn("btnEmuDel", QT_TRANSLATE_NOOP("TMainForm", "Удалить"))}), 2, 0);
    lists->addLayout(Row({Btn("btnEmuAdd", QT_TRANSLATE_NOOP("TMainForm", "Установить"))}), 2, 1);
    v->addLayout(lists);

    // The two radio buttons and the check box below are also created hidden. Their const char
    // captions are decoded as UTF-8.
    for (auto [name, caption] : {std::pair{"rbEmuGGSMS", QT_TRANSLATE_NOOP("TMainForm", "Использовать эмулятор SMS")},
                                 std::pair{"rbEmuGGGEN", QT_TRANSLATE_NOOP("TMainForm", "Использовать эмулятор GEN")}}) {
        auto *rb = Rb(name, QString::fromUtf8(caption));
        rb->setVisible(false);
        v->addWidget(rb);
    }
    auto *use = Chk("chkEmuUse", QT_TRANSLATE_NOOP("TMainForm", "Использовать эмулятор "));
    use->setVisible(false);
    v->addWidget(use);

    v->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Исполняемый файл:"), "lblEmuExe"), Cbb("cbbEmuExe")}));
    auto *cmd = Edt("edtEmuCMD");
    v->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Параметры командной строки:"), "lblEmuCMD"));
    auto *ch = new QHBoxLayout;
    ch->addWidget(cmd, 1);
    ch->addWidget(Btn("btnEmuCmdHelp", QStringLiteral("?")));
    v->addLayout(ch);
    auto *conf = Btn("btnEmuConf", QT_TRANSLATE_NOOP("TMainForm", "Настройки эмулятора"));
    conf->setVisible(false);
    v->addLayout(Row({Btn("btnEmuRun", QT_TRANSLATE_NOOP("TMainForm", "Запустить эмулятор")), conf}));

    // Virtual drive for disc images
    auto *cd = Grp(QT_TRANSLATE_NOOP("TMainForm", "Виртуальный привод"), "grpCDEmu");
    auto *cg = new QGridLayout(cd);
    cg->setContentsMargins(6, 6, 6, 6);
    cg->addWidget(Chk("chkUseCDEmu", QT_TRANSLATE_NOOP("TMainForm", "Монтировать образ в виртуальный привод")), 0, 0, 1, 2);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Программа:"), "lblCDEmuApp"), 1, 0);
    // The application path uses a file picker with Tag 2; the mount command line edit uses Tag 1.
    cg->addWidget(FileEdt("edtCDEmuApp", TFileEdit::File, 2), 1, 1);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Монтировать:"), "lblCDEmuCMDmount"), 2, 0);
    cg->addWidget(Edt("edtCDEmuCMDmount", {}, 1), 2, 1);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Демонтировать:"), "lblCDEmuCMDunmount"), 3, 0);
    cg->addWidget(Edt("edtCDEmuCMDunmount", {}, 2), 3, 1);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Ожидание (сек):"), "lblCDEmuTime"), 4, 0);
    // Wrapping the spin box in a Row adds a stretch, so it keeps its natural width instead of
    // filling the cell. Range 1 to 10, default 1, Tag 3.
    cg->addLayout(Row({Spin("edtCDEmuTime", 1, 10, 1, 3)}), 4, 1);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Расширения образов:"), "lblCDEmuExts"), 5, 0);
    // Default extensions, separated by semicolons; Tag 3.
    cg->addWidget(Edt("edtCDEmuExts", QStringLiteral("cue;ccd;iso;img"), 3), 5, 1);
    v->addWidget(cd);

    // Key script played into the emulator's window
    auto *hook = Grp(QT_TRANSLATE_NOOP("TMainForm", "Эмуляция клавиш"), "grpEmuHook");
    auto *hv = Column(hook);
    hv->addWidget(Chk("chkEmuHook", QT_TRANSLATE_NOOP("TMainForm", "Использовать эмуляцию клавиш")));
    auto *hh = new QHBoxLayout;
    hh->addWidget(Edt("edtEmuHook"), 1);
    hh->addWidget(Btn("btnEmuHookClean", QStringLiteral("X")));
    hh->addWidget(Btn("btnEmuHookHelp", QStringLiteral("?")));
    hv->addLayout(hh);
    v->addWidget(hook);
    v->addStretch(1);
}

void BuildOptionsPage(QWidget *ts)
{
    auto *v = ScrolledColumn(ts, "scrlOptions");

    // Profile and start
    auto *start = Grp(QT_TRANSLATE_NOOP("TMainForm", "Запуск"), "grpStart");
    auto *sv = Column(start);
    auto *profile = Cbb("cbbProfile");
    profile->setMinimumWidth(160);
    sv->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Профиль:")), profile}));
    // This single item is temporary: TMainForm::buildPages clears the box and refills it.
    auto *startPlatform = Cbb("cbbStartPlatform", {QStringLiteral("All Systems")});
    startPlatform->setMinimumWidth(260);
    sv->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Система при запуске:")), startPlatform}));
    sv->addWidget(Chk("chkShowOnStart", QT_TRANSLATE_NOOP("TMainForm", "Показывать список при запуске")));
    sv->addWidget(Chk("chkMaxOnStart", QT_TRANSLATE_NOOP("TMainForm", "После запуска разворачивать на весь экран")));
    sv->addWidget(Chk("chkCheckUpdate", QT_TRANSLATE_NOOP("TMainForm", "Проверять обновления программы при запуске")));
    v->addWidget(start);

    // The lists
    auto *lists = Grp(QT_TRANSLATE_NOOP("TMainForm", "Список"), "grpListOpts");
    auto *lv = Column(lists);
    auto *font = Named(new QFontComboBox, "cbbFontName");
    // Font size spin box: 8 to 18, default 8, Tag 4.
    lv->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Шрифт:")), font, Spin("edtFontSize", 8, 18, 8, 4),
                       Chk("chkFontBold", QT_TRANSLATE_NOOP("TMainForm", "Жирный"))}));
    lv->addWidget(Chk("chkSize", QT_TRANSLATE_NOOP("TMainForm", "Показывать байты")));
    lv->addWidget(Chk("chkShowYear", QT_TRANSLATE_NOOP("TMainForm", "Показывать год")));
    lv->addWidget(Chk("chkShowPublisher", QT_TRANSLATE_NOOP("TMainForm", "Показывать издателя")));
    lv->addWidget(Chk("chkYearPubFiles", QT_TRANSLATE_NOOP("TMainForm", "Показывать год и издателя в режиме файлов")));
    // The two colour boxes are found by name and connected as combo boxes in connectHandlers.
    lv->addLayout(Row({Chk("chkMarkUncompressColor", QT_TRANSLATE_NOOP("TMainForm", "Цвет не сжатых файлов")),
                       Named(new TColorBox, "cbbMarkUncompressColor"),
                       Chk("chkMarkUncompressBold", QT_TRANSLATE_NOOP("TMainForm", "Жирный"))}));
    lv->addWidget(Chk("chkN8HL", QT_TRANSLATE_NOOP("TMainForm", "Подсвечивать ромы мапперы которых не поддерживаются Everdrive N8")));
    lv->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Цвет:")), Named(new TColorBox, "cbbN8Colors")}));
    lv->addWidget(Chk("chkClearSearch", QT_TRANSLATE_NOOP("TMainForm", "Очишать строку поиска при смене системы")));
    lv->addWidget(Chk("chkNoShowAllSystems", QT_TRANSLATE_NOOP("TMainForm", "Не обновлять список при выборе \"All Systems\"")));
    v->addWidget(lists);

    // Search log
    auto *log = Grp(QT_TRANSLATE_NOOP("TMainForm", "Журнал поиска"), "grpLogSearch");
    auto *gv = Column(log);
    gv->addWidget(Chk("chkLogSearch", QT_TRANSLATE_NOOP("TMainForm", "Вести журнал поиска")));
    gv->addWidget(Chk("chkLogSearchSep", QT_TRANSLATE_NOOP("TMainForm", "Разделять журнал по системам")));
    gv->addWidget(Chk("chkLogSearchADD", QT_TRANSLATE_NOOP("TMainForm", "Авторазворачивание журнала")));
    gv->addWidget(Chk("chkLogSearchAC", QT_TRANSLATE_NOOP("TMainForm", "Автозаполнение журнала")));
    gv->addLayout(Row({Btn("btnCleanSearch", QT_TRANSLATE_NOOP("TMainForm", "Очистить журнал"))}));
    v->addWidget(log);

    // Catalog view
    auto *cat = Grp(QT_TRANSLATE_NOOP("TMainForm", "Каталог"), "grpCatOpts");
    auto *cv = Column(cat);
    cv->addWidget(Chk("chkCatExpand", QT_TRANSLATE_NOOP("TMainForm", "Всегда разворачивать каталог")));
    cv->addWidget(Chk("chkCatShowAllSys", QT_TRANSLATE_NOOP("TMainForm", "Отображать все системы в режиме каталога")));
    cv->addWidget(Chk("chkCatAutoOnScroll", QT_TRANSLATE_NOOP("TMainForm", "Подгонять ширину столбцов каталога при прокрутке")));
    // The six orders cover every arrangement of the three regions, so an item's index identifies
    // one order.
    cv->addLayout(Row({Lbl(QT_TRANSLATE_NOOP("TMainForm", "Порядок регионов:")),
                       Cbb("cbbCatRegSort", {QStringLiteral("US,EU,JP"), QStringLiteral("US,JP,EU"), QStringLiteral("EU,US,JP"),
                                             QStringLiteral("EU,JP,US"), QStringLiteral("JP,EU,US"), QStringLiteral("JP,US,EU")})}));
    v->addWidget(cat);

    // Pictures
    auto *pic = Grp(QT_TRANSLATE_NOOP("TMainForm", "Изображения"), "grpArtOpts");
    auto *pv = Column(pic);
    // Thumbnail count choices; item 0 is current.
    pv->addLayout(Row({Chk("chkShowScr", QT_TRANSLATE_NOOP("TMainForm", "Показывать эскизы скриншотов")),
                       Cbb("cbbScrNum", {QStringLiteral("3"), QStringLiteral("6")})}));
    pv->addLayout(Row({Chk("chkArtProp", QT_TRANSLATE_NOOP("TMainForm", "Пропорционально")), Lbl(QT_TRANSLATE_NOOP("TMainForm", "Высота обложки:")),
                       Spin("edtArtHeight", 200, 680, 680, 5)}));
    v->addWidget(pic);

    // Programs
    auto *prog = Grp(QT_TRANSLATE_NOOP("TMainForm", "Программы"), "grpPrograms");
    auto *rv = Column(prog);
    auto *hex = FileEdt("edtHex", TFileEdit::File, 1);
    auto *hh = new QHBoxLayout;
    hh->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "HEX редактор:")));
    hh->addWidget(hex, 1);
    rv->addLayout(hh);
    v->addWidget(prog);

    // Skins
    auto *skins = Grp(QT_TRANSLATE_NOOP("TMainForm", "Скины"), "grpSkins");
    auto *kv = Column(skins);
    kv->addWidget(Chk("chkSkins", QT_TRANSLATE_NOOP("TMainForm", "Использовать скин")));
    auto *lvSkins = Named(new QListWidget, "lvSkins");
    lvSkins->setMaximumHeight(120);
    // The skin list starts disabled.
    lvSkins->setEnabled(false);
    kv->addWidget(lvSkins);
    v->addWidget(skins);

    // The interface's language; each entry is named in its own language, the caption in both.
    auto *language = Grp(QT_TRANSLATE_NOOP("TMainForm", "Язык / Language"), "grpLanguage");
    // Items come from LanguageNames() in its order, and the first one is current.
    Column(language)->addLayout(Row({Cbb("cbbLanguage", LanguageNames())}));
    v->addWidget(language);
    v->addStretch(1);
}

void BuildUtilsPage(QWidget *ts)
{
    auto *v = ScrolledColumn(ts, "scrlUtils");

    // Duplicates by MD5
    auto *cmp = Grp(QT_TRANSLATE_NOOP("TMainForm", "Поиск дубликатов файлов по MD5"), "grpCompare");
    auto *cg = new QGridLayout(cmp);
    cg->setContentsMargins(6, 6, 6, 6);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Добавить папку:")), 0, 0);
    // A folder picker; it is not connected to edtChange, which handles only the program paths.
    cg->addWidget(FileEdt("edtCompareDir", TFileEdit::Folder), 0, 1);
    cg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Папки:")), 1, 0, Qt::AlignTop);
    auto *dirs = Named(new QListWidget, "lstCompareDirs");
    dirs->setMaximumHeight(90);
    cg->addWidget(dirs, 1, 1);
    cg->addLayout(Row({Btn("btnCompareGo", QT_TRANSLATE_NOOP("TMainForm", "Поиск")), Btn("btnCompareDirDel", QStringLiteral("X")),
                       Btn("btnCompareClear", QT_TRANSLATE_NOOP("TMainForm", "Очистить"))}),
                  2, 1);
    v->addWidget(cmp);

    // Two folders by file name
    auto *dub = Grp(QT_TRANSLATE_NOOP("TMainForm", "Сравнение двух папок по именам файлов"), "grpDub");
    auto *dg = new QGridLayout(dub);
    dg->setContentsMargins(6, 6, 6, 6);
    dg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Папка 1:")), 0, 0);
    dg->addWidget(FileEdt("edtCompDir1", TFileEdit::Folder), 0, 1);
    dg->addWidget(Lbl(QT_TRANSLATE_NOOP("TMainForm", "Папка 2:")), 1, 0);
    dg->addWidget(FileEdt("edtCompDir2", TFileEdit::Folder), 1, 1);
    dg->addLayout(Row({Btn("btnCompareGo2", QT_TRANSLATE_NOOP("TMainForm", "Сравнить")), Chk("chkCompareReport", QT_TRANSLATE_NOOP("TMainForm", "Создать отчет")),
                       Btn("btnCompareClear2", QT_TRANSLATE_NOOP("TMainForm", "Очистить"))}),
                  2, 1);
    v->addWidget(dub);

    // The auditor run
    auto *km = Grp(QStringLiteral("KestTools"), "grpKestMerge");
    auto *kv = Column(km);
    auto *kmPlatform = Cbb("cbbKMPlatform");
    struct K { const char *caption; int id; };
    // Each item stores its platform id as item data, so the selection maps to a platform whatever
    // the item order.
    static const K kest[] = {
        {"Nintendo Entertainment System (KestNES v.3.23b)", 1}, {"Super Nintendo Entertainment System (KestSNES v.3.23)", 2},
        {"Nintendo 64 (KestN64 v.3.21)", 3}, {"Game Boy / Game Boy Color (KestGBX v.3.14)", 16},
        {"Game Boy Advance (KestGBA v.3.23)", 4}, {"SEGA Master System (KestSMS v.3.20)", 14},
        {"SEGA Genesis / MegaDrive / 32x (KestGEN v.3.21)", 6}, {"SEGA Game Gear (KestGG v.3.20)", 17},
        {"Atari 2600 (Kest2600 v.3.14)", 13}, {"TurboGrafx-16 / PC Engine (KestPCE v.1.09a)", 15},
    };
    for (const K &k : kest)
        kmPlatform->addItem(QString::fromUtf8(k.caption), k.id);
    // The first item is current.
    kmPlatform->setCurrentIndex(0);
    kv->addWidget(kmPlatform);
    auto *cmdRow = new QHBoxLayout;
    cmdRow->addWidget(Lbl(QStringLiteral("KestNES cmd:"), "lblKMKestCMD"));
    cmdRow->addWidget(Edt("edtKMKestCMD", QStringLiteral("rename changes nodb")), 1);
    cmdRow->addWidget(Btn("btnKMDat", QStringLiteral("DAT..."), QT_TRANSLATE_NOOP("TMainForm", "Список известных образов для аудитора (DatFile= в KestInfo.cfg)")));
    cmdRow->addWidget(Btn("btnKMKestHelp", QStringLiteral("?")));
    kv->addLayout(cmdRow);
    kv->addWidget(Rb("rbKMRename", QT_TRANSLATE_NOOP("TMainForm", "Переименовать")));
    auto *compress = Rb("rbKMCompress", QT_TRANSLATE_NOOP("TMainForm", "Переименовать и сжать в 7z (KestMerge)"));
    // Compress mode starts selected; the rename option does not.
    compress->setChecked(true);
    kv->addWidget(compress);
    for (auto [name, caption] : {std::pair{"chkKMNonKestSet", QT_TRANSLATE_NOOP("TMainForm", "Сжать Non Kest файлы в !NonKestNES.7z")},
                                 std::pair{"chkKMDelOrig", QT_TRANSLATE_NOOP("TMainForm", "Удалить исходные файлы после сжатия")},
                                 std::pair{"chkKMMoveTXT", QT_TRANSLATE_NOOP("TMainForm", "Переместить отчеты в папку LOG")}}) {
        auto *c = Chk(name, QString::fromUtf8(caption));
        // All three options start ticked.
        c->setChecked(true);
        kv->addWidget(c);
    }
    kv->addLayout(Row({Btn("btnKMArgsDef", QT_TRANSLATE_NOOP("TMainForm", "По умолчанию"), QT_TRANSLATE_NOOP("TMainForm", "Применить значения по умолчанию")),
                       Btn("btnKestMerge", QT_TRANSLATE_NOOP("TMainForm", "Старт"), QT_TRANSLATE_NOOP("TMainForm", "Выбрать папку и запустить"))}));
    v->addWidget(km);

    // Repacking
    auto *rep = Grp(QT_TRANSLATE_NOOP("TMainForm", "Утилиты перепаковки"), "grpRepack");
    auto *rv = Column(rep);
    rv->addLayout(Row({Btn("btnArchiveRepack", QStringLiteral("Repack To 7z"), QT_TRANSLATE_NOOP("TMainForm", "Перепаковать архивы в 7z формат")),
                       Chk("chkCopyName", QT_TRANSLATE_NOOP("TMainForm", "Копировать имя до:")),
                       Cbb("cbbCopyName", {QStringLiteral("("), QStringLiteral("[")}),
                       Chk("chkAfterKill", QT_TRANSLATE_NOOP("TMainForm", "Удалять исходные файлы"))}));
    rv->addLayout(Row({Btn("btnRedumpRepack", QStringLiteral("Redump Repack"), QT_TRANSLATE_NOOP("TMainForm", "Перепаковать Redump архивы игр в 7z"))}));
    v->addWidget(rep);

    // Archiver switches used by the auditor run and the repack tools
    auto *z = Grp(QT_TRANSLATE_NOOP("TMainForm", "7z параметры командной строки"), "grp7z");
    auto *zh = new QHBoxLayout(z);
    zh->setContentsMargins(6, 6, 6, 6);
    zh->addWidget(Edt("edtKMArgs"), 1);
    zh->addWidget(Btn("btn7zHelp", QStringLiteral("?")));
    zh->addWidget(Btn("btn7zDef", QT_TRANSLATE_NOOP("TMainForm", "Умол.")));
    v->addWidget(z);
    v->addStretch(1);
}

void BuildAboutPage(QWidget *ts)
{
    auto *v = Column(ts);
    auto *title = Lbl(QStringLiteral("Vantorel v.1.16"), "lblAbout");
    QFont f = title->font();
    // The title is 6 points above the inherited size and bold.
    f.setPointSize(f.pointSize() + 6);
    f.setBold(true);
    title->setFont(f);
    title->setAlignment(Qt::AlignCenter);
    // A stretch of 1 above and 2 below puts the title block about a third of the way down the
    // page.
    v->addStretch(1);
    v->addWidget(title);
    auto *bios = Lbl(QT_TRANSLATE_NOOP("TMainForm", "Биосы для эмуляторов находятся в папке:"), "lblWhereBIOS");
    bios->setAlignment(Qt::AlignCenter);
    // The folder text can be selected with the mouse for copying. buildPages keeps a pointer to
    // this label.
    bios->setTextInteractionFlags(Qt::TextSelectableByMouse);
    v->addWidget(bios);
    v->addStretch(2);
}

namespace {
QAction *Item(QMenu *menu, const char *name, const QString &caption, int tag)
{
    // The action gets a name for findChild and a Tag that identifies it to the menu handlers.
    QAction *a = menu->addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    a->setProperty("Tag", tag);
    return a;
}
} // namespace

void BuildContextMenus(QWidget *form)
{
    // Each menu is parented to the form, so the form owns it and findChild can locate it by name.
    auto *games = new QMenu(form);
    games->setObjectName(QStringLiteral("pmGames"));
    // The title item starts with an empty caption and is disabled, so it cannot be chosen.
    QAction *title = Item(games, "mnuTitle", QString(), -1);
    title->setEnabled(false);
    games->addSeparator();
    // Items are identified by Tag, not by position. For example, the copy-name item is 4 although
    // it comes before Tag 3.
    Item(games, "mnuEmu", QT_TRANSLATE_NOOP("TMainForm", "Открыть в эмуляторе (по умлочанию)"), 0);
    auto *openAs = games->addMenu(QT_TRANSLATE_NOOP("TMainForm", "Открыть с помощью"));
    openAs->setObjectName(QStringLiteral("mnuOpenAs"));
    // The submenu and the item that opens it get separate names, so each can be looked up.
    openAs->menuAction()->setObjectName(QStringLiteral("mnuOpenAsItem"));
    games->addSeparator();
    Item(games, "mnuHex", QT_TRANSLATE_NOOP("TMainForm", "Открыть в HEX редакторе"), 1);
    Item(games, "mnuList", QT_TRANSLATE_NOOP("TMainForm", "Извлечь"), 2);
    Item(games, "mnuBuf", QT_TRANSLATE_NOOP("TMainForm", "Копировать имя в буфер"), 4);
    games->addSeparator();
    Item(games, "mnuFav", QT_TRANSLATE_NOOP("TMainForm", "Добавить в избранное"), 3);
    Item(games, "mnuPRGCHR", QT_TRANSLATE_NOOP("TMainForm", "Разделить на PRG и CHR"), 5);

    auto *archives = new QMenu(form);
    archives->setObjectName(QStringLiteral("pmArchives"));
    QAction *atitle = Item(archives, "mnuArchiveTitle", QString(), -1);
    atitle->setEnabled(false);
    archives->addSeparator();
    auto *del = archives->addMenu(QT_TRANSLATE_NOOP("TMainForm", "Удалить"));
    del->setObjectName(QStringLiteral("mnuDelete"));
    // Delete tags are 11 and 5 to 8; the archive menu's other items use 12 to 14.
    Item(del, "N2", QT_TRANSLATE_NOOP("TMainForm", "Удалить"), 11);
    del->addSeparator();
    Item(del, "B1", QT_TRANSLATE_NOOP("TMainForm", "Запись в базе"), 5);
    Item(del, "N3", QT_TRANSLATE_NOOP("TMainForm", "Запись в базе и архив"), 6);
    Item(del, "N4", QT_TRANSLATE_NOOP("TMainForm", "Обложку"), 7);
    Item(del, "N5", QT_TRANSLATE_NOOP("TMainForm", "Скриншоты"), 8);
    Item(archives, "N6", QT_TRANSLATE_NOOP("TMainForm", "Извлечь"), 12);
    Item(archives, "mnuEdit", QT_TRANSLATE_NOOP("TMainForm", "Редактировать"), 14);
    Item(archives, "N8", QT_TRANSLATE_NOOP("TMainForm", "Копировать имя в буфер"), 13);

    auto *cat = new QMenu(form);
    cat->setObjectName(QStringLiteral("pmCat"));
    // The catalog menu uses tags 0 to 3, in the order shown.
    Item(cat, "mnuCatExpand", QT_TRANSLATE_NOOP("TMainForm", "Развернуть все"), 0);
    Item(cat, "mnuCatCollapse", QT_TRANSLATE_NOOP("TMainForm", "Свернуть все"), 1);
    Item(cat, "mnuCatBuf", QT_TRANSLATE_NOOP("TMainForm", "Копировать имя в буфер"), 2);
    Item(cat, "mnuCatGoogle", QT_TRANSLATE_NOOP("TMainForm", "Искать в Google"), 3);
}
