// Sync with the members' CRC-32 against one "7zz l" listing of the same archives.
//   cartridges  N archives of 3 tiny members (SNES): the crc column, against a catalog without it
//   discs       N/10 archives of a game folder with 3 files (PSX): the games_files rows, against a
//               catalog without that table
// Each figure is the best of `rounds` syncs into a new catalog, each floor the best of as many
// listings; the ratio is sync / floor (target: the cartridge ratio at most 5 % above 1.34).
// Usage: [BENCH_DATA=folder] vantorel_sync_crc_bench [titles] [rounds]
#include "BenchArchive.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "sync/Sync.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {
constexpr int SNES = 2, PSX = 8;

void Pack(const QString &path, const QStringList &names, int n)
{
    bench::Members members;
    for (int m = 0; m < names.size(); ++m)
        members.emplace_back(names[m].toUtf8(), QByteArray(256 + m * 100 + n % 97, char('a' + (n + m) % 26)));
    bench::WriteArchive(path, members);
}

double Floor(const QString &dir)
{
    QElapsedTimer t;
    t.start();
    QProcess p;
    p.setWorkingDirectory(dir);
    p.setStandardOutputFile(QProcess::nullDevice());
    p.start(QStringLiteral("7zz"), {QStringLiteral("l"), QStringLiteral("-bd"), dir + QStringLiteral("*.7z")});
    p.waitForFinished(-1);
    if (p.exitCode() != 0)
        std::fprintf(stderr, "7zz l exited with %d\n", p.exitCode());
    return t.nsecsElapsed() / 1e9;
}

// One sync of a platform into a new catalog; `old` takes the catalog back to before the CRC-32
// (no crc column, no games_files table).
double TimeSync(int platform, bool old, int &rows)
{
    GamesDB.Close();
    LocalDB.Close();
    SecretsDB.Close();
    for (const char *f : {"GAMES.DB", "LOCAL.DB", "SECRETS.DB"})
        QFile::remove(AppDir + QStringLiteral("DB/") + QLatin1String(f));
    OpenCatalogs(AppDir);
    if (old) {
        GamesDB.ExecSQL(QStringLiteral("DROP TABLE games_files"));
        GamesDB.ExecSQL(QStringLiteral("ALTER TABLE games DROP COLUMN crc"));
    }
    QElapsedTimer t;
    t.start();
    rows = Sync7z(platform);
    return t.nsecsElapsed() / 1e9;
}
} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int N = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int rounds = std::max(1, argc > 2 ? std::atoi(argv[2]) : 2);
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "message: %s\n", text.toUtf8().constData());
        return int(ID_YES);
    });

    // BENCH_DATA=<folder> keeps the program folder there, and a later run with the same folder and
    // count reuses its archives.
    QTemporaryDir tmp;
    const QString kept = qEnvironmentVariable("BENCH_DATA");
    AppDir = (kept.isEmpty() ? tmp.path() : QDir(kept).absolutePath()) + QLatin1Char('/');
    for (const char *d : {"DB", "TEMP", "LOG", "ROMs7z/SNES", "ROMs7z/PSX"})
        QDir().mkpath(AppDir + QLatin1String(d));
    const QString carts = AppDir + QStringLiteral("ROMs7z/SNES/"), discs = AppDir + QStringLiteral("ROMs7z/PSX/");
    const bool reuse = QDir(carts).entryList({QStringLiteral("*.7z")}, QDir::Files).size() == N
                       && QDir(discs).entryList({QStringLiteral("*.7z")}, QDir::Files).size() == (N + 9) / 10;
    QElapsedTimer gen;
    gen.start();
    for (int i = 0; i < N && !reuse; ++i) {
        const QString game = QStringLiteral("Game %1").arg(i, 5, 10, QLatin1Char('0'));
        Pack(carts + game + QStringLiteral(".7z"),
             {game + QStringLiteral(" (U).sfc"), game + QStringLiteral(" (E).sfc"), game + QStringLiteral(".txt")}, i);
        if (i % 10 == 0)
            Pack(discs + game + QStringLiteral(".7z"),
                 {game + QStringLiteral("/") + game + QStringLiteral(".cue"),
                  game + QStringLiteral("/") + game + QStringLiteral(" (Track 1).bin"),
                  game + QStringLiteral("/") + game + QStringLiteral(" (Track 2).bin")},
                 i);
    }
    std::printf("%s %d + %d archives in %.1f s\n", reuse ? "reused" : "generated", N, (N + 9) / 10,
                gen.elapsed() / 1000.0);

    struct Case {
        const char *what;
        int platform;
        QString dir;
        bool old;
    };
    const Case cases[] = {
        {"cartridges, crc column     ", SNES, carts, false},
        {"cartridges, without it     ", SNES, carts, true},
        {"discs, games_files rows    ", PSX, discs, false},
        {"discs, without the table   ", PSX, discs, true},
    };
    double floors[2] = {1e9, 1e9};
    double best[4] = {1e9, 1e9, 1e9, 1e9};
    int rows[4] = {};
    for (int r = 0; r < rounds; ++r) {
        floors[0] = std::min(floors[0], Floor(carts));
        floors[1] = std::min(floors[1], Floor(discs));
        // every other round backwards, so that a drift of the machine's load favours no case
        for (int k = 0; k < 4; ++k) {
            const int c = r % 2 == 0 ? k : 3 - k;
            best[c] = std::min(best[c], TimeSync(cases[c].platform, cases[c].old, rows[c]));
        }
    }
    std::printf("7zz l (floor):  cartridges %.3f s, discs %.3f s\n", floors[0], floors[1]);
    for (int c = 0; c < 4; ++c)
        std::printf("%s %.3f s, %6d member rows, ratio %.2f\n", cases[c].what, best[c], rows[c],
                    best[c] / floors[cases[c].platform == SNES ? 0 : 1]);
    std::printf("games_files rows after the disc sync: %lld\n",
                (TimeSync(PSX, false, rows[0]), GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_files"))));
    GamesDB.Close();
    LocalDB.Close();
    SecretsDB.Close();
    return 0;
}
