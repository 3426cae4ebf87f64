// DAT verification benchmark: N generated 7z titles (one image each) in one platform, synced, then
// checked against a DAT of N games (every title in it, a tenth under another name). The run reads
// the catalog only; the script times the floors over the same images: rhash --crc32 over them
// unpacked (what an auditor reading every byte must do) and 7zz t of the archives.
// Usage: vantorel_dat_verify_bench <work folder> [titles] [image KB]
// Prints "verify <seconds>" and the counts; leaves <work>/unpacked and <work>/ROMs7z/SNES for the floors.
#include "BenchArchive.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "sync/Sync.h"
#include "verify/DatVerify.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstring>
#include <random>
#include <zlib.h>

namespace {
constexpr int SNES = 2;

bool Pack(const QString &path, const QByteArray &name, const QByteArray &data)
{
    // stored: the floors then measure reading and checking, not decompression
    return bench::WriteArchive(path, {{name, data}}, bench::Kind::StoredSevenZip);
}
} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <work folder> [titles] [image KB]\n", argv[0]);
        return 2;
    }
    const QString work = QDir(QString::fromLocal8Bit(argv[1])).absolutePath() + QLatin1Char('/');
    const int n = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int kb = argc > 3 ? std::atoi(argv[3]) : 64;
    AppDir = work;
    for (const char *d : {"DB", "TEMP", "LOG", "ROMs7z/SNES", "unpacked"})
        QDir().mkpath(work + QLatin1String(d));
    SetMsgPresenter([](const QString &text, const QString &, int) {
        std::fprintf(stderr, "%s\n", text.toUtf8().constData());
        return int(ID_OK);
    });
    OpenCatalogs(work);

    std::mt19937 rng(20000);
    QString dat = QStringLiteral("clrmamepro (\n\tname \"Bench - Generated\"\n\tversion 1\n)\n\n");
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < n; ++i) {
        QByteArray data(kb * 1024, Qt::Uninitialized);
        for (qsizetype b = 0; b + 4 <= data.size(); b += 4) {
            const quint32 w = quint32(rng());
            std::memcpy(data.data() + b, &w, 4);
        }
        const QString game = QStringLiteral("Game %1 (USA)").arg(i, 5, 10, QLatin1Char('0'));
        // a tenth of the collection under names of its own
        const QString title = i % 10 == 0 ? QStringLiteral("my game %1").arg(i) : game;
        const QByteArray member = (game + QStringLiteral(".sfc")).toUtf8();
        const QString archive = work + QStringLiteral("ROMs7z/SNES/") + title + QStringLiteral(".7z");
        if (!QFile::exists(archive) && !Pack(archive, member, data))
            return 1;
        QFile plain(work + QStringLiteral("unpacked/") + QString::fromUtf8(member));
        if (!plain.exists() && (!plain.open(QIODevice::WriteOnly) || plain.write(data) != data.size()))
            return 1;
        const quint32 crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
        dat += QStringLiteral("game (\n\tname \"%1\"\n\trom ( name \"%2\" size %3 crc %4 )\n)\n\n")
                   .arg(game, QString::fromUtf8(member))
                   .arg(data.size())
                   .arg(crc, 8, 16, QLatin1Char('0'));
    }
    const QString datFile = work + QStringLiteral("bench.dat");
    QFile f(datFile);
    if (!f.open(QIODevice::WriteOnly) || f.write(dat.toUtf8()) < 0)
        return 1;
    f.close();
    std::printf("fixture %.1fs\n", t.nsecsElapsed() / 1e9);

    t.restart();
    Sync7z(SNES);
    std::printf("sync %.2fs (%lld titles)\n", t.nsecsElapsed() / 1e9,
                GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = 2")));

    std::atomic_bool stop{false};
    t.restart();
    const TDatPlatformResult r = RunDatCheck(SNES, {datFile}, {}, &stop);
    const double seconds = t.nsecsElapsed() / 1e9;
    std::printf("verify %.3f\n", seconds);
    std::printf("verified %d renamed %d unknown %d missing %lld dat errors %zu report %s\n", r.Count(TDatState::Verified),
                r.Count(TDatState::VerifiedRenamed), r.Count(TDatState::Unknown), qlonglong(r.missing.size()),
                r.errors.size(), r.report.toUtf8().constData());
    return r.Count(TDatState::Verified) + r.Count(TDatState::VerifiedRenamed) == n ? 0 : 1;
}
