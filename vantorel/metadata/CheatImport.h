#pragma once
// Cheat files in the "cheatN_desc / cheatN_code" text form (one file per game, named after the
// game) into gg_list / gg_code of SecretsDB, so the codes page shows them like fetched codes.
#include <QString>
#include <QStringList>
#include <QVector>

struct TCheat {
    QString desc, code; // code lines joined by "*"
};

// The cheats of one file's text, in index order; entries without a code are left out.
QVector<TCheat> ParseCheatFile(const QString &text);

struct TCheatImport {
    int games = 0, codes = 0;
    QStringList skipped; // files that held no cheat or could not be read
};

// Imports every *.cht file of folder for platform in one transaction (all or nothing). A game
// imported again replaces its earlier codes. Throws EVantorel.
TCheatImport ImportCheatFiles(const QString &folder, int platform);
