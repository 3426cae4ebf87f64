// Each member's CRC-32 as its archive's directory stores it, recorded at sync.
#include "CollectionFixture.h"
#include "OlderGamesDb.h"
#include "SevenZipWithoutCrc.h"
#include "sync/Sync.h"

#include <QMap>
#include <sqlite3.h>
#include <zlib.h>

using fixtures::Collection;
using fixtures::SevenZipWithoutCrc;

namespace {
constexpr int SNES = 2, PSX = 8;

quint32 Crc(const QByteArray &data)
{
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

// member name -> its crc column as text ("NULL" when unknown)
QMap<QString, QString> Crcs(const QString &title)
{
    QMap<QString, QString> out;
    TSQLiteTable t = GamesDB.GetTable(
        QStringLiteral("SELECT g.name, g.crc FROM games g JOIN games_7z t ON t.id = g.id_z7 WHERE t.name = ?"), {title});
    for (; !t.Eof(); t.Next())
        out.insert(t.FieldAsString(0), t.FieldIsNull(1) ? QStringLiteral("NULL") : QString::number(t.FieldAsInteger(1)));
    return out;
}

QString N(quint32 crc)
{
    return QString::number(crc);
}

class SyncCrcTest : public ::testing::Test {
protected:
    Collection c;
};

TEST_F(SyncCrcTest, MembersGetTheirStoredCrcAndWhatHasNoneStaysUnknown)
{
    // one CRC-32 with its top bit set: it is kept as the unsigned value
    QByteArray a;
    for (char ch = 'a'; Crc(a) <= 0x80000000u; ++ch)
        a = QByteArray(1000, ch);
    const QByteArray b = QByteArray("bytes of b ") + QByteArray(300, '\x01');
    const QByteArray bare = QByteArray("no crc stored for me") + QByteArray(40, 'z');
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Alpha.7z"),
           {{QStringLiteral("a.sfc"), a}, {QStringLiteral("sub/b.sfc"), b}});
    Collection::Write(Collection::Roms7z(SNES) + QStringLiteral("Bare.7z"), SevenZipWithoutCrc(QStringLiteral("bare.sfc"), bare));
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Loose/loose.sfc"), a);
    // a disc title's member is a game folder: several files, no one CRC-32
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Disc.7z"),
           {{QStringLiteral("Game/game.cue"), QByteArray("FILE")}, {QStringLiteral("Game/game.bin"), b}});

    EXPECT_EQ(Sync7z(SNES), 3);
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_EQ(Sync7z(PSX), 1);
    EXPECT_TRUE(Collection::ErrorLog().isEmpty()) << Collection::ErrorLog().toStdString();

    EXPECT_EQ(Crcs(QStringLiteral("Alpha")),
              (QMap<QString, QString>{{QStringLiteral("a.sfc"), N(Crc(a))}, {QStringLiteral("subb.sfc"), N(Crc(b))}}));
    EXPECT_EQ(Crcs(QStringLiteral("Bare")), (QMap<QString, QString>{{QStringLiteral("bare.sfc"), QStringLiteral("NULL")}}));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT size FROM games WHERE name = 'bare.sfc'")), bare.size());
    // files of unpacked titles are hashed only when a verification asks
    EXPECT_EQ(Crcs(QStringLiteral("Loose")), (QMap<QString, QString>{{QStringLiteral("loose.sfc"), QStringLiteral("NULL")}}));
    EXPECT_EQ(Crcs(QStringLiteral("Disc")), (QMap<QString, QString>{{QStringLiteral("Game"), QStringLiteral("NULL")}}));
}

// A catalog written before the column existed: it opens, its rows keep working, a known archive is
// not read again only to fill the column, and what sync reads from then on carries its CRC-32.
TEST_F(SyncCrcTest, CatalogFromBeforeTheColumnOpensAndGainsValuesAsArchivesAreRead)
{
    const QByteArray old(500, 'o'), fresh(700, 'f');
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Old.7z"), {{QStringLiteral("old.sfc"), old}});
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Fresh.7z"), {{QStringLiteral("fresh.sfc"), fresh}});

    // GAMES.DB as an older version left it: games without crc, one title already synced
    GamesDB.Close();
    const QString path = AppDir + QStringLiteral("DB/GAMES.DB");
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(fixtures::WriteOlderGamesDb(
        path,
        "INSERT INTO games_7z(id,name,platform,size)VALUES(5,'Old',2,100);"
        "INSERT INTO games(id_z7,name,platform,size,info,fav)VALUES(5,'old.sfc',2,500,'0',1);"));
    GamesDB.Open(path);
    EnsureCatalogSchema(GamesDB, CatalogFile::Games);
    ASSERT_TRUE(GamesHaveCrc());
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name || '|' || fav || '|' || IFNULL(crc,'NULL') FROM games")),
              QStringList{QStringLiteral("old.sfc|1|NULL")});

    EXPECT_EQ(Sync7z(SNES), 1);
    EXPECT_EQ(Crcs(QStringLiteral("Old")), (QMap<QString, QString>{{QStringLiteral("old.sfc"), QStringLiteral("NULL")}}))
        << "an archive that did not change is not read again";
    EXPECT_EQ(Crcs(QStringLiteral("Fresh")), (QMap<QString, QString>{{QStringLiteral("fresh.sfc"), N(Crc(fresh))}}));

    // its next real change (here a new name) reads it, and so fills it
    ASSERT_TRUE(QFile::rename(Collection::Roms7z(SNES) + QStringLiteral("Old.7z"),
                              Collection::Roms7z(SNES) + QStringLiteral("Old (Rev 1).7z")));
    EXPECT_EQ(Sync7z(SNES), 1);
    EXPECT_EQ(Crcs(QStringLiteral("Old (Rev 1)")), (QMap<QString, QString>{{QStringLiteral("old.sfc"), N(Crc(old))}}));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE name = 'Old'")), 0);

    // opening it again neither adds nor loses anything
    EnsureCatalogSchema(GamesDB, CatalogFile::Games);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games WHERE crc IS NOT NULL")), 2);
}

} // namespace
