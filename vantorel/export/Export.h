#pragma once
// The collection as other front ends read it: a gamelist.xml per system for ES-DE and a
// playlist per platform for RetroArch, with their pictures, in one folder the user chose.
// Nothing is written outside that folder. No widgets here.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <utility>

// Where the entries point: at the collection's own files, or at copies or links of them
// made in the export folder.
enum class TExportGames { InPlace = 0, Copy = 1, Link = 2 };

struct TExportOptions {
    QString folder;          // the export folder; created when missing
    QVector<int> platforms;  // platform ids
    bool esde = true;
    bool retroarch = true;
    TExportGames games = TExportGames::InPlace;
};

struct TExportResult {
    bool stopped = false;
    int games = 0;        // titles written into at least one list
    int pictures = 0;     // picture files written
    QStringList report;   // what the user reads afterwards, one line each
};

// Told once per title (titles done, their count, the title) and again between the pieces of
// a copy; StopFlag is read after each call.
using TExportProgress = std::function<void(int done, int count, const QString &title)>;

// Exports the chosen platforms. Failures of one platform or file are report lines, the
// rest goes on; an unreadable gamelist.xml already in place is left as it is.
TExportResult ExportCollection(const TExportOptions &options, const TExportProgress &progress = {});

// The folder name ES-DE uses for a platform ("nes", "genesis", ...); empty when it has none.
QString EsDeSystem(int platform);
// "YYYYMMDDT000000" from a catalog year ("1991", "1991-05", "1991-05-17"); empty when the
// text holds no year.
QString EsDeReleaseDate(const QString &year);
// The catalog keeps "publisher / developer" in one text: the two halves (developer empty
// when there is none).
std::pair<QString, QString> SplitPublisher(const QString &publisher);
// A thumbnail's name for RetroArch: the label with each of &*/:`<>?\| turned into '_'.
QString RetroArchThumbnailName(const QString &label);
