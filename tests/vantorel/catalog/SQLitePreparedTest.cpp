// A prepared statement's typed binding: values reach the table as they were bound, and a run
// leaves nothing bound behind it.
#include "Func.h"
#include "catalog/SQLite.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

class SQLitePreparedTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // Each test opens a fresh database file in its own temporary directory.
        db.Open(tmp.filePath(QStringLiteral("T.DB")));
        db.ExecSQL(QStringLiteral("CREATE TABLE t (n INTEGER, s TEXT)"));
    }
    // every row as "<type of n>:<n>|<type of s>:<s>", in order
    QStringList Rows()
    {
        QStringList out;
        // typeof plus IFNULL keeps NULL ("null:") apart from empty text ("text:") in the
        // comparison.
        for (TSQLiteTable t = db.GetTable(QStringLiteral("SELECT typeof(n) || ':' || IFNULL(n, '') || '|' || typeof(s) || ':' ||"
                                                         " IFNULL(s, '') FROM t ORDER BY rowid"));
             !t.Eof(); t.Next())
            out << t.FieldAsString(0);
        return out;
    }
    QTemporaryDir tmp;
    TSQLiteDatabase db;
};

TEST_F(SQLitePreparedTest, TypedValuesRoundTrip)
{
    // UTF-8 bytes are bound as text, so non-ASCII characters must come back unchanged.
    const QByteArray cyrillic = QStringLiteral("Метаданные «ёж»").toUtf8();
    {
        // The inner scope ends the statement's life before Rows reads the table.
        TSQLitePrepared insert(db, QStringLiteral("INSERT INTO t(n,s)VALUES(?,?)"));
        const struct {
            qint64 n;
            QByteArrayView s;
        } rows[] = {{std::numeric_limits<qint64>::max(), cyrillic},
                    {std::numeric_limits<qint64>::min(), QByteArrayView("")},
                    {0xFFFFFFFFLL, QByteArrayView("a\x01z")}};
        for (const auto &r : rows) {
            insert.Bind(1, r.n);
            insert.BindText(2, r.s);
            insert.Run();
        }
        // a run clears what was bound: what is not bound again is NULL
        insert.Bind(1, 7);
        // The fourth row gets n = 7 and NULL for s, because the previous run cleared s.
        insert.Run();
        insert.BindNull(1);
        insert.BindText(2, QByteArrayView("last"));
        insert.Run();
    }
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("integer:9223372036854775807|text:Метаданные «ёж»"),
                                   QStringLiteral("integer:-9223372036854775808|text:"),
                                   QStringLiteral("integer:4294967295|text:a\x01z"),
                                   QStringLiteral("integer:7|null:"),
                                   QStringLiteral("null:|text:last")}));
}

TEST_F(SQLitePreparedTest, BindingOutOfRangeAndFailedRunsRaise)
{
    TSQLitePrepared insert(db, QStringLiteral("INSERT INTO t(n,s)VALUES(?,?)"));
    // The statement has two parameters numbered from 1, so 0 and 3 are out of range for every bind
    // kind.
    for (int bad : {0, 3}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(insert.Bind(bad, 1), EVantorel);
        EXPECT_THROW(insert.BindText(bad, QByteArrayView("x")), EVantorel);
        EXPECT_THROW(insert.BindNull(bad), EVantorel);
    }
    // The unique index makes a second insert of n = 5 fail.
    db.ExecSQL(QStringLiteral("CREATE UNIQUE INDEX u ON t(n)"));
    TSQLitePrepared unique(db, QStringLiteral("INSERT INTO t(n,s)VALUES(?,?)"));
    unique.Bind(1, 5);
    unique.BindText(2, QByteArrayView("first"));
    unique.Run();
    unique.Bind(1, 5);
    try {
        unique.Run();
        ADD_FAILURE() << "no error";
    } catch (const EVantorel &e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).contains(QStringLiteral("UNIQUE"))) << e.what();
    }
    // the failed run left nothing bound: the next row takes only what it is given
    unique.Bind(1, 6);
    unique.Run();
    // Row 6 has NULL s: the "first" text bound before the failed run did not carry over.
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("integer:5|text:first"), QStringLiteral("integer:6|null:")}));
}

} // namespace
