/*
 * Tests the SQLite catalog layer. EnsureCatalogSchema gives each of the three catalog file kinds
 * its tables, columns and indexes, leaves existing tables as they are, and seeds a new local file
 * with one text per platform. LowerAZ is checked against the engine's LOWER so that lookups by
 * lowered name find their rows. TSQLiteDatabase and TSQLiteTable are exercised for cell reading,
 * end-of-result errors, engine error texts, transactions, a connection shared by two threads, and
 * files that cannot be opened. OpenCatalogs is checked to open the three global databases.
 */
#include "catalog/Catalog.h"
#include "Func.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

// Each test gets its own temporary folder, removed with the fixture, and path names a database
// file inside it.
class CatalogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // An ASSERT failing in SetUp skips the test body, so no test runs without its folder.
        ASSERT_TRUE(tmp.isValid());
        path = tmp.filePath(QStringLiteral("GAMES.DB"));
    }
    // Runs f and returns the EVantorel message, or an empty string when nothing was thrown; other
    // exception types pass through to the test.
    QString errorOf(const std::function<void()> &f)
    {
        try {
            f();
        } catch (const EVantorel &e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    }
    QTemporaryDir tmp;
    QString path;
};

QStringList Columns(TSQLiteDatabase &db, const QString &table)
{
    QStringList cols;
    TSQLiteTable t = db.GetTable(QStringLiteral("PRAGMA table_info(") + QuotedStr(table) + QStringLiteral(")"));
    for (; !t.Eof(); t.Next())
        cols << t.FieldAsString(1);
    return cols;
}

// Each table is checked in the file kind that must hold it. The columns are compared as one
// comma-joined string, so both the names and their order must match.
TEST_F(CatalogTest, FreshFilesGetEveryTableWithItsColumns)
{
    struct Case {
        CatalogFile file;
        const char *table;
        const char *columns;
    };
    const Case cases[] = {
        {CatalogFile::Games, "games_7z", "id,name,platform,year,publisher,size,7z"},
        {CatalogFile::Games, "games", "id_z7,name,platform,size,info,fav,7z,crc"},
        {CatalogFile::Games, "search_log", "txt,type,platform"},
        {CatalogFile::Games, "zx_temp", "name,year,publisher"},
        {CatalogFile::Secrets, "secrets", "id,name,platform,text"},
        {CatalogFile::Secrets, "gg_list", "id,name,platform,region,serial,crc"},
        {CatalogFile::Secrets, "gg_code", "id,id_gg,platform,name,format,hacker,info,code"},
        {CatalogFile::Local, "SysInfo", "pl,txt"},
        {CatalogFile::Local, "emuls", "name,platform"},
        {CatalogFile::Local, "local_db", "name,platform,year,publisher"},
        {CatalogFile::Local, "catalog", "id,name,platform,year,publisher"},
        {CatalogFile::Local, "cat_temp", "name,cname,year,publisher,region,productid,scrlink,genre,platform"},
        {CatalogFile::Local, "temp_advs", "num,title,region"},
        {CatalogFile::Local, "temp", "size,file"},
        {CatalogFile::Local, "mame", "id,name,cloneof,romof,description,year,manufacturer,bios,device,ex,size"},
        {CatalogFile::Local, "mame_files", "id_name,file,size,crc,test"},
        {CatalogFile::Local, "kestmerge", "arc,file,platform,ext"},
        {CatalogFile::Local, "compare", "file,md5"},
        {CatalogFile::Local, "cdvdrepack", "name,7z"},
    };
    // Each kind gets its own file, so a table created in the wrong kind would be missing from the
    // file checked here.
    TSQLiteDatabase games(tmp.filePath("G.DB")), secrets(tmp.filePath("S.DB")), local(tmp.filePath("L.DB"));
    EnsureCatalogSchema(games, CatalogFile::Games);
    EnsureCatalogSchema(secrets, CatalogFile::Secrets);
    EnsureCatalogSchema(local, CatalogFile::Local);
    for (const Case &c : cases) {
        TSQLiteDatabase &db = c.file == CatalogFile::Games ? games : c.file == CatalogFile::Secrets ? secrets : local;
        EXPECT_EQ(Columns(db, QString::fromUtf8(c.table)).join(','), QString::fromUtf8(c.columns)) << c.table;
    }
    // Nothing else: a table in the wrong file would be joined nowhere.
    EXPECT_FALSE(games.TableExists("mame"));
    EXPECT_FALSE(local.TableExists("games_7z"));
}

// Each lookup listed must be answered through an index or the rowid. EXPLAIN QUERY PLAN returns
// one row per step, with the detail text in column 3, and the rows are joined so any step can
// match. 'SCAN games' also catches 'SCAN games_7z'.
TEST_F(CatalogTest, LookupsUseIndexes)
{
    TSQLiteDatabase db(path);
    EnsureCatalogSchema(db, CatalogFile::Games);
    const QString queries[] = {
        "SELECT id FROM games_7z WHERE LOWER(name) = 'x' AND platform = 1 AND [7z] = 1",
        "SELECT id_z7 FROM games WHERE id_z7 = 5 AND platform = 1",
        "SELECT id_z7 FROM games WHERE platform = 3",
        "SELECT * FROM games_7z WHERE platform = 2 ORDER BY name",
        "SELECT txt FROM search_log WHERE platform = 2",
    };
    for (const QString &q : queries) {
        TSQLiteTable plan = db.GetTable("EXPLAIN QUERY PLAN " + q);
        QString detail;
        for (; !plan.Eof(); plan.Next())
            detail += plan.FieldAsString(3) + "; ";
        EXPECT_TRUE(detail.contains("USING INDEX") || detail.contains("USING INTEGER PRIMARY KEY")
                    || detail.contains("USING COVERING INDEX"))
            << qPrintable(q) << " -> " << qPrintable(detail);
        EXPECT_FALSE(detail.contains("SCAN games")) << qPrintable(q) << " -> " << qPrintable(detail);
    }
}

// Tables made beforehand keep their own columns and rows: games_7z keeps 'extra', and SysInfo
// keeps its single row instead of being filled with the platform texts. Both the Games and the
// Local kind are applied to the same file.
TEST_F(CatalogTest, ExistingTablesAreLeftAlone)
{
    {
        TSQLiteDatabase db(path);
        db.ExecSQL("CREATE TABLE games_7z (id INTEGER, name TEXT, platform INTEGER, extra TEXT)");
        db.ExecSQL("INSERT INTO games_7z VALUES (1, 'Kept', 2, 'x')");
        db.ExecSQL("CREATE TABLE SysInfo (pl INTEGER, txt TEXT)");
        db.ExecSQL("INSERT INTO SysInfo VALUES (1, 'own text')");
        EnsureCatalogSchema(db, CatalogFile::Games);
        EnsureCatalogSchema(db, CatalogFile::Local);
        EnsureCatalogSchema(db, CatalogFile::Local); // a second start adds nothing
    }
    TSQLiteDatabase db(path);
    EXPECT_EQ(Columns(db, "games_7z").join(','), "id,name,platform,extra");
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM games_7z WHERE name = 'Kept' AND extra = 'x'"), 1);
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM SysInfo"), 1);
    // Running Local twice must not duplicate emuls rows, so the count for a platform equals its
    // number of distinct names.
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM emuls WHERE platform = 1"),
              db.GetInt64("SELECT COUNT(DISTINCT name) FROM emuls WHERE platform = 1"));
    EXPECT_GT(db.GetInt64("SELECT COUNT(*) FROM emuls"), 0);
}

// A new local file gets exactly 24 SysInfo rows, one for each pl from 1 to 24, each text longer
// than 20 characters. A second call adds no rows.
TEST_F(CatalogTest, NewLocalFileDescribesEveryPlatform)
{
    TSQLiteDatabase db(path);
    EnsureCatalogSchema(db, CatalogFile::Local);
    EnsureCatalogSchema(db, CatalogFile::Local);
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM SysInfo"), 24);
    for (int pl = 1; pl <= 24; ++pl) {
        TSQLiteTable t = db.GetTable("SELECT txt FROM SysInfo WHERE pl = " + QString::number(pl));
        ASSERT_EQ(t.Count(), 1) << pl;
        EXPECT_GT(t.FieldAsString(0).size(), 20) << pl;
    }
    // Stored as UTF-8 and read back intact.
    EXPECT_TRUE(db.GetTable("SELECT txt FROM SysInfo WHERE pl = 8").FieldAsString(0).startsWith("SONY PlayStation — "));
}

// QuotedStr must double every apostrophe for the literal to survive. The lookup lowers the name
// with LowerAZ to match LOWER(name) in SQL, and the non-ASCII É must pass through both unchanged.
TEST_F(CatalogTest, ApostropheNameIsStoredAndFound)
{
    TSQLiteDatabase db(path);
    EnsureCatalogSchema(db, CatalogFile::Games);
    const QString name = QStringLiteral("Don't Pull ('Quote'') Édition");
    db.ExecSQL("INSERT INTO games_7z(id,name,platform,size)VALUES(" + QString::number(1) + "," + QuotedStr(name) + ","
               + QString::number(12) + "," + QString::number(1234) + ")");
    TSQLiteTable t = db.GetTable("SELECT id,name FROM games_7z WHERE LOWER(name) = " + QuotedStr(LowerAZ(name))
                                 + " AND platform = 12");
    ASSERT_EQ(t.Count(), 1);
    EXPECT_EQ(t.FieldAsString(1), name);
    // The same value through a bound parameter.
    EXPECT_EQ(db.GetInt64("SELECT id FROM games_7z WHERE name = ?", -1, {name}), 1);
}

// SQLite's built-in LOWER folds only ASCII letters, and LowerAZ must fold exactly the same so that
// a lowered search string equals LOWER(name). A fully lowercased Unicode string therefore finds
// nothing.
TEST_F(CatalogTest, LowerFoldsOnlyAtoZ)
{
    TSQLiteDatabase db(path);
    EnsureCatalogSchema(db, CatalogFile::Games);
    db.ExecSQL("INSERT INTO games_7z(id,name,platform)VALUES(1,'Zelda',1)");
    db.ExecSQL("INSERT INTO games_7z(id,name,platform)VALUES(2,'ÜBER МАРИО',1)");
    auto found = [&](const QString &lowered) {
        return db.GetInt64("SELECT COUNT(*) FROM games_7z WHERE LOWER(name) = " + QuotedStr(lowered));
    };
    EXPECT_EQ(found(LowerAZ("ZELDA")), 1);
    EXPECT_EQ(found(QStringLiteral("über марио")), 0); // non-ASCII capitals do not fold
    EXPECT_EQ(found(LowerAZ("ÜBER МАРИО")), 1);        // the program's folding agrees with the engine's
    EXPECT_EQ(LowerAZ("ÜBER МАРИО"), QStringLiteral("Über МАРИО"));

    const QString samples[] = {"ABCXYZ", "Straße ÄÖÜ", "ЁЖИК в ТУМАНЕ", "Mixed 123 [7z]", "ǅ ǈ İ"};
    // Each sample is lowered by the engine through a bound parameter and also by LowerAZ; the two
    // must agree character for character.
    for (const QString &s : samples)
        EXPECT_EQ(db.GetTable("SELECT LOWER(?)", {s}).FieldAsString(0), LowerAZ(s)) << qPrintable(s);
}

// The 7z column defaults to 1 when an insert leaves it out, and an explicit 0 is kept; games
// behaves the same. The brackets are needed because the column name starts with a digit.
TEST_F(CatalogTest, RowsWithout7zArePacked)
{
    TSQLiteDatabase db(path);
    EnsureCatalogSchema(db, CatalogFile::Games);
    db.ExecSQL("INSERT INTO games_7z(id,name,platform,size)VALUES(1,'A',1,10)");
    db.ExecSQL("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(2,'B',1,10,0)");
    db.ExecSQL("INSERT INTO games(id_z7,name,platform,size,info)VALUES(1,'a.nes',1,10,'0')");
    EXPECT_EQ(db.GetInt64("SELECT [7z] FROM games_7z WHERE id = 1", -1), 1);
    EXPECT_EQ(db.GetInt64("SELECT [7z] FROM games_7z WHERE id = 2", -1), 0);
    EXPECT_EQ(db.GetInt64("SELECT [7z] FROM games WHERE id_z7 = 1", -1), 1);
}

TEST_F(CatalogTest, ResultTableKeepsEachCellsBytesApart)
{
    // Every cell's bytes share one buffer: each row must read back its own text and blob,
    // empty and NULL cells included, however many rows came before.
    TSQLiteDatabase db(path);
    db.ExecSQL("CREATE TABLE t (s TEXT, b BLOB)");
    // Texts repeat from one to five times, so cell sizes differ from row to row, and the Cyrillic
    // makes them multi-byte.
    auto text = [](int i) { return QStringLiteral("Игра %1 ").arg(i).repeated(1 + i % 5); };
    // Each blob starts with a zero byte, so reading must use the stored length and not stop at the
    // first zero.
    auto blob = [](int i) { return QByteArray("\0x", 2) + QByteArray::number(i); };
    const int n = 3000;
    // One transaction keeps the 3000 inserts from each committing on its own.
    db.BeginTransaction();
    for (int i = 0; i < n; ++i) {
        // Every 11th blob is NULL, every 13th text is NULL, and otherwise every 7th text is empty.
        // At i = 91 both 13 and 7 divide, and the text stays NULL because 13 is checked first; i =
        // 0 has a NULL text and a NULL blob.
        const QVariant b = i % 11 == 0 ? QVariant() : QVariant(blob(i));
        if (i % 13 == 0)
            db.ExecSQL("INSERT INTO t VALUES (NULL, ?)", {b});
        else if (i % 7 == 0)
            db.ExecSQL("INSERT INTO t VALUES ('', ?)", {b});
        else
            db.ExecSQL("INSERT INTO t VALUES (?, ?)", {text(i), b});
    }
    db.Commit();
    TSQLiteTable t = db.GetTable("SELECT s, b FROM t ORDER BY rowid");
    ASSERT_EQ(t.Count(), n);
    for (int i = 0; i < n; ++i, t.Next()) {
        EXPECT_EQ(t.FieldIsNull(0), i % 13 == 0) << i;
        // An empty text reads back as an empty string while FieldIsNull stays false, so only
        // FieldIsNull tells empty and NULL apart.
        ASSERT_EQ(t.FieldAsString(0), i % 13 == 0 || i % 7 == 0 ? QString() : text(i)) << i;
        EXPECT_EQ(t.FieldIsNull(1), i % 11 == 0) << i;
        ASSERT_EQ(t.FieldAsBlob(1), i % 11 == 0 ? QByteArray() : blob(i)) << i;
    }
}

// 5000000000 exceeds 32 bits, so FieldAsInteger must return 64 bits. FieldIndex finds column b
// from 'B', so names match regardless of case. The empty literal column is empty but not NULL.
TEST_F(CatalogTest, ResultTableReadsFieldsAndStopsAtEnd)
{
    TSQLiteDatabase db(path);
    db.ExecSQL("CREATE TABLE t (a INTEGER, b TEXT, c REAL); "
               "INSERT INTO t VALUES (5000000000, 'x', 1.5); INSERT INTO t VALUES (NULL, NULL, NULL);");
    TSQLiteTable t = db.GetTable("SELECT a, b, c, '' AS e FROM t ORDER BY rowid");
    ASSERT_EQ(t.Count(), 2);
    EXPECT_EQ(t.ColCount(), 4);
    EXPECT_EQ(t.FieldIndex("B"), 1);
    EXPECT_FALSE(t.Eof());
    EXPECT_EQ(t.FieldAsInteger(0), 5000000000LL);
    EXPECT_EQ(t.FieldAsString(0), "5000000000");
    EXPECT_EQ(t.FieldAsString(1), "x");
    EXPECT_EQ(t.FieldAsString(2), "1.5");
    EXPECT_FALSE(t.FieldIsNull(3));
    EXPECT_TRUE(t.FieldAsString(3).isEmpty());
    t.Next();
    EXPECT_TRUE(t.FieldIsNull(0));
    EXPECT_TRUE(t.FieldIsNull(1));
    // NULL cells read as 0 and as empty text instead of raising.
    EXPECT_EQ(t.FieldAsInteger(0), 0);
    EXPECT_TRUE(t.FieldAsString(1).isEmpty());
    t.Next();
    EXPECT_TRUE(t.Eof());
    // Past the last row, every field read throws the same end-of-result error. An empty result is
    // at its end from the start.
    EXPECT_EQ(errorOf([&] { t.FieldAsString(0); }), QStringLiteral("Таблица в конце выборки"));
    EXPECT_EQ(errorOf([&] { t.FieldIsNull(0); }), QStringLiteral("Таблица в конце выборки"));

    TSQLiteTable empty = db.GetTable("SELECT a FROM t WHERE 0");
    EXPECT_EQ(empty.Count(), 0);
    EXPECT_TRUE(empty.Eof());
    EXPECT_EQ(errorOf([&] { empty.FieldAsInteger(0); }), QStringLiteral("Таблица в конце выборки"));
}

TEST_F(CatalogTest, EngineErrorsRaise)
{
    TSQLiteDatabase db(path);
    // a sentence the user reads first, the engine's own text in brackets, then the statement
    EXPECT_TRUE(errorOf([&] { db.GetTable("SELECT * FROM missing"); })
                    .startsWith(QStringLiteral("Запрос к базе данных не выполнен (no such table: missing) [SELECT")));
    EXPECT_TRUE(errorOf([&] { db.ExecSQL("INSERT INTO t VALUES 1"); })
                    .startsWith(QStringLiteral("Запрос к базе данных не выполнен (near \"1\": syntax error) [INSERT")));
    // One statement per query: what follows it is not silently dropped.
    db.ExecSQL("CREATE TABLE t (a)");
    EXPECT_FALSE(errorOf([&] { db.GetTable("SELECT 1; DELETE FROM t"); }).isEmpty());
    // Statements compare with an empty text written as two double quotes.
    db.ExecSQL("INSERT INTO t VALUES ('')");
    // The engine takes the two double quotes as an empty string here, so the row stored with ''
    // matches.
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM t WHERE a = \"\""), 1);
    db.Close();
    // After Close, every statement reports that the database is not open.
    EXPECT_EQ(errorOf([&] { db.ExecSQL("SELECT 1"); }), QStringLiteral("База данных не открыта"));
}

// Rollback discards the insert and ends the transaction. The committed insert is seen by a second
// connection on the same file, so Commit reached the file.
TEST_F(CatalogTest, TransactionsCommitAndRollBack)
{
    TSQLiteDatabase db(path);
    db.ExecSQL("CREATE TABLE t (a)");
    db.BeginTransaction();
    EXPECT_TRUE(db.InTransaction());
    db.ExecSQL("INSERT INTO t VALUES (1)");
    db.Rollback();
    EXPECT_FALSE(db.InTransaction());
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM t"), 0);
    db.BeginTransaction();
    db.ExecSQL("INSERT INTO t VALUES (1)");
    db.Commit();
    db.Rollback(); // nothing open: no error
    TSQLiteDatabase other(path);
    EXPECT_EQ(other.GetInt64("SELECT COUNT(*) FROM t"), 1);
}

// Two threads interleave inserts and reads on one TSQLiteDatabase. All 400 rows must land, and
// thread 2's 200 values of n must all differ, so no statement was lost or applied twice.
TEST_F(CatalogTest, OneConnectionServesSeveralThreads)
{
    TSQLiteDatabase db(path);
    db.ExecSQL("CREATE TABLE t (thread INTEGER, n INTEGER)");
    auto work = [&](int id) {
        for (int i = 0; i < 200; ++i) {
            db.ExecSQL("INSERT INTO t VALUES (" + QString::number(id) + "," + QString::number(i) + ")");
            db.GetTable("SELECT COUNT(*) FROM t WHERE thread = " + QString::number(id));
        }
    };
    std::thread a(work, 1), b(work, 2);
    a.join();
    b.join();
    EXPECT_EQ(db.GetInt64("SELECT COUNT(*) FROM t"), 400);
    EXPECT_EQ(db.GetInt64("SELECT COUNT(DISTINCT n) FROM t WHERE thread = 2"), 200);
}

// Each failure must name the file and carry the engine's reason, and a failed Open leaves the
// database closed.
TEST_F(CatalogTest, UnusableFilesGiveClearErrors)
{
    // Not a database.
    const QString junk = tmp.filePath("JUNK.DB");
    {
        QFile f(junk);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 4096 bytes of 'x' lack the SQLite file header, so the engine reports that the file is
        // not a database.
        f.write(QByteArray(4096, 'x'));
    }
    TSQLiteDatabase db;
    QString err = errorOf([&] { db.Open(junk); });
    EXPECT_TRUE(err.contains(junk) && err.contains("not a database")) << qPrintable(err);
    EXPECT_FALSE(db.IsOpen());

    // Folder missing.
    const QString nowhere = tmp.filePath("no/such/dir/GAMES.DB");
    // The parent folders do not exist, so the engine cannot create the file and reports unable to
    // open.
    err = errorOf([&] { db.Open(nowhere); });
    EXPECT_TRUE(err.contains(nowhere) && err.contains("unable to open")) << qPrintable(err);

    // Held exclusively by another connection.
    TSQLiteDatabase holder(path);
    holder.ExecSQL("CREATE TABLE t (a)");
    holder.ExecSQL("BEGIN EXCLUSIVE");
    // While the exclusive transaction is held, Open with the extra argument 50 fails with
    // 'locked'; after the holder rolls back, the same call succeeds.
    err = errorOf([&] { db.Open(path, 50); });
    EXPECT_TRUE(err.contains(path) && err.contains("locked")) << qPrintable(err);
    holder.Rollback();
    db.Open(path, 50);
    EXPECT_TRUE(db.IsOpen());
    db.Close();

    // Write-protected file (root ignores permissions).
    if (geteuid() != 0) {
        // With the file set read-only, Open must fail with a message holding both the path and the
        // read-only text.
        ASSERT_EQ(chmod(QFile::encodeName(path).constData(), 0444), 0);
        err = errorOf([&] { db.Open(path); });
        EXPECT_TRUE(err.contains(path) && err.contains(QStringLiteral("только для чтения"))) << qPrintable(err);
    }
}

// OpenCatalogs takes the application folder with a trailing slash and works in its DB subfolder,
// made beforehand here. GAMES.DB appears there, each global gets its kind's tables, and SysInfo is
// seeded with 24 rows. The globals are closed at the end, so later tests do not find them open.
TEST_F(CatalogTest, OpenCatalogsOpensTheThreeFiles)
{
    ASSERT_TRUE(QDir(tmp.path()).mkpath("app/DB"));
    const QString app = tmp.filePath("app/");
    OpenCatalogs(app);
    EXPECT_TRUE(QFile::exists(app + "DB/GAMES.DB"));
    EXPECT_TRUE(GamesDB.TableExists("games_7z"));
    EXPECT_TRUE(SecretsDB.TableExists("gg_code"));
    EXPECT_TRUE(LocalDB.TableExists("kestmerge"));
    EXPECT_EQ(LocalDB.GetInt64("SELECT COUNT(*) FROM SysInfo"), 24);
    GamesDB.Close();
    SecretsDB.Close();
    LocalDB.Close();
}

} // namespace
