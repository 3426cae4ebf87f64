// Verification of titles against DAT files by size and CRC-32, without unpacking.
#include "../sync/CollectionFixture.h"
#include "DatFixtures.h"
#include "sync/Sync.h"
#include "verify/DatRename.h"
#include "verify/DatVerify.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <string>

using fixtures::Collection;
using namespace datfix;

namespace {
// Platform numbers as the collection and the catalog use them; the games_dat queries below filter
// on platform = 2 for SNES.
constexpr int SNES = 2, PSX = 8;

QByteArray Bytes(char fill, int n, const char *tag)
{
    // The tag prefix keeps every constant's bytes distinct, for example Bytes('a', 600, "alpha")
    // is 605 bytes, so each CRC picks out one rom.
    return QByteArray(tag) + QByteArray(n, fill);
}

// kGamma serves both the parent and the clone in Sample, and kNever is the bytes of the nodump
// rom, which no DAT line carries a crc for.
const QByteArray kAlpha = Bytes('a', 600, "alpha"), kBeta1 = Bytes('b', 700, "beta1"), kBeta2 = Bytes('c', 300, "beta2"),
                 kBad = Bytes('d', 400, "bad"), kGamma = Bytes('g', 500, "gamma"), kDelta = Bytes('e', 200, "delta"),
                 kTrack1 = Bytes('1', 900, "track1"), kTrack2 = Bytes('2', 900, "track2"), kCue = Bytes('q', 90, "cue"),
                 kNever = Bytes('n', 100, "never");

// Quotes, entities and apostrophes in names, a game of several roms, a bad dump, a clone that
// shares its parent's rom, a rom never dumped, a disc of three files.
Dat Sample()
{
    // The name's '&' and the apostrophe in "Kim's" exercise escaping in both forms. With eight
    // games, the reports later say "of 8".
    return Dat{QStringLiteral("Nintendo - Test & Co"), QStringLiteral("20260801"),
                {
                    {QStringLiteral("Alpha (USA)"), {}, {{QStringLiteral("Alpha (USA).sfc"), kAlpha, {}}}},
                    {QStringLiteral("Beta & Kim's Quest"), {},
                     {{QStringLiteral("beta-1.sfc"), kBeta1, {}}, {QStringLiteral("beta-2.sfc"), kBeta2, {}}}},
                    {QStringLiteral("Broken (Japan)"), {}, {{QStringLiteral("broken.sfc"), kBad, QStringLiteral("baddump")}}},
                    {QStringLiteral("Gamma (USA)"), {}, {{QStringLiteral("gamma.sfc"), kGamma, {}}}},
                    {QStringLiteral("Gamma (Europe)"), QStringLiteral("Gamma (USA)"), {{QStringLiteral("gamma.sfc"), kGamma, {}}}},
                    {QStringLiteral("Delta: Chapter 2"), {},
                     {{QStringLiteral("delta.sfc"), kDelta, {}}, {QStringLiteral("extra.sfc"), kNever, QStringLiteral("nodump")}}},
                    {QStringLiteral("Disc Game (Europe)"), {},
                     {{QStringLiteral("Disc Game (Track 1).bin"), kTrack1, {}},
                      {QStringLiteral("Disc Game (Track 2).bin"), kTrack2, {}},
                      {QStringLiteral("Disc Game.cue"), kCue, {}}}},
                    {QStringLiteral("Nobody Has Me"), {}, {{QStringLiteral("none.sfc"), Bytes('z', 50, "none"), {}}}},
                }};
}

TVerifyFile F(const char *name, const QByteArray &data)
{
    // Gives a file as an archive directory would describe it: a name, a size and a known CRC-32.
    return TVerifyFile{QString::fromUtf8(name), data.size(), Crc(data)};
}

struct Expect {
    const char *title;
    TDatState state;
    const char *game;
};

TEST(DatVerdicts, BothFormsGiveOneVerdictPerTitleAndTheGamesMissing)
{
    // Changing byte 10 keeps the size but changes the CRC, so this track does not match while the
    // other two files of the disc do.
    QByteArray changedTrack = kTrack2;
    changedTrack[10] = 'X';
    const std::vector<TVerifyTitle> titles = {
        {1, QStringLiteral("Alpha (USA)"), true, {F("Alpha (USA).sfc", kAlpha)}},
        // the right bytes under other names, inside and outside
        {2, QStringLiteral("alpha copy"), true, {F("whatever.bin", kAlpha)}},
        {3, QStringLiteral("Beta & Kim's Quest"), true, {F("b2.sfc", kBeta2), F("b1.sfc", kBeta1)}},
        {4, QStringLiteral("Beta half"), true, {F("b1.sfc", kBeta1)}},
        // one right file and one the DAT does not know
        {5, QStringLiteral("Beta plus"), true, {F("b1.sfc", kBeta1), F("b2.sfc", kBeta2), F("hack.ips", kNever)}},
        {6, QStringLiteral("Broken"), true, {F("broken.sfc", kBad)}},
        // parent before clone, unless the title bears the clone's name
        {7, QStringLiteral("Gamma"), true, {F("g.sfc", kGamma)}},
        {8, QStringLiteral("Gamma (Europe)"), true, {F("g.sfc", kGamma)}},
        // the file system's form of a name with ':'; the "nodump" rom is not asked for
        {9, QStringLiteral("Delta  Chapter 2"), true, {F("delta.sfc", kDelta)}},
        // a disc of three files, one differing
        {10, QStringLiteral("Disc Game (Europe)"), true,
         {F("Disc Game (Track 1).bin", kTrack1), F("Disc Game (Track 2).bin", changedTrack), F("Disc Game.cue", kCue)}},
        // no CRC-32 known, a size that differs, nothing at all
        {11, QStringLiteral("No Crc"), true, {TVerifyFile{QStringLiteral("alpha.sfc"), kAlpha.size(), std::nullopt}}},
        {12, QStringLiteral("Wrong Size"), true, {TVerifyFile{QStringLiteral("a.sfc"), kAlpha.size() + 1, Crc(kAlpha)}}},
        {13, QStringLiteral("Empty"), false, {}},
        // the collection's own note does not count against a title
        {14, QStringLiteral("Delta: Chapter 2"), true, {F("delta.sfc", kDelta), F("version.nfo", "1990\nSomeone")}},
    };
    // One entry per title, in the same order as titles; a verdict is checked against titles[i], so
    // JudgeTitles must keep that order.
    const Expect expected[] = {
        {"Alpha (USA)", TDatState::Verified, "Alpha (USA)"},
        {"alpha copy", TDatState::VerifiedRenamed, "Alpha (USA)"},
        {"Beta & Kim's Quest", TDatState::Verified, "Beta & Kim's Quest"},
        {"Beta half", TDatState::Partial, "Beta & Kim's Quest"},
        {"Beta plus", TDatState::Partial, "Beta & Kim's Quest"},
        {"Broken", TDatState::BadDump, "Broken (Japan)"},
        {"Gamma", TDatState::VerifiedRenamed, "Gamma (USA)"},
        {"Gamma (Europe)", TDatState::Verified, "Gamma (Europe)"},
        {"Delta  Chapter 2", TDatState::Verified, "Delta: Chapter 2"},
        {"Disc Game (Europe)", TDatState::Partial, "Disc Game (Europe)"},
        {"No Crc", TDatState::Unknown, ""},
        {"Wrong Size", TDatState::Unknown, ""},
        {"Empty", TDatState::Unknown, ""},
        {"Delta: Chapter 2", TDatState::Verified, "Delta: Chapter 2"},
    };
    const Dat d = Sample();
    // Both forms come from the same Dat and must give identical verdicts and the same missing
    // list.
    for (const auto &[form, text] : {std::pair{"text", ClrMamePro(d)}, std::pair{"xml", Logiqx(d)}}) {
        SCOPED_TRACE(form);
        TDatIndex index;
        std::optional<TDatReadError> error;
        // On failure, error is filled in, and its text is printed with the assertion.
        ASSERT_TRUE(index.AddText(text.toStdString(), QStringLiteral("sample.dat"), error)) << error->Text().toStdString();
        ASSERT_EQ(index.Dats().size(), 1u);
        EXPECT_EQ(index.Dats()[0].name, QStringLiteral("Nintendo - Test & Co"));
        EXPECT_EQ(index.Dats()[0].version, QStringLiteral("20260801"));

        const std::vector<TDatVerdict> v = JudgeTitles(index, titles);
        ASSERT_EQ(v.size(), std::size(expected));
        for (size_t i = 0; i < v.size(); ++i) {
            SCOPED_TRACE(expected[i].title);
            // "Gamma" matches the parent's rom under another name, giving VerifiedRenamed to
            // "Gamma (USA)". "Gamma (Europe)" bears the clone's name, so it is Verified as the
            // clone.
            EXPECT_EQ(v[i].id, titles[i].id);
            EXPECT_EQ(int(v[i].state), int(expected[i].state));
            EXPECT_EQ(v[i].datGame, QString::fromUtf8(expected[i].game));
        }
        // a clone had through its parent's rom is still missing by its own name; partly known
        // games are not had
        EXPECT_EQ(MissingGames(index, v),
                  (QStringList{QStringLiteral("Disc Game (Europe)"), QStringLiteral("Nobody Has Me")}));
    }
}

// A collection synced from real archives, two DATs for the platform, one of them malformed.
class DatCheckRunTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each archive is packed for real and then synced, so verdicts come from the CRCs in the
        // archives' directories.
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("Alpha (USA).7z"), {{QStringLiteral("Alpha (USA).sfc"), kAlpha}});
        // the right bytes under another name, outside and inside
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("my gamma.7z"), {{QStringLiteral("gamma-dump.bin"), kGamma}});
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("beta.7z"),
               {{QStringLiteral("1.sfc"), kBeta1}, {QStringLiteral("2.sfc"), kBeta2}});
        c.Pack(Collection::Roms7z(SNES) + QStringLiteral("delta.7z"), {{QStringLiteral("d.sfc"), kDelta}});
        // right bytes, but the directory stores no CRC-32: nothing can be said of them
        Collection::Write(Collection::Roms7z(SNES) + QStringLiteral("Bare.7z"),
                          SevenZipWithoutCrc(QStringLiteral("Alpha (USA).sfc"), kAlpha));
        // The sync is expected to report 6 for SNES. Later, games_dat holds 5 SNES rows, one per
        // archive written here.
        ASSERT_EQ(Sync7z(SNES), 6);

        good = AppDir + QStringLiteral("dats/good.xml");
        bad = AppDir + QStringLiteral("dats/broken.dat");
        Collection::Write(good, Logiqx(Sample()));
        Collection::Write(bad, "clrmamepro ( name \"Broken list\" )\n"
                               "game ( name \"Alpha (USA)\"\n"
                               "\trom ( name \"a.sfc\" size 10 crc 1234567 )\n"
                               ")\n");
    }
    QString State(const QString &title)
    {
        // Joins each stored verdict to its title through id_z7 and returns "state|game", or "none"
        // when the title has no stored verdict.
        TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT d.state || '|' || IFNULL(d.dat_game,'') FROM games_dat d "
                                                         "JOIN games_7z t ON t.id = d.id_z7 WHERE t.name = ?"),
                                          {title});
        return t.Eof() ? QStringLiteral("none") : t.FieldAsString(0);
    }
    // Builds the same "state|game" string from an expected verdict; for example Verified with
    // "Alpha (USA)" gives the enum's number, then '|', then the name.
    static QString S(TDatState s, const char *game) { return QString::number(int(s)) + QLatin1Char('|') + QString::fromUtf8(game); }
    // The platform's pictures, IMAGES/SNES/<cover>.jpg and IMAGES/SNES/SCR/<shot>.jpg
    static QString Images() { return AppDir + QStringLiteral("IMAGES/SNES/"); }
    // Each picture's content names the path it was first written to, so a Read after a rename
    // shows which file ended up where.
    static void Picture(const char *path) { Collection::Write(Images() + QString::fromUtf8(path), QByteArray("picture of ") + path); }
    static QByteArray Read(const QString &path)
    {
        QFile f(path);
        // Reads as "(missing)" when absent, which no picture's content can equal.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(missing)");
    }
    static QStringList Pictures()
    {
        QStringList out;
        // The paths are made relative to IMAGES/SNES/ and sorted, so two listings compare equal
        // exactly when the same files are there.
        QDirIterator it(Images(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            out << QDir(Images()).relativeFilePath(it.next());
        out.sort();
        return out;
    }

    Collection c;
    QString good, bad;
};

TEST_F(DatCheckRunTest, VerdictsStoredReportWrittenAndTheMalformedDatToldWithItsLine)
{
    std::atomic_bool stop{false};
    // The malformed DAT comes first, and good.xml is still read after it; only good.xml counts
    // among the DATs used.
    const TDatPlatformResult r = RunDatCheck(SNES, {bad, good}, {}, &stop);
    ASSERT_EQ(r.errors.size(), 1u);
    EXPECT_EQ(r.errors[0].file, bad);
    EXPECT_EQ(r.errors[0].line, 3);
    EXPECT_NE(r.errors[0].reason.indexOf(QStringLiteral("crc")), -1) << r.errors[0].reason.toStdString();
    ASSERT_EQ(r.dats.size(), 1u);
    EXPECT_EQ(r.dats[0].file, good);

    EXPECT_EQ(State(QStringLiteral("Alpha (USA)")), S(TDatState::Verified, "Alpha (USA)"));
    EXPECT_EQ(State(QStringLiteral("my gamma")), S(TDatState::VerifiedRenamed, "Gamma (USA)"));
    // Matching is by bytes, so the inner file names "1.sfc" and "2.sfc" do not matter. The title's
    // own name differs from the game's, which makes it VerifiedRenamed.
    EXPECT_EQ(State(QStringLiteral("beta")), S(TDatState::VerifiedRenamed, "Beta & Kim's Quest"));
    EXPECT_EQ(State(QStringLiteral("delta")), S(TDatState::VerifiedRenamed, "Delta: Chapter 2"));
    // Bare holds Alpha's bytes, but its directory stores no CRC-32, so nothing can be said of it.
    EXPECT_EQ(State(QStringLiteral("Bare")), S(TDatState::Unknown, ""));
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_dat WHERE platform = 2")), 5);

    QFile report(r.report);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << r.report.toStdString();
    const QString text = QString::fromUtf8(report.readAll());
    EXPECT_EQ(r.report, AppDir + QStringLiteral("LOG/SNESDat.txt"));
    EXPECT_TRUE(text.startsWith(QStringLiteral("DAT: Nintendo - Test & Co (20260801) good.xml, 8 games\n")))
        << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("DAT not read: ") + bad + QStringLiteral(":3: ")), -1);
    // Alpha, Gamma (USA), Beta and Delta are had, which gives 4 of 8. Gamma (Europe) stays missing
    // because only its parent's name was matched, and Broken (Japan) is missing because no archive
    // holds its bytes.
    for (const char *part : {" You have 4 of 8 known Nintendo - Test & Co games (V20260801)\n\nAlpha (USA)\n",
                             " You are missing 4 of 8 known Nintendo - Test & Co games (V20260801)\n\n"
                             "Broken (Japan)\nGamma (Europe)\nDisc Game (Europe)\nNobody Has Me\n",
                             "Unknown: 1 titles match no game of the DAT\n\nBare\n",
                             "\nmy gamma -> Gamma (USA)\n"})
        EXPECT_NE(text.indexOf(QString::fromUtf8(part)), -1) << part << "\n" << text.toStdString();

    // a disc title synced from its archive: game folder of three files, one of them not the DAT's
    QByteArray changed = kTrack2;
    // Byte 20 of track 2 is changed, so "Disc Game (Europe)" is Partial, while "Disc whole", with
    // all three files inside a game folder, is VerifiedRenamed.
    changed[20] = 'X';
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Disc Game (Europe).7z"),
           {{QStringLiteral("Disc Game/Disc Game (Track 1).bin"), kTrack1},
            {QStringLiteral("Disc Game/Disc Game (Track 2).bin"), changed},
            {QStringLiteral("Disc Game/Disc Game.cue"), kCue}});
    c.Pack(Collection::Roms7z(PSX) + QStringLiteral("Disc whole.7z"),
           {{QStringLiteral("Disc Game/Disc Game (Track 1).bin"), kTrack1},
            {QStringLiteral("Disc Game/Disc Game (Track 2).bin"), kTrack2},
            {QStringLiteral("Disc Game/Disc Game.cue"), kCue}});
    ASSERT_EQ(Sync7z(PSX), 2);
    const TDatPlatformResult disc = RunDatCheck(PSX, {good}, {}, &stop);
    EXPECT_TRUE(disc.errors.empty());
    EXPECT_EQ(State(QStringLiteral("Disc Game (Europe)")), S(TDatState::Partial, "Disc Game (Europe)"));
    EXPECT_EQ(State(QStringLiteral("Disc whole")), S(TDatState::VerifiedRenamed, "Disc Game (Europe)"));

    // a stopped run leaves what the last one stored
    GamesDB.ExecSQL(QStringLiteral("UPDATE games_dat SET state = 0"));
    stop = true;
    EXPECT_TRUE(RunDatCheck(SNES, {good}, {}, &stop).stopped);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_dat WHERE state = 0")), 7);
}

TEST_F(DatCheckRunTest, RenameNeverReplacesCleansWhatTheFileSystemCannotHoldAndIsUndoneFromItsLog)
{
    ASSERT_TRUE(RunDatCheck(SNES, {good}, {}, nullptr).errors.empty());
    // "beta" would become the name of a file that is already there
    const QString dir = Collection::Roms7z(SNES);
    // Another file already holds beta's DAT name; a rename never replaces it, so beta is the one
    // refused.
    Collection::Write(dir + QStringLiteral("Beta & Kim's Quest.7z"), "someone else's file");
    // pictures go with their titles; "my gammas" is another title, "beta" stays where it is
    for (const char *p : {"my gamma.jpg", "SCR/my gamma_0.jpg", "SCR/my gamma_1.jpg", "SCR/delta_0.jpg", "beta.jpg",
                          "SCR/my gammas_0.jpg"})
        Picture(p);
    const QStringList before = Pictures();

    const TDatRenameResult r = RenameToDat(SNES, AppDir);
    // Two titles are renamed: my gamma becomes "Gamma (USA)", and delta becomes "Delta  Chapter
    // 2", the ':' giving way, which is the one name cleaned.
    EXPECT_EQ(r.renamed, 2);
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(r.cleaned, 1);
    QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha (USA).7z"), QStringLiteral("Bare.7z"),
                                  QStringLiteral("Beta & Kim's Quest.7z"), QStringLiteral("Delta  Chapter 2.7z"),
                                  QStringLiteral("Gamma (USA).7z"), QStringLiteral("beta.7z")}));
    QFile other(dir + QStringLiteral("Beta & Kim's Quest.7z"));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), QByteArray("someone else's file"));
    // Once renamed, a title's name matches its game, so the stored verdict becomes Verified.
    EXPECT_EQ(State(QStringLiteral("Gamma (USA)")), S(TDatState::Verified, "Gamma (USA)"));
    EXPECT_EQ(State(QStringLiteral("Delta  Chapter 2")), S(TDatState::Verified, "Delta: Chapter 2"));
    EXPECT_EQ(State(QStringLiteral("beta")), S(TDatState::VerifiedRenamed, "Beta & Kim's Quest"));

    QFile log(r.log);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(log.readAll());
    // The log holds tab-separated lines; a cleaned name is recorded with both the DAT's name and
    // the name given on disk.
    EXPECT_NE(text.indexOf(QStringLiteral("\nCLEANED\t")), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("\tDelta: Chapter 2\tDelta  Chapter 2\n")), -1) << text.toStdString();
    EXPECT_NE(text.indexOf(QStringLiteral("\nREFUSED\t")), -1) << text.toStdString();
    EXPECT_EQ(LastDatRenameLog(SNES, AppDir), r.log);
    EXPECT_EQ(Pictures(), (QStringList{QStringLiteral("Gamma (USA).jpg"), QStringLiteral("SCR/Delta  Chapter 2_0.jpg"),
                                       QStringLiteral("SCR/Gamma (USA)_0.jpg"), QStringLiteral("SCR/Gamma (USA)_1.jpg"),
                                       QStringLiteral("SCR/my gammas_0.jpg"), QStringLiteral("beta.jpg")}));
    // The content proves that my gamma's shot _1 became Gamma (USA)'s _1, keeping its number.
    EXPECT_EQ(Read(Images() + QStringLiteral("SCR/Gamma (USA)_1.jpg")), QByteArray("picture of SCR/my gamma_1.jpg"));

    // a second verification sees the renamed titles under their DAT names
    RunDatCheck(SNES, {good}, {}, nullptr);
    EXPECT_EQ(State(QStringLiteral("Gamma (USA)")), S(TDatState::Verified, "Gamma (USA)"));

    // The undo reads the log back, restores both archive names, the catalog names and the
    // pictures, and the stored verdicts return to VerifiedRenamed.
    const TDatRenameResult u = UndoDatRename(r.log, AppDir);
    EXPECT_EQ(u.renamed, 2);
    EXPECT_TRUE(u.problems.isEmpty()) << u.problems.join(QLatin1Char('\n')).toStdString();
    names = QDir(dir).entryList(QDir::Files, QDir::Name);
    EXPECT_EQ(names, (QStringList{QStringLiteral("Alpha (USA).7z"), QStringLiteral("Bare.7z"),
                                  QStringLiteral("Beta & Kim's Quest.7z"), QStringLiteral("beta.7z"),
                                  QStringLiteral("delta.7z"), QStringLiteral("my gamma.7z")}));
    EXPECT_EQ(State(QStringLiteral("my gamma")), S(TDatState::VerifiedRenamed, "Gamma (USA)"));
    EXPECT_EQ(State(QStringLiteral("delta")), S(TDatState::VerifiedRenamed, "Delta: Chapter 2"));
    // No catalog row may keep a new name after the undo.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE name IN ('Gamma (USA)','Delta  Chapter 2')")), 0);
    EXPECT_EQ(Pictures(), before);
    EXPECT_EQ(Read(Images() + QStringLiteral("SCR/my gamma_1.jpg")), QByteArray("picture of SCR/my gamma_1.jpg"));
    // a second undo finds nothing left to undo
    EXPECT_EQ(UndoDatRename(r.log, AppDir).renamed, 0);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), names);
    EXPECT_EQ(Pictures(), before);
    // a log whose names lead out of the platform's folder moves nothing
    for (const char *line : {"RENAME\t1\tnew\t../../escape\n", "RENAME\t1\t../../escape\tnew\n",
                             "RENAME\t1\tSCR/new\tescape\n"}) {
        const QString forged = AppDir + QStringLiteral("LOG/forged.log");
        QFile out(forged);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // A forged log starts with the same PLATFORM line that real logs begin with, so the undo
        // gets as far as reading the RENAME line.
        out.write(QByteArray("PLATFORM\t") + QByteArray::number(SNES) + "\n" + line);
        out.close();
        QFile::remove(AppDir + QStringLiteral("escape.7z"));
        ASSERT_TRUE(QFile(AppDir + QStringLiteral("escape.7z")).open(QIODevice::WriteOnly));
        const TDatRenameResult forgedUndo = UndoDatRename(forged, AppDir);
        EXPECT_EQ(forgedUndo.renamed, 0) << line;
        EXPECT_FALSE(forgedUndo.problems.isEmpty()) << line;
        EXPECT_TRUE(QFile::exists(AppDir + QStringLiteral("escape.7z"))) << line;
        EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), names) << line;
    }
    // and a sync finds every title's archive where the catalog says it is: nothing new, nothing gone
    const qint64 ids = Collection::Count(QStringLiteral("SELECT SUM(id) FROM games_7z"));
    Sync7z(SNES);
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT SUM(id) FROM games_7z")), ids);
}

// A log of the run's name is already there (a second run in the same millisecond, as a rename
// right after an undo can be): the run takes the next free name instead of refusing to start.
TEST_F(DatCheckRunTest, RenameStartsWhenItsLogNameIsTaken)
{
    ASSERT_TRUE(RunDatCheck(SNES, {good}, {}, nullptr).errors.empty());
    QDir().mkpath(AppDir + QStringLiteral("LOG"));
    const QDateTime now = QDateTime::currentDateTime();
    // One name per millisecond for the next five seconds, in the same format as the run's log
    // name, so the run's first choice is always taken.
    for (int ms = 0; ms < 5000; ++ms) // every name the clock can give while this test runs
        Collection::Write(AppDir + QStringLiteral("LOG/DatRename-SNES-")
                              + now.addMSecs(ms).toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral(".log"),
                          "an earlier run");
    const TDatRenameResult r = RenameToDat(SNES, AppDir);
    EXPECT_TRUE(r.problems.isEmpty()) << r.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_GT(r.renamed, 0);
    // The run falls back to a name ending in "_02.log" and still writes a full log, which then
    // undoes the same number of renames.
    ASSERT_TRUE(r.log.endsWith(QStringLiteral("_02.log"))) << r.log.toStdString();
    EXPECT_TRUE(Read(r.log).startsWith("PLATFORM\t")) << Read(r.log).toStdString();
    EXPECT_EQ(UndoDatRename(r.log, AppDir).renamed, r.renamed);
}

// A picture under the new name is never replaced: that title keeps its name. And when the
// catalog refuses a new name, every archive and picture moved so far goes back.
TEST_F(DatCheckRunTest, RenameNeverMixesPicturesAndPutsThemBackWhenTheCatalogFails)
{
    ASSERT_TRUE(RunDatCheck(SNES, {good}, {}, nullptr).errors.empty());
    const QString dir = Collection::Roms7z(SNES);
    // "SCR/Gamma (USA)_3.jpg" already exists under gamma's new name, so gamma is refused;
    // delta.jpg moves with delta.
    for (const char *p : {"my gamma.jpg", "SCR/my gamma_0.jpg", "SCR/Gamma (USA)_3.jpg", "delta.jpg"})
        Picture(p);

    const TDatRenameResult r = RenameToDat(SNES, AppDir);
    EXPECT_EQ(r.renamed, 2); // beta and delta
    EXPECT_EQ(r.refused, 1);
    EXPECT_EQ(r.cleaned, 1); // delta's; gamma's refused name is no name cleaned
    EXPECT_EQ(Pictures(), (QStringList{QStringLiteral("Delta  Chapter 2.jpg"), QStringLiteral("SCR/Gamma (USA)_3.jpg"),
                                       QStringLiteral("SCR/my gamma_0.jpg"), QStringLiteral("my gamma.jpg")}));
    EXPECT_EQ(Read(Images() + QStringLiteral("SCR/Gamma (USA)_3.jpg")), QByteArray("picture of SCR/Gamma (USA)_3.jpg"));
    EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("my gamma.7z")));
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("Gamma (USA).7z")));
    EXPECT_EQ(State(QStringLiteral("my gamma")), S(TDatState::VerifiedRenamed, "Gamma (USA)"));
    // The log records the refusal with its reason, and the problems carry the message shown to the
    // user.
    EXPECT_NE(Read(r.log).indexOf("\tmy gamma\tGamma (USA)\tpictures of the new name exist\n"), -1) << Read(r.log).toStdString();
    EXPECT_NE(r.problems.join(QLatin1Char('\n')).indexOf(QStringLiteral("картинки с таким именем уже есть")), -1);
    ASSERT_EQ(UndoDatRename(r.log, AppDir).renamed, 2);

    // now the way is clear, but the catalog refuses the last title's new name
    QFile::remove(Images() + QStringLiteral("SCR/Gamma (USA)_3.jpg"));
    // The trigger aborts only the catalog update to "Gamma (USA)". The archive and pictures may
    // already have moved by then, and everything moved so far must be put back.
    GamesDB.ExecSQL(QStringLiteral("CREATE TRIGGER refuse_gamma BEFORE UPDATE OF name ON games_7z "
                                   "WHEN NEW.name = 'Gamma (USA)' BEGIN SELECT RAISE(ABORT, 'catalog refused'); END"));
    const QStringList pictures = Pictures(), archives = QDir(dir).entryList(QDir::Files, QDir::Name);
    const QString titles = Collection::Column(QStringLiteral("SELECT name FROM games_7z ORDER BY id")).join(QLatin1Char('|'));
    const TDatRenameResult failed = RenameToDat(SNES, AppDir);
    // The trigger is dropped straight after the run, so later catalog writes in this test are not
    // refused.
    GamesDB.ExecSQL(QStringLiteral("DROP TRIGGER refuse_gamma"));
    EXPECT_EQ(failed.renamed, 0);
    EXPECT_EQ(failed.cleaned, 0);
    EXPECT_NE(failed.problems.join(QLatin1Char('\n')).indexOf(QStringLiteral("catalog refused")), -1)
        << failed.problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(Pictures(), pictures);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), archives);
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT name FROM games_7z ORDER BY id")).join(QLatin1Char('|')), titles);
    // everything was taken back at once: its log leaves nothing to undo
    EXPECT_EQ(UndoDatRename(failed.log, AppDir).renamed, 0);
    EXPECT_EQ(Pictures(), pictures);
    EXPECT_EQ(QDir(dir).entryList(QDir::Files, QDir::Name), archives);
}

} // namespace
