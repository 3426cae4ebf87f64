#pragma once
// Cheat files in the "cheatN_desc / cheatN_code" text form (one file per game and device, named
// after the game) into gg_list / gg_code of SecretsDB, so the codes page shows them like fetched codes.
#include <QString>
#include <QStringList>
#include <QVector>

struct TCheat {
    QString desc, code; // code lines joined by "*"
    bool memory = false; // an address and a value in place of a device code
};

// The cheats of one file's text, in index order. A cheat without a code but with an address
// ("cheatN_address" / "cheatN_value") becomes a memory cheat whose code reads "address:value"
// in hexadecimal; one with neither is left out and counted in skipped.
QVector<TCheat> ParseCheatFile(const QString &text, int *skipped = nullptr);

// The format a memory cheat is filed under on the codes page.
QString MemoryCheatFormat();

// Release and device of a cheat file's base name: the first bracketed part that names no code
// device is the region ("N/A" without one); the others (a device, a revision) make the format,
// "CHT" when there are none.
struct TCheatFileName {
    QString name, region, format;
};
TCheatFileName CheatFileName(const QString &baseName);

struct TCheatImport {
    int games = 0, codes = 0; // releases and codes found in the catalog after the import
    int skippedCheats = 0;    // entries with neither a code nor an address
    QStringList skipped;      // files that held no cheat or could not be read
};

// Imports every *.cht file of folder for platform in one transaction (all or nothing). The files
// of one release (one per device) make one game holding all their codes; a release imported in
// an earlier run has its earlier codes replaced. Throws EVantorel.
TCheatImport ImportCheatFiles(const QString &folder, int platform);
