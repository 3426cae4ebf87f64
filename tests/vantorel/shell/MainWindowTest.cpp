// The main window as a whole: its controls, the settings behind them, and window-level behaviour.
#include "Func.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Startup.h"
#include "shell/Widgets.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFontComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QContextMenuEvent>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTreeView>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/resource.h>

namespace {

// Reads a whole file as bytes and returns an empty array when it cannot be opened, so content
// comparisons treat a missing file as empty.
QByteArray Slurp(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test gets a fresh temporary application folder holding CFG and DB, open catalogues, and a
// message presenter that records boxes instead of showing them. The globals set here and in start
// (AppDir, MainForm, SettingsFile, ParamsLoaded) are cleared in TearDown so that no test sees
// another's state.
class MainWindowTest : public ::testing::Test {
protected:
    QTemporaryDir tmp;
    QString app;
    std::unique_ptr<TMainForm> form;
    QStringList errors;
    // The presenter that was in place before the test; TearDown puts it back.
    MsgPresenter oldPresenter;

    void SetUp() override
    {
        InitResources();
        // Ends with a slash because later paths are built by plain concatenation, such as app +
        // "CFG".
        app = tmp.path() + QLatin1Char('/');
        QDir().mkpath(app + "CFG");
        AppDir = app;
        QDir().mkpath(app + "DB");
        OpenCatalogs(app);
        // Each box becomes "caption|text" in errors and is answered with OK. Tests read errors to
        // learn what the user would have been told.
        oldPresenter = SetMsgPresenter([this](const QString &text, const QString &caption, int) {
            errors << caption + QLatin1Char('|') + text;
            return int(ID_OK);
        });
        ParamsLoaded = false;
    }
    void TearDown() override
    {
        // The window is hidden and MainForm cleared before destruction, so nothing that reaches
        // the global finds a window being destroyed.
        if (form)
            form->hide();
        MainForm = nullptr;
        form.reset();
        SettingsFile.reset();
        ParamsLoaded = false;
        // A skin applied to qApp would outlive the window, so the application stylesheet is
        // cleared here.
        qApp->setStyleSheet(QString());
        SetMsgPresenter(oldPresenter);
        GamesDB.Close();
        SecretsDB.Close();
        LocalDB.Close();
    }
    QString profilePath(const QString &name = QStringLiteral("Default")) const { return ProfileFileName(app, name); }
    // A fresh window with a profile loaded, as the start does.
    void start(const QString &profile = QStringLiteral("Default"))
    {
        // An existing window is torn down in the same order as in TearDown. This lets one test
        // call start twice to simulate a restart.
        if (form) {
            form->hide();
            MainForm = nullptr;
            form.reset();
        }
        // Cleared so the test sees only the outcome of this start's ReadParams.
        ParamsLoaded = false;
        form = std::make_unique<TMainForm>();
        MainForm = form.get();
        form->cbbProfile->clear();
        // Like the real start, the box is filled with the profiles found in CFG and set to the
        // requested one before any settings are read. findText gives -1 for an absent name, which
        // leaves nothing selected.
        form->cbbProfile->addItems(ListProfiles(app + "CFG", WantedProfile(app)).names);
        form->cbbProfile->setCurrentIndex(form->cbbProfile->findText(profile));
        // SettingsFile is opened on the profile before ReadParams fills every control from it. A
        // profile with no file yet reads as defaults, as the new-profile test below shows.
        OpenSettingsFile(app, profile);
        form->ReadParams(*SettingsFile, app);
    }
    template <class T>
    T *ctl(const char *name)
    {
        // A missing control is recorded as a non-fatal failure, and null is returned.
        T *w = form->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void put(const char *key, const QString &value, const QString &profile = QStringLiteral("Default"))
    {
        // Writes a key straight into the profile's [settings] section, ahead of start reading it.
        IniFile(profilePath(profile)).WriteString("settings", QLatin1String(key), value);
    }
};

TEST_F(MainWindowTest, EveryNamedControlIsThereWithItsCaption)
{
    start();
    EXPECT_EQ(form->windowTitle().isEmpty(), false);
    // pages in order
    const QStringList pages = {"tsMain", "tsGameGenie", "tsPlatforms", "tsScarData", "tsEmuls", "tsOptions", "tsUtils", "tsAbout"};
    const QStringList captions = {"Обложка", "Коды", "Платформы", "База", "Эмуляторы", "Настройки", "Утилиты", "?"};
    // Exactly eight pages, each checked in order by object name and by caption.
    ASSERT_EQ(form->tpMain->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(form->tpMain->widget(i)->objectName(), pages[i]);
        EXPECT_EQ(form->tpMain->tabText(i), captions[i]);
    }

    // every control another part of the program finds by name
    const char *const names[] = {
        "grpGames", "cbbPlatform", "rbArchive", "rbFiles", "rbFav", "rbCat", "cbbSearch", "cbbSearch2", "cbbYear",
        "cbbPublisher", "edtSize", "cbbSize", "cbbNESMapper", "cbbNESPRG", "cbbNESCHR", "btnSearch", "btnClear",
        "btnStop", "lvGames", "lvFiles", "spnl2", "MainPanel", "vtCat", "lblInfo", "lblETA", "mmoLog", "prbBar",
        "prbBar2", "tpMain", "btnHide", "stsbrBar", "tmrETA",
        "imgArt", "imgScr0", "imgScr1", "imgScr2", "imgScr3", "imgScr4", "imgScr5", "btnImgPrev", "btnImgNext", "btnPlay",
        "cbbGGPlatform", "cbbGGType", "edtGGSearch", "btnGGSearch", "tvGGList", "prbBarGG", "wbGG",
        "btnSync", "btnDBClear", "btnInfoClear", "btnDBVaccum", "cbbMAMESet", "grpScarSys", "grpScrapers", "grpAdv",
        "btnGetInfo", "btnGetCatArt", "edtLimitScr", "edtImgLvlCompress", "btnAppendLocalDB", "btnGetChaets", "btnGetZX",
        "btnGetMerge", "edtGetMerge", "btnMAMEXML", "lblMAMEXLM", "chkGetCat",
        "cbbEmuSys", "lvEmu", "lvEmuWeb", "cbbEmuExe", "edtEmuCMD", "edtEmuHook", "chkUseCDEmu", "chkEmuHook", "chkEmuUse",
        "btnEmuAdd", "btnEmuDel", "btnEmuRun", "btnEmuConf", "btnEmuHookClean", "btnEmuHookHelp", "btnEmuCmdHelp",
        "lblEmuInfo", "rbEmuGGSMS", "rbEmuGGGEN", "edtCDEmuApp", "edtCDEmuCMDmount", "edtCDEmuCMDunmount", "edtCDEmuTime",
        "edtCDEmuExts", "scrlEmu",
        "cbbProfile", "cbbStartPlatform", "cbbFontName", "edtFontSize", "edtHex", "edtArtHeight", "cbbScrNum",
        "cbbCatRegSort", "cbbN8Colors", "cbbMarkUncompressColor", "lvSkins", "btnCleanSearch",
        "grpCompare", "edtCompareDir", "lstCompareDirs", "btnCompareGo", "btnCompareDirDel", "btnCompareClear", "grpDub",
        "edtCompDir1", "edtCompDir2", "btnCompareGo2", "chkCompareReport", "btnCompareClear2", "grpKestMerge",
        "cbbKMPlatform", "lblKMKestCMD", "edtKMKestCMD", "btnKMKestHelp", "rbKMRename", "rbKMCompress", "btnKMArgsDef",
        "btnKestMerge", "edtKMArgs", "btn7zHelp", "btn7zDef", "btnArchiveRepack", "btnRedumpRepack", "chkCopyName",
        "cbbCopyName", "chkAfterKill", "lblWhereBIOS", "pmGames", "pmArchives", "pmCat", "mnuOpenAs",
    };
    // Each name only has to resolve to some QObject under the form, whatever its type.
    for (const char *name : names)
        EXPECT_NE(form->findChild<QObject *>(QLatin1String(name)), nullptr) << name;
    // WrittenCheckBoxes supplies the names; each one must exist as a QCheckBox.
    for (const QString &name : WrittenCheckBoxes())
        EXPECT_NE(form->findChild<QCheckBox *>(name), nullptr) << name.toStdString();
    for (int i = 1; i <= 7; ++i)
        EXPECT_NE(form->findChild<QCheckBox *>(QStringLiteral("chkScrap%1").arg(i)), nullptr) << i;

    // captions, hints and tags the program's texts rely on
    struct Caption { const char *name; const char *text; };
    const Caption texts[] = {
        {"chkSize", "Показывать байты"}, {"chkImgSmooth", "Сглаживть изображения"},
        {"chkClearSearch", "Очишать строку поиска при смене системы"},
        {"chkLimitScr", "Ограничить получение скриншотов до "}, {"chkSkins", "Использовать скин"},
        {"chkN8HL", "Подсвечивать ромы мапперы которых не поддерживаются Everdrive N8"},
        {"chkKMNonKestSet", "Сжать Non Kest файлы в !NonKestNES.7z"}, {"chkScrap7", "Локальная база"},
        {"btnGetInfo", "Получить данные"}, {"btnGetCatArt", "Обложки к каталогу"}, {"btnDBVaccum", "Сжать"},
        {"btnKestMerge", "Старт"}, {"btn7zDef", "Умол."}, {"btnImgPrev", "<<<<"}, {"btnImgNext", ">>>>"},
        {"btnPlay", "Play"}, {"btnCleanSearch", "Очистить журнал"}, {"btnHide", "->"}, {"btnStop", "СТОП"},
        {"rbKMCompress", "Переименовать и сжать в 7z (KestMerge)"}, {"lblKMKestCMD", "KestNES cmd:"},
        {"edtKMKestCMD", "rename changes nodb"}, {"btnCompareGo2", "Сравнить"},
    };
    // Reading the generic "text" property lets buttons, labels, check boxes and line edits share
    // one loop. Texts are compared exactly, character for character.
    for (const Caption &c : texts) {
        QObject *o = form->findChild<QObject *>(QLatin1String(c.name));
        ASSERT_NE(o, nullptr) << c.name;
        const QString t = o->property("text").toString();
        EXPECT_EQ(t, QString::fromUtf8(c.text)) << c.name;
    }
    EXPECT_EQ(ctl<QPushButton>("btnKestMerge")->toolTip(), "Выбрать папку и запустить");
    EXPECT_EQ(ctl<QPushButton>("btnHide")->toolTip(), "Скрыть правую панель");
    EXPECT_EQ(ctl<QCheckBox>("chkScrap1")->toolTip(), "[обложки,скрины]");
    // "Tag" is a dynamic property holding an integer, compared here with the value each control is
    // expected to carry.
    EXPECT_EQ(ctl<QPushButton>("btnImgNext")->property("Tag").toInt(), 1);
    EXPECT_EQ(ctl<QCheckBox>("chkScrap4")->property("Tag").toInt(), 3);
    EXPECT_EQ(ctl<QSpinBox>("edtArtHeight")->property("Tag").toInt(), 5);
    EXPECT_EQ(ctl<QComboBox>("cbbKMPlatform")->itemData(3).toInt(), 16);
    EXPECT_EQ(ctl<QComboBox>("cbbCatRegSort")->itemText(5), "JP,US,EU");

    // the maintenance group exists but stays out of reach
    auto *adv = ctl<QGroupBox>("grpAdv");
    // isVisibleTo(form) asks whether the group would show inside the form, so it holds whether or
    // not the form itself is on screen.
    EXPECT_FALSE(adv->isVisibleTo(form.get()));
    EXPECT_FALSE(adv->isEnabled());

    // menus and their items
    struct MenuItem { const char *menu; const char *item; const char *text; int tag; };
    const MenuItem items[] = {
        {"pmGames", "mnuEmu", "Открыть в эмуляторе (по умлочанию)", 0}, {"pmGames", "mnuHex", "Открыть в HEX редакторе", 1},
        {"pmGames", "mnuList", "Извлечь", 2}, {"pmGames", "mnuFav", "Добавить в избранное", 3},
        {"pmGames", "mnuBuf", "Копировать имя в буфер", 4}, {"pmGames", "mnuPRGCHR", "Разделить на PRG и CHR", 5},
        {"pmArchives", "B1", "Запись в базе", 5}, {"pmArchives", "N3", "Запись в базе и архив", 6},
        {"pmArchives", "N4", "Обложку", 7}, {"pmArchives", "N5", "Скриншоты", 8}, {"pmArchives", "N2", "Удалить", 11},
        {"pmArchives", "N6", "Извлечь", 12}, {"pmArchives", "N8", "Копировать имя в буфер", 13},
        {"pmArchives", "mnuEdit", "Редактировать", 14}, {"pmCat", "mnuCatGoogle", "Искать в Google", 3},
    };
    // Each action is looked up inside its own menu, so an item name found in another menu cannot
    // satisfy the check.
    for (const MenuItem &m : items) {
        auto *menu = form->findChild<QMenu *>(QLatin1String(m.menu));
        ASSERT_NE(menu, nullptr) << m.menu;
        auto *a = menu->findChild<QAction *>(QLatin1String(m.item));
        ASSERT_NE(a, nullptr) << m.item;
        EXPECT_EQ(a->text(), QString::fromUtf8(m.text)) << m.item;
        EXPECT_EQ(a->property("Tag").toInt(), m.tag) << m.item;
    }
}

TEST_F(MainWindowTest, ANewProfileShowsTheDefaultsAndWritesNothing)
{
    start();
    // A profile with no file still counts as loaded: ParamsLoaded is true and the controls show
    // defaults.
    EXPECT_TRUE(ParamsLoaded);
    for (QCheckBox *box : form->findChildren<QCheckBox *>())
        EXPECT_FALSE(box->isChecked()) << box->objectName().toStdString();
    // storedSize is the size that will be saved and is kept apart from the actual size, which is
    // clipped to the screen. For example, on a 1280x720 available area the window is 1280x720
    // while storedSize stays 1600x750.
    EXPECT_EQ(form->storedSize, QSize(1600, 750));
    ASSERT_NE(form->screen(), nullptr); // the default size, made no larger than the screen
    EXPECT_EQ(form->size(), QSize(1600, 750).boundedTo(form->screen()->availableGeometry().size()));
    EXPECT_EQ(ctl<QLineEdit>("edtCDEmuExts")->text(), "cue;ccd;iso;img");
    EXPECT_EQ(form->lvGames->font().family(), "Verdana");
    EXPECT_EQ(form->lvGames->font().pointSize(), 8);
    EXPECT_EQ(form->vtCat->font().family(), "Verdana");
    EXPECT_EQ(form->cbbPlatform->currentText(), "All Systems");
    EXPECT_EQ(ctl<QSpinBox>("edtImgLvlCompress")->value(), 75);
    EXPECT_EQ(ctl<QComboBox>("cbbN8Colors")->currentIndex(), 1);
    EXPECT_TRUE(ctl<QRadioButton>("rbKMRename")->isChecked());
    EXPECT_FALSE(ctl<QLineEdit>("edtKMArgs")->text().isEmpty()); // the archiver's default switches
    // Reading defaults creates no file; the profile appears only once something is written.
    EXPECT_FALSE(QFile::exists(profilePath()));
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, ACheckBoxIsWrittenAtOnceAndClosingWritesOnlyTheSize)
{
    // A key the program does not know and a whole separate section must both survive every write
    // the window makes.
    put("Foreign", "kept"); // a key the program does not know
    IniFile(profilePath()).WriteString("lvEmuNES", "Name", "FCEUX");
    start();
    ctl<QCheckBox>("chkSize")->click();
    // The click writes at once: the value is on disk before any close.
    EXPECT_EQ(IniFile(profilePath()).ReadString("settings", "chkSize", ""), "1");

    // The keys and raw bytes are captured after the click's write, so the close is measured on its
    // own.
    IniFile before(profilePath());
    QStringList keysBefore = before.ReadSection("settings");
    const QByteArray bytesBefore = Slurp(profilePath());
    form->show();
    form->close();
    IniFile after(profilePath());
    QStringList added = after.ReadSection("settings");
    for (const QString &k : keysBefore)
        added.removeOne(k);
    // Closing adds only Width and Height to [settings]. The list comparison also fixes their
    // order.
    EXPECT_EQ(added, QStringList({"Width", "Height"}));
    EXPECT_EQ(after.ReadInteger("settings", "Width", 0), 1600); // the default, as the window was never resized
    // The file must still begin with the old bytes up to the blank line before [lvEmuNES], so
    // earlier lines are not rewritten. If that marker were absent, left(-1) would take the whole
    // old file.
    EXPECT_TRUE(Slurp(profilePath()).startsWith(bytesBefore.left(bytesBefore.indexOf("\n\n[lvEmuNES]"))));
    EXPECT_EQ(after.ReadString("settings", "Foreign", ""), "kept");
    EXPECT_EQ(after.ReadString("lvEmuNES", "Name", ""), "FCEUX");
}

TEST_F(MainWindowTest, EveryOptionComesBackAfterARestart)
{
    start();
    ctl<QCheckBox>("chkShowYear")->click();
    ctl<QCheckBox>("chkFontBold")->click();
    ctl<QCheckBox>("chkKMDelOrig")->click(); // checked by design, unchecked by the new profile: now on
    ctl<QSpinBox>("edtLimitScr")->setValue(12);
    ctl<QSpinBox>("edtFontSize")->setValue(11);
    ctl<QLineEdit>("edtCDEmuCMDmount")->setText("  -mount 0,%IMG%  ");
    ctl<QLineEdit>("edtHex")->setText("/usr/bin/ghex");
    // setCurrentIndex does not emit activated, which Qt sends only for user picks. Emitting it by
    // hand runs the handler that stores the choice.
    auto pick = [](QComboBox *box, int index) {
        box->setCurrentIndex(index);
        emit box->activated(index);
    };
    pick(ctl<QComboBox>("cbbN8Colors"), 9);
    pick(ctl<QComboBox>("cbbCatRegSort"), 4);
    pick(ctl<QComboBox>("cbbScrNum"), 1);
    auto *fonts = ctl<QFontComboBox>("cbbFontName");
    ASSERT_GT(fonts->count(), 0);
    pick(fonts, 0);
    // The face is read back from the box rather than written out, because which font comes first
    // depends on the machine.
    const QString face = fonts->currentFont().family();
    ctl<QRadioButton>("rbKMCompress")->click();

    // Leading and trailing blanks are stripped before storing, and the second start shows the
    // trimmed text.
    EXPECT_EQ(IniFile(profilePath()).ReadString("settings", "CDEmuCMDmount", ""), "-mount 0,%IMG%"); // stored trimmed
    // The second start builds a new window from the file, so each check after it proves a value
    // was both saved and read back.
    start();
    EXPECT_TRUE(ctl<QCheckBox>("chkShowYear")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chkKMDelOrig")->isChecked());
    // An option that was never touched stays off, so the clicks above did not spill over onto it.
    EXPECT_FALSE(ctl<QCheckBox>("chkShowPublisher")->isChecked());
    EXPECT_EQ(ctl<QSpinBox>("edtLimitScr")->value(), 12);
    EXPECT_EQ(ctl<QLineEdit>("edtCDEmuCMDmount")->text(), "-mount 0,%IMG%");
    EXPECT_EQ(ctl<QLineEdit>("edtHex")->text(), "/usr/bin/ghex");
    EXPECT_EQ(ctl<QComboBox>("cbbN8Colors")->currentIndex(), 9);
    EXPECT_EQ(ctl<QComboBox>("cbbCatRegSort")->currentIndex(), 4);
    EXPECT_EQ(ctl<QComboBox>("cbbScrNum")->currentIndex(), 1);
    EXPECT_TRUE(ctl<QRadioButton>("rbKMCompress")->isChecked());
    EXPECT_FALSE(ctl<QRadioButton>("rbKMRename")->isChecked());
    EXPECT_EQ(form->lvGames->font().family(), face);
    EXPECT_EQ(form->lvGames->font().pointSize(), 11);
    // Bold appears on the file list as well.
    EXPECT_TRUE(form->lvFiles->font().bold());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

TEST_F(MainWindowTest, StartPlatformNoLongerChosenFallsBackToAllSystems)
{
    // With both platforms chosen and Saturn as the start platform, the platform box opens on
    // Saturn.
    put("chkChooseNES", "1");
    put("chkChooseSS", "1");
    put("cbbStartPlatform", "SEGA Saturn");
    start();
    EXPECT_EQ(form->cbbPlatform->currentText(), "SEGA Saturn");
    EXPECT_EQ(form->cbbStartPlatform->currentText(), "SEGA Saturn");

    // Dropping Saturn from the chosen platforms leaves the stored start platform unlisted. Both
    // boxes then fall back to index 0, "All Systems".
    put("chkChooseSS", "0");
    start();
    EXPECT_EQ(form->cbbPlatform->currentIndex(), 0);
    EXPECT_EQ(form->cbbPlatform->currentText(), "All Systems");
    EXPECT_EQ(form->cbbStartPlatform->currentText(), "All Systems");

    // picking a start platform stores its caption
    const int nes = form->cbbStartPlatform->findText("Nintendo Entertainment System");
    // Index 0 is "All Systems", so a real platform must lie beyond it; -1 would mean it is not
    // listed.
    ASSERT_GT(nes, 0);
    form->cbbStartPlatform->setCurrentIndex(nes);
    // The stored value is the platform's caption, not its index.
    emit form->cbbStartPlatform->activated(nes);
    EXPECT_EQ(IniFile(profilePath()).ReadString("settings", "cbbStartPlatform", ""), "Nintendo Entertainment System");
}

TEST_F(MainWindowTest, SwitchingProfileSwitchesEveryOptionAndIsRememberedForTheNextStart)
{
    put("chkShowYear", "1", "Default");
    put("FontSize", "9", "Default");
    put("chkShowPublisher", "1", "Work");
    put("FontSize", "14", "Work");
    put("CDEmuExts", "iso", "Work");
    start("Default");
    // put wrote exactly two profile files, so the box lists exactly Default and Work.
    ASSERT_EQ(form->cbbProfile->count(), 2);
    const int work = form->cbbProfile->findText("Work");
    form->cbbProfile->setCurrentIndex(work);
    // Activation alone switches the profile: SettingsFile moves to Work and every control is read
    // again, so chkShowYear, set only in Default, goes off.
    emit form->cbbProfile->activated(work);

    EXPECT_FALSE(ctl<QCheckBox>("chkShowYear")->isChecked());
    EXPECT_TRUE(ctl<QCheckBox>("chkShowPublisher")->isChecked());
    EXPECT_EQ(ctl<QSpinBox>("edtFontSize")->value(), 14);
    EXPECT_EQ(ctl<QLineEdit>("edtCDEmuExts")->text(), "iso");
    EXPECT_EQ(SettingsFile->FileName(), profilePath("Work"));
    EXPECT_TRUE(ParamsLoaded);

    // writes now go to the new profile only
    ctl<QCheckBox>("chkSize")->click();
    EXPECT_TRUE(IniFile(profilePath("Work")).ReadBool("settings", "chkSize", false));
    // Default gains no chkSize key, because writes follow SettingsFile.
    EXPECT_FALSE(IniFile(profilePath("Default")).ValueExists("settings", "chkSize"));

    // ListProfiles with WantedProfile tells which profile the next start would pick, and it must
    // be Work.
    const ProfileList next = ListProfiles(app + "CFG", WantedProfile(app));
    EXPECT_EQ(next.names.value(next.selected), "Work");
}

TEST_F(MainWindowTest, AProfileThatCannotBeReadIsReportedAndNothingIsWritten)
{
    // A folder at the profile's path makes the file unreadable without any change to permissions.
    QDir().mkpath(profilePath()); // a folder where the file should be
    start();
    EXPECT_FALSE(ParamsLoaded);
    // Exactly one box: its caption is the error caption, and its text names ReadParams.
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].startsWith("ОШИБКА|")) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains("] ReadParams: ")) << errors[0].toStdString();
    errors.clear();
    // With ParamsLoaded false, the handlers neither write nor report, so no second box appears and
    // the folder stays in place.
    ctl<QCheckBox>("chkSize")->click();
    ctl<QSpinBox>("edtLimitScr")->setValue(20);
    EXPECT_TRUE(errors.isEmpty()); // the handlers do not even try
    EXPECT_TRUE(QFileInfo(profilePath()).isDir());
}

TEST_F(MainWindowTest, SkinsAreListedAndSwitchedOnAndOff)
{
    start();
    auto *skins = ctl<QListWidget>("lvSkins");
    // Two skins are listed, in this order.
    ASSERT_EQ(skins->count(), 2);
    EXPECT_EQ(skins->item(0)->text(), "Dark");
    EXPECT_EQ(skins->item(1)->text(), "Light");
    EXPECT_EQ(skins->currentRow(), 1); // "lvSkins" defaults to 1
    // The list stays disabled and no stylesheet is applied while chkSkins is off.
    EXPECT_FALSE(skins->isEnabled());
    EXPECT_TRUE(qApp->styleSheet().isEmpty());

    // Turning skins on enables the list and applies the selected skin's stylesheet to the whole
    // application. The checks only look for the skin's name in the sheet's text.
    ctl<QCheckBox>("chkSkins")->click();
    EXPECT_TRUE(skins->isEnabled());
    EXPECT_TRUE(qApp->styleSheet().contains("Light"));
    skins->setCurrentRow(0);
    EXPECT_TRUE(qApp->styleSheet().contains("Dark"));
    // Choosing a row writes its index to lvSkins at once.
    EXPECT_EQ(IniFile(profilePath()).ReadInteger("settings", "lvSkins", -1), 0);

    start(); // the choice survives a restart
    EXPECT_EQ(ctl<QListWidget>("lvSkins")->currentRow(), 0);
    EXPECT_TRUE(qApp->styleSheet().contains("Dark"));
    ctl<QCheckBox>("chkSkins")->click();
    // Turning skins off clears the application stylesheet entirely.
    EXPECT_TRUE(qApp->styleSheet().isEmpty());
}

TEST_F(MainWindowTest, SearchBoxesFollowTheSearchLogOption)
{
    start();
    // Both boxes begin as plain edits, as the "plainEdit" property shows.
    for (QComboBox *box : {form->cbbSearch, form->cbbSearch2})
        EXPECT_TRUE(box->property("plainEdit").toBool());
    ctl<QCheckBox>("chkLogSearchAC")->click();
    ctl<QCheckBox>("chkLogSearch")->click();
    // With both options on, the first box is no longer plain and has a completer in inline mode.
    EXPECT_FALSE(form->cbbSearch->property("plainEdit").toBool());
    ASSERT_NE(form->cbbSearch->completer(), nullptr);
    EXPECT_EQ(form->cbbSearch->completer()->completionMode(), QCompleter::InlineCompletion);
    form->cbbSearch->addItem("mario");
    form->cbbSearch->setEditText("zelda");
    // Turning logging off clears the logged items and the typed text, and makes the box plain
    // again.
    ctl<QCheckBox>("chkLogSearch")->click(); // off: emptied, plain boxes again
    EXPECT_TRUE(form->cbbSearch->property("plainEdit").toBool());
    EXPECT_EQ(form->cbbSearch->count(), 0);
    EXPECT_TRUE(form->cbbSearch->currentText().isEmpty());
}

TEST_F(MainWindowTest, HidingTheRightPanelAndShowingItAgainLeavesTheButtonWhereItWas)
{
    start();
    form->show();
    QApplication::processEvents();
    // The positions are taken only after the event loop has laid out the shown window.
    const QPoint home = form->btnHide->pos();
    const int listWidth = form->grpGames->width();
    form->btnHide->click();
    QApplication::processEvents();
    EXPECT_FALSE(form->tpMain->isVisible());
    EXPECT_EQ(form->btnHide->text(), "<-");
    EXPECT_EQ(form->btnHide->toolTip(), "Показать правую панель");
    // While hidden, the button moves 7 pixels left and sits at the absolute height 69.
    EXPECT_EQ(form->btnHide->pos(), QPoint(home.x() - 7, 69));
    // the list group takes the room, all but the button's column
    EXPECT_GT(form->grpGames->width(), listWidth);
    // For example, with a central widget 1600 wide, the group must be at least 1548 wide.
    EXPECT_GE(form->grpGames->width() + 36 + 16, form->centralWidget()->width());
    form->btnHide->click();
    QApplication::processEvents();
    EXPECT_TRUE(form->tpMain->isVisible());
    EXPECT_EQ(form->btnHide->text(), "->");
    EXPECT_EQ(form->btnHide->toolTip(), "Скрыть правую панель");
    // Showing the panel again puts the button back exactly at its first position.
    EXPECT_EQ(form->btnHide->pos(), home);
}

TEST_F(MainWindowTest, ContextMenusOpenOnlyForASelectedRow)
{
    start();
    form->show();
    // The model is parented to the form, so it is freed along with the window.
    auto *model = new QStandardItemModel(form.get());
    // Each row carries a platform number under PlatformRole and a TListRec under ListRecRole,
    // whose flag comes from the packed argument.
    auto row = [](const QString &name, int platform, bool packed) {
        auto *it = new QStandardItem(name);
        it->setData(platform, PlatformRole);
        it->setData(QVariant::fromValue(TListRec{QStringLiteral("7"), packed}), ListRecRole);
        return it;
    };
    model->appendRow(row("Contra (U).nes", 1, true));
    model->appendRow(row("readme.nfo", 21, false));
    model->appendRow(row("Sonic", 6, false));
    form->lvGames->setModel(model);
    auto *archives = form->findChild<QMenu *>("pmArchives");
    auto *games = form->findChild<QMenu *>("pmGames");

    form->rbArchive->setChecked(true);
    // Emitting the signal runs the handler without a real right-click. With no current row, no
    // menu opens.
    emit form->lvGames->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(archives->isVisible()); // nothing selected: no menu

    // The window is activated and the list focused before a row is chosen. The ASSERT confirms
    // that focus took before the menu is expected to open.
    QApplication::setActiveWindow(form.get());
    form->lvGames->setFocus();
    form->lvGames->setCurrentIndex(model->index(2, 0));
    ASSERT_TRUE(form->lvGames->hasFocus());
    emit form->lvGames->customContextMenuRequested(QPoint(5, 5));
    EXPECT_TRUE(archives->isVisible());
    EXPECT_EQ(archives->findChild<QAction *>("mnuArchiveTitle")->text(), "Sonic");
    // Row 2 has its flag false, and for such a title the extract item reads as a copy item.
    EXPECT_EQ(archives->findChild<QAction *>("N6")->text(), "Копировать"); // a folder title
    archives->hide();

    // In file mode the games menu opens instead of the archives menu.
    form->rbFiles->setChecked(true);
    form->lvGames->setCurrentIndex(model->index(0, 0));
    emit form->lvGames->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(games->isVisible());
    // Row 0, a .nes file on platform 1, is offered the PRG/CHR split.
    EXPECT_TRUE(games->findChild<QAction *>("mnuPRGCHR")->isVisible());
    // no emulator installed: nothing to choose among, so no open-with sub-menu
    EXPECT_FALSE(games->findChild<QMenu *>("mnuOpenAs")->menuAction()->isVisible());
    games->hide();

    // Row 1, a text file on platform 21, gets no split, and its open item offers a text editor
    // instead of an emulator.
    form->lvGames->setCurrentIndex(model->index(1, 0));
    emit form->lvGames->customContextMenuRequested(QPoint(5, 5));
    ASSERT_TRUE(games->isVisible());
    EXPECT_FALSE(games->findChild<QAction *>("mnuPRGCHR")->isVisible());
    EXPECT_FALSE(games->findChild<QMenu *>("mnuOpenAs")->menuAction()->isVisible());
    EXPECT_EQ(games->findChild<QAction *>("mnuEmu")->text(), "Открыть в блокноте");
    games->hide();

    // An empty model has no row to select, so no menu opens.
    form->lvFiles->setModel(new QStandardItemModel(form.get()));
    emit form->lvFiles->customContextMenuRequested(QPoint(5, 5));
    EXPECT_FALSE(games->isVisible());
}

// A title holding "&" keeps it in the menus that carry the selected title: the character after
// it is not taken for a shortcut key.
TEST_F(MainWindowTest, TitlesWithAnAmpersandShowItInTheMenus)
{
    start();
    form->show();
    // Each '&' would otherwise mark the character after it as a shortcut and vanish from the shown
    // text; two of them and the quotes test this harder.
    const QString title = QStringLiteral("Tom & Jerry & \"кавычки\"");
    auto *model = new QStandardItemModel(form.get());
    auto *item = new QStandardItem(title);
    item->setData(1, PlatformRole);
    item->setData(QVariant::fromValue(TListRec{QStringLiteral("7"), true}), ListRecRole);
    model->appendRow(item);
    form->lvGames->setModel(model);
    QApplication::setActiveWindow(form.get());
    // Both list modes are tried, because the archive view and the file view carry the title in
    // different menus.
    for (bool archive : {true, false}) {
        (archive ? form->rbArchive : form->rbFiles)->setChecked(true);
        form->lvGames->setFocus();
        const QPoint at = form->lvGames->visualRect(model->index(0, 0)).center();
        // Unlike the emitted signal in the previous test, a real click selects the row and a real
        // context-menu event goes through the viewport.
        QTest::mouseClick(form->lvGames->viewport(), Qt::LeftButton, {}, at);
        QContextMenuEvent click(QContextMenuEvent::Mouse, at);
        QApplication::sendEvent(form->lvGames->viewport(), &click);
        auto *menu = form->findChild<QMenu *>(archive ? "pmArchives" : "pmGames");
        ASSERT_TRUE(menu->isVisible()) << archive;
        // What the menu shows: the text with its shortcut marks resolved.
        EXPECT_EQ(menu->findChild<QAction *>(archive ? "mnuArchiveTitle" : "mnuTitle")->iconText(), title) << archive;
        menu->hide();
    }
}

TEST_F(MainWindowTest, TheFileListPanelRemembersItsLastHeight)
{
    start();
    form->show();
    QApplication::processEvents();
    form->spnl2->resize(form->spnl2->width(), 137);
    QApplication::processEvents();
    EXPECT_EQ(form->spnl2->property("DesignHeight").toInt(), 137);
    // Collapsing the panel to zero leaves DesignHeight at the last non-zero height, 137.
    form->spnl2->resize(form->spnl2->width(), 0);
    QApplication::processEvents();
    EXPECT_EQ(form->spnl2->property("DesignHeight").toInt(), 137);
}

TEST_F(MainWindowTest, TheEmulatorPageScrollsOneIncrementPerWheelStep)
{
    start();
    // The low window makes the emulator page scroll. The ASSERT makes sure there is room for more
    // than three steps, so the checks below are not cut short at the maximum.
    form->resize(1258, 420);
    form->show();
    form->tpMain->setCurrentWidget(form->tsEmuls);
    QApplication::processEvents();
    auto *scroll = ctl<QScrollArea>("scrlEmu");
    QScrollBar *bar = scroll->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 3 * bar->singleStep());
    auto wheel = [&](int dy) {
        // An angleDelta of 120 is one standard wheel notch, and a negative value scrolls down. The
        // event goes to the viewport, as a real wheel's would.
        QWheelEvent e(QPointF(5, 5), scroll->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(scroll->viewport(), &e);
    };
    wheel(-120); // one step down
    // Each notch moves exactly one singleStep: -240 adds two more to reach 3, and +120 comes back
    // to 2.
    EXPECT_EQ(bar->value(), bar->singleStep());
    wheel(-240);
    EXPECT_EQ(bar->value(), 3 * bar->singleStep());
    wheel(120);
    EXPECT_EQ(bar->value(), 2 * bar->singleStep());
}

// EmuPlatform follows the "Use" keys in the lvEmu sections to the id whose emulator applies to a
// platform.
TEST(EmuPlatform, FollowsTheSubstitutionsAndUpToTwoRedirects)
{
    QTemporaryDir tmp;
    IniFile ini(tmp.filePath("p.ini"));
    ini.WriteString("lvEmuGG", "Use", "SMS");
    ini.WriteString("lvEmuSMS", "Use", "GEN");
    ini.WriteString("lvEmuGBX", "Use", "GBA");
    ini.WriteString("lvEmuGEN", "Use", "NES"); // a third hop is not followed
    struct Case { int id; int emu; };
    // Each case pairs a platform id with the id expected back; an id that maps to itself has no
    // redirect to follow.
    const Case cases[] = {{19, 22}, {10, 1}, {16, 4}, {17, 6}, {14, 1}, {1, 1}, {23, 23}};
    for (const Case &c : cases)
        EXPECT_EQ(EmuPlatform(c.id, ini), c.emu) << c.id;
}

} // namespace

namespace {

TEST_F(MainWindowTest, AWindowLargerThanTheScreenOpensInsideItAndKeepsItsStoredSize)
{
    // The stored size is larger than any screen it could open on.
    put("Width", "5000");
    put("Height", "4000");
    start();
    form->show();
    QScreen *scr = form->screen();
    ASSERT_NE(scr, nullptr);
    const QRect avail = scr->availableGeometry();
    // frameGeometry includes the window frame, and the whole frame must fit inside the available
    // area.
    EXPECT_TRUE(avail.contains(form->frameGeometry()))
        << form->frameGeometry().width() << "x" << form->frameGeometry().height() << " in " << avail.width() << "x"
        << avail.height();
    form->close();
    IniFile ini(profilePath());
    // Closing writes back the stored 5000x4000, not the clipped size, because the window was never
    // resized.
    EXPECT_EQ(ini.ReadInteger("settings", "Width", 0), 5000);
    EXPECT_EQ(ini.ReadInteger("settings", "Height", 0), 4000);

    // the user's own size is what the next start gets
    start();
    form->show();
    EXPECT_TRUE(avail.contains(form->frameGeometry()));
    // A size 40x30 smaller, but no smaller than minimumSizeHint, so resize can honour it exactly,
    // as the ASSERT confirms.
    const QSize mine = (form->size() - QSize(40, 30)).expandedTo(form->minimumSizeHint());
    form->resize(mine);
    ASSERT_EQ(form->size(), mine);
    form->close();
    // Once the user has resized the window, that size replaces the stored one.
    EXPECT_EQ(ini.ReadInteger("settings", "Width", 0), mine.width());
    EXPECT_EQ(ini.ReadInteger("settings", "Height", 0), mine.height());
    // StopFlag is a global that closing the window can set, as the unmount test shows, so it is
    // reset here for the next test.
    StopFlag = false;
}

// A full disk while the window writes its settings: the profile stays whole, the user is told,
// and the window goes on (even though the error log cannot be written either).
TEST_F(MainWindowTest, AFullDiskDuringASettingsWriteLeavesTheProfileWholeAndIsReported)
{
    put("chkSize", "0");
    put("Width", "900");
    start();
    form->show();
    const QByteArray before = Slurp(profilePath());
    ASSERT_FALSE(before.isEmpty());

    struct rlimit old {};
    // RLIMIT_FSIZE caps how large this process may make a file. Going past it raises SIGXFSZ,
    // which ends the process by default, so the signal is ignored and the writes fail with an
    // error instead.
    getrlimit(RLIMIT_FSIZE, &old);
    auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    // Both the profile and the error log lie beyond 16 bytes, so every write to them fails.
    small.rlim_cur = 16; // no file may grow beyond 16 bytes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    ctl<QCheckBox>("chkSize")->click();
    form->resize(form->size() - QSize(10, 10));
    form->close();
    // The limit and the handler are restored before any assertion, so a failing check leaves the
    // process able to write again.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldHandler);

    // The box keeps its new state even though saving it failed.
    EXPECT_TRUE(ctl<QCheckBox>("chkSize")->isChecked());
    EXPECT_FALSE(form->isVisible());
    // The profile is byte-identical, and CFG holds only Default.ini, hidden entries included, so
    // no partial or temporary file is left behind.
    EXPECT_EQ(Slurp(profilePath()), before);
    EXPECT_EQ(QDir(app + "CFG").entryList(QDir::Files | QDir::Hidden), QStringList({"Default.ini"}));
    // Two boxes appear, from the click handler and from the close handler, and each names the
    // profile path. The first also says the error log could not be written.
    ASSERT_EQ(errors.size(), 2) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors[0].startsWith(QStringLiteral("ОШИБКА|"))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("] chkClick: Не удалось записать ") + profilePath()));
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Не удалось записать журнал ошибок")));
    EXPECT_TRUE(errors[1].contains(QStringLiteral("] FormClose: Не удалось записать ") + profilePath()));
    StopFlag = false;
}

TEST_F(MainWindowTest, ClosingUnmountsAMountedImageAndEmptiesTemp)
{
    // This script records how it was called by writing its arguments to a file named unmounted
    // beside itself.
    const QString tool = app + "UTILS/unmount.sh";
    QDir().mkpath(app + "UTILS");
    QDir().mkpath(app + "TEMP/game");
    // A file left in TEMP, which closing should remove.
    QFile(app + "TEMP/game/a.iso").open(QIODevice::WriteOnly);
    {
        QFile f(tool);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$@\" > \"$(dirname \"$0\")/unmounted\"\n");
    }
    QFile::setPermissions(tool, QFile::permissions(tool) | QFile::ExeOwner);
    // The path and the arguments are stored with surrounding spaces, and the expected "-unmount
    // 0\n" shows they are trimmed before use.
    put("CDEmuApp", " " + tool + " ");
    put("CDEmuCMDunmount", " -unmount 0 ");
    put("CDEmuTime", "1");
    start();
    // ImageMounted is a global set by hand so that closing sees a mounted image, and it is cleared
    // again afterwards.
    ImageMounted = true;
    form->show();
    form->close();
    ImageMounted = false;
    EXPECT_EQ(Slurp(app + "UTILS/unmounted"), QByteArray("-unmount 0\n"));
    // TEMP itself remains but is empty, hidden entries included.
    EXPECT_TRUE(QDir(app + "TEMP").exists());
    EXPECT_TRUE(QDir(app + "TEMP").isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    // Closing sets StopFlag, which is reset for the tests that follow.
    EXPECT_TRUE(StopFlag);
    StopFlag = false;
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

} // namespace
