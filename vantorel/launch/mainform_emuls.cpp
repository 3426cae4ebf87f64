// The emulator page: the platform selector, the installed and available lists, the settings
// behind each control, install, delete and the page's buttons; the wiring of the Play commands.
#include "Func.h"
#include "catalog/Catalog.h"
#include "frmDOSBox.h"
#include "frmMain.h"
#include "launch/Emulators.h"
#include "launch/Launch.h"
#include "launch/TextEditor.h"
#include "shell/Widgets.h"
#include "shell/Dialogs.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Settings.h"
#include "shell/Busy.h"
#include "shell/QtTranslation.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>

namespace {
// Platform ids the page branches on: GC shows WII's emulators, SMS and GBX get the "Use" check
// box, GG gets only its two radio buttons, and MAME and DOS get a configuration button.
constexpr int GC = 19, WII = 22, SMS = 14, GBX = 16, GG = 17, MAME = 23, DOS = 24;

// Each of these controls gets the page platform as its "Tag" property in cbbEmuSysSelect.
// PagePlatform reads lvEmu's tag and btnEmuClick reads the button's own, so the handlers act on
// the platform the page shows, not on whatever the selector holds later.
const char *const TaggedControls[] = {"lvEmu",     "btnEmuConf", "cbbEmuExe", "edtEmuCMD",  "edtEmuHook",
                                      "btnEmuRun", "chkEmuUse",  "chkEmuHook", "chkUseCDEmu"};

// Throws when there is no settings file instead of dereferencing null, so the handler that called
// it stops at that point.
IniFile &Ini()
{
    if (!SettingsFile)
        throw EVantorel(QCoreApplication::translate("TMainForm", "нет файла настроек"));
    return *SettingsFile;
}
} // namespace

static QListWidget *EmuList(TMainForm *f)
{
    return f->control<QListWidget>(QStringLiteral("lvEmu"));
}

// The platform cbbEmuSysSelect stored; 0 before any page was shown, because an unset property
// converts to 0.
static int PagePlatform(TMainForm *f)
{
    return EmuList(f)->property("Tag").toInt();
}

// The selected installed emulator, empty when none.
static QString SelectedEmu(TMainForm *f)
{
    // A current row that is not selected counts as none, so the handlers that write settings do
    // nothing when the user has cleared the selection.
    const QListWidgetItem *it = EmuList(f)->currentItem();
    return it && it->isSelected() ? it->text() : QString();
}

void TMainForm::cbbEmuSysSelect()
{
    Guard("cbbEmuSysSelect", [&] {
        // Handles the GC switch, the GG-only layout, the virtual-drive group, the control tags and
        // both lists, in that order.
        int p = SelectedPlatform(cbbEmuSys);
        if (p <= 0)
            return; // no platform in the selector yet: there is no page to show
        control<QPushButton>(QStringLiteral("btnEmuConf"))->setVisible(false);
        auto *info = control<QLabel>(QStringLiteral("lblEmuInfo"));
        // GC has no emulators of its own: from here on p is WII, so the tags, lists and settings
        // all use WII's section.
        if (p == GC) {
            info->setText(tr("Nintendo GameCube использует эмулятор Nintendo Wii"));
            info->setVisible(true);
            p = WII;
        } else {
            info->setVisible(false);
        }
        // The GG page hides the whole emulator block and shows only the SMS/GEN choice.
        const bool gg = p == GG;
        for (const char *name : {"lvEmu", "lvEmuWeb", "lblEmu", "lblEmuWeb", "cbbEmuExe", "lblEmuExe", "edtEmuCMD",
                                 "lblEmuCMD", "btnEmuCmdHelp", "grpEmuHook", "edtEmuHook", "btnEmuRun", "chkEmuUse",
                                 "chkEmuHook", "btnEmuAdd", "btnEmuDel", "btnEmuHookClean", "btnEmuHookHelp"})
            control<QWidget>(QLatin1String(name))->setVisible(!gg);
        auto *rbSMS = control<QRadioButton>(QStringLiteral("rbEmuGGSMS"));
        auto *rbGEN = control<QRadioButton>(QStringLiteral("rbEmuGGGEN"));
        rbSMS->setVisible(gg);
        rbGEN->setVisible(gg);
        if (gg) {
            // "GEN" checks the GEN button; any other value, including an empty one, checks SMS.
            const bool gen = Ini().ReadString(EmuSection(GG), QStringLiteral("Use"), QString()) == QLatin1String("GEN");
            (gen ? rbGEN : rbSMS)->setChecked(true);
        }
        // The virtual-drive group shows only for platform ids 6, 7, 8, 9, 11, 18, WII and DOS; GC
        // reaches this test already turned into WII.
        const bool cd = p == 6 || p == 7 || p == 8 || p == 9 || p == 11 || p == 18 || p == WII || p == DOS;
        control<QGroupBox>(QStringLiteral("grpCDEmu"))->setVisible(cd);
        // GG stops here: its tags and lists are left as they were, behind hidden controls.
        if (gg)
            return;
        // The tags must be set before ShowEmuls, whose setCurrentItem runs lvEmuSelectItem, and
        // that reads PagePlatform from lvEmu's tag.
        for (const char *name : TaggedControls)
            control<QWidget>(QLatin1String(name))->setProperty("Tag", p);
        // The installed list comes first because ShowEmulsWeb leaves out the names it finds in it.
        ShowEmuls(p, true);
        ShowEmulsWeb(p);
        auto *use = control<QCheckBox>(QStringLiteral("chkEmuUse"));
        // SMS and GBX may borrow another platform's emulator: SMS can use GEN's and GBX GBA's,
        // which is the name the label shows.
        use->setVisible(p == SMS || p == GBX);
        if (p == SMS || p == GBX) {
            SetTr(use, "text", "TMainForm", QString::fromUtf8(QT_TR_NOOP("Использовать эмулятор %1")), {p == SMS ? QStringLiteral("GEN") : QStringLiteral("GBA")});
            // Checked when the section's "Use" holds any text; chkEmuClick writes an empty value
            // when the box is cleared.
            use->setChecked(!Ini().ReadString(EmuSection(p), QStringLiteral("Use"), QString()).isEmpty());
        }
    });
}

void TMainForm::ShowEmuls(int platform, bool listMode)
{
    // In list mode it refills the page's list and resets the page's controls; otherwise it
    // rebuilds the game menu's open-with sub-menu from the same installed names.
    Guard("ShowEmuls", [&] {
        auto *lv = EmuList(this);
        auto *exe = control<QComboBox>(QStringLiteral("cbbEmuExe"));
        auto *openAs = findChild<QMenu *>(QStringLiteral("mnuOpenAs"));
        if (listMode) {
            // The blocker lives only inside this block, so clearing the list does not run
            // lvEmuSelectItem, while the setCurrentItem further down does run it.
            const QSignalBlocker b(lv);
            exe->clear();
            lv->clear();
            control<QLineEdit>(QStringLiteral("edtEmuCMD"))->clear();
            control<QCheckBox>(QStringLiteral("chkEmuHook"))->setChecked(false);
            control<QCheckBox>(QStringLiteral("chkUseCDEmu"))->setChecked(false);
        } else {
            // Deleting the old actions also drops their connections, so earlier emulator names do
            // not keep launching.
            for (QAction *a : openAs->actions())
                delete a;
        }
        // The default emulator's name: GC reads WII's section and platform 10 reads platform 6's;
        // any other platform reads its own.
        const QString def = Ini().ReadString(EmuSection(platform == GC ? WII : platform == 10 ? 6 : platform),
                                             QStringLiteral("Name"), QString());
        QListWidgetItem *chosen = nullptr;
        for (const QString &name : InstalledEmulators(platform)) {
            if (listMode) {
                auto *it = new QListWidgetItem(name, lv);
                if (name == def)
                    chosen = it;
            } else {
                // The menu's main entry names the default emulator.
                if (name == def)
                    findChild<QAction *>(QStringLiteral("mnuEmu"))
                        ->setText(tr("Открыть в эмуляторе (%1)").arg(ShownLiterally(name)));
                QAction *a = openAs->addAction(ShownLiterally(name));
                a->setToolTip(name);
                a->setCheckable(true);
                a->setChecked(name == def);
                // Each entry plays the selected game with that emulator as the hint for
                // PlanLaunch.
                connect(a, &QAction::triggered, this, [this, name] { btnPlayClick(name); });
            }
        }
        if (listMode) {
            // When the stored default is missing or no longer installed, the first row is taken,
            // and through lvEmuSelectItem it becomes the new default.
            if (!chosen && lv->count() > 0)
                chosen = lv->item(0);
            if (chosen)
                lv->setCurrentItem(chosen); // makes it the default through lvEmuSelectItem
        } else {
            // The sub-menu shows only with two or more emulators; with one, the main entry already
            // opens it.
            openAs->menuAction()->setVisible(openAs->actions().size() > 1);
        }
    });
}

void TMainForm::ShowEmulsWeb(int platform)
{
    Guard("ShowEmulsWeb", [&] {
        auto *web = control<QListWidget>(QStringLiteral("lvEmuWeb"));
        web->clear();
        QStringList installed;
        // The installed names come from the page list, so this must run after ShowEmuls in list
        // mode.
        for (int i = 0; i < EmuList(this)->count(); ++i)
            installed << EmuList(this)->item(i)->text();
        web->addItems(AvailableEmulators(platform, installed));
        // Makes the first row current so that Install has a row to act on.
        if (web->count() > 0 && web->selectedItems().isEmpty())
            web->setCurrentRow(0);
    });
}

void TMainForm::SyncPl2Emu()
{
    Guard("SyncPl2Emu", [&] {
        const int main = SelectedPlatform(cbbPlatform);
        // GC matches the selector entry for the Wii, since its games use Wii emulators.
        const QString name = (main == GC ? QStringLiteral("Nintendo Wii") : cbbPlatform->currentText()).toLower();
        // Case-insensitive substring match: the first selector entry that contains the name wins.
        // With no match the selector stays where it was, and its page is still redrawn below.
        for (int i = 0; i < cbbEmuSys->count(); ++i) {
            if (cbbEmuSys->itemText(i).toLower().contains(name)) {
                cbbEmuSys->setCurrentIndex(i);
                break;
            }
        }
        cbbEmuSysSelect();
    });
}

void TMainForm::lvEmuSelectItem()
{
    // Makes the selected emulator the platform's default and loads its settings into the page's
    // controls.
    Guard("lvEmuChange", [&] {
        const QString e = SelectedEmu(this);
        if (e.isEmpty())
            return;
        const int p = PagePlatform(this);
        const QString sec = EmuSection(p);
        const QString lower = e.toLower();
        // The configure button shows for DOS when the name contains "dosbox" (so "DOSBox-X"
        // qualifies) and for MAME when it contains "mame".
        control<QPushButton>(QStringLiteral("btnEmuConf"))
            ->setVisible((p == DOS && lower.contains(QLatin1String("dosbox"))) || (p == MAME && lower.contains(QLatin1String("mame"))));
        auto *exe = control<QComboBox>(QStringLiteral("cbbEmuExe"));
        exe->clear();
        // EmuFolder ends with a slash, so the emulator name is appended directly.
        const QString dir = EmuFolder(p) + e;
        // Only an emulator whose folder exists becomes the default and lists its executables;
        // otherwise the combo stays empty, but the other settings are still loaded.
        if (QFileInfo(dir).isDir()) {
            Ini().WriteString(sec, QStringLiteral("Name"), e);
            exe->addItems(EmulatorExecutables(dir));
            // The stored executable is kept if the folder still has it; otherwise the first one is
            // taken, or none (-1) when the list is empty.
            const int at = exe->findText(Ini().ReadString(sec, e + QStringLiteral("_Exe"), QString()), Qt::MatchExactly);
            exe->setCurrentIndex(at >= 0 ? at : (exe->count() > 0 ? 0 : -1));
            // Written back so the stored executable always equals what the combo shows, which is
            // an empty text when there are none.
            Ini().WriteString(sec, e + QStringLiteral("_Exe"), exe->currentText());
        }
        control<QLineEdit>(QStringLiteral("edtEmuCMD"))->setText(Ini().ReadString(sec, e + QStringLiteral("_Cmd"), QString()));
        control<QCheckBox>(QStringLiteral("chkUseCDEmu"))->setChecked(Ini().ReadBool(sec, e + QStringLiteral("_UseCDEmu"), false));
        control<QCheckBox>(QStringLiteral("chkEmuHook"))->setChecked(Ini().ReadBool(sec, e + QStringLiteral("_UseHook"), false));
        control<QLineEdit>(QStringLiteral("edtEmuHook"))->setText(Ini().ReadString(sec, e + QStringLiteral("_Hook"), QString()));
    });
}

void TMainForm::cbbEmuExeSelect()
{
    Guard("cbbEmuExeSelect", [&] {
        const QString e = SelectedEmu(this);
        if (!e.isEmpty())
            Ini().WriteString(EmuSection(PagePlatform(this)), e + QStringLiteral("_Exe"),
                              control<QComboBox>(QStringLiteral("cbbEmuExe"))->currentText());
    });
}

void TMainForm::edtEmuChange(QWidget *edit)
{
    Guard("edtEmuChange", [&] {
        const QString e = SelectedEmu(this);
        // Nothing is written until ParamsLoaded is set, or when no installed emulator is selected.
        if (!ParamsLoaded || e.isEmpty())
            return;
        const auto *box = qobject_cast<QLineEdit *>(edit);
        // The key follows the edit's object name: edtEmuCMD goes to "_Cmd", any other edit to
        // "_Hook".
        const bool cmd = edit->objectName() == QLatin1String("edtEmuCMD");
        Ini().WriteString(EmuSection(PagePlatform(this)), e + (cmd ? QStringLiteral("_Cmd") : QStringLiteral("_Hook")),
                          box->text());
    });
}

void TMainForm::chkEmuClick(QCheckBox *box)
{
    Guard("chkEmuClick", [&] {
        const int p = PagePlatform(this);
        // "Use" belongs to the platform, not to an emulator, so it is written without needing a
        // selection.
        if (box->objectName() == QLatin1String("chkEmuUse")) {
            // A cleared box writes an empty value; a checked one writes GEN for SMS and GBA for
            // any other platform (GBX is the only other page that shows it).
            const QString to = !box->isChecked() ? QString() : p == SMS ? QStringLiteral("GEN") : QStringLiteral("GBA");
            Ini().WriteString(EmuSection(p), QStringLiteral("Use"), to);
            return;
        }
        const QString e = SelectedEmu(this);
        if (e.isEmpty())
            return;
        // The two per-emulator boxes: chkUseCDEmu goes to "_UseCDEmu", the hook box to "_UseHook".
        const bool cd = box->objectName() == QLatin1String("chkUseCDEmu");
        Ini().WriteBool(EmuSection(p), e + (cd ? QStringLiteral("_UseCDEmu") : QStringLiteral("_UseHook")), box->isChecked());
    });
}

void TMainForm::rbEmuGGClick()
{
    Guard("rbEmuGGClick", [&] {
        const bool gen = control<QRadioButton>(QStringLiteral("rbEmuGGGEN"))->isChecked();
        // GG always holds GEN or SMS after a click; cbbEmuSysSelect reads anything but "GEN" as
        // SMS.
        Ini().WriteString(EmuSection(GG), QStringLiteral("Use"), gen ? QStringLiteral("GEN") : QStringLiteral("SMS"));
    });
}

void TMainForm::btnEmuAddClick()
{
    // The busy state exists only while the install runs; each way out below resets it before
    // messages are shown.
    std::optional<TBusy> busy;
    QString n;
    try {
        const int p = PagePlatform(this);
        auto *web = control<QListWidget>(QStringLiteral("lvEmuWeb"));
        const QListWidgetItem *it = web->currentItem();
        if (web->count() == 0 || !it || !it->isSelected())
            return;
        n = it->text();
        // "СТОП" gives the window back while the download still ends; a second install then
        // waits for its turn instead of writing over the first one's archive.
        if (EmulatorInstallRunning()) {
            ShowMsg(tr("Установка другого эмулятора еще идет. Дождитесь ее окончания и повторите установку."),
                    tr("Установка эмулятора"), MB_ICONINFORMATION);
            return;
        }
        if (!AskYesNo(tr("Установить эмулятор %1 ?").arg(n), tr("Установка эмулятора")))
            return;
        // Cleared first so that a stop from an earlier job does not end this download at once.
        StopFlag = false;
        busy.emplace();
        setStatusText(tr("Загрузка эмулятора: %1").arg(n));
        // The callback lets InstallEmulator put up the install caption; the label is cleared again
        // right after the call returns.
        const TInstall r = InstallEmulator(p, n, [&] {
            lblInfo->setText(tr("Установка эмулятора \"%1\"").arg(n));
        });
        lblInfo->clear(); // the caption of this install is over
        switch (r) {
        case TInstall::DownloadFailed:
            setStatusText(tr("Эмулятор \"%1\" не установлен: сервер не отдал его архив").arg(n));
            break;
        case TInstall::NoFile:
            ShowMsg(tr("Эмулятор не получен\r\nERROR CODE 2"), tr("ОШИБКА"), MB_ICONERROR);
            break;
        case TInstall::NotUnpacked:
            ShowMsg(tr("Эмулятор не получен \r\nERROR CODE 1"), tr("ОШИБКА"), MB_ICONERROR);
            break;
        case TInstall::Installed:
            setStatusText(tr("Эмулятор \"%1\" успешно установлен").arg(n));
            break;
        case TInstall::Busy:
            setStatusText(tr("Установка другого эмулятора еще идет: %1 не установлен").arg(n));
            break;
        case TInstall::Stopped:
            setStatusText(tr("Установка эмулятора \"%1\" прервана").arg(n));
            break;
        }
        // The lists are reread only after these three results; a failed download, a busy installer
        // or a stop leaves them unchanged.
        if (r == TInstall::NoFile || r == TInstall::NotUnpacked || r == TInstall::Installed) {
            ShowEmuls(p, true);
            ShowEmulsWeb(p);
        }
        busy.reset();
    } catch (const std::exception &e) {
        // Any exception during the install ends here: the caption and the busy state are undone,
        // and the emulator's name goes into the log.
        lblInfo->clear();
        setStatusText(tr("Эмулятор \"%1\" не установлен").arg(n));
        busy.reset();
        LogError(QStringLiteral("btnEmuAddClick: ") + tr("Не удалось установить эмулятор %1. Проверьте подключение к сети и адрес "
                                "сервера в настройках (раздел hosts). (%2)")
                     .arg(n, QString::fromUtf8(e.what())));
    }
}

void TMainForm::btnEmuDelClick()
{
    Guard("btnEmuDelClick", [&] {
        const QString e = SelectedEmu(this);
        if (e.isEmpty())
            return;
        if (!AskYesNo(tr("Удалить эмулятор %1 ?").arg(e), tr("Удаление эмулятора")))
            return;
        const int p = PagePlatform(this);
        // When the folder cannot be fully removed, the lists keep the emulator and the user is
        // told to quit it first.
        if (!DeleteEmulator(p, e)) {
            ShowMsg(tr("Эмулятор \"%1\" не был полностью удален!\r\nВероятно в данный момент он используется.\r\n"
                       "Выйдите из эмулятора и повторите удаление.")
                        .arg(e),
                    tr("ОШИБКА"), MB_ICONERROR);
            return;
        }
        setStatusText(tr("Эмулятор \"%1\" успешно удален").arg(e));
        ShowEmuls(p, true);
        ShowEmulsWeb(p);
    });
}

void TMainForm::btnEmuClick(QPushButton *button)
{
    Guard("btnEmuRunClick", [&] {
        const QString name = button->objectName();
        // Help and clean buttons carry no tag (p is 0), but they return before p is used.
        const int p = button->property("Tag").toInt();
        if (name == QLatin1String("btnEmuHookHelp")) {
            ShowMsg(tr("Эмулируемые клавиши: ALT,CTRL,ENTER,ESC\r\n[+] клавиша нажата\r\n[-] клавиша отжата\r\n"
                                   "[Tx] ожидание, 1 = 1/10 секунды\r\n[N] вставить файл\r\nПример (3DO Phoenix):\r\n"
                                   "T5,+ALT,-ALT,+ENTER,-ENTER,+ENTER,-ENTER,T5,N,+ENTER,-ENTER"),
                    tr("Справка"), MB_ICONINFORMATION);
            return;
        }
        if (name == QLatin1String("btnEmuCmdHelp")) {
            ShowMsg(tr("%APP% - папка программы\r\n%DOS% - папка UTILS\\DOS\r\n"
                                   "%DOSCNF% - файл настроек DOSBox (CNF\\dosbox.conf)\r\n%GAMES% - папка ROMS\\DOS\\GAMES"),
                    tr("ПЕРЕМЕННЫЕ"), MB_ICONINFORMATION);
            return;
        }
        if (name == QLatin1String("btnEmuHookClean")) {
            auto *hook = control<QLineEdit>(QStringLiteral("edtEmuHook"));
            hook->clear();
            // Called directly because clear() does not emit textEdited, so the stored hook would
            // otherwise keep its text.
            edtEmuChange(hook);
            return;
        }
        const QString sec = EmuSection(p);
        // Run and configure use the stored default emulator, which lvEmuSelectItem keeps in step
        // with the selection.
        const QString e = Ini().ReadString(sec, QStringLiteral("Name"), QString());
        const QString folder = EmuFolder(p) + e + QLatin1Char('/');
        const QString exe = Ini().ReadString(sec, e + QStringLiteral("_Exe"), QString());
        if (name == QLatin1String("btnEmuRun")) {
            setStatusText(tr("Запуск эмулятора %1").arg(e));
            // The command template is expanded first and then split, so a variable whose value
            // contains blanks ends up inside one argument only if the template quotes it.
            RunArgs(folder + exe, SplitArgs(ExpandArgs(Ini().ReadString(sec, e + QStringLiteral("_Cmd"), QString()))));
        } else if (name == QLatin1String("btnEmuConf") && p == DOS) {
            TDOSBoxForm form(this);
            form.ReadDOSBoxConf();
            RunForm(form);
        } else if (name == QLatin1String("btnEmuConf") && p == MAME) {
            const QString ini = folder + QStringLiteral("mame.ini");
            // Without a mame.ini, MAME is run hidden with -cc in its own folder and waited for,
            // then the file is looked for again.
            if (!QFileInfo::exists(ini))
                ShellExecute_AndWait(QStringLiteral("open"), folder + exe, QStringLiteral("-cc"), folder, SW_HIDE, true);
            if (QFileInfo::exists(ini))
                OpenInTextEditor(ini);
            else
                ShowMsg(tr("Не найден файл mame.ini"), tr("ОШИБКА"), MB_ICONERROR);
        }
    });
}

void TMainForm::wireLaunch()
{
    connect(btnPlay, &QPushButton::clicked, this, [this] { btnPlayClick(); });
    auto *games = findChild<QMenu *>(QStringLiteral("pmGames"));
    // All five game-menu items go to mnuGamesClick, which chooses its action from the item's Tag.
    for (const char *item : {"mnuEmu", "mnuHex", "mnuList", "mnuFav", "mnuBuf"}) {
        QAction *a = games->findChild<QAction *>(QLatin1String(item));
        connect(a, &QAction::triggered, this, [this, a] { mnuGamesClick(a); });
    }

    // activated fires only on a user's choice, so setting the selector from code (SyncPl2Emu)
    // calls cbbEmuSysSelect itself.
    connect(cbbEmuSys, &QComboBox::activated, this, [this] { cbbEmuSysSelect(); });
    auto *lv = EmuList(this);
    // After the selection has changed: a mouse press changes the current row first and selects
    // the row only then, so the current-row signal would still see the previous selection.
    connect(lv, &QListWidget::itemSelectionChanged, this, [this] { lvEmuSelectItem(); });
    // Double-clicking an installed emulator asks whether to delete it; double-clicking an
    // available one asks whether to install it.
    connect(lv, &QListWidget::itemDoubleClicked, this, [this] { btnEmuDelClick(); });
    auto *web = control<QListWidget>(QStringLiteral("lvEmuWeb"));
    connect(web, &QListWidget::itemDoubleClicked, this, [this] { btnEmuAddClick(); });
    connect(control<QComboBox>(QStringLiteral("cbbEmuExe")), &QComboBox::activated, this, [this] { cbbEmuExeSelect(); });
    for (const char *name : {"edtEmuCMD", "edtEmuHook"}) {
        auto *e = control<QLineEdit>(QLatin1String(name));
        // textEdited fires only on typing, so the setText calls in lvEmuSelectItem do not write
        // the values straight back.
        connect(e, &QLineEdit::textEdited, this, [this, e] { edtEmuChange(e); });
    }
    for (const char *name : {"chkEmuUse", "chkUseCDEmu", "chkEmuHook"}) {
        auto *c = control<QCheckBox>(QLatin1String(name));
        // clicked, unlike toggled, is not raised by setChecked, so loading an emulator's settings
        // writes nothing.
        connect(c, &QCheckBox::clicked, this, [this, c] { chkEmuClick(c); });
    }
    for (const char *name : {"rbEmuGGSMS", "rbEmuGGGEN"})
        connect(control<QRadioButton>(QLatin1String(name)), &QRadioButton::clicked, this, [this] { rbEmuGGClick(); });
    connect(control<QPushButton>(QStringLiteral("btnEmuAdd")), &QPushButton::clicked, this, [this] { btnEmuAddClick(); });
    connect(control<QPushButton>(QStringLiteral("btnEmuDel")), &QPushButton::clicked, this, [this] { btnEmuDelClick(); });
    for (const char *name : {"btnEmuRun", "btnEmuHookHelp", "btnEmuHookClean", "btnEmuCmdHelp", "btnEmuConf"}) {
        auto *b = control<QPushButton>(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, b] { btnEmuClick(b); });
    }
}
