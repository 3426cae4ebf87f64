#pragma once
// The page parts of the GameFAQs source (GetGameFAQs is declared in WebSources.h).
#include <QString>
#include <QStringList>

// Entries "path|title" of one list page (cancelled and unreleased titles included).
QStringList GameFAQsListEntries(QString page);
// The last page number of a platform's list from its first page; 0 without the page link.
// Throws when the link is there but no number stands before it.
int GameFAQsLastPage(const QString &firstPage, const QString &siteCode);
// Release lines of a data page: box path | title | region | company link | company |
// product id | second id | date; "Virtual Console" releases left out.
QStringList GameFAQsReleaseLines(const QString &dataPage);
// "genre|developer link\">developer ..." of a data page (the last genre block).
QString GameFAQsGenre(const QString &dataPage);

// Year and publisher of a title: the last US release, else the first one.
struct TGameFAQsValues {
    bool found = false;   // the page has a release
    bool hasYear = false; // the chosen release gives a date
    QString year, publisher;
};
TGameFAQsValues GameFAQsValues(const QStringList &releases, const QString &genre);

// One release as catalog mode stores it.
struct TGameFAQsCatRow {
    QString title, date, publisher, region, productId, box, genre;
};
TGameFAQsCatRow GameFAQsCatalogRow(const QString &release, const QString &genre);
