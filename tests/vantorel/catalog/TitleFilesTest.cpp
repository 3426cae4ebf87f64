// Every file of a platform's titles with its CRC-32: archive members as sync recorded them,
// files of unpacked titles hashed on demand and cached by size and modification time.
#include "../sync/CollectionFixture.h"
#include "../sync/OlderGamesDb.h"
#include "../sync/SevenZipWithoutCrc.h"
#include "catalog/Maintenance.h"
#include "catalog/TitleFiles.h"
#include "sync/Sync.h"

#include <QMap>
#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <zlib.h>

using fixtures::Collection;

namespace {
constexpr int SNES = 2, PSX = 8;

quint32 Crc(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// "name size crc" per file ("-" for an unknown CRC), by title name and whether it is packed
QMap<QString, QStringList> Listing(const std::vector<TTitleFiles> &titles)
{
    QMap<QString, QStringList> out;
    for (const TTitleFiles &t : titles) {
        QStringList &files = out[(t.packed ? QStringLiteral("7z:") : QStringLiteral("dir:")) + t.name];
        for (const TTitleFile &f : t.files)
            files << QStringLiteral("%1 %2 %3").arg(f.name).arg(f.size).arg(f.crc ? QString::number(*f.crc, 16)
                                                                                  : QStringLiteral("-"));
    }
    return out;
}

QString Line(const QString &name, const QByteArray &data)
{
    return QStringLiteral("%1 %2 %3").arg(name).arg(data.size()).arg(QString::number(Crc(data), 16));
}

class TitleFilesTest : public ::testing::Test {
protected:
    Collection c;
    const QByteArray cue = QByteArray("FILE \"track01.bin\" BINARY\n");
    const QByteArray track1 = QByteArray(3000, '\x11') + "data";
    const QByteArray track2 = QByteArray(2352, '\x22');
};

// A disc title's members in the list are its game folders; its files, each with the CRC-32 its
// archive stores, are kept beside them, and go with the title.
TEST_F(TitleFilesTest, DiscTitlesGiveEveryFileWithItsStoredCrc)
{
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Disc.7z"), {{QStringLiteral("Game/game.cue"), cue},
                                                                 {QStringLiteral("Game/track01.bin"), track1},
                                                                 {QStringLiteral("Game/track02.bin"), track2}});
    const QByteArray bare(1234, 'b');
    Collection::Write(Collection::Roms7z(PSX) + QStringLiteral("Bare.7z"),
                      fixtures::SevenZipWithoutCrc(QStringLiteral("Game/game.iso"), bare));
    // a cartridge member under a folder keeps its path here (its list name loses the folder)
    const QByteArray rom(4096, 'r');
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Nested.7z"), {{QStringLiteral("sub/a.sfc"), rom}});
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Flat.7z"), {{QStringLiteral("b.sfc"), track2}});

    EXPECT_EQ(Sync7z(PSX), 2);
    EXPECT_EQ(Sync7z(SNES), 2);
    ASSERT_TRUE(Collection::ErrorLog().isEmpty()) << Collection::ErrorLog().toStdString();

    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)),
              (QMap<QString, QStringList>{
                  {QStringLiteral("7z:Disc"), {Line(QStringLiteral("Game/game.cue"), cue),
                                               Line(QStringLiteral("Game/track01.bin"), track1),
                                               Line(QStringLiteral("Game/track02.bin"), track2)}},
                  {QStringLiteral("7z:Bare"), {QStringLiteral("Game/game.iso 1234 -")}},
              }));
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("7z:Nested"), {Line(QStringLiteral("sub/a.sfc"), rom)}},
                                          {QStringLiteral("7z:Flat"), {Line(QStringLiteral("b.sfc"), track2)}}}));
    // what the list reads stays one row per game folder with the folder's size
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT g.name || ' ' || g.size FROM games g JOIN games_7z t "
                                                "ON t.id = g.id_z7 WHERE t.name = 'Disc'")),
              QStringList{QStringLiteral("Game %1").arg(cue.size() + track1.size() + track2.size())});

    // the archive gone, its files go with the title
    ASSERT_TRUE(QFile::remove(Collection::Roms7z(PSX) + QStringLiteral("Disc.7z")));
    Sync7z(PSX);
    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)).keys(), QStringList{QStringLiteral("7z:Bare")});
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_files WHERE name LIKE '%track%'")), 0);

    // rows removed by maintenance leave no files or verdicts behind for a new title that gets the same id
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_dat (id_z7, platform, state, dat_game) "
                                   "SELECT id, platform, 1, name FROM games_7z"));
    DeletePlatformRows({PSX, SNES});
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_files")), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_dat")), 0);
    ASSERT_TRUE(QFile::remove(Collection::Roms7z(PSX) + QStringLiteral("Bare.7z")));
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Other.7z"), {{QStringLiteral("Other/other.iso"), rom}});
    EXPECT_EQ(Sync7z(PSX), 1);
    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("7z:Other"), {Line(QStringLiteral("Other/other.iso"), rom)}}}));
}

// Sets a file's modification time to exactly what stat gave (nanoseconds included).
void SetMTime(const QString &path, const struct timespec &mtime)
{
    const struct timespec times[2] = {mtime, mtime};
    ASSERT_EQ(utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

struct timespec MTimeOf(const QString &path)
{
    struct stat st {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
    return st.st_mtim;
}

// Unpacked titles are hashed when asked, once: a file that keeps its size and modification time is
// not read again (proved by changing its bytes behind the cache's back), a changed one is.
TEST_F(TitleFilesTest, UnpackedFilesAreHashedOnceUntilTheyChange)
{
    const QString loose = Collection::Roms(SNES) + QStringLiteral("Loose/loose.sfc");
    const QByteArray v1(5000, '1'), v2(5000, '2'), v3(6000, '3');
    Collection::Write(loose, v1);
    const QString disc = Collection::Roms(PSX) + QStringLiteral("Disc/Game/");
    Collection::Write(disc + QStringLiteral("game.cue"), cue);
    Collection::Write(disc + QStringLiteral("data/track01.bin"), track1);
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_EQ(SyncDir(PSX), 1);

    // a stop before any hashing: the titles come back, their CRC-32 unknown and nothing cached
    const std::atomic_bool stopped{true};
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir, &stopped)),
              (QMap<QString, QStringList>{{QStringLiteral("dir:Loose"), {}}}));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM files_crc")), 0);

    const QMap<QString, QStringList> first{{QStringLiteral("dir:Loose"), {Line(QStringLiteral("loose.sfc"), v1)}}};
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir)), first);
    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("dir:Disc"),
                                           {Line(QStringLiteral("Game/data/track01.bin"), track1),
                                            Line(QStringLiteral("Game/game.cue"), cue)}}}));

    // same size, same modification time: the cached value, so the file was not read
    const struct timespec was = MTimeOf(loose);
    Collection::Write(loose, v2);
    SetMTime(loose, was);
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir)), first);

    // touched (a nanosecond later is enough), or of another size: hashed again
    struct timespec later = was;
    later.tv_nsec = (later.tv_nsec + 1) % 1000000000;
    if (later.tv_nsec == 0)
        ++later.tv_sec;
    SetMTime(loose, later);
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("dir:Loose"), {Line(QStringLiteral("loose.sfc"), v2)}}}));
    Collection::Write(loose, v3);
    SetMTime(loose, later);
    EXPECT_EQ(Listing(PlatformTitleFiles(SNES, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("dir:Loose"), {Line(QStringLiteral("loose.sfc"), v3)}}}));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM files_crc")), 3);

    // the values of a title's files go once the title is gone
    ASSERT_TRUE(QDir(Collection::Roms(PSX) + QStringLiteral("Disc")).removeRecursively());
    SyncDir(PSX);
    EXPECT_TRUE(PlatformTitleFiles(PSX, AppDir).empty());
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT path FROM files_crc")),
              QStringList{QStringLiteral("ROMs/SNES/Loose/loose.sfc")});
}

// GAMES.DB as a version before the side tables left it: it opens, its titles are listed as far as
// it knows them, and the next sync of a disc archive records the files.
TEST_F(TitleFilesTest, OlderCatalogOpensAndGainsTheTables)
{
    GamesDB.Close();
    const QString path = AppDir + QStringLiteral("DB/GAMES.DB");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(fixtures::WriteOlderGamesDb(
        path,
        "INSERT INTO games_7z(id,name,platform,size)VALUES(3,'Old',8,100);"
        "INSERT INTO games(id_z7,name,platform,size,info,fav)VALUES(3,'Old',8,5352,'0',1);"));
    GamesDB.Open(path);
    EnsureCatalogSchema(GamesDB, CatalogFile::Games);
    EXPECT_TRUE(GamesDB.TableExists(QStringLiteral("games_files")));
    EXPECT_TRUE(GamesDB.TableExists(QStringLiteral("files_crc")));
    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)),
              (QMap<QString, QStringList>{{QStringLiteral("7z:Old"), {QStringLiteral("Old 5352 -")}}}));

    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Old.7z"), {{QStringLiteral("Old/old.bin"), track2}});
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("New.7z"), {{QStringLiteral("New/new.cue"), cue},
                                                                {QStringLiteral("New/new.bin"), track1}});
    EXPECT_EQ(Sync7z(PSX), 1);
    EXPECT_EQ(Listing(PlatformTitleFiles(PSX, AppDir)),
              (QMap<QString, QStringList>{
                  {QStringLiteral("7z:Old"), {QStringLiteral("Old 5352 -")}},
                  {QStringLiteral("7z:New"), {Line(QStringLiteral("New/new.bin"), track1), Line(QStringLiteral("New/new.cue"), cue)}},
              }));
}

} // namespace
