// The metadata lists: importing the four field lists of a platform (release year, publisher,
// developer, genre) against one plain read of the same files, and a run of the offline metadata
// source over a platform's titles. The plain read is the list reader's tokenizer alone: every
// byte of the files read once through the same buffered stream and cut into its words and
// quoted texts, with no blocks, records or database. The bytes read with no scan at all are
// shown beside it.
// Usage: vantorel_meta_bench [games=20000] [titles=20000]
// Exits 1 when the import takes more than 2 times the plain read or the run 1 second or more.
#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/MetaSources.h"
#include "metadata/Scrapers.h"
#include "sync/CmpText.h"
#include "sync/MetaImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QSet>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <ctime>

namespace {
constexpr int NES = 1;
const char *const words[] = {"Super", "Mega", "Man", "Contra", "Legend", "Zelda", "Dragon", "Quest", "Final", "Fantasy",
                             "Street", "Fighter", "Castle", "Metal", "Gear", "Ninja", "Gaiden", "Battle", "Star",
                             "Dark", "Wing", "Duck", "Tales", "Adventure", "Island", "Racing", "Tank", "Force"};
const char *const regions[] = {" (USA)", " (Europe)", " (Japan)", " (USA, Europe)", " (Japan) (Rev 1)"};
const char *const firms[] = {"Konami", "Capcom", "Nintendo", "Hudson Soft", "Namco", "Taito", "Sunsoft", "Irem"};
const char *const genres[] = {"Action", "Platform", "Shoot'em Up", "Role-Playing", "Sports", "Puzzle", "Racing"};

struct Game {
    QString name;
    quint32 crc;
};

// One field list: header block, then a block per game, as published (each list leaves some games out).
QString WriteList(const QString &dir, const char *field, const std::vector<Game> &games, QRandomGenerator &g)
{
    const QString path = dir + QStringLiteral("/") + QString::fromLatin1(field) + QStringLiteral(".dat");
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        std::exit(2);
    QByteArray out = "clrmamepro (\n\tname \"Nintendo - Nintendo Entertainment System\"\n\tdescription \"" + QByteArray(field)
        + "\"\n\tversion 20240101\n)\n\n";
    for (const Game &game : games) {
        if (g.bounded(20) == 0)
            continue;
        QByteArray value;
        if (qstrcmp(field, "releaseyear") == 0)
            value = QByteArray::number(1983 + g.bounded(12));
        else if (qstrcmp(field, "genre") == 0)
            value = genres[g.bounded(int(std::size(genres)))];
        else
            value = firms[g.bounded(int(std::size(firms)))];
        out += "game (\n\tcomment \"" + game.name.toUtf8() + "\"\n\t" + field + " \"" + value + "\"\n\trom ( crc "
            + QByteArray::number(game.crc, 16).rightJustified(8, '0').toUpper() + " )\n)\n\n";
    }
    f.write(out);
    return path;
}

// Every token of the files through the reader's tokenizer, nothing else done; the count of
// "game" words, so the work cannot be left out.
int PlainRead(const QStringList &files)
{
    int games = 0;
    QByteArray bytes;
    for (const QString &path : files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        TCmpTextReader reader(&f);
        while (reader.readToken(bytes) != TCmpToken::End)
            games += bytes == "game";
    }
    return games;
}

// Every block of the files as texts: the reader's general form, for comparison.
int BlocksRead(const QStringList &files)
{
    int blocks = 0;
    for (const QString &path : files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        TCmpTextReader reader(&f);
        for (TCmpBlock b; reader.readNext(b);)
            blocks += b.kind == QLatin1String("game");
    }
    return blocks;
}

// The files' bytes alone, in the reader's chunks.
qint64 BytesRead(const QStringList &files)
{
    qint64 total = 0;
    for (const QString &path : files) {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        for (QByteArray chunk; !(chunk = f.read(1 << 16)).isEmpty();)
            total += chunk.size() + uchar(chunk.back());
    }
    return total;
}

qint64 CpuNs()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The best of rounds, in wall time; cpu gets that round's processor time (the machine's other
// work stretches wall time, and the commit waits for the disk).
// prepare runs before each round, untimed.
template <class F>
qint64 Best(int rounds, F &&f, qint64 *cpu = nullptr, const std::function<void()> &prepare = {})
{
    qint64 best = -1;
    for (int i = 0; i < rounds; ++i) {
        if (prepare)
            prepare();
        QElapsedTimer t;
        const qint64 c0 = CpuNs();
        t.start();
        f();
        const qint64 ns = t.nsecsElapsed();
        if (best < 0 || ns < best) {
            best = ns;
            if (cpu)
                *cpu = CpuNs() - c0;
        }
    }
    return best;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int gameCount = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int titleCount = argc > 2 ? std::atoi(argv[2]) : 20000;
    QTemporaryDir dir;
    AppDir = dir.path() + QLatin1Char('/');
    QDir().mkpath(AppDir + QStringLiteral("DB"));
    OpenCatalogs(AppDir);

    QRandomGenerator g(31);
    std::vector<Game> games;
    QSet<QString> names;
    while (int(games.size()) < gameCount) {
        QString n;
        for (int i = 0, k = 1 + int(g.bounded(4)); i < k; ++i)
            n += (i ? QStringLiteral(" ") : QString()) + QString::fromLatin1(words[g.bounded(int(std::size(words)))]);
        n += QString::fromLatin1(regions[g.bounded(int(std::size(regions)))]);
        if (names.contains(n))
            continue;
        names.insert(n);
        games.push_back({n, g.generate()});
    }
    QStringList files;
    for (const char *field : {"releaseyear", "publisher", "developer", "genre"})
        files << WriteList(dir.path(), field, games, g);

    int blocks = 0;
    qint64 plainCpu = 0, importCpu = 0, bytes = 0;
    const qint64 raw = Best(5, [&] { bytes = BytesRead(files); });
    const qint64 plain = Best(5, [&] { blocks = PlainRead(files); }, &plainCpu);
    std::printf("files: %.1f MB; their bytes alone read in %.1f ms\n", double(bytes) / 1e6, raw / 1e6);
    TMetaImport r;
    const qint64 import = Best(5, [&] { r = ImportMetadata(files, NES); }, &importCpu,
                               [] { LocalDB.ExecSQL(QStringLiteral("DROP TABLE IF EXISTS meta_db")); });
    // the list reader's records of the same games (what the release-info import reads; the
    // metadata import scans the lists in place and turns to the list reader only for a file
    // it cannot read)
    const qint64 reading = Best(3, [&] { ReadMetaLists(files, [](const TMetaGame &) {}); });
    const qint64 asTexts = Best(3, [&] { BlocksRead(files); });
    std::printf("for comparison: the files read into blocks of texts %.1f ms; the games read into records by the"
                " list reader %.1f ms\n", asTexts / 1e6, reading / 1e6);
    const double importRatio = double(import) / double(plain);
    std::printf("import of 4 lists, %d game blocks: %.1f ms; plain read (tokenizer) %.1f ms; ratio %.2f (limit 2.00); rows %d\n",
                blocks, import / 1e6, plain / 1e6, importRatio, r.added);
    std::printf("processor time: import %.1f ms, plain read %.1f ms, ratio %.2f\n", importCpu / 1e6, plainCpu / 1e6,
                double(importCpu) / double(plainCpu));

    // Titles: half found by checksum (a file name unlike the DAT name), a quarter by name only, the rest unknown.
    RunInTransaction(GamesDB, [&] {
        TSQLitePrepared title(GamesDB, QStringLiteral("INSERT INTO games_7z(id,name,platform)VALUES(?,?,?)"));
        TSQLitePrepared member(GamesDB, QStringLiteral("INSERT INTO games(id_z7,name,platform,crc)VALUES(?,?,?,?)"));
        for (int i = 0; i < titleCount; ++i) {
            const Game &game = games[size_t(i) % games.size()];
            const int kind = i % 4;
            const QString name = kind < 2 ? QStringLiteral("title %1 [!]").arg(i) : kind == 2 ? game.name : QStringLiteral("unknown %1").arg(i);
            title.Exec({i + 1, name, NES});
            member.Exec({i + 1, name + QStringLiteral(".nes"), NES, kind < 2 ? QVariant(qint64(game.crc)) : QVariant(qint64(i))});
        }
    });
    QString report;
    qint64 runCpu = 0;
    const qint64 run = Best(5, [&] {
        TScarpers w(true, TScrapSteps{});
        report = GetOfflineMeta(w, NES);
    }, &runCpu, [] { GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = NULL, publisher = NULL")); });
    const qint64 match = Best(3, [&] { MatchMetaTitles(NES); });
    std::printf("offline metadata run over %d titles: %.1f ms (limit 1000 ms), processor %.1f ms, of which matching"
                " %.1f ms: %s\n",
                titleCount, run / 1e6, runCpu / 1e6, match / 1e6, report.toUtf8().constData());
    const bool ok = importRatio <= 2.0 && run < 1'000'000'000;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
