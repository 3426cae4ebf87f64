#pragma once
// The three catalog files under DB, shared by every thread from start to exit.
#include "catalog/SQLite.h"

extern TSQLiteDatabase GamesDB;   // DB/GAMES.DB
extern TSQLiteDatabase SecretsDB; // DB/SECRETS.DB
extern TSQLiteDatabase LocalDB;   // DB/LOCAL.DB

enum class CatalogFile { Games, Secrets, Local };

// Opens GAMES.DB, SECRETS.DB and LOCAL.DB under appDir + "DB/" (in that order)
// and creates whatever tables and indexes are missing. Raises EVantorel.
void OpenCatalogs(const QString &appDir);

// Creates the missing tables and indexes of one file and fills the reference
// tables (SysInfo, emuls) when they are empty. Existing tables are left as they are.
void EnsureCatalogSchema(TSQLiteDatabase &db, CatalogFile which);

// True when GAMES.DB's games table has the crc column: each member's CRC-32 as its archive's
// directory stores it (NULL: unknown, never guessed).
bool GamesHaveCrc();

// The platform descriptions written into a new SysInfo table, index = platform id - 1.
const QStringList &DefaultSysInfoTexts();
