#pragma once
// The page readers of the TheGamesDB source (GetTheGamesDB is declared in WebSources.h).
#include <QPair>
#include <QString>
#include <QVector>

// One game link of a platform's listing page: the game's number and its title.
struct TTheGamesDBEntry {
    QString number, title;
};
// The game links of a listing page; host is the site's address the links start with.
QVector<TTheGamesDBEntry> TheGamesDBListEntries(const QString &page, const QString &host);

// Year and publisher text of a game page's grey items.
QPair<QString, QString> TheGamesDBGreyItems(QString page);

// The front box art name of a game page (after "/banners/boxart/original/front/"); empty for none.
QString TheGamesDBFrontCover(const QString &page, const QString &host);
