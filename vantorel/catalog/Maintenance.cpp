#include "catalog/Maintenance.h"

#include "catalog/Catalog.h"
#include "catalog/SQLite.h"
#include "shell/Reporting.h"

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
