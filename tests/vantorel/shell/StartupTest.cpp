/*
 * Exercises the start-up steps declared in shell/Startup.h in two ways: by calling them directly
 * on a temporary program folder, and by launching copies of the built program (VANTOREL_BIN) on
 * the offscreen platform. The direct calls cover archive-folder migration, the folder tree,
 * settings-file migration, profile listing and choice, and resolving the program folder named by a
 * launcher. Every launch sets VANTOREL_INSTANCE_KEY to a value that includes this test process's
 * id, so a launched copy never meets another run's single-instance key. Launched copies are
 * watched by polling their state or the files they write, each poll bounded by a time limit.
 */
#include "shell/Startup.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include "WaitStep.h"

namespace {

// Makes the parent folders first, so a path several levels deep can be written in one call. A
// failed ASSERT here returns only from this helper; the calling test goes on with the failure
// recorded.
void Touch(const QString &path, const QByteArray &data = QByteArray())
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
}

TEST(Startup, OldArchiveFolderMovesAndTheTreeIsCreated)
{
    QTemporaryDir dir;
    const QString app = dir.path() + QLatin1Char('/');
    Touch(app + QStringLiteral("ROMs/NES/Game.7z"), "7z");
    // Migration runs before the tree is built, as at program start. The whole old ROMs folder
    // becomes ROMs7z, and CreateFolderTree then makes an empty ROMs/NES again, as the next two
    // checks show.
    MigrateArchiveFolder(app);
    CreateFolderTree(app);
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("ROMs7z/NES/Game.7z")));
    EXPECT_TRUE(QDir(app + QStringLiteral("ROMs/NES")).isEmpty());
    for (const char *f : {"CFG", "DB", "EMU", "TEMP", "UTILS/BIOS", "SKINS", "LOG"})
        EXPECT_TRUE(QDir(app + QLatin1String(f)).exists()) << f;
    // Each code gets ROMs/<code>, ROMs7z/<code>, EMU/<code> and IMAGES/<code>, plus
    // IMAGES/<code>/SCR and IMAGES/<code>/CAT. Entries holding %1 take the code in the middle and
    // the rest have it appended, so the code NES gives ROMs/NES and IMAGES/NES/SCR.
    for (const QString &code : FolderTreeCodes())
        for (const QString &sub : {QStringLiteral("ROMs/"), QStringLiteral("ROMs7z/"), QStringLiteral("EMU/"),
                 QStringLiteral("IMAGES/"), QStringLiteral("IMAGES/%1/SCR"), QStringLiteral("IMAGES/%1/CAT")})
            EXPECT_TRUE(QDir(app + (sub.contains(QLatin1String("%1")) ? sub.arg(code) : sub + code)).exists()) << code.toStdString();
    // Pins the number of platform codes, so adding or removing one in FolderTreeCodes shows up
    // here.
    EXPECT_EQ(FolderTreeCodes().size(), 24);

    // A second start with both folders present moves nothing.
    Touch(app + QStringLiteral("ROMs/NES/Loose"), "x");
    // ROMs7z now exists, so migration leaves ROMs alone and a file placed there after the first
    // start stays put.
    MigrateArchiveFolder(app);
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("ROMs/NES/Loose")));
}

TEST(Startup, OldSettingsFileBecomesDefaultProfileButNeverReplacesOne)
{
    QTemporaryDir dir;
    const QString app = dir.path() + QLatin1Char('/');
    Touch(app + QStringLiteral("settings.ini"), "[settings]\nchkSize=1\n");
    CreateFolderTree(app);
    // The tree is built first so that CFG exists to receive the moved file; afterwards
    // settings.ini is gone and Default is the only profile.
    MigrateSettingsFile(app);
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("settings.ini")));
    EXPECT_EQ(ListProfiles(app + QStringLiteral("CFG"), WantedProfile(app)).names, QStringList{QStringLiteral("Default")});

    // With Default.ini already present, a new settings.ini is left where it is and the profile
    // keeps its first content, as the read below checks.
    Touch(app + QStringLiteral("settings.ini"), "old");
    MigrateSettingsFile(app);
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("settings.ini")));
    QFile f(app + QStringLiteral("CFG/Default.ini"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("[settings]\nchkSize=1\n"));
}

TEST(Startup, ProfileSelection)
{
    // files are created in CFG with a bare settings section; names is the expected list in order;
    // selected is the expected chosen name, empty for none.
    struct Case {
        QStringList files;
        const char *profilesIni; // nullptr: no profiles.ini
        QStringList names;
        const char *selected;
    };
    // The cases show these rules. A name is the file name cut at its first dot ("my.set.ini" gives
    // "my"). Names come back sorted. The name in profiles.ini must match exactly, letter case
    // included. When it names no file, Default is chosen, or else the first name ("zzz" gives
    // "a"). An empty folder gives no names and nothing selected.
    const Case cases[] = {
        {{"Default.ini", "Work.ini"}, "[profiles]\nname=Work\n", {"Default", "Work"}, "Work"},
        {{"Default.ini", "Work.ini"}, nullptr, {"Default", "Work"}, "Default"},
        {{"my.set.ini", "Work.ini"}, "[profiles]\nname=my\n", {"my", "Work"}, "my"},
        {{"Default.ini", "Work.ini"}, "[profiles]\nname=work\n", {"Default", "Work"}, "Default"}, // case matters
        {{"b.ini", "a.ini"}, "[profiles]\nname=zzz\n", {"a", "b"}, "a"},
        {{}, nullptr, {}, ""},
    };
    for (const Case &c : cases) {
        QTemporaryDir dir;
        const QString app = dir.path() + QLatin1Char('/');
        QDir().mkpath(app + QStringLiteral("CFG"));
        for (const QString &f : c.files)
            Touch(app + QStringLiteral("CFG/") + f, "[settings]\n");
        if (c.profilesIni)
            Touch(app + QStringLiteral("CFG/profiles.ini"), c.profilesIni);
        const ProfileList p = ListProfiles(app + QStringLiteral("CFG"), WantedProfile(app));
        EXPECT_EQ(p.names, c.names) << c.files.join(',').toStdString();
        // selected is an index into names; a negative value means nothing was chosen and compares
        // as an empty string.
        EXPECT_EQ(p.selected < 0 ? QString() : p.names[p.selected], QString::fromLatin1(c.selected));
    }
}

TEST(Startup, ArchiveLibraryOpensTheBuiltInArchive)
{
    EXPECT_TRUE(ArchiveLibraryWorks());
}

TEST(Startup, SecondCopyExitsAndRaisesTheFirst)
{
    // The process id in the key keeps concurrent test runs, and any real copy of the program, from
    // sharing a key.
    const QString base = QStringLiteral("VantorelTest-%1").arg(QCoreApplication::applicationPid());
    qputenv("VANTOREL_INSTANCE_KEY", base.toLocal8Bit());
    // InstanceKey reads the variable while it is set; the check only needs the result to begin
    // with the base, leaving room for anything InstanceKey adds.
    const QString key = InstanceKey();
    // Unset at once so nothing later in this process picks up the variable.
    qunsetenv("VANTOREL_INSTANCE_KEY");
    EXPECT_TRUE(key.startsWith(base));
    SingleInstance first(key);
    // The first instance holds the key before the second copy starts; otherwise the launched copy
    // would become the first instance itself.
    ASSERT_TRUE(first.acquire());
    int raised = 0;
    first.onRaiseRequest = [&] { ++raised; };

    QTemporaryDir dir;
    // A fresh folder holds the copy so the final check can tell whether it created any folders
    // beside itself.
    const QString exe = dir.filePath(QStringLiteral("Vantorel"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOREL_BIN), exe));
    QFile::setPermissions(exe, QFile::permissions(QStringLiteral(VANTOREL_BIN)));
    QProcess second;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The child gets the base, not the derived key, and derives the same key through its own
    // InstanceKey call.
    env.insert(QStringLiteral("VANTOREL_INSTANCE_KEY"), base);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(exe, {});
    ASSERT_TRUE(second.waitForStarted());
    QElapsedTimer t;
    t.start();
    // Each round gives WaitStep a turn and waits at most 20 ms for the child, so the loop ends
    // within about 30 s whether or not the child exits.
    while (second.state() != QProcess::NotRunning && t.elapsed() < 30000) {
        testsupport::WaitStep();
        second.waitForFinished(20);
    }
    ASSERT_EQ(second.state(), QProcess::NotRunning) << "second copy kept running";
    EXPECT_EQ(second.exitCode(), 0);
    // The raise request is polled separately for up to 5 s, since the child can exit before the
    // request has been seen here.
    t.restart();
    while (!raised && t.elapsed() < 5000)
        testsupport::WaitStep();
    // Exactly one raise: a second start asks once.
    EXPECT_EQ(raised, 1);
    // The second copy created no folders: it ended before the layout step.
    EXPECT_FALSE(QDir(dir.filePath(QStringLiteral("CFG"))).exists());
}

TEST(Startup, ProgramStartMigratesBuildsTheTreeEmptiesTempAndOpensTheCatalogs)
{
    QTemporaryDir dir;
    const QString app = dir.path() + QLatin1Char('/');
    const QString exe = app + QStringLiteral("Vantorel");
    // The program file sits inside app, so app is the folder it uses.
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOREL_BIN), exe));
    QFile::setPermissions(exe, QFile::permissions(QStringLiteral(VANTOREL_BIN)));
    // Seeds the old layout: an archive in ROMs, a top-level settings.ini and leftovers in TEMP,
    // all of which start-up should handle.
    Touch(app + QStringLiteral("ROMs/SNES/Old.7z"), "7z");
    Touch(app + QStringLiteral("settings.ini"), "[settings]\nchkChooseSNES=1\n");
    Touch(app + QStringLiteral("TEMP/left/over.bin"), "crash leftovers");

    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // A key distinct from the other tests, again carrying this process's id.
    env.insert(QStringLiteral("VANTOREL_INSTANCE_KEY"), QStringLiteral("VantorelStart-%1").arg(QCoreApplication::applicationPid()));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    p.setProcessEnvironment(env);
    p.start(exe, {});
    ASSERT_TRUE(p.waitForStarted());
    // The program runs until closed; wait for the last start-up file to appear.
    QElapsedTimer t;
    t.start();
    // LOCAL.DB is the last start-up file to appear; the loop also stops early if the program
    // exits.
    while (!QFile::exists(app + QStringLiteral("DB/LOCAL.DB")) && t.elapsed() < 30000 && p.state() == QProcess::Running)
        p.waitForFinished(50);
    // A further short wait gives the program time to finish start-up after the file appears, and
    // catches an exit right after it.
    p.waitForFinished(500);
    // The state is read before kill, since kill ends the process. A program that stopped on its
    // own fails the test and prints its error output.
    const bool running = p.state() == QProcess::Running;
    p.kill();
    p.waitForFinished();
    ASSERT_TRUE(running) << p.readAllStandardError().toStdString();

    EXPECT_TRUE(QFile::exists(app + QStringLiteral("ROMs7z/SNES/Old.7z")));
    EXPECT_TRUE(QDir(app + QStringLiteral("ROMs/SNES")).exists());
    EXPECT_TRUE(QDir(app + QStringLiteral("IMAGES/DOS/CAT")).exists());
    EXPECT_TRUE(QFile::exists(app + QStringLiteral("CFG/Default.ini")));
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("settings.ini")));
    EXPECT_TRUE(QDir(app + QStringLiteral("TEMP")).exists());
    // TEMP is kept but emptied, hidden entries included.
    EXPECT_TRUE(QDir(app + QStringLiteral("TEMP")).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    for (const char *db : {"DB/GAMES.DB", "DB/SECRETS.DB", "DB/LOCAL.DB"})
        EXPECT_TRUE(QFile::exists(app + QLatin1String(db))) << db;
    // A clean start writes no error log.
    EXPECT_FALSE(QFile::exists(app + QStringLiteral("LOG/error.log")));
}

// An installed copy: the program file sits in a read-only folder, the user's program folder holds a
// link to it, and VANTOREL_DIR names that folder. Only a folder whose "Vantorel" is this very
// program is taken; anything else is refused with a reason rather than writing somewhere else.
TEST(Startup, ProgramFolderNamedByTheLauncher)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath(QStringLiteral("opt"));
    const QString exe = installed + QStringLiteral("/Vantorel");
    Touch(exe, "program");
    Touch(dir.filePath(QStringLiteral("opt/Other")), "another program");
    const QString user = dir.filePath(QStringLiteral("user"));
    const QString stranger = dir.filePath(QStringLiteral("stranger"));
    const QString empty = dir.filePath(QStringLiteral("empty"));
    for (const QString &d : {user, stranger, empty})
        ASSERT_TRUE(QDir().mkpath(d));
    // The user folder's Vantorel links to the program file, the stranger folder's links to a
    // different file, and the empty folder has none.
    ASSERT_TRUE(QFile::link(exe, user + QStringLiteral("/Vantorel")));
    ASSERT_TRUE(QFile::link(installed + QStringLiteral("/Other"), stranger + QStringLiteral("/Vantorel")));
    struct {
        QString named;
        QString folder; // empty: refused
    } cases[] = {
        {QString(), installed + QLatin1Char('/')},
        {user, user + QLatin1Char('/')},
        {user + QStringLiteral("/"), user + QLatin1Char('/')},
        {user + QStringLiteral("/../user"), user + QLatin1Char('/')}, // kept as named, not resolved
        {stranger, QString()},
        {empty, QString()},
        {dir.filePath(QStringLiteral("missing")), QString()},
        {QStringLiteral("user"), QString()}, // relative: depends on where it was started
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.named.toStdString());
        QString error;
        // The result ends with a slash, or is empty when refused.
        EXPECT_EQ(ProgramFolder(exe, c.named, &error), c.folder);
        // An error is set exactly when the folder is refused.
        EXPECT_EQ(error.isEmpty(), !c.folder.isEmpty()) << error.toStdString();
        if (c.folder.isEmpty())
            EXPECT_TRUE(error.contains(c.named)) << error.toStdString();
    }
}

// The program started through the user folder's link writes its whole tree there and nothing
// beside the installed file.
TEST(Startup, InstalledCopyStartsInTheUserFolder)
{
    QTemporaryDir dir;
    const QString installed = dir.filePath(QStringLiteral("opt/vantorel/"));
    const QString user = dir.filePath(QStringLiteral("home/vantorel/"));
    ASSERT_TRUE(QDir().mkpath(installed));
    ASSERT_TRUE(QDir().mkpath(user));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VANTOREL_BIN), installed + QStringLiteral("Vantorel")));
    QFile::setPermissions(installed + QStringLiteral("Vantorel"), QFile::permissions(QStringLiteral(VANTOREL_BIN)));
    // The user folder holds only a link, so any file written there must come from the program
    // choosing that folder.
    ASSERT_TRUE(QFile::link(installed + QStringLiteral("Vantorel"), user + QStringLiteral("Vantorel")));

    // Starts the program through the user folder's link, with VANTOREL_DIR set to named.
    auto start = [&](const QString &named, QProcess &p) { // named: the folder the launcher gives
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("VANTOREL_INSTANCE_KEY"), QStringLiteral("VantorelUser-%1").arg(QCoreApplication::applicationPid()));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("VANTOREL_DIR"), named);
        p.setProcessEnvironment(env);
        p.start(user + QStringLiteral("Vantorel"), {});
        return p.waitForStarted();
    };
    {
        QProcess p;
        ASSERT_TRUE(start(user, p));
        QElapsedTimer t;
        t.start();
        // As in the start-up test: wait for LOCAL.DB in the user folder, stop early if the program
        // exits, and read the state before kill.
        while (!QFile::exists(user + QStringLiteral("DB/LOCAL.DB")) && t.elapsed() < 30000 && p.state() == QProcess::Running)
            p.waitForFinished(50);
        const bool running = p.state() == QProcess::Running;
        p.kill();
        p.waitForFinished();
        ASSERT_TRUE(running) << p.readAllStandardError().toStdString();
    }
    for (const char *path : {"DB/GAMES.DB", "DB/LOCAL.DB", "CFG", "ROMs7z/SNES", "IMAGES/NES/SCR", "TEMP", "UTILS/BIOS"})
        EXPECT_TRUE(QFileInfo::exists(user + QLatin1String(path))) << path;
    // The installed folder still holds only the program file, hidden entries included.
    EXPECT_EQ(QDir(installed).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
        QStringList{QStringLiteral("Vantorel")});
}

} // namespace
