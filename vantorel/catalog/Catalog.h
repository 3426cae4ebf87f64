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

// games_dat.state: what the last verification against the platform's DAT files made of a title.
enum class TDatState {
    Unchecked = 0,     // no row, or the platform has no DAT
    Verified = 1,      // every file equals a rom of one DAT game of the same name
    VerifiedRenamed = 2, // equal content, the DAT calls the game otherwise
    BadDump = 3,       // a file equals a rom the DAT marks baddump
    Partial = 4,       // some files known, not all of one game
    Unknown = 5,       // nothing of it is in the DATs
};

// The platform descriptions written into a new SysInfo table, index = platform id - 1.
const QStringList &DefaultSysInfoTexts();
