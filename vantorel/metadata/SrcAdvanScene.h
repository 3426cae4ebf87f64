#pragma once
// The release-list source of the handheld platforms (GBA, NDS, GBX): its list pages fill the
// scratch table temp_advs, then each catalog row looks its release up there. The parts below
// are the page readers, open to the tests.
#include <QString>
#include <QStringList>
#include <QVector>

// One list row (the text inside the row pattern) as its "|" fields: the cells' region class
// words dropped, the release link cut down to its number. releasePrefix is "releases",
// "relds" or "relgb".
QStringList AdvanSceneRowFields(const QString &row, const QString &releasePrefix);

// Year and publisher as a release page shows them; the year of an NDS page (id 5) sits one
// line further down. Empty when the page does not say.
struct AdvanSceneInfo {
    QString year, publisher;
};
AdvanSceneInfo AdvanScenePageInfo(const QString &page, int id);

// The screenshot references of a release page, in page order.
QStringList AdvanSceneScreens(const QString &page);

// The releases of one list page of platform id (4, 5 or 16) as fetched: number, title and
// region of each row of the release layout; other rows are left out.
struct AdvanSceneRelease {
    QString num, title, region;
};
QVector<AdvanSceneRelease> AdvanSceneListRows(const QString &page, int id);
