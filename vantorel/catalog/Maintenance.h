// Catalog tidying shared by the maintenance commands and the scrapers.
#pragma once

class TSQLiteDatabase;

// Placeholder publishers ("" and "???") and unknown years (0, "", "TBA", "199x") become NULL:
// CleanDB on games_7z of GamesDB, CleanLocalDB on local_db of LocalDB. Errors are logged.
void CleanDB();
void CleanLocalDB();

// The same two statements on a table of a given connection (the two above call this).
void CleanTable(TSQLiteDatabase &db, const char *table, const char *routine);
