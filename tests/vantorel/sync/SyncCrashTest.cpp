// A sync killed for real, or starved of disk, in a child process: the next open of the
// catalog finds it as it was before that pass.
#include "CollectionFixture.h"
#include "sync/Sync.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <csignal>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

using fixtures::Collection;

namespace {
constexpr int SNES = 2;
const char *const kChildMode = "VANTOREL_SYNC_CHILD";
const char *const kChildDir = "VANTOREL_SYNC_CHILD_DIR";
constexpr int kKillAfter = 8; // archives written into the pass before the child waits to be killed

// The whole catalog as text, for comparing states.
QString Dump()
{
    return Collection::Column(QStringLiteral("SELECT id || '|' || name || '|' || size FROM games_7z ORDER BY id"))
               .join(QLatin1Char('\n'))
        + QStringLiteral("\n--\n")
        + Collection::Column(QStringLiteral("SELECT id_z7 || '|' || name || '|' || size FROM games ORDER BY id_z7, name"))
              .join(QLatin1Char('\n'));
}

QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void CloseCatalogs()
{
    GamesDB.Close();
    SecretsDB.Close();
    LocalDB.Close();
}

// Archives with many long member names, so that a pass writes many catalog pages.
void PackMany(Collection &c, int from, int count)
{
    for (int i = from; i < from + count; ++i) {
        std::vector<std::pair<QString, QByteArray>> members;
        for (int m = 0; m < 40; ++m)
            members.push_back({QStringLiteral("member %1 of archive %2 with a rather long name to fill pages.sfc")
                                   .arg(m)
                                   .arg(i),
                               QByteArray(8, char('a' + m % 26))});
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Archive %1.7z").arg(i, 3, 10, QLatin1Char('0')), members);
    }
}

class SyncCrashTest : public ::testing::Test {
protected:
    // Runs this test program again as the child of the given mode, on this test's program folder.
    void StartChild(QProcess &p, const char *mode)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(kChildMode), QString::fromLatin1(mode));
        env.insert(QString::fromLatin1(kChildDir), AppDir);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::SeparateChannels);
        p.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_also_run_disabled_tests"), QStringLiteral("--gtest_filter=SyncChild.DISABLED_Run")});
        ASSERT_TRUE(p.waitForStarted(30000));
    }

    // Reads the child's output until a line starts with prefix (or the child ends).
    static QString WaitForLine(QProcess &p, const QString &prefix, QString &all)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < 300000) {
            while (p.canReadLine()) {
                const QString line = QString::fromUtf8(p.readLine()).trimmed();
                all += line + QLatin1Char('\n');
                if (line.startsWith(prefix))
                    return line;
            }
            if (p.state() == QProcess::NotRunning)
                break;
            p.waitForReadyRead(1000);
        }
        all += QString::fromUtf8(p.readAllStandardOutput());
        return QString();
    }

    Collection c;
};

TEST_F(SyncCrashTest, SyncKilledInTheMiddleOfAPassLeavesTheCatalogAsBeforeIt)
{
    PackMany(c, 0, 3);
    ASSERT_EQ(Sync7z(SNES), 120);
    PackMany(c, 3, 20);
    const QString before = Dump();
    CloseCatalogs();
    const QByteArray fileBefore = ReadAll(AppDir + QStringLiteral("DB/GAMES.DB"));

    QProcess child;
    StartChild(child, "kill");
    QString out;
    ASSERT_FALSE(WaitForLine(child, QStringLiteral("READING"), out).isEmpty())
        << out.toStdString() << child.readAllStandardError().toStdString();
    // The pass holds its transaction open and has already written into the catalog file, so
    // only the journal can bring the catalog back.
    EXPECT_TRUE(QFileInfo::exists(AppDir + QStringLiteral("DB/GAMES.DB-journal")));
    EXPECT_NE(ReadAll(AppDir + QStringLiteral("DB/GAMES.DB")), fileBefore);
    ASSERT_EQ(::kill(pid_t(child.processId()), SIGKILL), 0);
    ASSERT_TRUE(child.waitForFinished(60000));
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    ASSERT_NO_THROW(OpenCatalogs(AppDir));
    EXPECT_EQ(GamesDB.GetTable(QStringLiteral("PRAGMA integrity_check")).FieldAsString(0), QStringLiteral("ok"));
    EXPECT_EQ(Dump(), before);

    // The next pass completes from there.
    EXPECT_EQ(Sync7z(SNES), 20 * 40);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 23);
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(SyncCrashTest, FullDiskDuringASyncIsReportedAndWritesNothingHalf)
{
    PackMany(c, 0, 2);
    ASSERT_EQ(Sync7z(SNES), 80);
    PackMany(c, 2, 30);
    const QString before = Dump();
    CloseCatalogs();

    QProcess child;
    StartChild(child, "full");
    QString out;
    const QString rows = WaitForLine(child, QStringLiteral("ROWS"), out);
    ASSERT_TRUE(child.waitForFinished(120000));
    out += QString::fromUtf8(child.readAllStandardOutput());
    EXPECT_EQ(rows, QStringLiteral("ROWS 0")) << out.toStdString() << child.readAllStandardError().toStdString();
    EXPECT_TRUE(out.contains(QStringLiteral("] Sync7z: "))) << out.toStdString();
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("DB/GAMES.DB-journal")));

    ASSERT_NO_THROW(OpenCatalogs(AppDir));
    EXPECT_EQ(GamesDB.GetTable(QStringLiteral("PRAGMA integrity_check")).FieldAsString(0), QStringLiteral("ok"));
    EXPECT_EQ(Dump(), before);
    EXPECT_TRUE(Collection::ErrorLog().contains(QStringLiteral("Sync7z: ")));
}

// The child: syncs the platform of the parent's program folder. "kill": reports when it
// takes up an archive after kKillAfter were written and waits to be killed; "full": runs
// with a file-size limit just above the catalog's size and prints what Sync7z returned.
TEST(SyncChild, DISABLED_Run)
{
    const QByteArray mode = qgetenv(kChildMode);
    if (mode.isEmpty())
        GTEST_SKIP() << "runs only as the child of SyncCrashTest";
    AppDir = QString::fromLocal8Bit(qgetenv(kChildDir));
    OpenCatalogs(AppDir);
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::printf("MSG %s\n", text.toUtf8().constData());
        std::fflush(stdout);
        return int(ID_OK);
    });
    if (mode == "kill") {
        // A small page cache makes the pass write into the catalog file before it commits.
        GamesDB.ExecSQL(QStringLiteral("PRAGMA cache_size = 2"));
        SetSyncProgress([](int done, int, const QString &file) {
            if (done < kKillAfter || file.isEmpty())
                return;
            std::printf("READING %d\n", done);
            std::fflush(stdout);
            for (;;)
                ::pause();
        });
    } else {
        std::signal(SIGXFSZ, SIG_IGN); // a write past the limit fails with EFBIG instead
        const rlim_t limit = rlim_t(QFileInfo(AppDir + QStringLiteral("DB/GAMES.DB")).size() + 8192);
        const rlimit r{limit, limit};
        ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &r), 0);
    }
    const int rows = Sync7z(SNES);
    std::printf("ROWS %d\n", rows);
    std::fflush(stdout);
}

} // namespace
