#pragma once
// GAMES.DB as versions before the members' CRC-32 and the side tables wrote it.
#include <QFile>
#include <QString>
#include <sqlite3.h>
#include <string>

namespace fixtures {

// Writes a new file at path with the old games_7z and games tables, then the given statements.
inline bool WriteOlderGamesDb(const QString &path, const char *rows)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(QFile::encodeName(path).constData(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    const std::string sql = std::string(
                                "CREATE TABLE games_7z (id INTEGER PRIMARY KEY, name TEXT, platform INTEGER, year TEXT,"
                                " publisher TEXT, size INTEGER, [7z] INTEGER DEFAULT 1);"
                                "CREATE TABLE games (id_z7 INTEGER, name TEXT, platform INTEGER, size INTEGER, info TEXT,"
                                " fav INTEGER, [7z] INTEGER DEFAULT 1);")
                            + rows;
    const bool ok = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

} // namespace fixtures
