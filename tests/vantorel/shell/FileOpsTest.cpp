/*
 * Exercises the file and process helpers of shell/FileOps on a fresh temporary folder that AppDir
 * points to during each fixture test. The fixture replaces the message presenter with one that
 * records every box and answers ID_OK. Failures therefore show up as recorded messages, and Errors
 * picks out those captioned ОШИБКА. TearDown restores the presenter and AppDir. The tests cover
 * name helpers, counting and listing, recursive removal with links and modes, moves within and
 * across file systems, tree copies with callbacks, and launching, waiting for, killing and finding
 * the windows of child processes. Each child process a test starts is ended by that test.
 */
#include "shell/FileOps.h"
#include "Func.h"
#include "shell/Reporting.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// One recorded message box, holding what the presenter was called with.
struct Msg {
    QString text, caption;
    int flags;
};

class FileOpsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        root = tmp.path() + "/";
        oldAppDir = AppDir;
        AppDir = root;
        // Every box is answered with ID_OK, so code that branches on the answer sees OK.
        oldPresenter = SetMsgPresenter([this](const QString &t, const QString &c, int f) {
            msgs.push_back({t, c, f});
            return int(ID_OK);
        });
        // Cleared so a flag left set by an earlier test in the same process does not carry over.
        StopFlag = false;
    }
    void TearDown() override
    {
        SetMsgPresenter(oldPresenter);
        AppDir = oldAppDir;
    }
    void Write(const QString &rel, const QByteArray &data = "data")
    {
        const QString path = root + rel;
        // Parent folders are made first, so nested paths such as "t/s/x/c" can be written in one
        // call.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << qPrintable(path);
        f.write(data);
    }
    QByteArray Read(const QString &rel)
    {
        QFile f(root + rel);
        // An absent file reads as "<missing>", which keeps it apart from a file that is present
        // but empty.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    void MkDir(const QString &rel) { ASSERT_TRUE(QDir().mkpath(root + rel)); }
    QString Script(const QString &rel, const QByteArray &body)
    {
        // The shebang is prepended and the mode is set to owner read, write and execute, so the
        // path can be run directly.
        Write(rel, "#!/bin/sh\n" + body);
        QFile::setPermissions(root + rel, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return root + rel;
    }
    QStringList Errors() const
    {
        QStringList l;
        for (const Msg &m : msgs)
            if (m.caption == QStringLiteral("ОШИБКА"))
                l << m.text;
        return l;
    }

    // Destroyed with the fixture, which removes everything a test wrote under root.
    QTemporaryDir tmp;
    QString root, oldAppDir;
    MsgPresenter oldPresenter;
    std::vector<Msg> msgs;
};

// The last extension of the final path component is replaced by the suffix. "game.v1.nes" keeps
// ".v1", while "dir.d/readme" has no extension of its own, so ".txt" is simply appended.
TEST(FileNames, StripExt)
{
    struct Case {
        const char *name, *suffix, *want;
    } cases[] = {
        {"game.v1.nes", ".zip", "game.v1.zip"},
        {"readme", "", "readme"},
        {"Title (E).7z", "", "Title (E)"},
        {"dir.d/readme", ".txt", "dir.d/readme.txt"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(StripExt(c.name, c.suffix), QString::fromUtf8(c.want)) << c.name;
}

// The name's last extension is looked for as a substring of the list, ignoring case. ".c" is
// therefore found inside ".exe.com". In "x.gz.tar" only ".tar" is tested, and ".NES" in a Cyrillic
// name matches ".nes".
TEST(FileNames, ExtensionListIsASubstringTest)
{
    struct Case {
        const char *name, *list;
        bool in;
    } cases[] = {
        {"a.c", ".exe.com", true},    // ".c" is inside ".com"
        {"a.txt", ".exe.com", false},
        {"SETUP.EXE", ".exe.com", true},
        {"readme", ".exe.com", false}, // no extension
        {"x.tar.gz", ".gz", true},
        {"x.gz.tar", ".gz", false},
        {"ИГРА.NES", ".nes", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ExtInList(c.name, c.list), c.in) << c.name << " in " << c.list;
}

// CountFiles takes a wildcard pattern plus an optional extension list. CountDirs counts only
// non-hidden folders at the top level.
TEST_F(FileOpsTest, CountFilesAndFolders)
{
    for (const char *f : {"a.c", "a.txt", "B.EXE", "readme", "c.com", ".hidden.exe", "sub/deep.exe"})
        Write(QString::fromUtf8(f));
    MkDir("dir.exe");
    MkDir(".git");
    struct Case {
        const char *pattern, *exts;
        int want;
    } cases[] = {
        {"*", ".exe.com", 4},  // a.c B.EXE c.com .hidden.exe; folders never count
        {"*.*", "", 6},        // every file, readme too
        {"*.exe", "", 2},      // letter case ignored
        {"*.txt", ".exe.com", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(CountFiles(root + c.pattern, c.exts), c.want) << c.pattern << " / " << c.exts;
    // A pattern in a folder that does not exist counts zero rather than reporting an error.
    EXPECT_EQ(CountFiles(root + "missing/*", ""), 0);
    EXPECT_EQ(CountDirs(root), 2); // sub, dir.exe; .git is hidden

    // Dir2List appends to the list it is given without recursing. The listing of sub adds only
    // deep.exe after "kept", and the root listing includes hidden entries and folders.
    QStringList list{"kept"};
    Dir2List(list, root + "sub");
    EXPECT_EQ(list, (QStringList{"kept", "deep.exe"}));
    list.clear();
    Dir2List(list, root);
    // Sorted because the listing order is not fixed.
    list.sort();
    EXPECT_EQ(list, (QStringList{".git", ".hidden.exe", "B.EXE", "a.c", "a.txt", "c.com", "dir.exe", "readme", "sub"}));
    EXPECT_TRUE(Errors().isEmpty());
}

// Without recursion only top-level files count, hidden ones included: a plus .h gives 100 + 10 =
// 110. With recursion s/b and s/x/c are added, giving 110 + 1000 + 5 = 1115. The 7 bytes under the
// hidden folder .cache are left out, and a trailing slash changes nothing.
TEST_F(FileOpsTest, DirSize)
{
    Write("t/a", QByteArray(100, 'a'));
    Write("t/.h", QByteArray(10, 'h'));
    Write("t/s/b", QByteArray(1000, 'b'));
    Write("t/s/x/c", QByteArray(5, 'c'));
    Write("t/.cache/d", QByteArray(7, 'd'));
    EXPECT_EQ(DirSize(root + "t", false), 110);
    EXPECT_EQ(DirSize(root + "t/", true), 1115);
    EXPECT_EQ(DirSize(root + "t/a", true), 0); // a plain file
    EXPECT_EQ(DirSize(root + "none", true), 0);
}

TEST_F(FileOpsTest, FullRemoveDirEmptiesButKeepsTheFolder)
{
    Write("TEMP/ro.bin");
    Write("TEMP/sub/locked/ro2.bin");
    Write("outside/precious");
    // Read-only files and a 0555 folder check that the removal is not stopped by modes.
    ASSERT_EQ(chmod(QFile::encodeName(root + "TEMP/ro.bin").constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(root + "TEMP/sub/locked/ro2.bin").constData(), 0444), 0);
    ASSERT_EQ(chmod(QFile::encodeName(root + "TEMP/sub/locked").constData(), 0555), 0);
    ASSERT_TRUE(QFile::link(root + "outside", root + "TEMP/link"));

    // With the last argument false the contents go but TEMP itself stays.
    EXPECT_TRUE(FullRemoveDir(root + "TEMP", true, false, false));
    EXPECT_TRUE(QFileInfo(root + "TEMP").isDir());
    EXPECT_TRUE(QDir(root + "TEMP").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_EQ(Read("outside/precious"), "data"); // a link is removed, not followed

    // With the last argument true the folder itself is removed. A second call on the now-missing
    // folder returns false.
    EXPECT_TRUE(FullRemoveDir(root + "TEMP", true, false, true));
    EXPECT_FALSE(QFileInfo::exists(root + "TEMP"));
    EXPECT_FALSE(FullRemoveDir(root + "TEMP", true, false, false));

    Write("TEMP/again.bin");
    // ClearTemp works on AppDir's TEMP, which here is root + "TEMP". It empties the folder and
    // leaves it in place.
    ClearTemp();
    EXPECT_TRUE(QFileInfo(root + "TEMP").isDir());
    EXPECT_FALSE(QFileInfo::exists(root + "TEMP/again.bin"));
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(FileOpsTest, FullRemoveDirOfALinkRemovesTheLinkOnly)
{
    // the folder to remove is itself a link, written with and without a trailing slash
    for (const char *given : {"EMU/NES/linked", "EMU/NES/linked/"}) {
        SCOPED_TRACE(given);
        // Re-created on each pass, because the previous pass removed the link.
        Write("elsewhere/emu.bin", "program");
        Write("elsewhere/saves/game.sav", "progress");
        MkDir("EMU/NES");
        ASSERT_TRUE(QFile::link(root + "elsewhere", root + "EMU/NES/linked"));
        EXPECT_TRUE(FullRemoveDir(root + given, true, false, true));
        // The link itself is gone, while the files it pointed at are untouched.
        EXPECT_FALSE(QFileInfo(root + "EMU/NES/linked").isSymLink());
        EXPECT_EQ(Read("elsewhere/emu.bin"), "program");
        EXPECT_EQ(Read("elsewhere/saves/game.sav"), "progress");
    }
    // a link to nowhere goes too
    ASSERT_TRUE(QFile::link(root + "gone", root + "EMU/NES/dangling"));
    EXPECT_TRUE(FullRemoveDir(root + "EMU/NES/dangling", true, false, true));
    EXPECT_FALSE(QFileInfo(root + "EMU/NES/dangling").isSymLink());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(FileOpsTest, FullRemoveDirWithoutClearingStopsAtAProtectedFolder)
{
    // The superuser ignores file modes, so the refusal could not be observed.
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind root";
    Write("d/locked/f");
    Write("d/z");
    ASSERT_EQ(chmod(QFile::encodeName(root + "d/locked").constData(), 0555), 0);
    // With these arguments the 0555 subfolder makes the call fail and leaves its file. The call
    // below, with the second argument true, clears the whole tree.
    EXPECT_FALSE(FullRemoveDir(root + "d", false, true, true));
    EXPECT_TRUE(QFileInfo::exists(root + "d/locked/f"));
    EXPECT_TRUE(FullRemoveDir(root + "d", true, false, true));
    EXPECT_FALSE(QFileInfo::exists(root + "d"));
}

TEST_F(FileOpsTest, MoveFilesByLowerCasedExtension)
{
    // Extensions are compared in lower case, so A.TXT goes with ".txt". The folder notes.txt
    // matches and moves as a whole, and b.log stays behind.
    Write("src/A.TXT", "upper");
    Write("src/c.txt", "new");
    Write("src/b.log", "log");
    Write("src/notes.txt/inner", "folder entry");
    Write("dst/c.txt", "old");
    EXPECT_TRUE(MoveFiles(root + "src/", root + "dst/", ".txt"));
    EXPECT_EQ(Read("dst/A.TXT"), "upper");
    EXPECT_EQ(Read("dst/c.txt"), "new"); // a same-named file is replaced
    EXPECT_EQ(Read("dst/notes.txt/inner"), "folder entry");
    EXPECT_EQ(Read("src/b.log"), "log");
    EXPECT_FALSE(QFileInfo::exists(root + "src/A.TXT"));
    EXPECT_TRUE(Errors().isEmpty());
}

// An empty extension moves every entry. The file that would replace a folder of the same name
// stays in src, while the rest still moves. The call returns false and reports exactly one error.
TEST_F(FileOpsTest, MoveFilesNeverReplacesAFolder)
{
    Write("src/game.nes", "rom");
    Write("src/other.nes", "rom2");
    Write("dst/game.nes/keep", "mine");
    EXPECT_FALSE(MoveFiles(root + "src", root + "dst", ""));
    EXPECT_EQ(Read("dst/game.nes/keep"), "mine");
    EXPECT_EQ(Read("src/game.nes"), "rom");   // left where it was
    EXPECT_EQ(Read("dst/other.nes"), "rom2"); // the rest still moved
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("MoveFiles: Не удалось переместить"))) << qPrintable(Errors()[0]);
}

// Source and target that are one folder, however written: nothing moves and nothing is deleted.
TEST_F(FileOpsTest, MoveFilesOntoTheSameFolderDoesNothing)
{
    MkDir("real");
    // alias is a link to real, so the pairs below name one folder in different ways.
    ASSERT_TRUE(QFile::link(root + "real", root + "alias"));
    struct Case {
        const char *src, *dst;
    };
    const Case cases[] = {
        {"real/", "real/"},
        {"real", "real/"},
        {"real/", "real/./"},
        {"real/", "alias/"},
        {"alias", "real/sub/../"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
        Write("real/a.txt", "a");
        Write("real/B.TXT", "b");
        Write("real/sub/inner.txt", "inner");
        // Both with and without an extension filter the call succeeds and leaves every file where
        // it was.
        EXPECT_TRUE(MoveFiles(root + c.src, root + c.dst, ".txt"));
        EXPECT_TRUE(MoveFiles(root + c.src, root + c.dst, ""));
        EXPECT_EQ(Read("real/a.txt"), "a");
        EXPECT_EQ(Read("real/B.TXT"), "b");
        EXPECT_EQ(Read("real/sub/inner.txt"), "inner");
    }
    // A target inside the source: the folder holding the target stays where it is, the rest moves.
    Write("real/sub/deeper/keep.txt", "keep");
    // sub holds the target, so it stays in place, while a.txt moves down into deeper.
    EXPECT_TRUE(MoveFiles(root + "real", root + "real/sub/deeper", ""));
    EXPECT_EQ(Read("real/sub/inner.txt"), "inner");
    EXPECT_EQ(Read("real/sub/deeper/keep.txt"), "keep");
    EXPECT_EQ(Read("real/sub/deeper/a.txt"), "a");
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join('\n'));
}

TEST_F(FileOpsTest, MoveFilesAcrossFileSystems)
{
    // the other file system: memory, or the working folder when the test folder is itself in memory
    struct stat a, b;
    // st_dev identifies the file system. The first candidate whose device differs from the test
    // folder's is chosen.
    if (stat(QFile::encodeName(root).constData(), &a) != 0)
        GTEST_SKIP() << "no test folder";
    QString otherBase;
    for (const QString &base : {QStringLiteral("/dev/shm"), QDir::currentPath()})
        if (otherBase.isEmpty() && stat(QFile::encodeName(base).constData(), &b) == 0 && a.st_dev != b.st_dev)
            otherBase = base;
    if (otherBase.isEmpty())
        GTEST_SKIP() << "no second file system";
    // QTemporaryDir replaces the trailing XXXXXX with a unique name and removes the folder when it
    // goes out of scope.
    QTemporaryDir other(otherBase + QStringLiteral("/vt-move-XXXXXX"));
    ASSERT_TRUE(other.isValid());
    // 3 << 20 is 3 MiB, large enough that the contents must really be copied rather than renamed.
    Write("src/big.bin", QByteArray(3 << 20, 'x'));
    Write("src/set/a.txt", "a");
    Write("dst/big.bin", "old");
    // Moved out and back again. The second move replaces dst/big.bin's "old", and both sources end
    // up empty.
    ASSERT_TRUE(MoveFiles(root + "src", other.path(), ""));
    ASSERT_TRUE(MoveFiles(other.path(), root + "dst", ""));
    EXPECT_EQ(Read("dst/big.bin"), QByteArray(3 << 20, 'x'));
    EXPECT_EQ(Read("dst/set/a.txt"), "a");
    EXPECT_TRUE(QDir(other.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(QDir(root + "src").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join('\n'));
}

TEST_F(FileOpsTest, CopyTreeKeepsModesAsksBeforeReplacingAndCancelsCleanly)
{
    Write("Game/run.sh", "#!/bin/sh\n");
    QFile::setPermissions(root + "Game/run.sh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    Write("Game/disc/track01.bin", QByteArray(3 << 20, 't'));
    Write("Game/.cfg", "hidden");
    Write("out/Game/.cfg", "user's own");

    QStringList asked;
    CopyCallbacks keep;
    // Returning false keeps the existing file. Only the one clash, the hidden .cfg, is asked
    // about.
    keep.confirmReplace = [&](const QString &p) { asked << p; return false; };
    ASSERT_TRUE(CopyTree(root + "Game", root + "out/Game", keep));
    EXPECT_EQ(asked, QStringList{root + "out/Game/.cfg"});
    EXPECT_EQ(Read("out/Game/.cfg"), "user's own");
    EXPECT_EQ(Read("out/Game/disc/track01.bin"), QByteArray(3 << 20, 't'));
    // The owner execute bit of run.sh survives the copy.
    EXPECT_TRUE(QFileInfo(root + "out/Game/run.sh").isExecutable());

    CopyCallbacks replace;
    replace.confirmReplace = [](const QString &) { return true; };
    ASSERT_TRUE(CopyTree(root + "Game", root + "out/Game", replace));
    EXPECT_EQ(Read("out/Game/.cfg"), "hidden");

    CopyCallbacks cancel;
    // Progress returns false once 1 << 20 bytes (1 MiB) of the 3 MiB track are done. CopyTree then
    // returns false and leaves no partial file in the target folder.
    cancel.progress = [](const QString &, qint64 done, qint64) { return done < (1 << 20); };
    EXPECT_FALSE(CopyTree(root + "Game", root + "half/Game", cancel));
    EXPECT_FALSE(QFileInfo::exists(root + "half/Game/disc/track01.bin"));
    const QStringList left = QDir(root + "half/Game/disc").entryList(QDir::Files | QDir::Hidden);
    EXPECT_TRUE(left.isEmpty()) << qPrintable(left.join(','));

    // A target inside the source throws EVantorel instead of copying into itself.
    EXPECT_THROW(CopyTree(root + "Game", root + "Game/inner", {}), EVantorel);
}

TEST_F(FileOpsTest, CopyFolderArrivesUnderItsName)
{
    Write("ROMs/DOS/Doom/DOOM.EXE", "mz");
    MkDir("dest");
    // The source folder arrives under the target by its last name, giving dest/Doom.
    EXPECT_TRUE(CopyFolder(root + "ROMs/DOS/Doom", root + "dest"));
    EXPECT_EQ(Read("dest/Doom/DOOM.EXE"), "mz");
    // A missing source returns false and raises exactly one error box.
    EXPECT_FALSE(CopyFolder(root + "ROMs/DOS/Missing", root + "dest"));
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("CopyFolder: Папка не найдена")));
}

TEST_F(FileOpsTest, RunReportsAMissingProgram)
{
    ::Run(root + "EMU/none/emu", "-f");
    ASSERT_EQ(msgs.size(), 1u);
    EXPECT_EQ(msgs[0].text, "\"" + root + "EMU/none/emu\"");
    EXPECT_EQ(msgs[0].caption, QStringLiteral("Файл не найден"));
    EXPECT_EQ(msgs[0].flags, MB_ICONERROR);
}

TEST_F(FileOpsTest, RunStartsInItsOwnFolderAndSession)
{
    const QByteArray display = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    // The script writes four lines to "$1.out": its working folder, its arguments joined by '|',
    // field 6 of its /proc stat (the session id), and its own pid.
    const QString prog = Script("EMU/x/emu",
                                "pwd > \"$1.out\"; printf '%s|' \"$@\" >> \"$1.out\"; echo >> \"$1.out\";"
                                " cut -d' ' -f6 /proc/$$/stat >> \"$1.out\"; echo $$ >> \"$1.out\"\n");
    ::Run(prog, "\"" + root + "r\" \"two words\" plain");
    if (!display.isEmpty())
        qputenv("DISPLAY", display);
    EXPECT_GT(RunPid.load(), 0);
    QFile out(root + "r.out");
    // Run does not wait, so the output is polled for up to 100 × 50 ms = 5 s until all four lines
    // are there.
    for (int i = 0; i < 100 && !(out.exists() && out.size() > 0 && Read("r.out").count('\n') >= 4); ++i)
        QThread::msleep(50);
    const QList<QByteArray> lines = Read("r.out").split('\n');
    ASSERT_GE(lines.size(), 4) << Read("r.out").constData();
    EXPECT_EQ(QString::fromLocal8Bit(lines[0]), QDir(root + "EMU/x").canonicalPath());
    EXPECT_EQ(lines[1], (root + "r|two words|plain|").toLocal8Bit());
    EXPECT_NE(lines[2].toLongLong(), qint64(getsid(0))); // a session of its own, detached from ours
    // RunPid matches the script's own pid.
    EXPECT_EQ(lines[3].toLongLong(), RunPid.load());
    EXPECT_TRUE(Errors().isEmpty());
}

TEST_F(FileOpsTest, ShellExecuteAndWaitReturnsTheExitCodeAndKeepsEventsFlowing)
{
    // The script writes 2,000,000 bytes, pauses 0.3 s and exits with the code passed as its first
    // argument.
    const QString prog = Script("bin/tool", "head -c 2000000 /dev/zero; sleep 0.3; exit $1\n");
    bool ticked = false;
    // The zero-delay timer only fires if events are processed while the call waits.
    QTimer::singleShot(0, [&] { ticked = true; });
    EXPECT_EQ(ShellExecute_AndWait("open", "\"" + prog + "\"", "3", root, SW_HIDE, true), 3);
    EXPECT_TRUE(ticked);
    // An unquoted path, an empty folder and a false last argument still give back the exit code.
    EXPECT_EQ(ShellExecute_AndWait("open", prog, "0", QString(), SW_HIDE, false), 0);
    // A missing program returns -1 and adds exactly one error box.
    EXPECT_EQ(ShellExecute_AndWait("open", root + "bin/none", "", root, SW_HIDE, true), -1);
    ASSERT_EQ(Errors().size(), 1);
    EXPECT_TRUE(Errors()[0].contains(QStringLiteral("ShellExecute_AndWait: Файл не найден")));
}

// The child's end is handled inside a nested event loop (as while a modal box is open):
// the wait must still see that it ended.
TEST_F(FileOpsTest, ShellExecuteAndWaitSeesAnEndHandledInANestedEventLoop)
{
    // The child writes its pid to the file named by its first argument, then exits 7 after 0.3 s.
    const QString prog = Script("bin/short", "echo $$ > \"$1\"; sleep 0.3; exit 7\n");
    const QString pidFile = root + "child.pid";
    bool nestedSawTheEnd = false;
    QTimer::singleShot(50, [&] {
        // Runs until the child is gone from the process table, i.e. Qt reaped it in this loop.
        QEventLoop nested;
        QElapsedTimer since;
        since.start();
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &nested, [&] {
            QFile f(pidFile);
            const qint64 pid = f.open(QIODevice::ReadOnly) ? f.readAll().trimmed().toLongLong() : 0;
            // A finished child keeps its /proc entry until it is reaped. The entry disappearing
            // therefore means it was reaped while this nested loop ran.
            if (pid > 0 && !QFileInfo::exists(QStringLiteral("/proc/%1").arg(pid))) {
                nestedSawTheEnd = true;
                nested.quit();
            } else if (since.elapsed() > 60000) {
                nested.quit();
            }
        });
        poll.start(10);
        nested.exec();
    });
    // A wait that never ends would hang the suite; end it with a failure instead.
    QTimer watchdog;
    watchdog.setSingleShot(true);
    QObject::connect(&watchdog, &QTimer::timeout, [] {
        ADD_FAILURE() << "ShellExecute_AndWait did not return";
        std::fflush(stdout);
        // _Exit ends the process at once, because a hung wait would never return control to gtest.
        // stdout is flushed first so the failure text is not lost.
        std::_Exit(1);
    });
    watchdog.start(120000);
    EXPECT_EQ(ShellExecute_AndWait("open", prog, pidFile, root, SW_HIDE, true), 7);
    watchdog.stop();
    EXPECT_TRUE(nestedSawTheEnd);
    EXPECT_TRUE(Errors().isEmpty()) << qPrintable(Errors().join('\n'));
}

TEST_F(FileOpsTest, KillTaskByNameOrPath)
{
    // An unknown name returns false.
    EXPECT_FALSE(KillTask("no-such-program-" + QString::number(getpid())));
    // A private copy of sleep, so that nobody else's process can match.
    const QString name = "VtSleep" + QString::number(getpid());
    const QString path = root + "bin/" + name;
    MkDir("bin");
    ASSERT_TRUE(QFile::copy("/bin/sleep", path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ExeOwner);
    // One pass kills by the name in upper case, the other by the full path with the name
    // lower-cased, showing that both forms match regardless of case.
    for (const QString &k : {name.toUpper(), path.toLower() == path ? path : QString(path).replace(name, name.toLower())}) {
        QProcess p;
        p.start(path, {"60"});
        ASSERT_TRUE(p.waitForStarted());
        // Gives the new process time to exec, so it can be found by that name.
        QThread::msleep(100);
        EXPECT_TRUE(KillTask(k)) << qPrintable(k);
        EXPECT_TRUE(p.waitForFinished(5000));
        // CrashExit means the process ended by a signal rather than exiting on its own.
        EXPECT_EQ(p.exitStatus(), QProcess::CrashExit);
    }
    EXPECT_TRUE(Errors().isEmpty());
}

// A window owned by a grandchild of the started process is found through _NET_WM_PID.
TEST_F(FileOpsTest, FindProcessWindowOnX11)
{
    if (QStandardPaths::findExecutable("Xvfb").isEmpty())
        GTEST_SKIP() << "no Xvfb";
    QProcess xvfb;
    // With -displayfd 1, Xvfb prints the display number it picked on stdout. It is read until a
    // newline arrives.
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted());
    QByteArray number;
    while (!number.contains('\n') && xvfb.waitForReadyRead(10000))
        number += xvfb.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty());
    const QByteArray display = ":" + number.trimmed();
    const QByteArray oldDisplay = qgetenv("DISPLAY");
    qputenv("DISPLAY", display);

    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    // The child forks a grandchild and both pause. The window therefore belongs to a process that
    // is not the one passed to FindProcessWindow.
    if (child == 0) {
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            Display *dpy = XOpenDisplay(display.constData());
            if (!dpy)
                _exit(1);
            const Window w = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), 0, 0, 10, 10, 0, 0, 0);
            // Format-32 properties are passed to Xlib as longs, so the pid is stored in a long.
            const long me = getpid();
            XChangeProperty(dpy, w, XInternAtom(dpy, "_NET_WM_PID", False), XA_CARDINAL, 32, PropModeReplace,
                            reinterpret_cast<const unsigned char *>(&me), 1);
            XMapWindow(dpy, w);
            XSync(dpy, False);
            (void)!write(ready[1], &w, sizeof w);
            pause();
            _exit(0);
        }
        pause();
        _exit(0);
    }
    Window made = 0;
    ASSERT_EQ(read(ready[0], &made, sizeof made), ssize_t(sizeof made));
    unsigned long found = 0;
    // Polled for up to 50 × 50 ms = 2.5 s, since the window becomes visible to the lookup only
    // after a delay.
    for (int i = 0; i < 50 && !found; ++i) {
        found = FindProcessWindow(child);
        if (!found)
            QThread::msleep(50);
    }
    EXPECT_EQ(found, made);
    EXPECT_EQ(FindProcessWindow(xvfb.processId()), 0ul); // a process without windows

    // End the processes this test started, by their ids.
    const QList<qint64> family = [&] {
        QList<qint64> l;
        QDir proc("/proc");
        for (const QString &p : proc.entryList(QDir::Dirs)) {
            QFile f("/proc/" + p + "/stat");
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray s = f.readAll();
                // Fields are split after the last ')', because the process name can hold spaces
                // and parentheses. fields[1] is then the parent pid, which picks out the child's
                // children.
                const QList<QByteArray> fields = s.mid(s.lastIndexOf(')') + 2).split(' ');
                if (fields.size() > 1 && fields[1].toLongLong() == child)
                    l << p.toLongLong();
            }
        }
        return l;
    }();
    for (qint64 p : family)
        kill(pid_t(p), SIGKILL);
    // The grandchild is killed before the child. waitpid then reaps the child so it does not
    // linger as a zombie.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    xvfb.kill();
    xvfb.waitForFinished();
    if (oldDisplay.isEmpty())
        qunsetenv("DISPLAY");
    else
        qputenv("DISPLAY", oldDisplay);
}

} // namespace
