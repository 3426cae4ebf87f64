#pragma once
// Verification of a collection against the published reference lists (DAT files), from what
// the catalog already knows of each title: its files' sizes and CRC-32 values. No archive is
// unpacked. No widgets here: the window supplies the DAT files and shows the result.
#include "catalog/Catalog.h"
#include "catalog/TitleFiles.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// The titles and their files as the catalog knows them (catalog/TitleFiles.h): a file without a
// CRC-32 is unknown, never guessed.
using TVerifyFile = TTitleFile;
using TVerifyTitle = TTitleFiles;

// A DAT file that could not be read: where and why. Its games are not used at all.
struct TDatReadError {
    QString file;
    int line = 0;
    QString reason;
    QString Text() const; // "<file>:<line>: <reason>" (no line: "<file>: <reason>")
};

// What a DAT file says of itself, for the window and the report.
struct TDatInfo {
    QString file;
    QString name;
    QString description;
    QString version;
    int games = 0;
};

// The roms of every readable DAT of one platform, indexed by (size, CRC-32).
class TDatIndex {
public:
    TDatIndex();
    ~TDatIndex();
    TDatIndex(TDatIndex &&) noexcept;
    TDatIndex &operator=(TDatIndex &&) noexcept;

    // Reads one DAT file (either form) and adds its games. A file that cannot be read adds
    // nothing and gives its error. A raised stop ends the reading: false, no error.
    bool Add(const QString &file, std::optional<TDatReadError> &error, const std::atomic_bool *stop = nullptr);
    // The same over text in memory (file only names it).
    bool AddText(const std::string &text, const QString &file, std::optional<TDatReadError> &error);

    const std::vector<TDatInfo> &Dats() const;
    int GameCount() const;

    struct Impl;
    const Impl &impl() const { return *d_; }

private:
    std::unique_ptr<Impl> d_;
};

struct TDatVerdict {
    qint64 id = 0;
    QString title;
    bool packed = true;
    TDatState state = TDatState::Unknown;
    QString datGame; // the DAT game the title was found to be (or most of it); empty: none
    QString datFile; // the DAT file that game comes from
    int game = -1;   // that game's place in the index, -1 none
};

// One verdict per title, in the titles' order:
//  Verified        every file equals a rom of one DAT game, all its roms (but "nodump" ones) are
//                  there, and the title bears the game's name;
//  VerifiedRenamed the same under another name;
//  BadDump         a file equals a rom the DAT marks "baddump";
//  Partial         some files equal roms, but not one whole game;
//  Unknown         no file equals any rom (files without a CRC-32 never do).
std::vector<TDatVerdict> JudgeTitles(const TDatIndex &index, const std::vector<TVerifyTitle> &titles);

// DAT games no title was found to be (Verified, VerifiedRenamed or BadDump), in DAT order.
QStringList MissingGames(const TDatIndex &index, const std::vector<TDatVerdict> &verdicts);

// Everything one platform's run gives.
struct TDatPlatformResult {
    int platform = 0;
    std::vector<TDatInfo> dats;          // the DATs that were read
    std::vector<TDatReadError> errors;   // the DATs that could not be
    std::vector<TDatVerdict> verdicts;
    QStringList missing;
    int datGames = 0;
    bool stopped = false;
    QString report;                      // the report file written, empty when none
    int Count(TDatState s) const;
};

// Index, verdicts and missing games of one platform; nothing written.
TDatPlatformResult VerifyTitles(int platform, const QStringList &datFiles, const std::vector<TVerifyTitle> &titles,
                                const std::atomic_bool *stop = nullptr);

// Replaces the platform's rows of games_dat with the verdicts, in one transaction.
void StoreVerdicts(int platform, const std::vector<TDatVerdict> &verdicts);

// LOG/<CODE>Dat.txt under appDir: the DATs' names and versions, then what the collection has,
// lacks, holds unknown and holds under other names, in the auditor's have/miss form. Written
// whole or not at all; returns its path, empty (with why) when it could not be written.
QString WriteDatReport(const TDatPlatformResult &r, const QString &appDir, QString *why = nullptr);
// The report's text (what WriteDatReport writes).
QByteArray DatReportText(const TDatPlatformResult &r);

// A whole run for one platform: titles from the catalog (PlatformTitleFiles, or `titles` when given),
// verdicts stored, report written. Raises EVantorel when the catalog fails (its rows then
// stay as they were). A stop leaves the platform's stored verdicts as they were.
using TTitleSource = std::function<std::vector<TVerifyTitle>(int platform, const std::atomic_bool *stop)>;
TDatPlatformResult RunDatCheck(int platform, const QStringList &datFiles, const TTitleSource &titles,
                               const std::atomic_bool *stop);

// The header of a DAT file alone (the reading stops there): its name, else its description,
// else the file's name. Empty with `error` set when the file cannot be read.
QString DatHeaderName(const QString &file, QString *error = nullptr);

// The DAT files chosen for a platform, remembered in the profile (section "settings").
QStringList StoredDatFiles(int platform);
void StoreDatFiles(int platform, const QStringList &files);

// The game list's "DAT" column: a short mark per state, and its hint naming the DAT game.
QString DatMark(TDatState state);
QString DatHint(TDatState state, const QString &datGame, const QString &datFile);
// The filter's entries: caption and state (-1: every title), and the caption's Russian source,
// so the drop-down can follow a language switch.
struct TDatFilterEntry {
    QString caption;
    int state;
    QString source;
};
QVector<TDatFilterEntry> DatFilterEntries();

class TMainForm;
class QMenu;
// Adds "Проверка по DAT" to the maintenance menu and the DAT filter to the list group
// (verify/mainform_verify.cpp).
void SetupDatCheck(TMainForm *form, QMenu *menu);
