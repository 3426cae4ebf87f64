#pragma once
// Thin layer over the SQLite C interface: one connection, statements run
// directly or read whole into an in-memory table.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <cstdint>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

// Text value as an SQL literal: single quotes, every inner quote doubled.
QString QuotedStr(const QString &s);
// Lower-cases A to Z only, the same folding as SQLite's LOWER(); use it for the
// value compared with LOWER(column), never QString::toLower.
QString LowerAZ(const QString &s);

// Result of a query, read whole into memory. Owned by whoever ran the query.
class TSQLiteTable {
public:
    TSQLiteTable() = default;

    int Count() const { return rows_; }    // number of rows
    int ColCount() const { return int(names_.size()); }
    bool Eof() const { return row_ >= rows_; }
    bool Bof() const { return row_ == 0; }
    int Row() const { return row_; }
    void Next() { if (row_ < rows_) ++row_; }
    void MoveFirst() { row_ = 0; }

    QString FieldName(int col) const;
    int FieldIndex(const QString &name) const; // -1 when absent; a–z case ignored
    QString FieldAsString(int col) const;      // NULL reads as empty text
    qint64 FieldAsInteger(int col) const;      // NULL reads as 0
    double FieldAsDouble(int col) const;
    QByteArray FieldAsBlob(int col) const;
    bool FieldIsNull(int col) const;

private:
    friend class TSQLiteDatabase;
    struct Cell {
        qint64 i = 0;
        double d = 0;
        qsizetype off = 0; // UTF-8 text of the value (raw bytes for a blob) in text_
        int len = 0;
        bool null = true;
    };
    const Cell &cell(int col) const;

    std::vector<QString> names_;
    std::vector<Cell> cells_; // row-major
    QByteArray text_;         // every cell's bytes, one after another: no allocation per cell
    int rows_ = 0;
    int row_ = 0;
};

// One connection. The engine runs serialized, so one object may be shared by
// every thread. Errors raise EVantorel.
class TSQLiteDatabase {
public:
    TSQLiteDatabase() = default;
    explicit TSQLiteDatabase(const QString &fileName, int busyTimeoutMs = 5000) { Open(fileName, busyTimeoutMs); }
    ~TSQLiteDatabase();
    TSQLiteDatabase(const TSQLiteDatabase &) = delete;
    TSQLiteDatabase &operator=(const TSQLiteDatabase &) = delete;

    // A missing file is created empty; a file that cannot be read and written
    // (locked, read-only, not a database) raises an error naming it.
    void Open(const QString &fileName, int busyTimeoutMs = 5000);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    QString FileName() const { return fileName_; }

    // Runs every statement of sql. params, when given, are bound to the
    // ?-placeholders of the first statement (QString, integers, double, QByteArray, null).
    void ExecSQL(const QString &sql, const QVariantList &params = {});
    // Runs one query and reads all its rows.
    TSQLiteTable GetTable(const QString &sql, const QVariantList &params = {});
    // First column of the first row as a number; def when there is no row or it is NULL.
    qint64 GetInt64(const QString &sql, qint64 def = 0, const QVariantList &params = {});

    void BeginTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const;

    bool TableExists(const QString &name);
    qint64 LastInsertRowID() const;
    int Changes() const;
    sqlite3 *Handle() const { return db_; }

private:
    friend class TSQLitePrepared;
    [[noreturn]] void fail(const QString &what, const QByteArray &sql = {}) const;
    void requireOpen() const;
    void bind(sqlite3_stmt *st, const QVariantList &params, const QByteArray &sql);

    sqlite3 *db_ = nullptr;
    QString fileName_;
};

// One statement prepared once and run many times with new parameters (bulk inserts
// inside a transaction). Belongs to the thread that made it; destroy it before the
// transaction ends. Errors raise EVantorel.
class TSQLitePrepared {
public:
    TSQLitePrepared(TSQLiteDatabase &db, const QString &sql);
    ~TSQLitePrepared();
    TSQLitePrepared(const TSQLitePrepared &) = delete;
    TSQLitePrepared &operator=(const TSQLitePrepared &) = delete;
    void Exec(const QVariantList &params);

    // The same without QVariant, for many rows: bind each ?-parameter (1-based) by type, then
    // Run. BindText takes UTF-8 bytes without copying them: they must stay as they are until Run
    // returns. Run clears every binding after the statement ran, so a parameter left unbound
    // next time is NULL.
    void Bind(int param, qint64 value);
    void BindText(int param, QByteArrayView utf8);
    void BindNull(int param);
    void Run();

private:
    void check(int rc);

    TSQLiteDatabase &db_;
    QByteArray sql_;
    sqlite3_stmt *st_ = nullptr;
};

// Runs body inside a transaction on db: committed when it returns (a stop keeps what was
// written), rolled back when it raises.
template <class F>
void RunInTransaction(TSQLiteDatabase &db, F &&body)
{
    db.BeginTransaction();
    try {
        body();
        db.Commit();
    } catch (...) {
        if (db.InTransaction())
            db.Rollback();
        throw;
    }
}
