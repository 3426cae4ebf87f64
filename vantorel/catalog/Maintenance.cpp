#include "catalog/Maintenance.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "catalog/SQLite.h"
#include "shell/Reporting.h"

#include <QCoreApplication>

void CleanTable(TSQLiteDatabase &db, const char *table, const char *routine)
{
    const QString t = QString::fromLatin1(table);
    Guard(routine, [&] {
        db.ExecSQL(QStringLiteral("UPDATE %1 SET publisher = NULL WHERE publisher = '' OR publisher = '???'").arg(t));
        db.ExecSQL(QStringLiteral("UPDATE %1 SET year = NULL WHERE year = 0 OR year = '' OR year = 'TBA' OR year LIKE '%x%'").arg(t));
    });
}

void CleanDB() { CleanTable(GamesDB, "games_7z", "CleanDB"); }
void CleanLocalDB() { CleanTable(LocalDB, "local_db", "CleanLocalDB"); }

namespace {
// A platform id or a games_7z id as the statements take them: digits only.
qint64 Id(const QString &text, const char *what)
{
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    if (!ok || v < 0)
        throw EVantorel(QCoreApplication::translate("Maintenance", "Неверный %1: %2").arg(QLatin1String(what), text));
    return v;
}
} // namespace

void CompactGamesDB() { GamesDB.ExecSQL(QStringLiteral("VACUUM")); }

void DeletePlatformRows(const QVector<int> &platforms)
{
    for (int id : platforms) {
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE platform = ?"), {id});
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE platform = ?"), {id});
        // what hangs on the titles goes with them: a new title given a freed id must not
        // inherit an old file list or DAT verdict
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_files WHERE platform = ?"), {id});
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_dat WHERE platform = ?"), {id});
    }
    // One VACUUM for all: each one rewrites the whole file.
    if (!platforms.isEmpty())
        CompactGamesDB();
}

void ErasePlatformInfo(const QVector<int> &platforms)
{
    for (int id : platforms)
        GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = NULL, publisher = NULL WHERE platform = ?"), {id});
}

void SetFavourite(const QString &name, const QString &titleId, bool on)
{
    GamesDB.ExecSQL(QStringLiteral("UPDATE games SET fav = ? WHERE name = ? AND id_z7 = ?"),
                    {on ? 1 : 0, name, Id(titleId, "id")});
}

namespace {
class TMerge {
public:
    explicit TMerge(const TMergeProgress &p) : progress_(p) {}

    // Step 1: titles with a year or a publisher that local_db lacks (name compared without
    // letter case, as the list and the scrapers compare them).
    void Insert()
    {
        TSQLiteTable t = GamesDB.GetTable(QStringLiteral(
            "SELECT id,name,year,publisher,platform FROM games_7z WHERE year IS NOT NULL OR publisher IS NOT NULL ORDER BY name"));
        for (int i = 0; !t.Eof() && !StopFlag; t.Next(), ++i) {
            const QString name = t.FieldAsString(1);
            const qint64 platform = t.FieldAsInteger(4);
            const bool known = LocalDB.GetTable(QStringLiteral("SELECT platform FROM local_db WHERE LOWER(name) = ? AND platform = ?"),
                                                {LowerAZ(name), platform}).Count() > 0;
            if (!known) {
                const QString year = t.FieldAsString(2).trimmed();
                LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,?,?,?)"),
                                {name, platform, year.isEmpty() ? QVariant() : QVariant(year), t.FieldAsString(3)});
                ++report.inserts;
            }
            tell(1, i + 1, t.Count(), QCoreApplication::translate("Maintenance", "Шаг 1: добавлено записей: %1").arg(report.inserts));
        }
    }

    // Steps 2 and 3: a year or publisher local_db lacks, taken from games_7z.
    void Update(int step, const QString &field)
    {
        TSQLiteTable t = LocalDB.GetTable(
            QStringLiteral("SELECT name,platform FROM local_db WHERE %1 IS NULL ORDER BY name").arg(field));
        int &count = step == 2 ? report.years : report.publishers;
        for (int i = 0; !t.Eof() && !StopFlag; t.Next(), ++i) {
            const QString lname = LowerAZ(t.FieldAsString(0));
            const qint64 platform = t.FieldAsInteger(1);
            TSQLiteTable v = GamesDB.GetTable(
                QStringLiteral("SELECT %1 FROM games_7z WHERE LOWER(name) = ? AND platform = ? AND %1 IS NOT NULL").arg(field),
                {lname, platform});
            QString status;
            if (!v.Eof()) {
                const QString value = v.FieldAsString(0);
                LocalDB.ExecSQL(QStringLiteral("UPDATE local_db SET %1 = ? WHERE LOWER(name) = ? AND platform = ?").arg(field),
                                {value, lname, platform});
                ++count;
                status = (step == 2 ? QCoreApplication::translate("Maintenance", "Шаг %1: дополнено записей: %2 > год: %3")
                                    : QCoreApplication::translate("Maintenance", "Шаг %1: дополнено записей: %2 > издатель: %3"))
                             .arg(QString::number(step), QString::number(count), value);
            }
            tell(step, i + 1, t.Count(), status);
        }
    }

    TMergeReport report;

private:
    void tell(int step, int done, int count, const QString &status)
    {
        if (progress_)
            progress_(step, done, count, status);
    }
    const TMergeProgress &progress_;
};
} // namespace

TMergeReport MergeIntoLocalDB(const TMergeProgress &progress)
{
    CleanDB();
    CleanLocalDB();
    TMerge m(progress);
    LocalDB.BeginTransaction();
    try {
        m.Insert();
        CleanDB();
        CleanLocalDB();
        m.Update(2, QStringLiteral("year"));
        CleanDB();
        CleanLocalDB();
        m.Update(3, QStringLiteral("publisher"));
        LocalDB.Commit();
    } catch (...) {
        // Nothing of a failed merge stays, and the file is not left inside a transaction.
        try {
            LocalDB.Rollback();
        } catch (...) {
        }
        throw;
    }
    CleanDB();
    CleanLocalDB();
    return m.report;
}

QString MergeReportText(const TMergeReport &r)
{
    return QCoreApplication::translate("Maintenance", "Добавлено записей - %1\r\nОбновлено записей: \r\nY: %2\r\nP: %3")
        .arg(r.inserts)
        .arg(r.years)
        .arg(r.publishers);
}
