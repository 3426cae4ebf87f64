// Fixtures and runs for the duplicate search and Repack To 7z benchmarks.
//   gen-dups <root> <files> <MB> <seed>   three folders A B C under root, a tenth of the files copies
//   dups <db> <folder>...                 duplicate groups (one line per group, paths sorted) and seconds
//   gen-zips <dir> <count> <KB>           zip archives of compressible data
//   repack <src> <dst> <switches>         Repack To 7z without deleting sources; seconds
#include "BenchArchive.h"
#include "Func.h"
#include "archive/Duplicates.h"
#include "archive/Extract.h"
#include "archive/Repack.h"
#include "catalog/Catalog.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {
// A xorshift generator with shifts 13, 7 and 17; the state must start nonzero, since zero stays
// zero. Each fixed seed gives the same byte stream, so a fixture can be rebuilt exactly.
struct Rng {
    quint64 s;
    quint64 next()
    {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        return s;
    }
};

// Whole 8-byte words come from one generator value each, and the tail bytes each take the low byte
// of a fresh value. For 13 bytes: one word fills bytes 0 to 7, then the tail loop starts at 13 &
// ~7 = 8 and fills five bytes.
void Fill(QByteArray &b, Rng &r)
{
    for (int i = 0; i + 8 <= b.size(); i += 8) {
        const quint64 v = r.next();
        memcpy(b.data() + i, &v, 8);
    }
    for (int i = b.size() & ~7; i < b.size(); ++i)
        b[i] = char(r.next());
}

bool Write(const QString &path, const QByteArray &data)
{
    QFile f(path);
    // False when the file cannot be opened or fewer bytes were written than given.
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size();
}

int GenDups(const QString &root, int files, qint64 mb, quint64 seed)
{
    const char *dirs[] = {"A", "B", "C"};
    for (const char *d : dirs)
        QDir().mkpath(root + "/" + d);
    Rng r{seed * 2654435761u + 1};
    // With files = 100 and mb = 10: 10 copies, 90 unique files, avg = 10485760 / 100 = 104857
    // bytes, so each unique size falls in 52428 to 157284.
    const int copies = files / 10, unique = files - copies;
    const qint64 avg = mb * 1048576 / files;
    std::vector<QString> made;
    for (int i = 0; i < unique; ++i) {
        QByteArray b(int(avg / 2 + qint64(r.next() % quint64(avg))), Qt::Uninitialized);
        Fill(b, r);
        // Unique files go round-robin into A, B and C by i % 3, named like u000007.bin.
        const QString p = QStringLiteral("%1/%2/u%3.bin").arg(root, dirs[i % 3]).arg(i, 6, 10, QLatin1Char('0'));
        if (!Write(p, b))
            return 1;
        made.push_back(p);
    }
    for (int i = 0; i < copies; ++i) {
        // The source is drawn at random, so one unique file can get several copies and form a
        // group of three or more.
        const QString from = made[r.next() % made.size()];
        // The copy goes to folder (i + 1) % 3 with a c prefix, so it never clashes with a u name
        // even when it lands beside its source.
        const QString p = QStringLiteral("%1/%2/c%3.bin").arg(root, dirs[(i + 1) % 3]).arg(i, 6, 10, QLatin1Char('0'));
        if (!QFile::exists(p) && !QFile::copy(from, p))
            return 1;
    }
    return 0;
}

int GenZips(const QString &dir, int count, int kb)
{
    QDir().mkpath(dir);
    static const char *words[] = {"mario", "zelda", "sonic", "level", "boss", "coin", "jump", "world", "castle", "star"};
    Rng r{12345};
    for (int i = 0; i < count; ++i) {
        QByteArray rom;
        // Game names and random bytes compress well; the quarter-size noise block added after them
        // does not.
        while (rom.size() < kb * 1024) {
            rom += words[r.next() % 10];
            rom += char(r.next() & 0xFF);
        }
        QByteArray noise(kb * 256, Qt::Uninitialized);
        Fill(noise, r);
        rom += noise;
        const QString path = QStringLiteral("%1/Game %2 (USA).zip").arg(dir).arg(i, 3, 10, QLatin1Char('0'));
        if (!bench::WriteArchive(path, {{"game.bin", rom}, {"readme.txt", QByteArray("read me ").repeated(200)}},
                                 bench::Kind::Zip))
            return 1;
    }
    return 0;
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Every message goes to stderr and is answered OK, so no box stops a batch run.
    SetMsgPresenter([](const QString &t, const QString &c, int) {
        fprintf(stderr, "%s: %s\n", qPrintable(c), qPrintable(t));
        return int(ID_OK);
    });
    // Each command wants an exact argument count, except dups; anything else reaches the usage
    // line and exit code 2.
    if (args.size() == 5 && args[0] == "gen-dups")
        return GenDups(args[1], args[2].toInt(), args[3].toLongLong(), args[4].toULongLong());
    if (args.size() == 4 && args[0] == "gen-zips")
        return GenZips(args[1], args[2].toInt(), args[3].toInt());
    if (args.size() >= 3 && args[0] == "dups") {
        AppDir = QDir::tempPath() + "/";
        LocalDB.Open(args[1]);
        EnsureCatalogSchema(LocalDB, CatalogFile::Local);
        QElapsedTimer t;
        t.start();
        // Only the search is timed, not opening the database or printing.
        const QVector<TDuplicateGroup> groups = FindDuplicates(args.mid(2), LocalDB, {});
        const double secs = t.nsecsElapsed() / 1e9;
        QStringList lines;
        for (TDuplicateGroup g : groups) {
            // Sorting paths inside each group and then the lines makes the output comparable
            // between runs whatever order the groups come back in.
            g.files.sort();
            lines << g.files.join(" ");
        }
        lines.sort();
        for (const QString &l : lines)
            printf("%s\n", qPrintable(l));
        fprintf(stderr, "seconds %.3f\n", secs);
        return 0;
    }
    if (args.size() == 4 && args[0] == "repack") {
        AppDir = QDir::tempPath() + "/";
        TRepackOptions o;
        o.switches = args[3];
        QElapsedTimer t;
        t.start();
        RepackTo7z(args[1], args[2], o);
        // Only the time is reported, on stderr; the exit code is 0 either way.
        fprintf(stderr, "seconds %.3f\n", t.nsecsElapsed() / 1e9);
        return 0;
    }
    fprintf(stderr, "usage: see the head of repack_bench.cpp\n");
    return 2;
}
