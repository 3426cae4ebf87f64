/*
 * Drives the catalog sync end to end. A Collection fixture writes archives and title folders under
 * each platform's ROM folders. Sync7z and SyncDir then read them into two tables: games_7z, with
 * one row per title and [7z] telling an archive from a folder, and games, with member rows tied to
 * a title by id_z7. Each test checks those rows with plain SQL. In every case checked here, the
 * value a sync returns matches the member rows it writes, so an unchanged pass returns 0. Message
 * boxes are recorded in c.messages, and prompts are answered with c.answer.
 */
#include "CollectionFixture.h"
#include "sync/Sync.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "nes/NesHeader.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QProgressBar>
#include <QLabel>
#include <sqlite3.h>
#include <string>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
constexpr int NES = 1, SNES = 2, GEN = 6, PSX = 8, C64 = 21, DOS = 24;

// Lists a title's members as name=size pairs sorted by name and joined by commas, for example
// a.sfc=100,b.sfc=200, so one string comparison checks both names and sizes.
QString Members(qint64 id)
{
    return Collection::Column(QStringLiteral("SELECT name || '=' || size FROM games WHERE id_z7 = %1 ORDER BY name").arg(id))
        .join(QLatin1Char(','));
}

// Finds a title by its name and [7z] flag (1 for an archive title, 0 for a folder title, as the
// tests pass it). The name goes through QuotedStr so quotes in it survive, and -1 comes back when
// no row matches.
qint64 TitleId(const QString &name, int packed)
{
    return GamesDB.GetInt64(QStringLiteral("SELECT id FROM games_7z WHERE name = %1 AND [7z] = %2")
                                .arg(QuotedStr(name))
                                .arg(packed),
                            -1);
}

// Each test gets a fresh Collection c; its messages and answer fields record the message boxes the
// code under test raises and the reply given to them.
class SyncTest : public ::testing::Test {
protected:
    Collection c;
};

TEST_F(SyncTest, NewArchiveBecomesOneTitleAndASecondSyncInsertsNothing)
{
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Alpha.7z"),
           {{QStringLiteral("a.sfc"), QByteArray(100, 'a')},
            {QStringLiteral("b.sfc"), QByteArray(200, 'b')},
            {QStringLiteral("c.txt"), QByteArray(3, 'c')}});
    // Every file of the archive becomes a member, the .txt one included, and each gets info '0'.
    EXPECT_EQ(Sync7z(SNES), 3);
    const qint64 id = TitleId(QStringLiteral("Alpha"), 1);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Members(id), QStringLiteral("a.sfc=100,b.sfc=200,c.txt=3"));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games WHERE info = '0' AND [7z] = 1")), 3);
    // Count reads a single value, here the title's size rather than a count; it must equal the
    // archive file's size on disk.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT size FROM games_7z WHERE id = %1").arg(id)),
              QFileInfo(Collection::Roms7z(SNES) + QStringLiteral("Alpha.7z")).size());

    // Nothing changed on disk, so the second pass writes no row and the tables keep one title and
    // three members.
    EXPECT_EQ(Sync7z(SNES), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 1);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 3);
}

TEST_F(SyncTest, RemovedArchiveLosesItsTitleAndRenamedOneGetsANewId)
{
    const QString dir = Collection::Roms7z(SNES);
    c.Pack(dir + QStringLiteral("Gone.7z"), {{QStringLiteral("g.sfc"), QByteArray(10, 'g')}});
    c.Pack(dir + QStringLiteral("Old.7z"), {{QStringLiteral("o.sfc"), QByteArray(20, 'o')}});
    c.Pack(dir + QStringLiteral("Stays.7z"), {{QStringLiteral("s.sfc"), QByteArray(30, 's')}});
    ASSERT_EQ(Sync7z(SNES), 3);
    const qint64 oldId = TitleId(QStringLiteral("Old"), 1);
    const qint64 staysId = TitleId(QStringLiteral("Stays"), 1);

    // One archive goes away and another only changes its name.
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("Gone.7z")));
    ASSERT_TRUE(QFile::rename(dir + QStringLiteral("Old.7z"), dir + QStringLiteral("New.7z")));
    EXPECT_EQ(Sync7z(SNES), 1);
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games_7z ORDER BY name")),
              (QStringList{QStringLiteral("New"), QStringLiteral("Stays")}));
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games ORDER BY name")),
              (QStringList{QStringLiteral("o.sfc"), QStringLiteral("s.sfc")}));
    const qint64 newId = TitleId(QStringLiteral("New"), 1);
    // The renamed archive is inserted as a new title, so its id is above every earlier one, while
    // the unchanged title keeps its id.
    EXPECT_GT(newId, qMax(oldId, staysId));
    EXPECT_EQ(TitleId(QStringLiteral("Stays"), 1), staysId);
}

TEST_F(SyncTest, FolderTitleFollowsItsFilesButKeepsItsFirstSize)
{
    const QString t = Collection::Roms(SNES) + QStringLiteral("Game/");
    Collection::Write(t + QStringLiteral("a.sfc"), QByteArray(100, 'a'));
    Collection::Write(t + QStringLiteral("b.sfc"), QByteArray(50, 'b'));
    EXPECT_EQ(SyncDir(SNES), 2);
    const qint64 id = TitleId(QStringLiteral("Game"), 0);
    ASSERT_GT(id, 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games WHERE [7z] = 0")), 2);

    // One file is added and one removed; the member rows follow, and SyncDir returns 1 for the
    // single new row.
    Collection::Write(t + QStringLiteral("c.sfc"), QByteArray(70, 'c'));
    ASSERT_TRUE(QFile::remove(t + QStringLiteral("a.sfc")));
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_EQ(Members(id), QStringLiteral("b.sfc=50,c.sfc=70"));
    // 150 is a.sfc plus b.sfc from the first pass. The files now sum to 50 + 70 = 120, so the
    // title size is not recomputed when its members change.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT size FROM games_7z WHERE id = %1").arg(id)), 150);

    // With the folder gone, its title and all its member rows are dropped and nothing is written.
    ASSERT_TRUE(QDir(t).removeRecursively());
    EXPECT_EQ(SyncDir(SNES), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 0);
}

TEST_F(SyncTest, FilesWhoseNamesDifferOnlyInCaseAreOneMember)
{
    const QString t = Collection::Roms(SNES) + QStringLiteral("Game/");
    Collection::Write(t + QStringLiteral("a.sfc"), QByteArray(10, 'a'));
    Collection::Write(t + QStringLiteral("A.SFC"), QByteArray(20, 'A'));
    // Both spellings yield one member row, and the second pass returning 0 shows the pair is not
    // taken for a change on each pass.
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_EQ(SyncDir(SNES), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 1);
}

TEST_F(SyncTest, EmptyFolderZeroByteFileAndLooseFileCreateNothing)
{
    const QString r = Collection::Roms(SNES);
    QDir().mkpath(r + QStringLiteral("Empty/Sub"));
    Collection::Write(r + QStringLiteral("Loose.sfc"), QByteArray(10, 'l'));
    Collection::Write(r + QStringLiteral("Game/zero.sfc"), QByteArray());
    Collection::Write(r + QStringLiteral("Game/one.sfc"), QByteArray(1, '1'));
    // Only Game becomes a title. Empty holds no file at any depth, Loose.sfc lies directly in the
    // ROM folder rather than in a title folder, and zero.sfc gets no member row because it has no
    // bytes.
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games_7z")), QStringList{QStringLiteral("Game")});
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games")), QStringList{QStringLiteral("one.sfc")});
}

TEST_F(SyncTest, DiscPlatformRecordsGameFoldersWithSummedSizes)
{
    // Folder title: a game folder and a loose text file end as one member.
    const QString t = Collection::Roms(PSX) + QStringLiteral("Title/");
    Collection::Write(t + QStringLiteral("Disc 1/game.bin"), QByteArray(300, 'b'));
    Collection::Write(t + QStringLiteral("Disc 1/game.cue"), QByteArray(20, 'c'));
    Collection::Write(t + QStringLiteral("readme.txt"), QByteArray(5, 'r'));
    SyncDir(PSX);
    // On a disc platform the member is the game folder, sized as the sum of its files: 300 + 20 =
    // 320. The readme.txt at the title's top level leaves no row.
    EXPECT_EQ(Members(TitleId(QStringLiteral("Title"), 0)), QStringLiteral("Disc 1=320"));

    // Archive title: members are the folders, top-level files form the member with an empty name.
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Packed.7z"),
           {{QStringLiteral("CD1/a.bin"), QByteArray(100, 'a')},
            {QStringLiteral("CD1/a.cue"), QByteArray(10, 'c')},
            {QStringLiteral("CD2/b.bin"), QByteArray(200, 'b')},
            {QStringLiteral("info.txt"), QByteArray(7, 'i')}});
    EXPECT_EQ(Sync7z(PSX), 3);
    // In an archive, the top-level info.txt forms the member with an empty name, which sorts first
    // as =7; CD1 is 100 + 10 = 110. The LocalDB temp table must be empty once the pass ends.
    EXPECT_EQ(Members(TitleId(QStringLiteral("Packed"), 1)), QStringLiteral("=7,CD1=110,CD2=200"));
    EXPECT_EQ(LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM temp")), 0);
}

TEST_F(SyncTest, DosKeepsConfigurationFilesOnlyInFolderTitles)
{
    const std::vector<std::pair<QString, QByteArray>> files = {{QStringLiteral("GAME.EXE"), QByteArray(10, 'e')},
                                                               {QStringLiteral("game.cfg"), QByteArray(10, 'c')},
                                                               {QStringLiteral("data.dat"), QByteArray(10, 'd')},
                                                               {QStringLiteral("NOEXT"), QByteArray(10, 'n')}};
    c.Pack(Collection::Roms7z(DOS) + QStringLiteral("Packed.7z"), files);
    for (const auto &[name, data] : files)
        Collection::Write(Collection::Roms(DOS) + QStringLiteral("Folder/") + name, data);
    Sync7z(DOS);
    SyncDir(DOS);
    // From the archive only GAME.EXE is kept, while the folder title also keeps game.cfg. data.dat
    // and NOEXT are dropped in both.
    EXPECT_EQ(Members(TitleId(QStringLiteral("Packed"), 1)), QStringLiteral("GAME.EXE=10"));
    EXPECT_EQ(Members(TitleId(QStringLiteral("Folder"), 0)), QStringLiteral("GAME.EXE=10,game.cfg=10"));
}

TEST(ParseVersionNfo, PublishedAndProgrammerLines)
{
    struct Case {
        QStringList lines;
        const char *year, *publisher;
    };
    const Case cases[] = {
        {{QStringLiteral("Published:         19?? (unknown)"), QStringLiteral("Programmer:        John Smith")}, "",
         "John Smith"},
        {{QStringLiteral("Published:         1986 Ocean Software"), QStringLiteral("Programmer:        (UNKNOWN)")},
         "1986", "Ocean Software"},
        {{QStringLiteral("Published:         1984 Firebird"), QStringLiteral("Programmer:        A. Coder")}, "1984",
         "Firebird / A. Coder"},
        {{QStringLiteral("Published:         ???? Someone"), QStringLiteral("Published:         1990 Later")}, "1990",
         "Later"},
        {{QStringLiteral("Title: nothing here")}, "", ""},
    };
    for (const Case &k : cases) {
        const TVersionNfo v = ParseVersionNfo(k.lines);
        EXPECT_EQ(v.year, QString::fromUtf8(k.year)) << k.lines.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(v.publisher, QString::fromUtf8(k.publisher)) << k.lines.join(QLatin1Char('|')).toStdString();
    }
}

TEST_F(SyncTest, C64VersionNfoFillsYearAndPublisherFromArchiveAndFolder)
{
    const QByteArray nfo = "Name:              Game\r\n"
                           "Published:         19?? (unknown)\r\n"
                           "Programmer:        Jane Doe\r\n";
    // The archive's note has an upper-case name and CRLF line ends, while the folder's note is
    // lower case with LF ends; both must be read.
    c.Pack(Collection::Roms7z(C64) + QStringLiteral("Packed.7z"),
           {{QStringLiteral("game.d64"), QByteArray(64, 'd')}, {QStringLiteral("VERSION.NFO"), nfo}});
    Collection::Write(Collection::Roms(C64) + QStringLiteral("Folder/game.prg"), QByteArray(8, 'p'));
    Collection::Write(Collection::Roms(C64) + QStringLiteral("Folder/version.nfo"),
                      "Published:         1987 Thalamus\nProgrammer:        (unknown)\n");
    Sync7z(C64);
    SyncDir(C64);
    TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name,year,publisher FROM games_7z ORDER BY name"));
    ASSERT_EQ(t.Count(), 2);
    // Sorted by name, Folder comes first with 1987 and Thalamus, its unknown programmer adding
    // nothing. Packed has no year and takes the programmer as its publisher.
    EXPECT_EQ(t.FieldAsString(0), QStringLiteral("Folder"));
    EXPECT_EQ(t.FieldAsString(1), QStringLiteral("1987"));
    EXPECT_EQ(t.FieldAsString(2), QStringLiteral("Thalamus"));
    t.Next();
    EXPECT_EQ(t.FieldAsString(1), QString());
    EXPECT_EQ(t.FieldAsString(2), QStringLiteral("Jane Doe"));
    // The note stays a member of its title (the lists hide it elsewhere).
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games WHERE LOWER(name) = 'version.nfo'")), 2);
}

TEST_F(SyncTest, NesMembersCarryTheirHeaderInfoAndTempIsLeftEmpty)
{
    const QByteArray img = fixtures::INes(4, 2, 1);
    c.Pack(Collection::Roms7z(NES) + QStringLiteral("Packed.7z"), {{QStringLiteral("sub/game.nes"), img}});
    Collection::Write(Collection::Roms(NES) + QStringLiteral("Folder/game.nes"), img);
    EXPECT_EQ(Sync7z(NES), 1);
    EXPECT_EQ(SyncDir(NES), 1);
    // NesInfoBytes computes the expected info value from the same image; the archive member and
    // the folder member must both carry it.
    const QString want = NesInfoBytes(img);
    ASSERT_FALSE(want.isEmpty());
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT info FROM games ORDER BY [7z]")), (QStringList{want, want}));
    // The archive member sub/game.nes is stored with its folder separator removed, as subgame.nes,
    // and no extracted copy stays under TEMP.
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games WHERE [7z] = 1")),
              QStringList{QStringLiteral("subgame.nes")});
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/sub/game.nes")));
}

TEST_F(SyncTest, QuotesCyrillicAndEmojiInNamesSyncAndAreFoundAgain)
{
    // The title holds a quote, Cyrillic, an emoji and SQL-like text; the writes and TitleId's
    // quoted lookup must both keep it intact.
    const QString title = QStringLiteral("Don't Ёжик 🎮 '; DROP TABLE games; --");
    const QString member = QStringLiteral("it's файл 😀.sfc");
    c.Pack(Collection::Roms7z(SNES) + title + QStringLiteral(".7z"), {{member, QByteArray(9, 'x')}});
    Collection::Write(Collection::Roms(SNES) + title + QLatin1Char('/') + member, QByteArray(9, 'x'));
    EXPECT_EQ(Sync7z(SNES), 1);
    EXPECT_EQ(SyncDir(SNES), 1);
    EXPECT_GT(TitleId(title, 1), 0);
    EXPECT_GT(TitleId(title, 0), 0);
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT DISTINCT name FROM games")), QStringList{member});
    // Nothing changes on the next pass: the lookups find both again.
    EXPECT_EQ(Sync7z(SNES) + SyncDir(SNES), 0);
    // Two member rows, one under the archive title and one under the folder title, both with the
    // same name.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 2);
}

// Every archive title of the catalog has member rows.
void ExpectNoTitleWithoutMembers()
{
    // The NOT EXISTS subquery lists each games_7z row that has no member row; the list must be
    // empty.
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games_7z WHERE NOT EXISTS "
                                                "(SELECT 1 FROM games WHERE id_z7 = games_7z.id)")),
              QStringList());
}

// Installs a progress sink for one test and puts the old one back.
class ProgressSink {
public:
    // SetSyncProgress returns the sink it replaces. Keeping it lets the destructor put it back
    // when the scope ends, so later tests don't get this callback.
    explicit ProgressSink(TSyncProgress p) : old_(SetSyncProgress(std::move(p))) {}
    ~ProgressSink() { SetSyncProgress(old_); }

private:
    TSyncProgress old_;
};

TEST_F(SyncTest, StopWhileAnArchiveIsReadLeavesNoTitleWithoutMembersAndTheNextSyncCompletes)
{
    struct Case {
        int platform;
        int stopAt; // archives done when the stop is pressed
    };
    // Each case stops a pass over six archives once stopAt of them are done: 0 stops inside the
    // first archive, 3 stops midway, and PSX and NES run the same check under their own member
    // rules.
    for (const Case k : {Case{SNES, 0}, Case{SNES, 3}, Case{PSX, 2}, Case{NES, 1}}) {
        SCOPED_TRACE(SysCode(k.platform).toStdString() + " stop at " + std::to_string(k.stopAt));
        // The tables and the archive folder are emptied so that each case starts from nothing.
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z"));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games"));
        const QString dir = Collection::Roms7z(k.platform);
        QDir(dir).removeRecursively();
        for (int i = 0; i < 6; ++i)
            c.Pack(dir + QStringLiteral("Game %1.7z").arg(i),
                   {{QStringLiteral("d/a%1.bin").arg(i), fixtures::INes(0, 1, 1)},
                    {QStringLiteral("d/b%1.bin").arg(i), QByteArray(50 + i, 'b')}});
        {
            // The stop is pressed while the next archive is being read.
            ProgressSink sink([&](int done, int, const QString &file) {
                // done equal to stopAt together with a file name means the next archive is being
                // read; that archive's rows must not be kept.
                if (done == k.stopAt && !file.isEmpty())
                    StopFlag = true;
            });
            Sync7z(k.platform);
        }
        EXPECT_TRUE(c.messages.empty());
        // Exactly stopAt titles exist, each with members: the archive being read when the stop
        // came leaves no half-written title.
        EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), k.stopAt);
        ExpectNoTitleWithoutMembers();

        // StopFlag is global, so it is cleared before the full pass, which then brings the count
        // to all six.
        StopFlag = false;
        Sync7z(k.platform);
        EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 6);
        ExpectNoTitleWithoutMembers();
    }
}

TEST_F(SyncTest, TitleLeftWithoutMembersIsReadAgainUnderItsOwnId)
{
    const QString dir = Collection::Roms7z(SNES);
    c.Pack(dir + QStringLiteral("Orphan.7z"), {{QStringLiteral("o.sfc"), QByteArray(10, 'o')}});
    c.Pack(dir + QStringLiteral("Whole.7z"), {{QStringLiteral("w.sfc"), QByteArray(20, 'w')}});
    ASSERT_EQ(Sync7z(SNES), 2);
    const qint64 orphan = TitleId(QStringLiteral("Orphan"), 1);
    // What a stopped pass of an older version left behind.
    GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = %1").arg(orphan));

    // Only the orphaned title is read again, and its one member is written under its old id. Whole
    // is left alone, and a third pass finds nothing.
    EXPECT_EQ(Sync7z(SNES), 1);
    EXPECT_EQ(TitleId(QStringLiteral("Orphan"), 1), orphan);
    EXPECT_EQ(Members(orphan), QStringLiteral("o.sfc=10"));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 2);
    EXPECT_EQ(Sync7z(SNES), 0);
}

TEST_F(SyncTest, BrokenArchiveIsLoggedAndSkippedWhileThePassGoesOn)
{
    const QString dir = Collection::Roms7z(SNES);
    // This title's archive is deleted before the next pass, so that pass also has a removal to
    // make.
    c.Pack(dir + QStringLiteral("Removed later.7z"), {{QStringLiteral("r.sfc"), QByteArray(10, 'r')}});
    ASSERT_EQ(Sync7z(SNES), 1);
    ASSERT_TRUE(QFile::remove(dir + QStringLiteral("Removed later.7z")));

    for (int i = 0; i < 10; ++i)
        c.Pack(dir + QStringLiteral("Good %1.7z").arg(i),
               {{QStringLiteral("g%1.sfc").arg(i), QByteArray(10 + i, 'g')}, {QStringLiteral("g.txt"), "t"}});
    // A file with a .7z name made of the six bytes shown followed by 4096 generated bytes; the
    // pass must fail to read it as an archive.
    QByteArray junk("7z\xbc\xaf\x27\x1c", 6);
    for (int i = 0; i < 4096; ++i)
        junk.append(char((i * 7919 + 13) & 0xff));
    Collection::Write(dir + QStringLiteral("Broken Archive (U).7z"), junk);

    // Ten good archives with two members each give 20 rows. The removed title goes, and the broken
    // file gets no title.
    EXPECT_EQ(Sync7z(SNES), 20);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 10);
    EXPECT_EQ(TitleId(QStringLiteral("Removed later"), 1), -1);
    EXPECT_EQ(TitleId(QStringLiteral("Broken Archive (U)"), 1), -1);
    ExpectNoTitleWithoutMembers();
    // The failure is reported once, naming the file, both as a message and in the error log, and
    // no transaction is left open.
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("] Sync7z: Broken Archive (U).7z: ")))
        << c.messages[0].text.toStdString();
    EXPECT_TRUE(Collection::ErrorLog().contains(QStringLiteral("Sync7z: Broken Archive (U).7z: ")));
    EXPECT_FALSE(GamesDB.InTransaction());

    // Tried again at the next pass; the rest is known and stays.
    c.messages.clear();
    // The broken archive still has no title, so it is tried and reported again, while the ten
    // known titles are skipped.
    EXPECT_EQ(Sync7z(SNES), 0);
    EXPECT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 10);
}

TEST_F(SyncTest, LockedDatabaseIsReportedNotWaitedOnForever)
{
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Folder/f.sfc"), QByteArray(5, 'f'));
    // A second connection holds an exclusive lock on GAMES.DB, so SyncDir cannot write. It must
    // give up, return 0 and report one SyncDir message rather than block.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(QFile::encodeName(AppDir + QStringLiteral("DB/GAMES.DB")).constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(SyncDir(SNES), 0);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("SyncDir: "))) << c.messages[0].text.toStdString();
    // Once the lock is released, the same folder syncs normally.
    EXPECT_EQ(SyncDir(SNES), 1);
}

TEST_F(SyncTest, DeleteItemRemovesRowsAndOnRequestTheFiles)
{
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Packed.7z"), {{QStringLiteral("p.sfc"), QByteArray(10, 'p')}});
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Folder/f.sfc"), QByteArray(5, 'f'));
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Kept/k.sfc"), QByteArray(5, 'k'));
    Sync7z(SNES);
    SyncDir(SNES);
    // DeleteItem takes the row's id and archive flag, the caption, the platform and whether to
    // delete the files too. Packed and Folder lose their files, Kept keeps them, and every row
    // goes.
    DeleteItem({QString::number(TitleId(QStringLiteral("Packed"), 1)), true}, QStringLiteral("Packed"), SNES, true);
    DeleteItem({QString::number(TitleId(QStringLiteral("Folder"), 0)), false}, QStringLiteral("Folder"), SNES, true);
    DeleteItem({QString::number(TitleId(QStringLiteral("Kept"), 0)), false}, QStringLiteral("Kept"), SNES, false);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 0);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 0);
    EXPECT_FALSE(QFileInfo::exists(Collection::Roms7z(SNES) + QStringLiteral("Packed.7z")));
    EXPECT_FALSE(QFileInfo::exists(Collection::Roms(SNES) + QStringLiteral("Folder")));
    EXPECT_TRUE(QFileInfo::exists(Collection::Roms(SNES) + QStringLiteral("Kept/k.sfc")));
    EXPECT_TRUE(c.messages.empty());

    // A caption that climbs out of the platform folder deletes nothing on disk.
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Other/o.sfc"), QByteArray(5, 'o'));
    DeleteItem({QStringLiteral("1"), false}, QStringLiteral("../SNES"), SNES, true);
    EXPECT_TRUE(QFileInfo::exists(Collection::Roms(SNES) + QStringLiteral("Other/o.sfc")));
    ASSERT_EQ(c.messages.size(), 1u);
    // The refused deletion is reported as one DeleteItem message.
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("DeleteItem: ")));

    // a row whose record carries no number deletes nothing and says so in words
    c.messages.clear();
    DeleteItem({QStringLiteral("x"), false}, QStringLiteral("Kept"), SNES, true);
    EXPECT_TRUE(QFileInfo::exists(Collection::Roms(SNES) + QStringLiteral("Kept/k.sfc")));
    ASSERT_EQ(c.messages.size(), 1u);
    // The message says in Russian that the record number «x» is not an integer.
    EXPECT_TRUE(c.messages[0].text.endsWith(QStringLiteral("DeleteItem: Номер записи «x» не является целым числом")))
        << c.messages[0].text.toStdString();
}

TEST_F(SyncTest, SyncButtonWithNothingTickedOnlyAsks)
{
    TMainForm form;
    // MainForm points at this local form only while the button runs and is cleared before the form
    // goes out of scope.
    MainForm = &form;
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Folder/f.sfc"), QByteArray(5, 'f'));
    form.btnSyncClick();
    MainForm = nullptr;
    ASSERT_EQ(c.messages.size(), 1u);
    // With no platform ticked, the button only asks the user to choose systems and syncs nothing.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Выберите системы!"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Синхронизация"));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 0);
}

TEST_F(SyncTest, SyncButtonAsksThenSyncsTheTickedPlatformsAndListsThem)
{
    TMainForm form;
    MainForm = &form;
    // SNES is added to the platform list and selected so the list refresh after the sync has
    // titles to show. GEN gets files but is never ticked.
    AddPlatformEntry(form.cbbPlatform, SysName(SNES), SNES);
    form.cbbPlatform->setCurrentIndex(form.cbbPlatform->count() - 1);
    c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Packed.7z"),
           {{QStringLiteral("a.sfc"), QByteArray(10, 'a')}, {QStringLiteral("b.sfc"), QByteArray(10, 'b')}});
    Collection::Write(Collection::Roms(SNES) + QStringLiteral("Folder/f.sfc"), QByteArray(5, 'f'));
    c.Pack(Collection::Roms7z(GEN) + QStringLiteral("Not ticked.7z"), {{QStringLiteral("g.md"), QByteArray(10, 'g')}});
    auto *snes = form.findChild<QCheckBox *>(QStringLiteral("chkSysSNES"));
    auto *dc = form.findChild<QCheckBox *>(QStringLiteral("chkSysDC"));
    ASSERT_TRUE(snes && dc);

    dc->setChecked(true); // a platform with empty folders only
    form.btnSyncClick();
    ASSERT_EQ(c.messages.size(), 1u);
    // Only DC is ticked and its folders are empty, so the button reports empty ROM folders and
    // stops.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Папки с ромами пусты !!!"));

    snes->setChecked(true);
    c.messages.clear();
    // Answering No to the confirmation leaves the catalog untouched.
    c.answer = ID_NO;
    form.btnSyncClick();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Синхронизировать выбранные системы ?"));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 0);

    c.messages.clear();
    c.answer = ID_YES;
    form.btnSyncClick();
    QElapsedTimer t;
    t.start();
    // The title list is built after the sync without blocking the click. The loop pumps events
    // until ShowFilesRunning drops to 0 or 30 seconds pass.
    while (ShowFilesRunning > 0 && t.elapsed() < 30000)
        testsupport::WaitStep();
    MainForm = nullptr;
    ASSERT_EQ(c.messages.size(), 2u);
    // Three rows: two members of Packed.7z and one of Folder. DC adds nothing, and GEN is not
    // ticked.
    EXPECT_EQ(c.messages[1].text, QStringLiteral("Синхронизировано записей: 3"));
    EXPECT_EQ(c.messages[1].caption, QStringLiteral("Синхронизация завершена"));
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games_7z ORDER BY name")),
              (QStringList{QStringLiteral("Folder"), QStringLiteral("Packed")}));
    // Both SNES titles appear in the list model, and the Search button is enabled.
    EXPECT_EQ(form.gamesModel->rowCount(), 2);
    EXPECT_TRUE(form.btnSearch->isEnabled());
    // Sync and list build over: the second bar is empty and the big label has no step left on it.
    EXPECT_EQ(form.prbBar2->value(), form.prbBar2->minimum());
    EXPECT_GT(form.prbBar2->maximum(), form.prbBar2->minimum()); // not the busy bar
    EXPECT_EQ(form.lblInfo->text(), QString());
}

} // namespace
