#pragma once
// Published metadata lists (one clrmamepro-form file per field and platform: a releaseyear list,
// a publisher list, ...) into LOCAL.DB's meta_db: one row per game, keyed by platform and the
// CRC-32 of its image (or its serial), and by its DAT name. No widgets here.
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

// One game block of a metadata list as the import reads it.
struct TMetaGame {
    QString name;                // the DAT name: "comment", else "name"; entities decoded
    std::optional<quint32> crc;  // of the first rom that gives one
    QString serial;              // disc lists key games by serial
    QString year, month, publisher, developer, genre;
    qint64 line = 0;
    bool hasInfo() const
    {
        return !year.isEmpty() || !month.isEmpty() || !publisher.isEmpty() || !developer.isEmpty() || !genre.isEmpty();
    }
};

// The game blocks ("game", "machine") of files, in order, streamed. A file that cannot be opened
// or read raises EVantorel naming it (and the line and column of a syntax error). StopFlag ends
// the reading quietly after the block in hand.
void ReadMetaLists(const QStringList &files, const std::function<void(const TMetaGame &)> &onGame,
                   const std::function<void(const QString &)> &show = {});

// meta_db and its indexes, created when missing (LOCAL.DB must be open).
void EnsureMetaTable();

struct TMetaImport {
    int games = 0;     // game blocks read
    int withInfo = 0;  // of them, with a key and at least one field
    int added = 0;     // rows created
    int completed = 0; // rows that existed and got a field
};

// Imports files for platform into meta_db in one transaction. A game is found by its CRC-32,
// else its serial, else its DAT name; what a file brings replaces what the row held, fields the
// file does not bring stay. A malformed file, or a stop, rolls everything back (EVantorel for
// the former; the latter returns with StopFlag raised and nothing written). The files are held
// in memory whole while the import runs (a platform's four lists of 20,000 games: some 7 MB);
// one over 64 MB is read as a stream instead.
TMetaImport ImportMetadata(const QStringList &files, int platform, const std::function<void(const QString &)> &show = {});

// Placeholders the catalog keeps as NULL are not worth writing.
QString MetaCleanYear(const QString &year);
// "publisher / developer" when both are known and differ, as the scrapers write them.
QString MetaPublisherText(const QString &publisher, const QString &developer);
