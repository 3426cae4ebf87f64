// Putting an update in place in a laid-out temporary program folder.
#include "../archive/ArchiveFixtures.h"
#include "update/Signature.h"
#include "update/UpdateInstall.h"

#include <QRandomGenerator>

namespace {

// The fixture lays out a program folder inside a fresh temporary directory for each test. The key
// pair is new for each test, and Request hands over its public key. The sql field collects every
// statement passed to runSql.
class Install : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString app, program, archive;
    Ed25519KeyPair key = GenerateEd25519KeyPair();
    QStringList sql;

    void SetUp() override
    {
        // app ends in '/', so program, archive and the DB file are joined to it directly, and
        // programDir gets this trailing-slash form.
        app = dir.filePath("app") + '/';
        program = app + "Vantorel";
        archive = app + "TEMP/update1.17.7z";
        fixtures::WriteFile(program, "old program");
        fixtures::WriteFile(app + "DB/GAMES.DB", "catalog");
        QDir().mkpath(app + "TEMP");
    }
    void Sign(const QByteArray &privateKey)
    {
        // The signature covers version "1.17" and the archive, so this must run once the archive
        // is final; the tampered case appends a byte afterwards and expects a refusal.
        fixtures::WriteFile(archive + ".sig", Ed25519Sign(privateKey, UpdateSignedMessage("1.17", archive)));
    }
    UpdateInstall Request()
    {
        UpdateInstall u;
        u.archive = archive;
        u.signature = archive + ".sig";
        u.version = "1.17";
        u.publicKey = key.publicKey;
        u.programDir = app;
        u.programFile = program;
        // Statements are only recorded here and never run, so tests compare exactly what the
        // install handed over and in which order.
        u.runSql = [this](const QString &s) { sql << s; };
        return u;
    }
    QByteArray Read(const QString &f)
    {
        QFile file(f);
        // A missing file reads as an empty array, which never equals any of the expected contents.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The program folder as it was before the update (the archive and its signature aside).
    void ExpectUntouched()
    {
        // Files lists paths relative to app. The archive and signature the test wrote itself are
        // dropped, so only the laid-out files remain to compare.
        QStringList files = fixtures::Files(app);
        files.removeAll("TEMP/update1.17.7z");
        files.removeAll("TEMP/update1.17.7z.sig");
        EXPECT_EQ(files, QStringList({"DB/GAMES.DB", "Vantorel"}));
        EXPECT_EQ(Read(program), "old program");
        EXPECT_TRUE(sql.isEmpty());
    }
};

TEST_F(Install, ASignedUpdateReplacesTheProgramAndHandsOverItsSql)
{
    // update.sql mixes "\r\n" and "\n" endings and contains a doubled quote. The test expects one
    // statement per line, with the endings stripped and the quote left as written.
    ASSERT_TRUE(fixtures::MakeRaw(archive, {{"Vantorel", "new program"},
                                            {"SKINS/New.qss", "QWidget {}"},
                                            {"TEMP/update.sql", "UPDATE games SET year = '1991';\r\nDELETE FROM games WHERE id = 'it''s';\n"}}));
    Sign(key.privateKey);
    // The -1 starting values show whether progress was called at all; at the end done must equal
    // total, and total must be positive.
    qint64 lastDone = -1, lastTotal = -1;
    UpdateInstall u = Request();
    u.progress = [&](qint64 d, qint64 t) { lastDone = d; lastTotal = t; };
    EXPECT_EQ(InstallUpdate(u), 0);
    EXPECT_EQ(Read(program), "new program");
    // The replaced program is kept as TEMP/Vantorel.old, next to the archive.
    EXPECT_EQ(Read(app + "TEMP/Vantorel.old"), "old program");
    EXPECT_EQ(Read(app + "SKINS/New.qss"), "QWidget {}");
    EXPECT_EQ(sql, QStringList({"UPDATE games SET year = '1991';", "DELETE FROM games WHERE id = 'it''s';"}));
    EXPECT_EQ(lastDone, lastTotal);
    EXPECT_GT(lastTotal, 0);
}

TEST_F(Install, RefusedUpdatesChangeNothing)
{
    const Ed25519KeyPair stranger = GenerateEd25519KeyPair();
    struct Case {
        const char *what;
        std::vector<fixtures::RawEntry> members;
        int sign; // 0 none, 1 release key, 2 another key, 3 release key then the archive changed
    } cases[] = {
        {"unsigned", {{"Vantorel", "new program"}}, 0},
        {"signed by another key", {{"Vantorel", "new program"}}, 2},
        {"tampered after signing", {{"Vantorel", "new program"}}, 3},
        {"a member climbing out", {{"Vantorel", "new program"}, {"../outside.txt", "x"}}, 1},
        {"an absolute member", {{"/tmp/vantorel-update-abs.txt", "x"}}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no archive and no signature, so nothing carries over from the
        // previous case.
        QFile::remove(archive);
        QFile::remove(archive + ".sig");
        ASSERT_TRUE(fixtures::MakeRaw(archive, c.members));
        if (c.sign == 1 || c.sign == 3)
            Sign(key.privateKey);
        if (c.sign == 2)
            Sign(stranger.privateKey);
        if (c.sign == 3) {
            QFile a(archive);
            ASSERT_TRUE(a.open(QIODevice::Append));
            a.write("!");
        }
        EXPECT_THROW(InstallUpdate(Request()), EUpdateRefused);
        // A refusal must leave the folder exactly as laid out, with no SQL handed over.
        ExpectUntouched();
        // Members that climb out of the folder or carry absolute paths must not be written
        // anywhere, not just within app.
        EXPECT_FALSE(QFileInfo::exists(dir.filePath("outside.txt")));
        EXPECT_FALSE(QFileInfo::exists("/tmp/vantorel-update-abs.txt"));
    }
}

TEST_F(Install, AProgramThatCannotBeMovedAsideGivesCode4AndNothingUnpacked)
{
    // An earlier Vantorel.old already occupies the name the program would be moved to. Code 4 is
    // expected, that file stays as it was, and update.sql is never unpacked or run.
    fixtures::WriteFile(app + "TEMP/Vantorel.old", "an earlier one");
    ASSERT_TRUE(fixtures::MakeRaw(archive, {{"Vantorel", "new program"}, {"TEMP/update.sql", "DELETE FROM games;\n"}}));
    Sign(key.privateKey);
    EXPECT_EQ(InstallUpdate(Request()), 4);
    EXPECT_EQ(Read(program), "old program");
    EXPECT_EQ(Read(app + "TEMP/Vantorel.old"), "an earlier one");
    EXPECT_FALSE(QFileInfo::exists(app + "TEMP/update.sql"));
    EXPECT_TRUE(sql.isEmpty());
}

TEST_F(Install, ADamagedArchiveLeavesTheOldProgramToStart)
{
    QByteArray big(200000, '\0'); // incompressible, so the damage below hits packed data only
    // A fixed seed makes the same bytes on every run, so the 4000 bytes overwritten from offset
    // 100 always land in the same packed data.
    QRandomGenerator gen(17);
    for (char &b : big)
        b = char(gen.generate());
    ASSERT_TRUE(fixtures::MakeRaw(archive, {{"Vantorel", big}}));
    {
        QFile a(archive); // damage the packed data, keep the directory readable
        ASSERT_TRUE(a.open(QIODevice::ReadWrite));
        a.seek(100);
        a.write(QByteArray(4000, '\x5a'));
    }
    Sign(key.privateKey);
    // Unpacking fails with EVantorel. The old program still starts, and no Vantorel.old is left
    // behind.
    EXPECT_THROW(InstallUpdate(Request()), EVantorel);
    EXPECT_EQ(Read(program), "old program");
    EXPECT_FALSE(QFileInfo::exists(app + "TEMP/Vantorel.old"));
}

} // namespace
