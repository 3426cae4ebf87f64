/*
 * Exercises the collection export end to end. It first checks the pure naming helpers, then runs
 * ExportCollection against a seeded catalog of NES archives, a PSX disc folder and a DOS game, and
 * reads back the ES-DE gamelist.xml files, the RetroArch .lpl playlists and the media files it
 * wrote. The ExportTest fixture seeds the databases and files in SetUp, and Run passes an options
 * record to ExportCollection. The free helpers ReadAll, Tree, ParseGamelist and ReadPlaylist turn
 * the written files into values for comparison. The stop and window tests change globals
 * (StopFlag, MainForm, the form runner and folder asker) and put them back before checking the
 * outcome.
 */
#include "../sync/CollectionFixture.h"
#include "export/Export.h"
#include "frmMain.h"
#include "metadata/Artwork.h"
#include "shell/Dialogs.h"
#include "MenuClick.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDirIterator>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QXmlStreamReader>
#include <QApplication>
#include <QSet>
#include <QtTest/QTest>
#include <optional>

using fixtures::Collection;

namespace {
// Catalog platform ids of the seeded titles. Run exports all three by default, and the tests
// expect their ES-DE folders to be nes, psx and dos.
constexpr int NES = 1, PSX = 8, DOS = 24;

// Stresses escaping: XML entities and quotes in gamelists and JSON, and an ampersand and colon
// that RetroArch thumbnail names replace with '_'.
const QString kTom = QStringLiteral("Tom & Jerry: The \"Movie\"");
// Cyrillic name, checking non-ASCII text in paths, XML, JSON and PNG file names.
const QString kNu = QStringLiteral("Ну, погоди!");
const QString kContra = QStringLiteral("Contra");
// Carries a parent-directory step. The export must refuse this title and name it in the report
// instead of writing outside its folder.
const QString kEscape = QStringLiteral("../Escape");
// This title has catalog rows but no archive on disk, so it is reported instead of listed.
const QString kMissing = QStringLiteral("Missing");
const QString kFinal = QStringLiteral("Final Game");
// RetroArch playlist and thumbnail folder name for NES, used to build the expected paths.
const QString kNesList = QStringLiteral("Nintendo - Nintendo Entertainment System");

// Yields an empty array when the file cannot be opened, so a missing file shows as a failed
// comparison instead of an exception.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Every file and link below dir (relative paths), links not followed.
QStringList Tree(const QString &dir)
{
    QStringList out;
    // Hidden and System entries are included so dot files or temporaries left by the export still
    // appear. NoDotAndDotDot keeps . and .. out.
    QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // Sorted so the lists compare equal whatever order the directory iteration returns.
    out.sort();
    return out;
}

// gamelist.xml as path -> (child element -> text); false when it does not parse.
using TGames = QMap<QString, QMap<QString, QString>>;
// Games are keyed by their path text. A game without a path lands under the empty key, and a later
// game with the same path replaces the earlier one.
bool ParseGamelist(const QString &file, TGames &games)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    QXmlStreamReader r(&f);
    // A missing root, or a root with another name, counts as unparsable.
    if (!r.readNextStartElement() || r.name() != QLatin1String("gameList"))
        return false;
    while (r.readNextStartElement()) {
        // Non-game children of the root are skipped whole, nested content included.
        if (r.name() != QLatin1String("game")) {
            r.skipCurrentElement();
            continue;
        }
        QMap<QString, QString> fields;
        while (r.readNextStartElement()) {
            const QString name = r.name().toString();
            // readElementText consumes the element through its end tag, so the inner loop moves on
            // to the next sibling. A field that holds a nested element raises a reader error, and
            // the function then returns false.
            fields.insert(name, r.readElementText());
        }
        games.insert(fields.value(QStringLiteral("path")), fields);
    }
    // An error such as the unclosed game in the broken psx list yields false, even though some
    // games may already be inserted.
    return !r.hasError();
}

// error is cleared on success and holds Qt's message otherwise. A missing file reads as empty
// data, which does not parse, so the caller sees a non-empty error.
QJsonObject ReadPlaylist(const QString &file, QString &error)
{
    QJsonParseError e;
    const QJsonDocument doc = QJsonDocument::fromJson(ReadAll(file), &e);
    error = e.error == QJsonParseError::NoError ? QString() : e.errorString();
    // A failed or non-object document gives an empty object, so lookups on it return default
    // values.
    return doc.object();
}

// A catalog of two platforms: NES titles as archives (names with quotes, an ampersand, a
// colon, Cyrillic; years, "publisher / developer", a favourite, a genre in the GameFAQs
// catalog, covers and screenshots; a name that would lead out of its folder and a title
// whose archive is gone) and a PSX title kept as a folder of disc files.
class ExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The export folder lies inside AppDir, which lets NothingIsWrittenOutsideTheChosenFolder
        // compare the rest of AppDir before and after.
        out = AppDir + QStringLiteral("export");
        Title(1, NES, kTom, QStringLiteral("1991"), QStringLiteral("Hi Tech / Software Creations"), true);
        // Favourite member with a checksum. The playlist should carry 1234ABCD and the gamelist a
        // favorite element.
        Member(1, NES, QStringLiteral("Tom.nes"), 1, 0x1234ABCD);
        Title(2, NES, kNu, QStringLiteral("1990-05"), QStringLiteral("Электроника"), true);
        // Neither favourite nor checksummed, so the playlist falls back to 00000000 and the
        // gamelist omits favorite.
        Member(2, NES, QStringLiteral("Nu.nes"), 0, std::nullopt);
        Title(3, NES, kContra, QStringLiteral("19xx"), QString(), true);
        // Two members with different checksums leave Contra without a single checksum. Its year
        // 19xx gives no release date.
        Member(3, NES, QStringLiteral("Contra (U).nes"), 0, 0x11111111);
        Member(3, NES, QStringLiteral("Contra (J).nes"), 0, 0x22222222);
        // A favourite with a checksum and a cover, so only its name keeps it out of the lists.
        Title(4, NES, kEscape, QStringLiteral("1992"), QStringLiteral("Evil"), true);
        Member(4, NES, QStringLiteral("x.nes"), 1, 0x33333333);
        // No archive is ever written for this title.
        Title(5, NES, kMissing, QString(), QString(), true);
        Member(5, NES, QStringLiteral("m.nes"), 0, 0x44444444);
        // Only these three archives exist. Their contents, "7z:" plus the name, let the copy tests
        // confirm which file arrived.
        for (const QString &n : {kTom, kNu, kContra})
            Collection::Write(Collection::Roms7z(NES) + n + QStringLiteral(".7z"), "7z:" + n.toUtf8());
        // an archive beside the folder the "../Escape" title would name
        Collection::Write(AppDir + QStringLiteral("ROMs7z/Escape.7z"), "not ours");
        // GameFAQs catalog row matched to Contra for platform 1. The export turns it into the
        // ES-DE genre Action.
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,genre,platform)VALUES('CONTRA','Contra','Action',1)"));

        // Unpacked title: its member Disc 1 is a folder under Roms(PSX) holding the disc files.
        Title(6, PSX, kFinal, QStringLiteral("1998"), QStringLiteral("Square / Square Product"), false);
        Member(6, PSX, QStringLiteral("Disc 1"), 1, std::nullopt);
        Collection::Write(Collection::Roms(PSX) + kFinal + QStringLiteral("/Disc 1/game.bin"), QByteArray(4096, 'b'));
        Collection::Write(Collection::Roms(PSX) + kFinal + QStringLiteral("/Disc 1/game.cue"), "FILE \"game.bin\" BINARY");
        // readme.txt is the largest file of the disc folder and game.bin the next, yet the lists
        // must name game.cue.
        Collection::Write(Collection::Roms(PSX) + kFinal + QStringLiteral("/Disc 1/readme.txt"), QByteArray(9000, 't'));

        // a DOS game: its program is started, not its largest file
        Title(7, DOS, QStringLiteral("Dune"), QStringLiteral("1992"), QString(), false);
        Member(7, DOS, QStringLiteral("DUNE.DAT"), 0, std::nullopt);
        Member(7, DOS, QStringLiteral("DUNE.EXE"), 0, std::nullopt);
        // At 8192 bytes against 2, DUNE.DAT is far larger than DUNE.EXE, so choosing by size would
        // name the wrong member.
        Collection::Write(Collection::Roms(DOS) + QStringLiteral("Dune/DUNE.DAT"), QByteArray(8192, 'd'));
        Collection::Write(Collection::Roms(DOS) + QStringLiteral("Dune/DUNE.EXE"), "MZ");

        // Every picture has its own size and colour, so a RetroArch PNG can be matched to its
        // source by size. Contra, Missing and Dune get none.
        Picture(CoverPath(QStringLiteral("NES"), kTom), QSize(60, 80), Qt::red);
        Picture(ScreenshotPath(QStringLiteral("NES"), kTom, 0), QSize(64, 48), Qt::green);
        Picture(CoverPath(QStringLiteral("NES"), kNu), QSize(30, 40), Qt::blue);
        Picture(CoverPath(QStringLiteral("NES"), kEscape), QSize(30, 40), Qt::black);
        Picture(CoverPath(QStringLiteral("PSX"), kFinal), QSize(50, 50), Qt::yellow);
    }

    // Inserts one catalog title. In this fixture, packed titles have archives under Roms7z and
    // unpacked ones have folders under Roms.
    static void Title(int id, int platform, const QString &name, const QString &year, const QString &publisher, bool packed)
    {
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,year,publisher,[7z])VALUES(?,?,?,?,?,?)"),
                        {id, name, platform, year, publisher, packed ? 1 : 0});
    }
    // Adds a member linked to its title by id_z7. A missing checksum becomes a NULL column.
    // Widening to qint64 keeps values above 0x7FFFFFFF positive.
    static void Member(int id, int platform, const QString &name, int fav, std::optional<quint32> crc)
    {
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,fav,crc)VALUES(?,?,?,?,?)"),
                        {id, name, platform, fav, crc ? QVariant(qint64(*crc)) : QVariant()});
    }
    // Writes a solid-colour JPEG after creating its folder. ASSERT_TRUE in a void helper ends only
    // this helper, so SetUp carries on after a failed save.
    static void Picture(const QString &path, QSize size, Qt::GlobalColor color)
    {
        QDir().mkpath(QFileInfo(path).path());
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(path, "JPEG")) << path.toStdString();
    }

    // Exports into out in the given mode. Only the folder, platforms and game mode are set; every
    // other option keeps its default.
    TExportResult Run(TExportGames games, QVector<int> platforms = {NES, PSX, DOS})
    {
        TExportOptions o;
        o.folder = out;
        o.platforms = platforms;
        o.games = games;
        return ExportCollection(o);
    }

    // Path of the ES-DE gamelist for one system folder name, such as nes or psx.
    QString EsList(const char *system) const
    {
        return out + QStringLiteral("/ES-DE/gamelists/") + QLatin1String(system) + QStringLiteral("/gamelist.xml");
    }

    Collection c;
    // Export folder, set in SetUp to AppDir plus export.
    QString out;
};

TEST(ExportNames, DatesPublishersAndThumbnailNames)
{
    // Years become ES-DE dates, with a missing month or day filled as 01: 1990-05 gives
    // 19900501T000000. Spaces around the year are trimmed. Month 13 falls back to the year alone.
    // 19xx, an empty year and 0000 give no date.
    const struct {
        const char *year, *date;
    } dates[] = {{"1991", "19910101T000000"},       {"1990-05", "19900501T000000"}, {"1993-11-26", "19931126T000000"},
                 {" 1987 ", "19870101T000000"},     {"1988-13", "19880101T000000"}, {"19xx", ""},
                 {"", ""},                          {"0000", ""}};
    for (const auto &d : dates)
        EXPECT_EQ(EsDeReleaseDate(QString::fromUtf8(d.year)), QString::fromUtf8(d.date)) << d.year;

    // Splits at the first slash with spaces around it, trimming both parts. AC/DC keeps its bare
    // slash, everything after the first separator stays whole as the developer, and text without a
    // separator is all publisher.
    const struct {
        const char *text, *publisher, *developer;
    } people[] = {{"Konami / KCEJ", "Konami", "KCEJ"},
                  {"Electronic Arts", "Electronic Arts", ""},
                  {"AC/DC Games / Studio / Two", "AC/DC Games", "Studio / Two"},
                  {" Nintendo  /  HAL ", "Nintendo", "HAL"},
                  {"", "", ""}};
    for (const auto &p : people) {
        const auto [publisher, developer] = SplitPublisher(QString::fromUtf8(p.text));
        EXPECT_EQ(publisher, QString::fromUtf8(p.publisher)) << p.text;
        EXPECT_EQ(developer, QString::fromUtf8(p.developer)) << p.text;
    }

    EXPECT_EQ(RetroArchThumbnailName(QStringLiteral("A&B*C/D:E`F<G>H?I\\J|K \"L\" (M) [N] Ж")),
              QStringLiteral("A_B_C_D_E_F_G_H_I_J_K \"L\" (M) [N] Ж"));

    // one folder per platform of the collection, each a different one
    QSet<QString> systems;
    // Ids 1 through PlatformCount must map to distinct, non-empty system names. Id 0 lies outside
    // that range and maps to empty.
    for (int id = 1; id <= PlatformCount; ++id)
        systems.insert(EsDeSystem(id));
    EXPECT_EQ(systems.size(), PlatformCount);
    EXPECT_FALSE(systems.contains(QString()));
    EXPECT_EQ(EsDeSystem(6), QStringLiteral("genesis"));
    EXPECT_EQ(EsDeSystem(12), QStringLiteral("zxspectrum"));
    EXPECT_TRUE(EsDeSystem(0).isEmpty());
}

TEST_F(ExportTest, ListsHoldWhatTheCatalogHoldsAndKeepForeignEntries)
{
    // The user's list already holds a game we do not know and one we do, with the front end's
    // own fields in both.
    Collection::Write(EsList("nes"), R"(<?xml version="1.0"?>
<gameList>
	<game>
		<path>./Foreign.nes</path>
		<name>Foreign &amp; Co</name>
		<playcount>3</playcount>
	</game>
	<game>
		<path>./Contra.7z</path>
		<name>Old name</name>
		<playcount>5</playcount>
		<favorite>true</favorite>
	</game>
</gameList>
)");
    // InPlace lists point at the collection's own files. Five titles count: Tom, Nu, Contra, Final
    // Game and Dune, while Escape and Missing are left out.
    const TExportResult r = Run(TExportGames::InPlace);
    EXPECT_FALSE(r.stopped);
    EXPECT_EQ(r.games, 5);

    TGames games;
    // On a parse failure the file content is printed to show what was written.
    ASSERT_TRUE(ParseGamelist(EsList("nes"), games)) << ReadAll(EsList("nes")).toStdString();
    // QMap keys sort as strings, so ./Contra.7z precedes ./Foreign.nes, and Latin names precede
    // Cyrillic.
    EXPECT_EQ(games.keys(), (QStringList{QStringLiteral("./Contra.7z"), QStringLiteral("./Foreign.nes"),
                                         QStringLiteral("./Tom & Jerry: The \"Movie\".7z"),
                                         QStringLiteral("./Ну, погоди!.7z")}));
    const auto &tom = games.value(QStringLiteral("./Tom & Jerry: The \"Movie\".7z"));
    EXPECT_EQ(tom.value(QStringLiteral("name")), kTom);
    EXPECT_EQ(tom.value(QStringLiteral("releasedate")), QStringLiteral("19910101T000000"));
    EXPECT_EQ(tom.value(QStringLiteral("publisher")), QStringLiteral("Hi Tech"));
    EXPECT_EQ(tom.value(QStringLiteral("developer")), QStringLiteral("Software Creations"));
    EXPECT_EQ(tom.value(QStringLiteral("favorite")), QStringLiteral("true"));
    const auto &nu = games.value(QStringLiteral("./Ну, погоди!.7z"));
    EXPECT_EQ(nu.value(QStringLiteral("name")), kNu);
    EXPECT_EQ(nu.value(QStringLiteral("releasedate")), QStringLiteral("19900501T000000"));
    EXPECT_EQ(nu.value(QStringLiteral("publisher")), QStringLiteral("Электроника"));
    // Электроника has no separator, so no developer element is written at all, not even an empty
    // one.
    EXPECT_FALSE(nu.contains(QStringLiteral("developer")));
    EXPECT_FALSE(nu.contains(QStringLiteral("favorite")));
    // The existing ./Contra.7z entry is matched to the catalog title and rewritten, so Old name
    // gives way to the catalog name.
    const auto &contra = games.value(QStringLiteral("./Contra.7z"));
    EXPECT_EQ(contra.value(QStringLiteral("name")), kContra);
    EXPECT_EQ(contra.value(QStringLiteral("genre")), QStringLiteral("Action"));
    EXPECT_EQ(contra.value(QStringLiteral("playcount")), QStringLiteral("5")); // the front end's field stays
    EXPECT_FALSE(contra.contains(QStringLiteral("favorite")));                 // the catalog says it is none
    EXPECT_FALSE(contra.contains(QStringLiteral("releasedate")));              // "19xx" is no date
    // The unknown game survives with its own fields, and its escaped name still reads back as
    // Foreign & Co.
    const auto &foreign = games.value(QStringLiteral("./Foreign.nes"));
    EXPECT_EQ(foreign.value(QStringLiteral("name")), QStringLiteral("Foreign & Co"));
    EXPECT_EQ(foreign.value(QStringLiteral("playcount")), QStringLiteral("3"));

    TGames psx;
    ASSERT_TRUE(ParseGamelist(EsList("psx"), psx));
    // A disc-folder title is listed by its cue sheet, relative to the system folder.
    EXPECT_EQ(psx.keys(), QStringList{QStringLiteral("./Final Game/Disc 1/game.cue")});
    EXPECT_EQ(psx.first().value(QStringLiteral("developer")), QStringLiteral("Square Product"));
    // Disc 1 has fav 1, so the unpacked title is still marked favourite.
    EXPECT_EQ(psx.first().value(QStringLiteral("favorite")), QStringLiteral("true"));

    // the playlist
    QString error;
    const QJsonObject lpl = ReadPlaylist(out + QStringLiteral("/RetroArch/playlists/") + kNesList + QStringLiteral(".lpl"), error);
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(lpl.value(QStringLiteral("version")).toString(), QStringLiteral("1.5"));
    QMap<QString, QJsonObject> items;
    // Items are keyed by label so their order in the file does not matter.
    for (const QJsonValue &v : lpl.value(QStringLiteral("items")).toArray())
        items.insert(v.toObject().value(QStringLiteral("label")).toString(), v.toObject());
    // Escape and Missing are absent here too. Contra, Tom and Ну follow string order.
    EXPECT_EQ(items.keys(), (QStringList{kContra, kTom, kNu}));
    const struct {
        QString label, crc;
    } expect[] = {{kTom, QStringLiteral("1234ABCD|crc")},
                  {kNu, QStringLiteral("00000000|crc")},      // no checksum in the catalog
                  {kContra, QStringLiteral("00000000|crc")}}; // two members: no one checksum
    for (const auto &e : expect) {
        const QJsonObject item = items.value(e.label);
        // InPlace playlists point at the archive inside the collection itself.
        EXPECT_EQ(item.value(QStringLiteral("path")).toString(), Collection::Roms7z(NES) + e.label + QStringLiteral(".7z"));
        // DETECT leaves the choice of core to RetroArch.
        EXPECT_EQ(item.value(QStringLiteral("core_path")).toString(), QStringLiteral("DETECT"));
        EXPECT_EQ(item.value(QStringLiteral("core_name")).toString(), QStringLiteral("DETECT"));
        EXPECT_EQ(item.value(QStringLiteral("crc32")).toString(), e.crc) << e.label.toStdString();
        EXPECT_EQ(item.value(QStringLiteral("db_name")).toString(), kNesList + QStringLiteral(".lpl"));
    }
    const QJsonObject psxList = ReadPlaylist(out + QStringLiteral("/RetroArch/playlists/Sony - PlayStation.lpl"), error);
    // ASSERT_EQ stops before at(0) when the PSX list is missing or empty.
    ASSERT_EQ(psxList.value(QStringLiteral("items")).toArray().size(), 1);
    EXPECT_EQ(psxList.value(QStringLiteral("items")).toArray().at(0).toObject().value(QStringLiteral("path")).toString(),
              Collection::Roms(PSX) + kFinal + QStringLiteral("/Disc 1/game.cue"));

    TGames dos;
    ASSERT_TRUE(ParseGamelist(EsList("dos"), dos));
    // Dune is listed by its program, with the path relative to the dos folder.
    EXPECT_EQ(dos.keys(), QStringList{QStringLiteral("./Dune/DUNE.EXE")});

    // the two titles that could not be listed are told, by name
    const QString report = r.report.join(QLatin1Char('\n'));
    EXPECT_TRUE(report.contains(kEscape)) << report.toStdString();
    EXPECT_TRUE(report.contains(kMissing)) << report.toStdString();
}

TEST_F(ExportTest, PicturesAreNamedByEachFrontEndsRule)
{
    // The result is ignored here; only the files produced are checked.
    Run(TExportGames::InPlace);
    const QString es = out + QStringLiteral("/ES-DE/downloaded_media/");
    // ES-DE: the ROM file's base name, below the same sub-folders; the stored JPEG as it is
    const struct {
        QString file, source;
    } esMedia[] = {
        {es + QStringLiteral("nes/covers/") + kTom + QStringLiteral(".jpg"), CoverPath(QStringLiteral("NES"), kTom)},
        {es + QStringLiteral("nes/screenshots/") + kTom + QStringLiteral(".jpg"), ScreenshotPath(QStringLiteral("NES"), kTom, 0)},
        {es + QStringLiteral("nes/covers/") + kNu + QStringLiteral(".jpg"), CoverPath(QStringLiteral("NES"), kNu)},
        {es + QStringLiteral("psx/covers/Final Game/Disc 1/game.jpg"), CoverPath(QStringLiteral("PSX"), kFinal)},
    };
    for (const auto &m : esMedia) {
        EXPECT_TRUE(QFileInfo(m.file).isFile()) << m.file.toStdString();
        EXPECT_EQ(ReadAll(m.file), ReadAll(m.source)) << m.file.toStdString();
    }
    // Exactly three NES JPEGs: Tom's cover and screenshot and Nu's cover. The Escape cover exists
    // in the source but must not appear here.
    EXPECT_EQ(Tree(es + QStringLiteral("nes")).filter(QStringLiteral(".jpg")).size(), 3);

    // RetroArch: the label with &*/:`<>?\| as '_', PNG of the stored picture's size
    const QString ra = out + QStringLiteral("/RetroArch/thumbnails/") + kNesList + QLatin1Char('/');
    const struct {
        QString file;
        QSize size;
    } raMedia[] = {
        {ra + QStringLiteral("Named_Boxarts/Tom _ Jerry_ The \"Movie\".png"), {60, 80}},
        {ra + QStringLiteral("Named_Snaps/Tom _ Jerry_ The \"Movie\".png"), {64, 48}},
        {ra + QStringLiteral("Named_Boxarts/Ну, погоди!.png"), {30, 40}},
    };
    // Loading as PNG checks the conversion from the stored JPEG, and the size shows which source
    // was used.
    for (const auto &m : raMedia) {
        QImage img;
        ASSERT_TRUE(img.load(m.file, "PNG")) << m.file.toStdString();
        EXPECT_EQ(img.size(), m.size) << m.file.toStdString();
    }
    // The whole thumbnail tree is compared, folders included, so any extra file fails the test.
    EXPECT_EQ(Tree(ra), (QStringList{QStringLiteral("Named_Boxarts"), QStringLiteral("Named_Boxarts/Tom _ Jerry_ The \"Movie\".png"),
                                     QStringLiteral("Named_Boxarts/Ну, погоди!.png"), QStringLiteral("Named_Snaps"),
                                     QStringLiteral("Named_Snaps/Tom _ Jerry_ The \"Movie\".png")}));
}

TEST_F(ExportTest, CopiesAndLinksLandInTheExportFolderAndListsPointThere)
{
    // Both modes run in one test. The export folder is cleared between them so the second run
    // cannot pass on the first run's files.
    for (const TExportGames games : {TExportGames::Copy, TExportGames::Link}) {
        SCOPED_TRACE(int(games));
        QDir(out).removeRecursively();
        Run(games);
        const QString roms = out + QStringLiteral("/ROMs/");
        const QString tom = roms + QStringLiteral("nes/") + kTom + QStringLiteral(".7z");
        const QString cue = roms + QStringLiteral("psx/") + kFinal + QStringLiteral("/Disc 1/game.cue");
        EXPECT_EQ(ReadAll(tom), "7z:" + kTom.toUtf8());
        EXPECT_EQ(ReadAll(cue), "FILE \"game.bin\" BINARY");
        // Link mode makes each archive a symbolic link; Copy makes a plain file with the same
        // bytes.
        EXPECT_EQ(QFileInfo(tom).isSymLink(), games == TExportGames::Link);
        // A disc folder is linked as one folder, not file by file.
        EXPECT_EQ(QFileInfo(roms + QStringLiteral("psx/") + kFinal).isSymLink(), games == TExportGames::Link);

        QString error;
        const QJsonObject lpl = ReadPlaylist(out + QStringLiteral("/RetroArch/playlists/") + kNesList + QStringLiteral(".lpl"), error);
        QStringList paths;
        for (const QJsonValue &v : lpl.value(QStringLiteral("items")).toArray())
            paths << v.toObject().value(QStringLiteral("path")).toString();
        paths.sort();
        QStringList want;
        for (const QString &n : {kContra, kTom, kNu})
            want << QFileInfo(out).canonicalFilePath() + QStringLiteral("/ROMs/nes/") + n + QStringLiteral(".7z");
        EXPECT_EQ(paths, want);
        TGames psx;
        ASSERT_TRUE(ParseGamelist(EsList("psx"), psx));
        // Gamelist paths stay relative, so they are the same in both modes.
        EXPECT_EQ(psx.keys(), QStringList{QStringLiteral("./Final Game/Disc 1/game.cue")});
    }
    // the collection itself is untouched
    EXPECT_EQ(ReadAll(Collection::Roms7z(NES) + kTom + QStringLiteral(".7z")), "7z:" + kTom.toUtf8());
}

TEST_F(ExportTest, NothingIsWrittenOutsideTheChosenFolder)
{
    // A link in the export folder that leads out of it, where the copies would go, and a
    // gamelist.xml that does not parse: neither is followed nor replaced.
    const QString outside = AppDir + QStringLiteral("outside");
    QDir().mkpath(outside);
    QDir().mkpath(out + QStringLiteral("/ROMs"));
    // ROMs/nes is a link to a folder outside the export. A Copy export into it must neither follow
    // it nor write through it.
    ASSERT_TRUE(QFile::link(outside, out + QStringLiteral("/ROMs/nes")));
    // The game element is never closed, so this list does not parse and must stay byte for byte as
    // written.
    const QByteArray broken = "<gameList><game><path>./x</path></gameList>";
    Collection::Write(EsList("psx"), broken);

    // everything of the program folder but the export folder
    const auto rest = [] {
        QStringList files = Tree(AppDir);
        files.removeIf([](const QString &f) { return f == QLatin1String("export") || f.startsWith(QLatin1String("export/")); });
        return files;
    };
    const QStringList before = rest();
    // InPlace and Copy both run against the same prepared link and broken list.
    for (const TExportGames games : {TExportGames::InPlace, TExportGames::Copy}) {
        SCOPED_TRACE(int(games));
        const TExportResult r = Run(games);
        EXPECT_EQ(rest(), before);
        EXPECT_TRUE(Tree(outside).isEmpty());
        EXPECT_EQ(ReadAll(EsList("psx")), broken);
        // The foreign archive beside the folder the Escape title would name is left as it was.
        EXPECT_EQ(ReadAll(AppDir + QStringLiteral("ROMs7z/Escape.7z")), "not ours");
        const QString report = r.report.join(QLatin1Char('\n'));
        // The list that was not replaced is reported by its file name.
        EXPECT_TRUE(report.contains(QStringLiteral("gamelist.xml"))) << report.toStdString();
        EXPECT_TRUE(report.contains(kEscape)) << report.toStdString();
        // whatever the "../Escape" title would have become is nowhere
        for (const QString &f : Tree(AppDir))
            EXPECT_FALSE(f.contains(QStringLiteral("Escape")) && !f.endsWith(QStringLiteral("ROMs7z/Escape.7z"))
                         && !f.endsWith(QStringLiteral(" Escape.jpg")))
                << f.toStdString();
    }
}

TEST_F(ExportTest, StopDuringACopyLeavesNoPartOfTheFile)
{
    // big enough for a copy of several pieces: the stop comes after the first
    Collection::Write(Collection::Roms7z(NES) + kContra + QStringLiteral(".7z"), QByteArray(3 << 20, 'c'));
    TExportOptions o;
    o.folder = out;
    o.platforms = {NES};
    o.games = TExportGames::Copy;
    int calls = 0;
    // The progress callback gets the current title. The second call for Contra raises the global
    // StopFlag, during that title's copy.
    const TExportResult r = ExportCollection(o, [&](int, int, const QString &title) {
        if (title == kContra && ++calls == 2)
            StopFlag = true;
    });
    // StopFlag is global, so it is read and then cleared at once, leaving later tests to start
    // with it unset.
    const bool stopped = StopFlag;
    StopFlag = false;
    EXPECT_TRUE(stopped);
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(calls, 2);
    // The ROMs tree holds the nes folder and nothing inside it.
    EXPECT_EQ(Tree(out + QStringLiteral("/ROMs")), QStringList{QStringLiteral("nes")}); // no part, no temporary
    // A stopped export writes neither the playlist nor the gamelist.
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/RetroArch/playlists/") + kNesList + QStringLiteral(".lpl")));
    EXPECT_FALSE(QFileInfo::exists(EsList("nes")));
    // The report carries the stop message.
    EXPECT_TRUE(r.report.join(QLatin1Char('\n')).contains(QStringLiteral("Экспорт остановлен")));
}

// The window: the export is opened from the maintenance menu by clicks, its form filled by
// clicks, the folder chosen through the replaceable folder question.
TEST_F(ExportTest, WindowExportsFromTheMaintenanceMenu)
{
    // Marks the first pass, when no earlier folder can be prefilled.
    bool first = true;
    // Two window sizes run in turn. The second pass also checks that the folder chosen in the
    // first is offered again.
    for (const QSize size : {QSize(1600, 750), QSize(1920, 1200)}) {
        SCOPED_TRACE(size.width());
        QDir(out).removeRecursively();
        c.messages.clear();
        QStringList folderCaptions;
        // Replaces the folder question to record its caption and answer out. The previous asker is
        // kept for restoring.
        const FolderAsker oldFolder = SetFolderAsker([&](const QString &caption, const QString &) {
            folderCaptions << caption;
            return out;
        });
        int forms = 0;
        QString prefilled;
        // Drives the dialog by clicks instead of running it modally, and returns the dialog's
        // result.
        const FormRunner oldRunner = SetFormRunner([&](QDialog &d) {
            ++forms;
            d.show();
            if (auto *edit = d.findChild<QLineEdit *>(QStringLiteral("edtExportDir")))
                prefilled = edit->text();
            auto *ok = d.findChild<QPushButton *>(QStringLiteral("btnExportOK"));
            auto *nes = d.findChild<QCheckBox *>(QStringLiteral("chkExportNES"));
            auto *dir = d.findChild<QPushButton *>(QStringLiteral("btnExportDir"));
            auto *ra = d.findChild<QCheckBox *>(QStringLiteral("chkExportRetroArch"));
            // A missing control rejects the form, so no export runs and the checks below fail.
            if (!ok || !nes || !dir || !ra)
                return int(QDialog::Rejected);
            QTest::mouseClick(ok, Qt::LeftButton); // nothing chosen yet: the form says so and stays
            EXPECT_FALSE(d.isHidden());
            // Clicked 4 pixels from the left edge at mid-height, which lands on the box itself.
            QTest::mouseClick(nes, Qt::LeftButton, {}, QPoint(4, nes->height() / 2));
            // RetroArch is expected to start ticked, so this click turns it off.
            QTest::mouseClick(ra, Qt::LeftButton, {}, QPoint(4, ra->height() / 2)); // ES-DE only
            // The folder button goes through the replaced asker, which fills the edit with out.
            QTest::mouseClick(dir, Qt::LeftButton);
            EXPECT_EQ(d.findChild<QLineEdit *>(QStringLiteral("edtExportDir"))->text(), out);
            QTest::mouseClick(ok, Qt::LeftButton);
            return d.result();
        });

        // A real main window is built, and MainForm points at it while the menu is driven.
        TMainForm form;
        MainForm = &form;
        form.resize(size);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto *button = form.findChild<QToolButton *>(QStringLiteral("btnMaint"));
        ASSERT_TRUE(button);
        // to the database page by a click on its tab, then the button and the menu entry
        const bool clicked = testsupport::ClickMenuEntry(button, QStringLiteral("miExport"));
        // Globals are restored before the outcome checks, so a failing ASSERT below does not leave
        // them pointing at this pass's locals.
        MainForm = nullptr;
        SetFormRunner(oldRunner);
        SetFolderAsker(oldFolder);

        ASSERT_TRUE(clicked);
        EXPECT_EQ(forms, 1);
        // The folder question was asked once, with the caption "Папка экспорта".
        EXPECT_EQ(folderCaptions, QStringList{QStringLiteral("Папка экспорта")});
        // Two messages: the complaint from the first OK click and the summary after the export.
        ASSERT_EQ(c.messages.size(), 2u);
        // the first time the folder is missing; later the last one is offered, the systems are not
        if (!first)
            EXPECT_EQ(prefilled, out);
        // With an empty folder field the complaint is about the folder; with a prefilled one it is
        // about the systems, which are not remembered.
        EXPECT_EQ(c.messages[0].text, prefilled.isEmpty() ? QStringLiteral("Выберите папку для экспорта.")
                                                          : QStringLiteral("Отметьте хотя бы одну систему."));
        first = false;
        // Three games and three pictures: only NES was ticked, Escape and Missing are left out,
        // and ES-DE alone gets Tom's two pictures and Nu's cover.
        EXPECT_TRUE(c.messages[1].text.startsWith(QStringLiteral("Экспорт завершён. Игр: 3, картинок: 3")))
            << c.messages[1].text.toStdString();
        TGames games;
        ASSERT_TRUE(ParseGamelist(EsList("nes"), games));
        EXPECT_EQ(games.size(), 3);
        EXPECT_FALSE(QFileInfo::exists(EsList("psx")));                   // not ticked
        EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("/RetroArch"))); // unticked
        // A text file at the export root is written even with RetroArch off.
        EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("/vantorel-export.txt")));
    }
}

} // namespace
