// Play from the window with real child processes: the stand-in emulator records what it got.
#include "LaunchFixtures.h"
#include "browse/ListModel.h"
#include "frmMain.h"
#include "launch/TextEditor.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStatusBar>
#include <QTreeView>

using namespace fixtures;

namespace {

// Runs Play on a real main window whose game list the test fills; each launched program is a copy
// placed by PlaceFakeEmulator that writes ARG and CWD lines to <program>.log for the checks.
class PlayWindow : public CatalogFolderTest {
protected:
    void SetUp() override
    {
        CatalogFolderTest::SetUp();
        UseOwnSettings();
        form = new TMainForm;
        MainForm = form;
        form->rbFiles->setChecked(true); // the game list is the one Play reads
        // The text-editor opener is replaced by one that only records the path and reports
        // success, so opening a text file starts nothing; the previous opener is kept for
        // TearDown.
        oldOpener = SetTextEditorOpener([this](const QString &p) {
            opened << p;
            return true;
        });
    }
    void TearDown() override
    {
        // Kills whatever the last Play left running before the form goes, and resets ImageMounted
        // so one test's mount does not carry into the next.
        EndLastRun();
        SetTextEditorOpener(oldOpener);
        delete form;
        MainForm = nullptr;
        ImageMounted = false;
        CatalogFolderTest::TearDown();
    }
    void OnBox(const QString &t, const QString &c, int) override { boxes << c + "|" + t; }

    // An emulator of platform code: a stand-in at EMU/<code>/<name>/<exe>, registered in the settings.
    QString Emulator(const QString &code, const QString &name, const QString &exe, const QString &cmd, bool def = true)
    {
        // The copy goes to EMU/<code>/<name>/<exe>, the path a launch builds from the settings
        // written below.
        const QString path = PlaceFakeEmulator(AppDir + "EMU/" + code + "/" + name + "/" + exe);
        EXPECT_FALSE(path.isEmpty());
        // With def false the emulator is registered without becoming the platform's default, so
        // only open-with reaches it.
        if (def)
            SettingsFile->WriteString("lvEmu" + code, "Name", name);
        SettingsFile->WriteString("lvEmu" + code, name + "_Exe", exe);
        SettingsFile->WriteString("lvEmu" + code, name + "_Cmd", cmd);
        return path;
    }
    qint64 FolderTitle(int platform, const QString &name)
    {
        // The next id is one above the largest, 1 on an empty table; a list row finds its title
        // name and platform through this id.
        const qint64 id = GamesDB.GetInt64("SELECT COALESCE(MAX(id),0)+1 FROM games_7z");
        GamesDB.ExecSQL("INSERT INTO games_7z(id,name,platform,size)VALUES(?,?,?,1)", {id, name, platform});
        return id;
    }
    void Rows(const QVector<TListRow> &rows, int selected = 0)
    {
        auto *model = qobject_cast<TListModel *>(form->lvGames->model());
        // An ASSERT failing here ends only this helper, so the test goes on with no rows.
        ASSERT_TRUE(model);
        // Cleared first so rows from an earlier call are gone and row indexes match the given
        // vector.
        model->clear();
        model->setColumns({{"Файл", 300}});
        model->append(QVector<TListRow>(rows));
        Select(selected);
    }
    void Select(int row)
    {
        auto *model = form->lvGames->model();
        // Clearing first keeps the previous row from staying selected beside the new current one.
        form->lvGames->selectionModel()->clearSelection();
        form->lvGames->selectionModel()->setCurrentIndex(model->index(row, 0),
                                                         QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    static TListRow Row(const QString &caption, int platform, qint64 id, bool packed)
    {
        TListRow r;
        r.cells << caption;
        r.platform = platform;
        // rec holds the title id as text and whether the game sits in the title's archive under
        // ROMs7z (packed) or in its folder under ROMs.
        r.rec = {QString::number(id), packed};
        return r;
    }

    TMainForm *form = nullptr;
    QStringList boxes, opened;
    TextEditorOpener oldOpener;
};

TEST_F(PlayWindow, GameFromAnArchiveReachesTheEmulatorAsOneArgument)
{
    // %APP% in the command expands to AppDir without its last slash, which is the second expected
    // argument below.
    const QString emu = Emulator("NES", "fake emu", "run", "--fast \"%APP%\"");
    const QStringList names = {"plain.nes", "two words.nes", "q\"uo\"te's.nes", "$(touch pwned);echo x.nes",
                               "-version.nes", "%GAMES%.nes"};
    // Packed without 7zz: it would take a name starting with - for a switch.
    std::vector<RawEntry> entries;
    // Each member holds its own name as content.
    for (const QString &n : names)
        entries.push_back({n, n.toUtf8()});
    QDir().mkpath(AppDir + "ROMs7z/NES");
    ASSERT_TRUE(MakeRaw(AppDir + "ROMs7z/NES/Hostile.7z", entries));
    const qint64 id = FolderTitle(1, "Hostile");
    QVector<TListRow> rows;
    for (const QString &n : names)
        rows << Row(n, 1, id, true);
    // One row per member, all of the same title, so Select(i) picks which member is played.
    Rows(rows);
    for (int i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i].toStdString());
        // The log is removed before each run so WaitForLog sees only this run's lines.
        QFile::remove(emu + ".log");
        Select(i);
        form->btnPlay->click();
        // The CWD line shows the program started with its own folder as the working folder.
        ASSERT_TRUE(WaitForLog(emu, "CWD\t" + AppDir + "EMU/NES/fake emu"));
        // The two command words, then the member unpacked into TEMP as one argument whatever its
        // name.
        EXPECT_EQ(LoggedArgs(emu), (QStringList{"--fast", AppDir.chopped(1), AppDir + "TEMP/" + names[i]}));
        EXPECT_EQ(form->statusBar()->currentMessage(), "Запуск NES: [fake emu] " + AppDir + "TEMP/" + names[i]);
        EndLastRun();
    }
    // Neither working folder holds the file that $(touch pwned) would make if the name had reached
    // a shell.
    EXPECT_FALSE(QFileInfo::exists(AppDir + "EMU/NES/fake emu/pwned"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + "TEMP/pwned"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

// The extraction's text on the big label ends with the extraction: it never names one game
// while another runs.
TEST_F(PlayWindow, TheExtractionTextLeavesTheBigLabelWhenTheGameStarts)
{
    const QString emu = Emulator("NES", "fake emu", "run", "\"%APP%\"");
    QDir().mkpath(AppDir + "ROMs7z/NES");
    ASSERT_TRUE(MakeRaw(AppDir + "ROMs7z/NES/Pair.7z", {{"first.nes", "1"}, {"second.nes", "2"}}));
    const qint64 id = FolderTitle(1, "Pair");
    Rows({Row("first.nes", 1, id, true), Row("second.nes", 1, id, true)});
    // Indexes 0, 1, 0: the third run finds first.nes unpacked, so the label is checked both after
    // an extraction and after none.
    for (int i : {0, 1, 0}) { // the third run finds the game unpacked already
        SCOPED_TRACE(i);
        QFile::remove(emu + ".log");
        Select(i);
        form->btnPlay->click();
        ASSERT_TRUE(WaitForLog(emu, "CWD\t" + AppDir + "EMU/NES/fake emu"));
        // Once the game has started the label no longer shows the extraction text.
        EXPECT_FALSE(form->lblInfo->text().startsWith("Извлечение")) << form->lblInfo->text().toStdString();
        EndLastRun();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(PlayWindow, MissingEmulatorIsToldInThreeLines)
{
    // The emulator is registered but its program is never placed, so the path the launch checks
    // does not exist.
    SettingsFile->WriteString("lvEmuSNES", "Name", "gone");
    SettingsFile->WriteString("lvEmuSNES", "gone_Exe", "snes9x");
    const qint64 id = FolderTitle(2, "Title");
    WriteFile(AppDir + "ROMs/SNES/Title/t.sfc", "x");
    Rows({Row("t.sfc", 2, id, false)});
    form->btnPlay->click();
    // The box uses \r\n line breaks and names the full path the launch looked for.
    EXPECT_EQ(boxes, QStringList{"Не найден эмулятор|Не найден эмулятор: \r\n" + AppDir
                                 + "EMU/SNES/gone/snes9x\r\nВозможно он был удален или еще не установлен.\r\n"
                                   "Воспользуйтесь закладкой \"Эмуляторы\", для установки эмулятора."});
}

TEST_F(PlayWindow, DiscImageIsMountedAndTheEmulatorStartsWithoutIt)
{
    const QString emu = Emulator("PSX", "epsx", "run", "-nogui");
    // The V flag is on, so the image is mounted and left out of the emulator's arguments.
    SettingsFile->WriteBool("lvEmuPSX", "epsx_UseCDEmu", true);
    const QString mounter = PlaceFakeEmulator(AppDir + "UTILS/vd/mounter");
    const qint64 id = FolderTitle(8, "Disc Title");
    const QString game = AppDir + "ROMs/PSX/Disc Title/Game (E)";
    WriteFile(game + "/game.bin", "b");
    WriteFile(game + "/game.cue", "c");
    Rows({Row("Game (E)", 8, id, false)});
    // Mount settings are set through the window's settings controls, found by object name.
    form->control<QLineEdit>("edtCDEmuApp")->setText(mounter);
    form->control<QLineEdit>("edtCDEmuCMDmount")->setText("-mount 0,\"%IMG%\"");
    form->control<QLineEdit>("edtCDEmuExts")->setText("cue;bin");
    form->control<QSpinBox>("edtCDEmuTime")->setValue(1);

    form->btnPlay->click();
    // Waiting for END makes sure the mounter's log is complete before its arguments are read.
    ASSERT_TRUE(WaitForLog(mounter, "END"));
    // cue comes first in "cue;bin", so the cue is mounted rather than the bin.
    EXPECT_EQ(LoggedArgs(mounter), (QStringList{"-mount", "0," + game + "/game.cue"}));
    ASSERT_TRUE(WaitForLog(emu, "CWD", 30000, true));
    // Only the command's own word: the mounted image is not passed.
    EXPECT_EQ(LoggedArgs(emu), QStringList{"-nogui"});
    EXPECT_TRUE(ImageMounted);
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();

    // No virtual-drive program: a warning, and the emulator still starts.
    EndLastRun();
    QFile::remove(emu + ".log");
    // Reset so the second run's result is its own.
    ImageMounted = false;
    form->control<QLineEdit>("edtCDEmuApp")->setText(AppDir + "UTILS/vd/none");
    form->btnPlay->click();
    // A missing mount program gives one warning box and the run goes on without mounting.
    EXPECT_EQ(boxes, QStringList{"Не найден|Не найдена программа виртуального привода"});
    ASSERT_TRUE(WaitForLog(emu, "CWD", 30000, true));
    EXPECT_FALSE(ImageMounted);
}

TEST_F(PlayWindow, DosTitleIsUnpackedWholeOnceAndTextFilesOpenInTheEditor)
{
    const QString emu = Emulator("DOS", "DOSBox", "dosbox", "-conf \"%DOSCNF%\"");
    // The title has a subfolder and a text file; platform 24 unpacks the whole title, not just the
    // chosen member.
    const qint64 id = PackTitle(24, "DOS", "Old Game", {{"GAME.EXE", "MZ"}, {"DATA/LEVEL1.DAT", "l"}, {"readme.nfo", "i"}});
    Rows({Row("GAME.EXE", 24, id, true), Row("readme.nfo", 24, id, true)});
    form->btnPlay->click();
    ASSERT_TRUE(WaitForLog(emu, "CWD", 30000, true));
    // The whole title lands in TEMP/<title>, subfolders kept.
    const QString dir = AppDir + "TEMP/Old Game";
    EXPECT_EQ(LoggedArgs(emu), (QStringList{"-conf", AppDir + "CFG/dosbox.conf", dir + "/GAME.EXE"}));
    EXPECT_TRUE(QFileInfo::exists(dir + "/DATA/LEVEL1.DAT"));
    EndLastRun();

    // The second time the unpacked folder is taken as it is: the archive is not needed.
    QFile::remove(emu + ".log");
    // The archive is removed, so the second run can only work from the unpacked folder.
    QFile::remove(AppDir + "ROMs7z/DOS/Old Game.7z");
    form->btnPlay->click();
    ASSERT_TRUE(WaitForLog(emu, "CWD", 30000, true));
    // Only the game path is checked; the config arguments were checked on the first run.
    EXPECT_EQ(LoggedArgs(emu).last(), dir + "/GAME.EXE");
    EndLastRun();

    Select(1);
    QFile::remove(emu + ".log");
    form->btnPlay->click();
    // The .nfo row goes to the text-editor opener with its unpacked path.
    EXPECT_EQ(opened, QStringList{dir + "/readme.nfo"});
    EXPECT_EQ(form->statusBar()->currentMessage(), "Открываем DOS: " + dir + "/readme.nfo");
    // No log file means the emulator was not started for the text file.
    EXPECT_FALSE(QFileInfo::exists(emu + ".log"));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join("\n").toStdString();
}

TEST_F(PlayWindow, BrokenArchiveIsNotUnpackedAndLeavesNoHalfFolder)
{
    // The emulator is in place, so the failure can only come from the archive.
    Emulator("C64", "vice", "x64", "");
    const qint64 id = FolderTitle(21, "Broken");
    // A .7z file whose content cannot be unpacked.
    WriteFile(AppDir + "ROMs7z/C64/Broken.7z", QByteArray("7z\xBC\xAF\x27\x1C\x00\x04", 8) + QByteArray(100, 'z'));
    Rows({Row("game.d64", 21, id, true)});
    form->btnPlay->click();
    ASSERT_FALSE(boxes.isEmpty());
    EXPECT_EQ(boxes.last(), "ОШИБКА|Не могу распаковать");
    // No partly filled TEMP/<title> is left behind.
    EXPECT_FALSE(QFileInfo::exists(AppDir + "TEMP/Broken"));
}

// A game whose packed data fails its CRC never reaches the emulator, nor stays in TEMP
// to be taken for the good one next time.
TEST_F(PlayWindow, GameFailingItsChecksumIsNotPlayed)
{
    // The damaged member is large and the good one small, each filled by Payload.
    const QByteArray bad = Payload("damaged", 20000);
    struct Case { int platform; const char *code, *emu, *title, *game; } cases[] = {
        {1, "NES", "nes emu", "Single", "bad.nes"},  // the one member is unpacked
        {21, "C64", "vice", "Whole", "bad.d64"},    // the whole title is unpacked into TEMP/<title>
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        // Cleared per case so boxes[0] is this case's first box.
        boxes.clear();
        const QString emu = Emulator(c.code, c.emu, "run", "");
        const QString src = tmp.filePath(QString("src-") + c.title);
        WriteFile(src + "/" + c.game, bad);
        WriteFile(src + "/good.bin", Payload("good", 100));
        const QString arc = AppDir + "ROMs7z/" + c.code + "/" + c.title + ".7z";
        // -mx0 stores the data as is, so the bad payload appears unchanged inside the archive for
        // DamageStored to work on.
        ASSERT_TRUE(Make7z(arc, src, {c.game, "good.bin"}, {"-mx0"}));
        ASSERT_TRUE(DamageStored(arc, bad));
        // A new title row per case, each with a fresh id.
        Rows({Row(c.game, c.platform, FolderTitle(c.platform, c.title), true)});
        form->btnPlay->click();
        EXPECT_FALSE(QFileInfo::exists(emu + ".log")) << "the emulator was started";
        ASSERT_FALSE(boxes.isEmpty());
        EXPECT_TRUE(boxes[0].startsWith("ОШИБКА|") && boxes[0].contains(QString(c.game) + " в архиве " + arc + " повреждён"))
            << boxes.join("\n").toStdString();
        // TEMP ends empty: neither the bad member nor the partly unpacked title remains.
        EXPECT_EQ(Files(AppDir + "TEMP"), QStringList{}) << "no half file, no half title";
    }
}

TEST_F(PlayWindow, GameMenuOffersTheEmulatorsAndOpensWithTheChosenOne)
{
    Emulator("NES", "alpha", "a", "");
    // beta is registered without becoming default; Name is then set to alpha, so alpha is default
    // and beta reachable only through the sub-menu.
    const QString beta = Emulator("NES", "beta", "b", "--beta", false);
    SettingsFile->WriteString("lvEmuNES", "Name", "alpha");
    const qint64 id = FolderTitle(1, "T");
    WriteFile(AppDir + "ROMs/NES/T/g.nes", "x");
    WriteFile(AppDir + "ROMs/NES/T/notes.nfo", "x");
    Rows({Row("g.nes", 1, id, false), Row("notes.nfo", 1, id, false)});
    auto *menu = form->findChild<QMenu *>("pmGames");
    auto *openAs = form->findChild<QMenu *>("mnuOpenAs");
    auto *emuItem = form->findChild<QAction *>("mnuEmu");

    // The popup is built for the selected row and hidden at once; only the items it set up are
    // checked.
    form->pmGamesPopup(form->lvGames, {1, 1});
    menu->hide();
    EXPECT_TRUE(openAs->menuAction()->isVisible());
    // The item names the default emulator.
    EXPECT_EQ(emuItem->text(), "Открыть в эмуляторе (alpha)");
    QStringList names, checked;
    for (QAction *a : openAs->actions()) {
        names << a->text();
        if (a->isChecked())
            checked << a->text();
    }
    EXPECT_EQ(names, (QStringList{"alpha", "beta"}));
    // Only the default is checked in the sub-menu.
    EXPECT_EQ(checked, QStringList{"alpha"});

    // The second entry is beta; triggering it starts beta with its own command and the game path.
    openAs->actions().at(1)->trigger();
    ASSERT_TRUE(WaitForLog(beta, "CWD", 30000, true));
    EXPECT_EQ(LoggedArgs(beta), (QStringList{"--beta", AppDir + "ROMs/NES/T/g.nes"}));
    EndLastRun();

    // One emulator: no sub-menu. A .nfo row: the text editor instead.
    QDir(AppDir + "EMU/NES/beta").removeRecursively();
    // With beta's folder gone only one emulator is installed, and the sub-menu is hidden.
    form->pmGamesPopup(form->lvGames, {1, 1});
    menu->hide();
    EXPECT_FALSE(openAs->menuAction()->isVisible());
    Select(1);
    form->pmGamesPopup(form->lvGames, {1, 1});
    menu->hide();
    // For a .nfo row the item offers the text editor and the sub-menu stays hidden.
    EXPECT_EQ(emuItem->text(), "Открыть в блокноте");
    EXPECT_FALSE(openAs->menuAction()->isVisible());

    // Copy the name; no row selected: no menu.
    form->findChild<QAction *>("mnuBuf")->trigger();
    // mnuBuf copies the selected row's caption to the system clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "notes.nfo");
    form->lvGames->selectionModel()->clearSelection();
    form->pmGamesPopup(form->lvGames, {1, 1});
    // With nothing selected the popup does not show.
    EXPECT_FALSE(menu->isVisible());
}

TEST_F(PlayWindow, HexEditorNeedsASettingAndGetsTheGameAsOneArgument)
{
    const qint64 id = FolderTitle(1, "T");
    WriteFile(AppDir + "ROMs/NES/T/my game.nes", "x");
    Rows({Row("my game.nes", 1, id, false)});
    auto *hex = form->findChild<QAction *>("mnuHex");
    hex->trigger();
    // With no hex editor set, one box and nothing starts.
    EXPECT_EQ(boxes, QStringList{"HEX редактор не указан|Укажите HEX редактор в настройках"});
    const QString editor = PlaceFakeEmulator(AppDir + "UTILS/hexed");
    // The editor path is set through the settings control.
    form->control<QLineEdit>("edtHex")->setText(editor);
    hex->trigger();
    ASSERT_TRUE(WaitForLog(editor, "CWD", 30000, true));
    // The game path with a blank arrives as a single argument.
    EXPECT_EQ(LoggedArgs(editor), QStringList{AppDir + "ROMs/NES/T/my game.nes"});
}

} // namespace
