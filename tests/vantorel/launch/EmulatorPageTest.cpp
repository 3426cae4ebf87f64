// The emulator page: what each platform shows, the settings behind the controls, install
// from the local server, delete.
#include "LaunchFixtures.h"
#include "LocalHttpServer.h"
#include "frmMain.h"
#include "launch/Emulators.h"
#include "launch/TextEditor.h"
#include "shell/Platforms.h"
#include "update/UpdateWindow.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTest>

using namespace fixtures;

namespace {

// Tests build one TMainForm per test and switch it to the emulator tab, with the platform selector
// refilled with seven platform ids. They drive the page through its controls, the settings file
// and a local catalog of offered emulators. SetUp empties the emuls table, so that Offer alone
// decides what the web list shows, and installs a message presenter that records every box as
// "caption|text" and answers yes/no questions with answer. Page picks a platform by id and calls
// cbbEmuSysSelect to rebuild the page; c, Shown, Items and Setting then read the controls and
// settings back.
class EmulatorPage : public CatalogFolderTest {
protected:
    void SetUp() override
    {
        CatalogFolderTest::SetUp();
        UseOwnSettings();
        LocalDB.Open(AppDir + "LOCAL.DB");
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        LocalDB.ExecSQL("DELETE FROM emuls");
        form = new TMainForm;
        // The global MainForm points at this form, and TearDown clears it after deleting the form
        // so that nothing is left pointing at a freed form.
        MainForm = form;
        form->tpMain->setCurrentWidget(form->tsEmuls);
        form->cbbEmuSys->clear();
        for (int id : {1, 14, 17, 19, 8, 24, 23})
            AddPlatformEntry(form->cbbEmuSys, SysName(id), id);
        SetMsgPresenter([this](const QString &t, const QString &c, int f) {
            boxes << c + "|" + t;
            // Only boxes carrying MB_YESNO get the test's answer; every other box is answered
            // ID_OK.
            return (f & MB_YESNO) ? int(answer) : int(ID_OK);
        });
    }
    void TearDown() override
    {
        delete form;
        MainForm = nullptr;
        LocalDB.Close();
        CatalogFolderTest::TearDown();
    }
    // Left empty because the presenter set in SetUp already records each box.
    void OnBox(const QString &, const QString &, int) override {}
    void Offer(int platform, const QStringList &names)
    {
        for (const QString &n : names)
            LocalDB.ExecSQL("INSERT INTO emuls(name,platform)VALUES(?,?)", {n, platform});
    }
    // When several entries share an id, the last one wins. When none matches, the current index
    // stays as it is and cbbEmuSysSelect still runs.
    void Page(int id)
    {
        for (int i = 0; i < form->cbbEmuSys->count(); ++i)
            if (EntryPlatform(form->cbbEmuSys, i) == id)
                form->cbbEmuSys->setCurrentIndex(i);
        form->cbbEmuSysSelect();
    }
    template <class T = QWidget>
    T *c(const char *name) { return form->control<T>(name); }
    // isVisibleTo(form) judges visibility relative to the form, so it works while the form has
    // never been shown on screen.
    bool Shown(const char *name) { return c(name)->isVisibleTo(form); }
    QStringList Items(const char *list)
    {
        QStringList out;
        for (int i = 0; i < c<QListWidget>(list)->count(); ++i)
            out << c<QListWidget>(list)->item(i)->text();
        return out;
    }
    QString Setting(const QString &section, const QString &key) { return SettingsFile->ReadString(section, key, "<none>"); }

    TMainForm *form = nullptr;
    QStringList boxes;
    // Questions are answered yes unless a test sets this otherwise.
    MsgResult answer = ID_YES;
};

TEST_F(EmulatorPage, EachPlatformShowsItsControls)
{
    // The installed Dolphin sits under the WII folder, which is the folder the GC page reads.
    WriteFile(AppDir + "EMU/WII/Dolphin/dolphin", "x");
    Offer(22, {"Dolphin", "Other Wii"});
    Offer(1, {"Nestopia", "FCEUX"});

    // No platform chosen (an empty selector at start): no page, nothing written.
    form->cbbEmuSys->clear();
    form->cbbEmuSysSelect();
    // With no platform chosen, cbbEmuSysSelect writes no section at all.
    EXPECT_EQ(SettingsFile->ReadSections(), QStringList{});
    for (int id : {1, 14, 17, 19, 8, 24, 23})
        AddPlatformEntry(form->cbbEmuSys, SysName(id), id);

    // The GC page lists platform 22's emulators, and lvEmu keeps that id in its Tag property. The
    // installed Dolphin is removed from the web list.
    Page(19); // GC uses WII's emulators
    EXPECT_TRUE(Shown("lblEmuInfo"));
    EXPECT_EQ(c<QLabel>("lblEmuInfo")->text(), "Nintendo GameCube использует эмулятор Nintendo Wii");
    EXPECT_EQ(Items("lvEmu"), QStringList{"Dolphin"});
    EXPECT_EQ(Items("lvEmuWeb"), QStringList{"Other Wii"});
    EXPECT_EQ(c("lvEmu")->property("Tag").toInt(), 22);
    EXPECT_TRUE(Shown("grpCDEmu"));

    Page(1); // no EMU/NES: nothing installed, everything offered
    EXPECT_FALSE(Shown("lblEmuInfo"));
    EXPECT_TRUE(Items("lvEmu").isEmpty());
    // The web list comes out sorted, with FCEUX before Nestopia although Offer gave them the other
    // way, and its first row is selected.
    EXPECT_EQ(Items("lvEmuWeb"), (QStringList{"FCEUX", "Nestopia"}));
    EXPECT_EQ(c<QListWidget>("lvEmuWeb")->currentRow(), 0);
    EXPECT_FALSE(Shown("grpCDEmu"));
    EXPECT_FALSE(Shown("chkEmuUse"));

    Page(14); // SMS may use GEN's
    ASSERT_TRUE(Shown("chkEmuUse"));
    EXPECT_EQ(c<QCheckBox>("chkEmuUse")->text(), "Использовать эмулятор GEN");
    EXPECT_FALSE(c<QCheckBox>("chkEmuUse")->isChecked());
    c<QCheckBox>("chkEmuUse")->click();
    // The key lives in a section named "lvEmu" plus the platform's short name.
    EXPECT_EQ(Setting("lvEmuSMS", "Use"), "GEN");

    // Written before Page so that the radio buttons start from it.
    SettingsFile->WriteString("lvEmuGG", "Use", "GEN");
    Page(17); // GG: only the two choices
    EXPECT_FALSE(Shown("lvEmu"));
    EXPECT_FALSE(Shown("btnEmuAdd"));
    EXPECT_FALSE(Shown("edtEmuCMD"));
    ASSERT_TRUE(Shown("rbEmuGGSMS"));
    EXPECT_TRUE(c<QRadioButton>("rbEmuGGGEN")->isChecked());
    c<QRadioButton>("rbEmuGGSMS")->click();
    EXPECT_EQ(Setting("lvEmuGG", "Use"), "SMS");
    Page(1);
    EXPECT_TRUE(Shown("lvEmu"));
    EXPECT_FALSE(Shown("rbEmuGGSMS"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(EmulatorPage, SelectingAnEmulatorMakesItTheDefaultWithItsProgram)
{
    const QString a = AppDir + "EMU/NES/alpha/";
    WriteFile(a + "readme.txt", "r");
    WriteFile(a + "start.sh", "#!/bin/sh\n"); // no execute bit: its ending counts
    WriteFile(a + "tool.EXE", "MZ");
    PlaceFakeEmulator(a + "alpha");
    // A dot file is left out of the program list, even though it is a fake emulator like alpha.
    PlaceFakeEmulator(a + ".hidden");
    WriteFile(AppDir + "EMU/NES/beta/notes.txt", "n");
    // The stored Name makes beta current even though alpha is listed first.
    SettingsFile->WriteString("lvEmuNES", "Name", "beta");
    SettingsFile->WriteString("lvEmuNES", "alpha_Exe", "start.sh");
    SettingsFile->WriteString("lvEmuNES", "alpha_Cmd", "-f");
    SettingsFile->WriteBool("lvEmuNES", "alpha_UseHook", true);

    Page(1);
    EXPECT_EQ(Items("lvEmu"), (QStringList{"alpha", "beta"}));
    EXPECT_EQ(c<QListWidget>("lvEmu")->currentItem()->text(), "beta");
    EXPECT_EQ(c<QComboBox>("cbbEmuExe")->count(), 0); // a folder without programs
    // Opening beta, which has no program, wrote an empty beta_Exe rather than leaving the key
    // absent.
    EXPECT_EQ(Setting("lvEmuNES", "beta_Exe"), "");

    // Changing the row rewrites Name at once.
    c<QListWidget>("lvEmu")->setCurrentRow(0);
    EXPECT_EQ(Setting("lvEmuNES", "Name"), "alpha");
    auto *exe = c<QComboBox>("cbbEmuExe");
    QStringList programs;
    for (int i = 0; i < exe->count(); ++i)
        programs << exe->itemText(i);
    // The list is alpha, placed as an emulator, then start.sh and tool.EXE, accepted by their
    // endings with EXE in capitals; readme.txt is left out.
    EXPECT_EQ(programs, (QStringList{"alpha", "start.sh", "tool.EXE"}));
    EXPECT_EQ(exe->currentText(), "start.sh");
    EXPECT_EQ(c<QLineEdit>("edtEmuCMD")->text(), "-f");
    EXPECT_TRUE(c<QCheckBox>("chkEmuHook")->isChecked());
    EXPECT_FALSE(c<QCheckBox>("chkUseCDEmu")->isChecked());
    EXPECT_FALSE(Shown("btnEmuConf"));

    exe->setCurrentIndex(0);
    form->cbbEmuExeSelect();
    EXPECT_EQ(Setting("lvEmuNES", "alpha_Exe"), "alpha");
    c<QLineEdit>("edtEmuCMD")->setText("-x \"%APP%\"");
    // The key that edtEmuChange writes depends on which edit it is passed: _Cmd here, _Hook below.
    form->edtEmuChange(c<QLineEdit>("edtEmuCMD"));
    EXPECT_EQ(Setting("lvEmuNES", "alpha_Cmd"), "-x \"%APP%\"");
    c<QCheckBox>("chkUseCDEmu")->click();
    EXPECT_EQ(SettingsFile->ReadBool("lvEmuNES", "alpha_UseCDEmu", false), true);
    c<QLineEdit>("edtEmuHook")->setText("T1");
    form->edtEmuChange(c<QLineEdit>("edtEmuHook"));
    EXPECT_EQ(Setting("lvEmuNES", "alpha_Hook"), "T1");
    c<QPushButton>("btnEmuHookClean")->click();
    EXPECT_EQ(Setting("lvEmuNES", "alpha_Hook"), "");

    // Run without a game: the expanded arguments only.
    c<QPushButton>("btnEmuRun")->click();
    // The fake program logs its working directory, which must be the emulator folder without the
    // trailing slash.
    ASSERT_TRUE(WaitForLog(a + "alpha", "CWD\t" + a.chopped(1)));
    // In -x "%APP%", %APP% becomes AppDir without its trailing slash, and the quotes keep that
    // path as one argument with the quotes themselves removed.
    EXPECT_EQ(LoggedArgs(a + "alpha"), (QStringList{"-x", AppDir.chopped(1)}));
    EXPECT_EQ(form->statusBar()->currentMessage(), "Запуск эмулятора alpha");
    // Ends the process started by btnEmuRun so it does not outlive the test.
    EndLastRun();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(EmulatorPage, ConfigurationButtonForDosBoxAndMame)
{
    WriteFile(AppDir + "EMU/DOS/DOSBox 0.74/dosbox", "x");
    Page(24);
    // A DOSBox folder on platform 24's page is enough to show the button.
    EXPECT_TRUE(Shown("btnEmuConf"));
    const QString f = AppDir + "EMU/MAME/mame64/";
    // The script writes mame.ini in its working directory, and only when its first argument is
    // -cc.
    WriteFile(f + "mame", "#!/bin/sh\n[ \"$1\" = -cc ] && echo '# made' > mame.ini\n");
    QFile::setPermissions(f + "mame", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Page(23);
    ASSERT_TRUE(Shown("btnEmuConf"));
    QStringList opened;
    // The opener records each path and reports success instead of opening an editor; the old one
    // is put back before the box check.
    const TextEditorOpener old = SetTextEditorOpener([&](const QString &p) {
        opened << p;
        return true;
    });
    c<QPushButton>("btnEmuConf")->click();
    // The editor is asked for mame.ini in the emulator folder, which only the script's run with
    // -cc could have made.
    EXPECT_EQ(opened, QStringList{f + "mame.ini"});
    QFile::remove(f + "mame.ini");
    // Without the execute bit and with an empty body, nothing creates mame.ini, so the button ends
    // in an error box.
    QFile::setPermissions(f + "mame", QFile::ReadOwner | QFile::WriteOwner); // makes nothing now
    WriteFile(f + "mame", "");
    c<QPushButton>("btnEmuConf")->click();
    SetTextEditorOpener(old);
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last(), "ОШИБКА|Не найден файл mame.ini");
}

TEST_F(EmulatorPage, InstallFromTheServer)
{
    LocalHttpServer server;
    SettingsFile->WriteString("hosts", "UpdateServer", server.Url(""));
    const QString zip = tmp.filePath("a.7z");
    // Each call rebuilds the archive from scratch and returns a route that serves its bytes.
    auto archive = [&](const std::vector<RawEntry> &entries) {
        QFile::remove(zip);
        EXPECT_TRUE(MakeRaw(zip, entries));
        QFile f(zip);
        f.open(QIODevice::ReadOnly);
        HttpRoute r;
        r.body = f.readAll();
        return r;
    };
    // The space in the name is requested as %20, which the check on the last request confirms.
    server.Route("/emu/Fake%20Emu.7z", archive({{"Fake Emu/emu.bin", "new"}, {"Fake Emu/cfg/a.ini", "a"}}));
    // Two entries climb out of the emulator's folder, one directly and one through its own folder.
    server.Route("/emu/Escaper.7z", archive({{"Escaper/run", "r"}, {"../../evil", "e"}, {"Escaper/../../evil2", "e"}}));
    // The archive's top folder does not match the emulator's name.
    server.Route("/emu/Wrong.7z", archive({{"Other/run", "r"}}));
    server.Route("/emu/One.7z", archive({{"One/one.sh", "#!/bin/sh\n"}, {"One/readme.txt", "r"}}));
    {
        // stored without compression, one byte of the program changed: it fails its CRC
        const QByteArray program = Payload("program", 20000);
        WriteFile(tmp.filePath("damaged/Damaged/emu.bin"), program);
        WriteFile(tmp.filePath("damaged/Damaged/emu.ini"), "ini");
        const QString damaged = tmp.filePath("Damaged.7z");
        // -mx0 stores the files uncompressed, so DamageStored can find the program's bytes inside
        // the archive and change one of them.
        ASSERT_TRUE(Make7z(damaged, tmp.filePath("damaged"), {"Damaged"}, {"-mx0"}));
        ASSERT_TRUE(DamageStored(damaged, program));
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        HttpRoute r;
        r.body = f.readAll();
        server.Route("/emu/Damaged.7z", r);
    }
    // Gone is installed but not offered. Kept is NES's current emulator, so installing One must
    // leave Name alone.
    WriteFile(AppDir + "EMU/NES/Gone/keep.txt", "old");  // installed, and missing on the server
    WriteFile(AppDir + "EMU/NES/Kept/keep.txt", "old");
    SettingsFile->WriteString("lvEmuNES", "Name", "Kept");
    Offer(1, {"Fake Emu", "Escaper", "Damaged", "Wrong", "Declined", "One"});
    Page(1);
    auto install = [&](const QString &name) {
        auto *web = c<QListWidget>("lvEmuWeb");
        const auto found = web->findItems(name, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name.toStdString();
        web->setCurrentItem(found.first());
        boxes.clear();
        c<QPushButton>("btnEmuAdd")->click();
    };

    // Declining the question must send no request at all.
    answer = ID_NO;
    install("Declined");
    EXPECT_EQ(boxes, QStringList{"Установка эмулятора|Установить эмулятор Declined ?"});
    EXPECT_TRUE(server.Requests().isEmpty());
    answer = ID_YES;

    install("Fake Emu");
    EXPECT_EQ(server.Requests().last().path, "/emu/Fake%20Emu.7z");
    // The files are installed without the archive's top folder, and the downloaded archive is
    // removed from TEMP.
    EXPECT_EQ(Files(AppDir + "EMU/NES/Fake Emu"), (QStringList{"cfg/a.ini", "emu.bin"}));
    EXPECT_FALSE(QFileInfo::exists(AppDir + "TEMP/Fake Emu.7z"));
    EXPECT_EQ(form->statusBar()->currentMessage(), "Эмулятор \"Fake Emu\" успешно установлен");
    EXPECT_TRUE(Items("lvEmu").contains("Fake Emu"));
    EXPECT_FALSE(Items("lvEmuWeb").contains("Fake Emu"));

    // An archive that tries to leave its folder, and one with a damaged program, are refused
    // whole: one box that says why, nothing installed, nothing claimed.
    for (const QString &name : {QStringLiteral("Escaper"), QStringLiteral("Damaged")}) {
        SCOPED_TRACE(name.toStdString());
        install(name);
        EXPECT_FALSE(QFileInfo::exists(AppDir + "EMU/NES/" + name));
        // The question comes first, then exactly one error box.
        ASSERT_EQ(boxes.size(), 2) << boxes.join("\n").toStdString();
        EXPECT_TRUE(boxes[1].startsWith("ОШИБКА|")) << boxes[1].toStdString();
        EXPECT_NE(form->statusBar()->currentMessage(), "Эмулятор \"" + name + "\" успешно установлен");
        EXPECT_FALSE(Items("lvEmu").contains(name));
    }
    // After the loop, boxes holds Damaged's run, the last one.
    EXPECT_TRUE(boxes[1].contains("Damaged/emu.bin в архиве") && boxes[1].contains("повреждён")) << boxes[1].toStdString();
    // Escaper is installed again to read its message, which names the temporary archive and lists
    // both escaping entries separated by a comma.
    install("Escaper");
    EXPECT_TRUE(boxes[1].contains("Эмулятор Escaper не установлен: архив " + AppDir + "TEMP/Escaper.7z отклонён целиком")
                && boxes[1].contains("../../evil, Escaper/../../evil2"))
        << boxes[1].toStdString();

    // Its only program is stored at once: "Открыть с помощью" can start it without a visit here.
    install("One");
    // The only program is stored without the emulator being selected, while the platform's Name
    // stays Kept.
    EXPECT_EQ(Setting("lvEmuNES", "One_Exe"), "one.sh");
    EXPECT_EQ(Setting("lvEmuNES", "Name"), "Kept");
    // An escape is checked for at several depths, including next to AppDir itself.
    for (const QString &p : {AppDir + "EMU/evil", AppDir + "evil", AppDir + "EMU/evil2", AppDir + "evil2",
                             QFileInfo(AppDir).path() + "/evil"})
        EXPECT_FALSE(QFileInfo::exists(p)) << p.toStdString();

    // An archive without the emulator's folder.
    install("Wrong");
    EXPECT_TRUE(boxes.contains("ОШИБКА|Эмулятор не получен \r\nERROR CODE 1")) << boxes.join("\n").toStdString();
    EXPECT_FALSE(QFileInfo::exists(AppDir + "EMU/NES/Wrong"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + "EMU/NES/Other"));

    // An installed emulator stays as it was when the server has none, or a wrong one.
    server.Route("/emu/Kept.7z", archive({{"Other/run", "r"}}));
    // Gone has no route, so the download fails; Kept's archive holds the wrong folder, so it is
    // not unpacked. Both keep their old files.
    EXPECT_EQ(InstallEmulator(1, "Gone"), TInstall::DownloadFailed);
    EXPECT_EQ(Files(AppDir + "EMU/NES/Gone"), QStringList{"keep.txt"});
    EXPECT_EQ(InstallEmulator(1, "Kept"), TInstall::NotUnpacked);
    EXPECT_EQ(Files(AppDir + "EMU/NES/Kept"), QStringList{"keep.txt"});
    // A name containing .. throws instead of returning a result.
    EXPECT_THROW(InstallEmulator(1, "../x"), EVantorel);
    // Hidden entries are listed too: nothing from Escaper, Damaged or Wrong is left behind, nor
    // any other leftover.
    EXPECT_EQ(QDir(AppDir + "EMU/NES").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              (QStringList{"Fake Emu", "Gone", "Kept", "One"}));
}

// An emulator folder that is a link to the user's own folder elsewhere: deleting the emulator,
// or installing over it, takes the link away and never what it points to.
TEST_F(EmulatorPage, ALinkedEmulatorGoesAsALink)
{
    const QString elsewhere = tmp.filePath("my emulators/fceux");
    WriteFile(elsewhere + "/fceux", "program");
    WriteFile(elsewhere + "/saves/game.sav", "progress");
    QDir().mkpath(AppDir + "EMU/NES");
    const QString link = AppDir + "EMU/NES/fceux";
    // The emulator folder is a symbolic link to a folder outside AppDir.
    ASSERT_TRUE(QFile::link(elsewhere, link));
    SettingsFile->WriteString("lvEmuNES", "Name", "fceux");
    Page(1);
    ASSERT_EQ(Items("lvEmu"), QStringList{"fceux"});

    c<QPushButton>("btnEmuDel")->click();
    EXPECT_EQ(boxes, QStringList{"Удаление эмулятора|Удалить эмулятор fceux ?"});
    EXPECT_EQ(form->statusBar()->currentMessage(), "Эмулятор \"fceux\" успешно удален");
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    // The link's target keeps its program and its saves.
    EXPECT_EQ(Files(elsewhere), (QStringList{"fceux", "saves/game.sav"}));

    // installed over: the link makes way for the new folder
    ASSERT_TRUE(QFile::link(elsewhere, link));
    LocalHttpServer server;
    SettingsFile->WriteString("hosts", "UpdateServer", server.Url(""));
    const QString arc = tmp.filePath("fceux.7z");
    ASSERT_TRUE(MakeRaw(arc, {{"fceux/fceux", "new"}}));
    QFile f(arc);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    HttpRoute r;
    r.body = f.readAll();
    server.Route("/emu/fceux.7z", r);
    // Installing over the link replaces it with a real folder holding only the archive's file,
    // while the old target's program keeps its old bytes.
    EXPECT_EQ(InstallEmulator(1, "fceux"), TInstall::Installed);
    EXPECT_FALSE(QFileInfo(link).isSymLink());
    EXPECT_EQ(Files(link), QStringList{"fceux"});
    EXPECT_EQ(Files(elsewhere), (QStringList{"fceux", "saves/game.sav"}));
    QFile old(elsewhere + "/fceux");
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), "program");
    // QDir::System also lists broken links, so only the new folder may remain.
    EXPECT_EQ(QDir(AppDir + "EMU/NES").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System),
              QStringList{"fceux"});
}

TEST_F(EmulatorPage, EveryInstallEndsWithAResultLine)
{
    LocalHttpServer server;
    SettingsFile->WriteString("hosts", "UpdateServer", server.Url(""));
    HttpRoute empty;
    // A route with an empty body serves an empty archive; Missing has no route, so the server
    // answers 404.
    server.Route("/emu/Empty.7z", empty);
    struct Case {
        const char *name;
        QString status;
        QStringList boxCaptions; // after the question
    } cases[] = {
        {"Empty", "Эмулятор \"Empty\" не установлен: сервер не отдал его архив", {}},
        {"Missing", "Эмулятор \"Missing\" не установлен: сервер не отдал его архив", {"ОШИБКА"}}, // 404: one box
    };
    Offer(1, {"Empty", "Missing"});
    Page(1);
    for (const Case &k : cases) {
        SCOPED_TRACE(k.name);
        // A stale text is set first to show that every install clears the label, whatever the
        // outcome.
        form->lblInfo->setText("Установка эмулятора \"earlier\"");
        auto *web = c<QListWidget>("lvEmuWeb");
        web->setCurrentItem(web->findItems(k.name, Qt::MatchExactly).value(0));
        boxes.clear();
        c<QPushButton>("btnEmuAdd")->click();
        EXPECT_EQ(form->statusBar()->currentMessage(), k.status);
        EXPECT_EQ(form->lblInfo->text(), "");
        QStringList captions;
        // mid(1) skips the install question so that only the boxes that follow it are compared.
        for (const QString &b : boxes.mid(1))
            captions << b.section('|', 0, 0);
        EXPECT_EQ(captions, k.boxCaptions) << boxes.join("\n").toStdString();
        for (const QString &b : boxes.mid(1)) // Russian first, the server's words in brackets
            EXPECT_TRUE(b.contains("Сервер не отдал файл") && b.endsWith("(HTTP 404 Not Found)")) << b.toStdString();
        EXPECT_FALSE(QFileInfo::exists(AppDir + "TEMP/" + k.name + ".7z"));
        // The add button is enabled again after a failed install.
        EXPECT_TRUE(c<QPushButton>("btnEmuAdd")->isEnabled());
    }
}

// "СТОП" gives the window back during a download; a second "Установить" then must neither
// write over nor delete the first one's archive, and the first download ends.
TEST_F(EmulatorPage, ASecondInstallIsRefusedAndStopEndsTheFirst)
{
    LocalHttpServer server;
    SettingsFile->WriteString("hosts", "UpdateServer", server.Url(""));
    HttpRoute big;
    // 1 MiB sent 64 times keeps the download running long enough for the progress callback to act
    // mid-transfer.
    big.body = QByteArray(1 << 20, 'x');
    big.repeat = 64;
    server.Route("/emu/Slow.7z", big);
    Offer(1, {"Slow", "Other"});
    form->resize(1600, 750);
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
    Page(1);
    BindPBarProgress(form);
    // The handler that SetPBarProgress returns here is kept, so that user can forward each step to
    // the window's own progress.
    const HttpProgress window = SetPBarProgress({});
    bool acted = false;
    HttpProgress user = window;
    // Only the first callback acts: it clicks Stop, then tries to install both Slow and Other with
    // the mouse while the first download is still under way.
    user.work = [&](qint64 done) {
        window.work(done);
        if (acted)
            return;
        acted = true;
        QTest::mouseClick(form->btnStop, Qt::LeftButton);
        auto *web = c<QListWidget>("lvEmuWeb");
        for (const char *name : {"Slow", "Other"}) {
            QListWidgetItem *it = web->findItems(name, Qt::MatchExactly).value(0);
            QTest::mouseClick(web->viewport(), Qt::LeftButton, {}, web->visualItemRect(it).center());
            QTest::mouseClick(c<QPushButton>("btnEmuAdd"), Qt::LeftButton);
        }
    };
    SetPBarProgress(user);
    auto *web = c<QListWidget>("lvEmuWeb");
    web->setCurrentItem(web->findItems("Slow", Qt::MatchExactly).value(0));
    c<QPushButton>("btnEmuAdd")->click();
    // Resets the progress hook so that user and its captured locals are not called after the test.
    SetPBarProgress({});

    ASSERT_TRUE(acted);
    const QString refused = "Установка эмулятора|Установка другого эмулятора еще идет. Дождитесь ее окончания и повторите установку.";
    // The question comes first, then one refusal for each of the two clicks made during the
    // download.
    EXPECT_EQ(boxes, (QStringList{"Установка эмулятора|Установить эмулятор Slow ?", refused, refused}));
    EXPECT_EQ(form->statusBar()->currentMessage(), "Установка эмулятора \"Slow\" прервана");
    // A single request shows that neither refused install started a download.
    EXPECT_EQ(server.Requests().size(), 1);
    // The stopped download leaves no archive, hidden or not, in TEMP.
    EXPECT_EQ(QDir(AppDir + "TEMP").entryList(QDir::Files | QDir::Hidden), QStringList{});
    EXPECT_FALSE(QFileInfo::exists(AppDir + "EMU/NES/Slow"));
    EXPECT_FALSE(EmulatorInstallRunning());

    // Once it has ended, an install is taken again.
    boxes.clear();
    // A no answer keeps this check free of a second download; only the question is expected.
    answer = ID_NO;
    web->setCurrentItem(web->findItems("Other", Qt::MatchExactly).value(0));
    c<QPushButton>("btnEmuAdd")->click();
    EXPECT_EQ(boxes, QStringList{"Установка эмулятора|Установить эмулятор Other ?"});
}

// A click on an emulator makes it the one the page shows and the platform's default, at the
// program's start size and larger.
TEST_F(EmulatorPage, AnEmulatorIsChosenWithTheMouse)
{
    const QString a = AppDir + "EMU/NES/Nestopia/", b = AppDir + "EMU/NES/fceux/";
    PlaceFakeEmulator(a + "nestopia");
    WriteFile(a + "nestopia.sh", "#!/bin/sh\n");
    PlaceFakeEmulator(b + "fceux");
    // The same clicks run at two window sizes.
    for (const QSize size : {QSize(1600, 750), QSize(1680, 1050)}) {
        SCOPED_TRACE(size.width());
        // Reset on each pass because the first pass changes Name and Nestopia_Exe.
        SettingsFile->WriteString("lvEmuNES", "Name", "fceux");
        SettingsFile->WriteString("lvEmuNES", "Nestopia_Cmd", "-fullscreen");
        SettingsFile->WriteString("lvEmuNES", "fceux_Cmd", "-nogui");
        // An empty Nestopia_Exe makes the click pick the first program, nestopia.
        SettingsFile->WriteString("lvEmuNES", "Nestopia_Exe", "");
        form->resize(size);
        form->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form));
        Page(1);
        auto *lv = c<QListWidget>("lvEmu");
        auto *exe = c<QComboBox>("cbbEmuExe");
        ASSERT_EQ(lv->currentItem()->text(), "fceux");
        ASSERT_EQ(exe->currentText(), "fceux");

        QListWidgetItem *nestopia = lv->findItems("Nestopia", Qt::MatchExactly).value(0);
        ASSERT_TRUE(nestopia);
        // Scrolling first keeps the item's rectangle inside the viewport for the click.
        lv->scrollToItem(nestopia);
        QTest::mouseClick(lv->viewport(), Qt::LeftButton, {}, lv->visualItemRect(nestopia).center());
        EXPECT_TRUE(nestopia->isSelected());
        EXPECT_EQ(Setting("lvEmuNES", "Name"), "Nestopia");
        EXPECT_EQ(exe->currentText(), "nestopia");
        EXPECT_EQ(Setting("lvEmuNES", "Nestopia_Exe"), "nestopia");
        EXPECT_EQ(c<QLineEdit>("edtEmuCMD")->text(), "-fullscreen");
        // The page as the click left it, for a look under a real window system.
        const QString shot = qEnvironmentVariable("VANTOREL_SHOT_EMU_PAGE");
        // A screenshot is saved only when the variable is set, and only at the first size.
        if (!shot.isEmpty() && size == QSize(1600, 750))
            EXPECT_TRUE(form->grab().save(shot));

        // The other program of the clicked emulator, chosen in the combo with the keyboard.
        exe->setFocus();
        // Down moves to the next program. It is stored for Nestopia only, and fceux_Exe keeps its
        // earlier value.
        QTest::keyClick(exe, Qt::Key_Down);
        EXPECT_EQ(exe->currentText(), "nestopia.sh");
        EXPECT_EQ(Setting("lvEmuNES", "Nestopia_Exe"), "nestopia.sh");
        EXPECT_EQ(Setting("lvEmuNES", "fceux_Exe"), "fceux");

        // Hidden so that the next pass's show and exposure wait start fresh.
        form->hide();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(EmulatorPage, AnEmulatorInUseIsNotDeleted)
{
    const QString dir = AppDir + "EMU/NES/busy";
    const QString prog = PlaceFakeEmulator(dir + "/busy");
    WriteFile(AppDir + "EMU/NES/idle/idle", "x");
    SettingsFile->WriteString("lvEmuNES", "Name", "busy");
    SettingsFile->WriteString("lvEmuNES", "busy_Cmd", "-x");
    Page(1);
    // A process whose working directory is the emulator folder keeps it in use, and the first
    // delete is expected to fail.
    QProcess running;
    running.setWorkingDirectory(dir);
    running.start("/bin/sleep", {"60"});
    ASSERT_TRUE(running.waitForStarted());

    c<QPushButton>("btnEmuDel")->click();
    EXPECT_EQ(boxes, (QStringList{"Удаление эмулятора|Удалить эмулятор busy ?",
                                  "ОШИБКА|Эмулятор \"busy\" не был полностью удален!\r\nВероятно в данный момент он "
                                  "используется.\r\nВыйдите из эмулятора и повторите удаление."}));
    // The failed delete keeps the program file.
    EXPECT_TRUE(QFileInfo::exists(prog));

    running.kill();
    running.waitForFinished();
    boxes.clear();
    c<QPushButton>("btnEmuDel")->click();
    EXPECT_FALSE(QFileInfo::exists(dir));
    EXPECT_EQ(form->statusBar()->currentMessage(), "Эмулятор \"busy\" успешно удален");
    EXPECT_EQ(Items("lvEmu"), QStringList{"idle"});
    // Deleting the folder does not delete the emulator's settings.
    EXPECT_EQ(Setting("lvEmuNES", "busy_Cmd"), "-x"); // its settings stay
}

} // namespace
