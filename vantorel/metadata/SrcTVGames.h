#pragma once
// The page readers of the TV-Games source (GetTVGames is declared in WebSources.h).
#include <QString>
#include <QStringList>
#include <QVector>

// Entries "path|title" of a platform's list page.
QStringList TVGamesListEntries(const QString &page);

// What one file-info block of a game page gives. year is the last year item read (as the
// site writes it); publisher joins the publisher and developer items (" / " when they
// differ). counted: the value the block read last was not empty.
struct TTVGamesBlock {
    QString year, publisher;
    bool counted = false;
};
// The blocks of a game page; the year only when wantYear, the companies only when wantPublisher.
QVector<TTVGamesBlock> TVGamesPageBlocks(const QString &page, bool wantYear, bool wantPublisher);

// The screenshot names of a game page under folder ("images/<site>/i/<letter>/"), in page order.
QStringList TVGamesScreens(const QString &page, const QString &folder);
