// Catalog tidying shared by the maintenance commands and the scrapers.
#pragma once

class TSQLiteDatabase;

// Placeholder publishers ("" and "???") and unknown years (0, "", "TBA", "199x") become NULL:
// CleanDB on games_7z of GamesDB, CleanLocalDB on local_db of LocalDB. Errors are logged.
void CleanDB();
void CleanLocalDB();

// The same two statements on a table of a given connection (the two above call this).
void CleanTable(TSQLiteDatabase &db, const char *table, const char *routine);

#include <QString>
#include <QVector>
#include <functional>

// "VACUUM" on GamesDB. Raises EVantorel.
void CompactGamesDB();
// Every games and games_7z row of the platforms, then one VACUUM. Stops at the first engine
// error (raised); platforms handled before it stay deleted.
void DeletePlatformRows(const QVector<int> &platforms);
// Year and publisher of every games_7z row of the platforms become NULL. Raises EVantorel.
void ErasePlatformInfo(const QVector<int> &platforms);

// A file's favourite flag (games.fav) by its name and its title's games_7z id. Raises EVantorel.
void SetFavourite(const QString &name, const QString &titleId, bool on);

// The merge of the years and publishers found for the user's titles into local_db.
struct TMergeReport {
    int inserts = 0;   // step 1: titles new to local_db
    int years = 0;     // step 2: years taken over
    int publishers = 0; // step 3: publishers taken over
};
// Told after every row: step (1 to 3), rows done, rows of the step, status text.
using TMergeProgress = std::function<void(int step, int done, int count, const QString &status)>;
// Steps 1 to 3 in one transaction on LocalDB (GamesDB is only read, and tidied by CleanDB).
// StopFlag ends the running step and skips the later ones; what was done is committed.
// An engine error rolls the whole merge back and is raised.
TMergeReport MergeIntoLocalDB(const TMergeProgress &progress = {});
// The report box's text.
QString MergeReportText(const TMergeReport &r);
