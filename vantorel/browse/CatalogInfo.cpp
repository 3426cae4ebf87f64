/*
 * Builds the year and publisher choice lists from DISTINCT queries on the view's table. Each list
 * is narrowed by platform and by the other list's current choice. Publisher values are then split
 * and deduplicated by PublisherNames.
 */
#include "browse/CatalogInfo.h"
#include "catalog/Catalog.h"

#include <QSet>
#include <algorithm>

namespace {
// The catalog view reads LocalDB and every other scope reads GamesDB; Table picks the matching
// table name.
TSQLiteDatabase &Db(const TInfoScope &s) { return s.catalog ? LocalDB : GamesDB; }
QString Table(const TInfoScope &s) { return s.catalog ? QStringLiteral("cat_temp") : QStringLiteral("games_7z"); }

QString PlatformCondition(const TInfoScope &s)
{
    // Platform 0 adds no condition, so every platform is listed. Any other number is appended as a
    // literal, e.g. 3 gives " AND platform = 3".
    return s.platform > 0 ? QStringLiteral(" AND platform = ") + QString::number(s.platform) : QString();
}

// Takes the table by value, advances that copy and collects column 0 of each row in query order.
QStringList FirstColumn(TSQLiteTable t)
{
    QStringList out;
    out.reserve(t.Count());
    for (; !t.Eof(); t.Next())
        out << t.FieldAsString(0);
    return out;
}
} // namespace

QStringList InfoYears(const TInfoScope &scope, const QString &publisher)
{
    QString cond = PlatformCondition(scope);
    const QString pub = publisher.trimmed();
    // The trimmed publisher is wrapped in % on both sides, so a part of a name matches anywhere in
    // the stored value.
    if (!pub.isEmpty())
        cond += QStringLiteral(" AND publisher LIKE ") + QuotedStr(QLatin1Char('%') + pub + QLatin1Char('%'));
    return FirstColumn(Db(scope).GetTable(QStringLiteral("SELECT DISTINCT year FROM ") + Table(scope)
                                          + QStringLiteral(" WHERE year <> ''") + cond + QStringLiteral(" ORDER BY year")));
}

QStringList InfoPublishers(const TInfoScope &scope, const QString &year)
{
    QString cond = PlatformCondition(scope);
    if (!year.isEmpty())
        cond += QStringLiteral(" AND year = ") + QuotedStr(year);
    return PublisherNames(FirstColumn(Db(scope).GetTable(QStringLiteral("SELECT DISTINCT publisher FROM ") + Table(scope)
                                                         + QStringLiteral(" WHERE publisher <> ''") + cond
                                                         + QStringLiteral(" ORDER BY publisher"))));
}

// Example: the values "Dev / Pub" and "pub" first add Dev and Pub; "pub" then folds to Pub's key
// and is skipped, and the case-insensitive stable sort gives Dev, Pub. Only the first " / " splits
// a value.
QStringList PublisherNames(const QStringList &values)
{
    QStringList names;
    QSet<QString> seen;
    auto add = [&](const QString &name) {
        if (name.isEmpty())
            return;
        const QString key = name.toCaseFolded();
        if (!seen.contains(key)) {
            seen.insert(key);
            names << name;
        }
    };
    const QString sep = QStringLiteral(" / ");
    for (const QString &v : values) {
        const int at = int(v.indexOf(sep));
        if (at < 0) {
            add(v);
        } else {
            add(v.left(at).trimmed());
            add(v.mid(at + sep.size()).trimmed());
        }
    }
    std::stable_sort(names.begin(), names.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}
