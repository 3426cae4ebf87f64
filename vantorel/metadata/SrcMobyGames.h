#pragma once
// The page readers of the MobyGames source (GetMobyGames is declared in WebSources.h).
#include <QString>
#include <QStringList>

// The cover name of a cover-art page (the part after "/images/covers/s/"): the front cover of
// the first "United States" set, else of the last set with a front cover; empty for none.
QString MobyGamesCoverName(QString page);


// The number of games a platform's first list page announces ("items 1-25 of N"); 0 when
// it does not say.
int MobyGamesTotal(const QString &firstPage);
// The rows of one list page as "path|title|year|..." (the cells of the row, tags stripped).
QStringList MobyGamesListEntries(const QString &page);
// The publisher of a game page, with " / " and the developer when that differs.
QString MobyGamesCompanies(const QString &page);
// The screenshot names of a screenshots page (between "/images/shots/s/" and ".jpg").
QStringList MobyGamesScreens(const QString &page);
