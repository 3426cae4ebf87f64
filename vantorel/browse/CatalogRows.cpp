#include "browse/CatalogRows.h"
#include "Func.h"
#include "catalog/SQLite.h"

#include <QCoreApplication>
#include <QByteArray>
#include <QHash>
#include <cstring>
#include <memory>
#include <sqlite3.h>

namespace {
enum { cName, cPlatform, cYear, cPublisher, cId, cGenre, cRegion, cCname, cCount };

// One string per distinct text of a column: years, regions, genres and publishers repeat across
// thousands of releases. Past `limit` distinct texts the column is taken as unique and new texts
// are no longer remembered.
class TTexts {
public:
    explicit TTexts(int limit) : limit_(limit) {}
    QString get(const char *p, int n)
    {
        if (n <= 0)
            return QString();
        const auto hit = map_.constFind(QByteArray::fromRawData(p, n));
        if (hit != map_.constEnd())
            return *hit;
        QString s = QString::fromUtf8(p, n);
        if (map_.size() < limit_)
            map_.insert(QByteArray(p, n), s);
        return s;
    }

private:
    QHash<QByteArray, QString> map_;
    int limit_;
};

struct StmtFree {
    void operator()(sqlite3_stmt *st) const { sqlite3_finalize(st); }
};

[[noreturn]] void Fail(sqlite3 *db, const QByteArray &sql)
{
    QString s = QString::fromUtf8(sql).simplified();
    if (s.size() > 300)
        s = s.left(300) + QStringLiteral("...");
    throw EVantorel(QCoreApplication::translate("CatalogRows", "Запрос к базе данных не выполнен (%1) [%2]").arg(QString::fromUtf8(sqlite3_errmsg(db)), s));
}
} // namespace

QVector<TCatRow> ReadCatRows(TSQLiteDatabase &db, const QString &sql)
{
    sqlite3 *h = db.Handle();
    if (!h)
        throw EVantorel(QCoreApplication::translate("CatalogRows", "База данных не открыта"));
    const QByteArray text = sql.toUtf8();
    // The connection's own mutex: the statement and the error text it leaves are not mixed with
    // another thread's use of the same connection.
    sqlite3_mutex *m = sqlite3_db_mutex(h);
    sqlite3_mutex_enter(m);
    struct Leave {
        sqlite3_mutex *m;
        ~Leave() { sqlite3_mutex_leave(m); }
    } leave{m};

    sqlite3_stmt *raw = nullptr;
    if (sqlite3_prepare_v2(h, text.constData(), int(text.size()), &raw, nullptr) != SQLITE_OK)
        Fail(h, text);
    const std::unique_ptr<sqlite3_stmt, StmtFree> st(raw);
    if (!st || sqlite3_column_count(raw) < cCount)
        throw EVantorel(QCoreApplication::translate("CatalogRows", "Запрос каталога должен вернуть %1 столбцов").arg(int(cCount)));

    TTexts years(4096), publishers(65536), genres(4096), regions(4096);
    QVector<TCatRow> rows;
    QByteArray lastCname; // the releases of one game come one after another: one cname text for them
    QString cname;
    auto str = [&](int col, const char **p) {
        *p = reinterpret_cast<const char *>(sqlite3_column_text(raw, col));
        return *p ? sqlite3_column_bytes(raw, col) : 0;
    };
    int rc;
    while ((rc = sqlite3_step(raw)) == SQLITE_ROW) {
        TCatRow r;
        const char *p = nullptr;
        int n = str(cName, &p);
        if (n > 0)
            r.name = QString::fromUtf8(p, n);
        r.platform = int(sqlite3_column_int64(raw, cPlatform));
        n = str(cYear, &p);
        r.year = years.get(p, n);
        n = str(cPublisher, &p);
        r.publisher = publishers.get(p, n);
        n = str(cId, &p);
        if (n > 0)
            r.productid = QString::fromUtf8(p, n);
        n = str(cGenre, &p);
        r.genre = genres.get(p, n);
        n = str(cRegion, &p);
        r.region = regions.get(p, n);
        n = str(cCname, &p);
        if (n != lastCname.size() || (n > 0 && memcmp(p, lastCname.constData(), size_t(n)) != 0)) {
            lastCname = QByteArray(p, n);
            cname = n > 0 ? QString::fromUtf8(p, n) : QString();
        }
        r.cname = cname;
        rows.push_back(std::move(r));
    }
    if (rc != SQLITE_DONE)
        Fail(h, text);
    return rows;
}
