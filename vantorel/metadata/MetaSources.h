#pragma once
// Two sources of the scraper that read no page: "Метаданные (офлайн)" takes year and publisher
// from the imported metadata lists (meta_db), matching titles by the CRC-32 of their members
// first and by DAT name second; "Обложки по имени DAT" fetches covers and screenshots from the
// picture server that keeps them under each game's DAT name.
#include <QString>
#include <QVector>
#include <functional>

class TScarpers;

// A catalog title and what the lists make of it.
struct TMetaTitle {
    qint64 id = 0;
    QString name;             // games_7z.name
    bool yearEmpty = true, publisherEmpty = true;
    int meta = -1;            // the matched meta_db row (index into TMetaMatch::rows); -1: none
    bool byCrc = false;       // matched by a member's CRC-32 (else by name)
    QString datName;          // the DAT name: verified by checksum, else the matched row's name
};

struct TMetaRecord {
    QString name, year, publisher, developer, genre;
};

struct TMetaMatch {
    QVector<TMetaRecord> rows;   // the platform's meta_db rows
    QVector<TMetaTitle> titles;  // the platform's titles in name order
};

// Matches every title of platform against its meta_db rows: by hash lookups only (the
// checksums of its members; then its DAT name, or its own name, exactly and by the scrapers'
// name comparison). stopped is asked between titles.
TMetaMatch MatchMetaTitles(int platform, const std::function<bool()> &stopped = {});

// The picture server's file name of a DAT name: each of &*/:`<>?\|" becomes '_'.
QString ThumbnailName(const QString &datName);
// <host>/<system>/<kind>/<name>.png, system and name percent-encoded.
QString ThumbnailUrl(const QString &host, const QString &system, const QString &kind, const QString &datName);

QString GetOfflineMeta(TScarpers &w, int id);
QString GetDatThumbnails(TScarpers &w, int id);
