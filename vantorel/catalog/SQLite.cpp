/*
 * Wraps the SQLite C interface for the catalog. TSQLiteDatabase opens one serialized connection,
 * ExecSQL runs each statement of a text in turn, and GetTable reads one query's rows whole into a
 * TSQLiteTable, whose cells keep the numbers inline and the bytes of every text or blob in one
 * shared buffer. ExecSQL, GetTable, Rollback and the prepared statement's runs hold the
 * connection's mutex through DbLock from prepare to last step, so the error text that fail reads
 * belongs to their own statement. TSQLitePrepared keeps a reference to its database, which must
 * outlive it, and rebinds one prepared statement per run.
 */
#include "catalog/SQLite.h"
#include "Func.h"

#include <QCoreApplication>

#include <sqlite3.h>
#include <limits>
#include <memory>

namespace {
// Holds the connection's own mutex so that a statement and the error text it
// leaves are not mixed with another thread's use of the same connection.
class DbLock {
public:
    // A null handle gives no mutex and the lock does nothing. The connection mutex may be entered
    // again by the thread holding it, which Rollback relies on when it calls ExecSQL under its own
    // lock.
    explicit DbLock(sqlite3 *db) : m_(db ? sqlite3_db_mutex(db) : nullptr) { if (m_) sqlite3_mutex_enter(m_); }
    ~DbLock() { if (m_) sqlite3_mutex_leave(m_); }
    DbLock(const DbLock &) = delete;
    DbLock &operator=(const DbLock &) = delete;
private:
    sqlite3_mutex *m_;
};

struct StmtFree {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};
using Stmt = std::unique_ptr<sqlite3_stmt, StmtFree>;

QString Shorten(const QByteArray &sql)
{
    // Keeps error messages readable: whitespace runs collapse to one space, and a 1000-character
    // statement shows its first 300 characters followed by "...".
    constexpr int limit = 300;
    QString s = QString::fromUtf8(sql).simplified();
    if (s.size() > limit)
        s = s.left(limit) + QStringLiteral("...");
    return s;
}
} // namespace

// Example: O'Brien becomes 'O''Brien'.
QString QuotedStr(const QString &s)
{
    QString r = s;
    r.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

// Letters outside A to Z are untouched: "ÄBC" becomes "Äbc", so the value agrees with what LOWER()
// makes of the column.
QString LowerAZ(const QString &s)
{
    QString r = s;
    for (QChar &c : r)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + 32);
    return r;
}

// ---- TSQLiteTable ----

const TSQLiteTable::Cell &TSQLiteTable::cell(int col) const
{
    // Also covers an empty result, where rows_ is 0, and a cursor moved past the last row.
    if (row_ >= rows_)
        throw EVantorel(QCoreApplication::translate("SQLite", "Таблица в конце выборки"));
    if (col < 0 || col >= ColCount())
        throw EVantorel(QCoreApplication::translate("SQLite", "Номер поля вне диапазона: %1").arg(col));
    // Row-major lookup: in a three-column table, row 2 column 1 is cell 2 * 3 + 1 = 7.
    return cells_[size_t(row_) * names_.size() + size_t(col)];
}

QString TSQLiteTable::FieldName(int col) const
{
    if (col < 0 || col >= ColCount())
        throw EVantorel(QCoreApplication::translate("SQLite", "Номер поля вне диапазона: %1").arg(col));
    return names_[size_t(col)];
}

int TSQLiteTable::FieldIndex(const QString &name) const
{
    const QString want = LowerAZ(name);
    // Linear scan; when two columns share a name the first one wins.
    for (size_t i = 0; i < names_.size(); ++i)
        if (LowerAZ(names_[i]) == want)
            return int(i);
    return -1;
}

QString TSQLiteTable::FieldAsString(int col) const
{
    const Cell &c = cell(col);
    if (c.null)
        return QString();
    // A cell with no bytes has no meaningful offset, so text_ is not touched for it.
    return c.len == 0 ? QString::fromUtf8(QByteArray()) : QString::fromUtf8(text_.constData() + c.off, c.len);
}

// The value the engine converted when the row was read, so a text column yields its numeric
// reading and NULL yields 0.
qint64 TSQLiteTable::FieldAsInteger(int col) const { return cell(col).i; }
double TSQLiteTable::FieldAsDouble(int col) const { return cell(col).d; }
QByteArray TSQLiteTable::FieldAsBlob(int col) const
{
    const Cell &c = cell(col);
    return c.len == 0 ? QByteArray() : QByteArray(text_.constData() + c.off, c.len);
}
bool TSQLiteTable::FieldIsNull(int col) const { return cell(col).null; }

// ---- TSQLiteDatabase ----

TSQLiteDatabase::~TSQLiteDatabase()
{
    Close();
}

void TSQLiteDatabase::Open(const QString &fileName, int busyTimeoutMs)
{
    // Reopening drops the previous connection first; if any check below fails, the object stays
    // closed.
    Close();
    auto openError = [&](const QString &why) {
        return EVantorel(QCoreApplication::translate("SQLite", "Не удалось открыть базу данных %1: %2").arg(fileName, why));
    };
    if (!sqlite3_threadsafe())
        throw openError(QCoreApplication::translate("SQLite", "библиотека SQLite собрана без поддержки потоков"));
    sqlite3 *db = nullptr;
    const QByteArray path = fileName.toUtf8();
    int rc = sqlite3_open_v2(path.constData(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The engine may hand back a handle even when opening fails; its message is preferred,
        // then it is closed (closing a null handle does nothing).
        const QString why = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        throw openError(why);
    }
    sqlite3_busy_timeout(db, busyTimeoutMs);
    // Read the header now, so that a locked or foreign file fails here and not at the first query.
    char *err = nullptr;
    rc = sqlite3_exec(db, "PRAGMA schema_version", nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString why = QString::fromUtf8(err ? err : sqlite3_errstr(rc));
        sqlite3_free(err);
        sqlite3_close(db);
        throw openError(why);
    }
    // The engine silently falls back to read-only for a write-protected file;
    // the catalog must be writable, so say so now.
    if (sqlite3_db_readonly(db, "main") == 1) {
        sqlite3_close(db);
        throw openError(QCoreApplication::translate("SQLite", "файл только для чтения"));
    }
    // Set only after every check has passed, so a half-opened connection is never stored.
    db_ = db;
    fileName_ = fileName;
}

void TSQLiteDatabase::Close()
{
    if (db_) {
        // The _v2 form defers the real close while prepared statements are still alive instead of
        // failing.
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

void TSQLiteDatabase::requireOpen() const
{
    if (!db_)
        throw EVantorel(QCoreApplication::translate("SQLite", "База данных не открыта"));
}

// Always raises. The engine text is read from the connection, so callers must still hold the lock
// taken for the statement that failed.
void TSQLiteDatabase::fail(const QString &what, const QByteArray &sql) const
{
    // the engine's own text in brackets after a sentence the user can read
    QString msg = what.isEmpty()
        ? QCoreApplication::translate("SQLite", "Запрос к базе данных не выполнен (%1)").arg(QString::fromUtf8(sqlite3_errmsg(db_)))
        : what;
    if (!sql.isEmpty())
        msg += QStringLiteral(" [") + Shorten(sql) + QLatin1Char(']');
    throw EVantorel(msg);
}

void TSQLiteDatabase::bind(sqlite3_stmt *st, const QVariantList &params, const QByteArray &sql)
{
    const int n = sqlite3_bind_parameter_count(st);
    // Checked before any value is bound: "name = ? AND platform = ?" called with one value raises
    // here.
    if (n != params.size())
        fail(QCoreApplication::translate("SQLite", "Запрос принимает параметров: %1, передано: %2").arg(n).arg(params.size()), sql);
    for (int i = 0; i < n; ++i) {
        const QVariant &v = params[i];
        int rc;
        switch (v.typeId()) {
        case QMetaType::UnknownType:
        case QMetaType::Nullptr:
            rc = sqlite3_bind_null(st, i + 1);
            break;
        case QMetaType::Bool:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
            // Bool binds as 0 or 1, like the fav flag SetFavourite writes.
            rc = sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::ULong:
        case QMetaType::ULongLong: {
            bool ok = false;
            const qulonglong u = v.toULongLong(&ok);
            // Example: 2^63 does not fit a signed 64-bit column value and raises instead of
            // wrapping to a negative number.
            if (u > qulonglong(std::numeric_limits<qint64>::max()))
                fail(QCoreApplication::translate("SQLite", "Номер параметра запроса вне диапазона: %1").arg(i + 1), sql);
            rc = sqlite3_bind_int64(st, i + 1, qint64(u));
            break;
        }
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes the engine copy the bytes, since b (and t below) die at the
            // end of the case.
            rc = sqlite3_bind_blob64(st, i + 1, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            // A null QString or similar binds NULL rather than empty text; every other type is
            // bound as its toString() text.
            if (v.isNull()) {
                rc = sqlite3_bind_null(st, i + 1);
                break;
            }
            const QByteArray t = v.toString().toUtf8();
            rc = sqlite3_bind_text64(st, i + 1, t.constData(), sqlite3_uint64(t.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
            break;
        }
        }
        if (rc != SQLITE_OK)
            fail(QString(), sql);
    }
}

void TSQLiteDatabase::ExecSQL(const QString &sql, const QVariantList &params)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    DbLock lock(db_);
    const char *p = text.constData();
    const char *end = p + text.size();
    bool first = true;
    // Each pass prepares one statement from p and moves p to its tail. Statements already run stay
    // applied when a later one fails, since no transaction is opened here.
    while (p < end) {
        sqlite3_stmt *raw = nullptr;
        const char *tail = nullptr;
        if (sqlite3_prepare_v2(db_, p, int(end - p), &raw, &tail) != SQLITE_OK)
            fail(QString(), text);
        Stmt st(raw);
        // Nothing was consumed: stopping here prevents an endless loop on trailing input.
        if (tail == p)
            break;
        p = tail;
        if (!st)
            continue; // blank or comment
        // Only the first real statement takes params; ? placeholders in later statements stay
        // unbound and read as NULL.
        if (first)
            bind(st.get(), params, text);
        first = false;
        int rc;
        // Rows a statement returns are stepped through and dropped.
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            fail(QString(), text);
    }
    // Parameters were passed but the text held only blanks or comments.
    if (first && !params.isEmpty())
        fail(QCoreApplication::translate("SQLite", "Нет запроса для привязки параметров"), text);
}

TSQLiteTable TSQLiteDatabase::GetTable(const QString &sql, const QVariantList &params)
{
    requireOpen();
    const QByteArray text = sql.toUtf8();
    DbLock lock(db_);
    sqlite3_stmt *raw = nullptr;
    const char *tail = nullptr;
    if (sqlite3_prepare_v2(db_, text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK)
        fail(QString(), text);
    Stmt st(raw);
    if (!st)
        fail(QCoreApplication::translate("SQLite", "Пустой запрос"), text);
    // A query is one statement; anything after it would be silently dropped.
    {
        sqlite3_stmt *rest = nullptr;
        const char *end = text.constData() + text.size();
        // "SELECT 1; SELECT 2" raises, while "SELECT 1; -- note" passes because its rest prepares
        // to no statement.
        if (tail && tail < end) {
            if (sqlite3_prepare_v2(db_, tail, int(end - tail), &rest, nullptr) != SQLITE_OK)
                fail(QString(), text);
            if (rest) {
                sqlite3_finalize(rest);
                fail(QCoreApplication::translate("SQLite", "Запрос должен состоять из одной инструкции"), text);
            }
        }
    }
    bind(st.get(), params, text);

    TSQLiteTable t;
    const int cols = sqlite3_column_count(st.get());
    t.names_.reserve(size_t(cols));
    for (int c = 0; c < cols; ++c)
        t.names_.push_back(QString::fromUtf8(sqlite3_column_name(st.get(), c)));
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (int c = 0; c < cols; ++c) {
            TSQLiteTable::Cell cell;
            const int type = sqlite3_column_type(st.get(), c);
            if (type != SQLITE_NULL) {
                cell.null = false;
                // Both numeric readings are taken for every non-NULL value, so any Field accessor
                // works on any column type.
                cell.i = sqlite3_column_int64(st.get(), c);
                cell.d = sqlite3_column_double(st.get(), c);
                const void *data = type == SQLITE_BLOB ? sqlite3_column_blob(st.get(), c)
                                                       : static_cast<const void *>(sqlite3_column_text(st.get(), c));
                const int n = sqlite3_column_bytes(st.get(), c);
                // Zero-length values keep offset 0 and length 0 and add nothing to text_.
                if (data && n > 0) {
                    cell.off = t.text_.size();
                    cell.len = n;
                    t.text_.append(static_cast<const char *>(data), n);
                }
            }
            t.cells_.push_back(cell);
        }
        ++t.rows_;
    }
    // A step error raises, and the partly read table is discarded with it.
    if (rc != SQLITE_DONE)
        fail(QString(), text);
    return t;
}

qint64 TSQLiteDatabase::GetInt64(const QString &sql, qint64 def, const QVariantList &params)
{
    TSQLiteTable t = GetTable(sql, params);
    // NULL or no row gives def; a text first column gives its numeric reading.
    if (t.Eof() || t.ColCount() == 0 || t.FieldIsNull(0))
        return def;
    return t.FieldAsInteger(0);
}

void TSQLiteDatabase::BeginTransaction() { ExecSQL(QStringLiteral("BEGIN TRANSACTION")); }
void TSQLiteDatabase::Commit() { ExecSQL(QStringLiteral("COMMIT")); }

void TSQLiteDatabase::Rollback()
{
    requireOpen();
    DbLock lock(db_);
    // Outside a transaction ROLLBACK would be an engine error, so it is skipped. Holding the lock
    // across the check keeps another thread from ending the transaction in between.
    if (!sqlite3_get_autocommit(db_))
        ExecSQL(QStringLiteral("ROLLBACK"));
}

bool TSQLiteDatabase::InTransaction() const
{
    return db_ && !sqlite3_get_autocommit(db_);
}

bool TSQLiteDatabase::TableExists(const QString &name)
{
    // NOCASE matching: "Games" finds a table created as games.
    return GetTable(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"),
                    {name})
               .Count() > 0;
}

qint64 TSQLiteDatabase::LastInsertRowID() const
{
    requireOpen();
    return sqlite3_last_insert_rowid(db_);
}

int TSQLiteDatabase::Changes() const
{
    requireOpen();
    return sqlite3_changes(db_);
}

TSQLitePrepared::TSQLitePrepared(TSQLiteDatabase &db, const QString &sql) : db_(db), sql_(sql.toUtf8())
{
    db_.requireOpen();
    DbLock lock(db_.db_);
    // The persistent flag tells the engine the statement will be kept and reused many times.
    if (sqlite3_prepare_v3(db_.db_, sql_.constData(), int(sql_.size()), SQLITE_PREPARE_PERSISTENT, &st_, nullptr)
        != SQLITE_OK)
        db_.fail(QString(), sql_);
    if (!st_)
        db_.fail(QCoreApplication::translate("SQLite", "Нет запроса для подготовки"), sql_);
}

TSQLitePrepared::~TSQLitePrepared() { sqlite3_finalize(st_); }

void TSQLitePrepared::Exec(const QVariantList &params)
{
    DbLock lock(db_.db_);
    // Reset and clearing first drop whatever an earlier failed run left behind, so stale values
    // never leak into this one.
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
    db_.bind(st_, params, sql_);
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE)
        db_.fail(QString(), sql_);
    // Reset after success releases the statement, so the transaction it ran in can commit or roll
    // back.
    sqlite3_reset(st_);
}

// Binding takes the connection's lock inside the engine; its code names the fault (a parameter
// out of range, a statement in use), so no error text of the connection is read.
void TSQLitePrepared::check(int rc)
{
    if (rc != SQLITE_OK)
        db_.fail(QCoreApplication::translate("SQLite", "Запрос к базе данных не выполнен (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc))),
                 sql_);
}

// The 1-based index is checked by the engine: index 0 or one past the last placeholder raises
// through check.
void TSQLitePrepared::Bind(int param, qint64 value) { check(sqlite3_bind_int64(st_, param, value)); }

void TSQLitePrepared::BindText(int param, QByteArrayView utf8)
{
    // an empty text stays text (a null data pointer would make it NULL)
    check(sqlite3_bind_text64(st_, param, utf8.isEmpty() ? "" : utf8.data(), sqlite3_uint64(utf8.size()), SQLITE_STATIC,
                              SQLITE_UTF8));
}

void TSQLitePrepared::BindNull(int param) { check(sqlite3_bind_null(st_, param)); }

void TSQLitePrepared::Run()
{
    DbLock lock(db_.db_);
    int rc;
    while ((rc = sqlite3_step(st_)) == SQLITE_ROW) {
    }
    // the texts bound need not outlive this run, even a failed one
    const auto done = [this] {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    };
    if (rc != SQLITE_DONE) {
        try {
            db_.fail(QString(), sql_); // the engine's text, read before the reset
        } catch (...) {
            done();
            throw;
        }
    }
    done();
}
