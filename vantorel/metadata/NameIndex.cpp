#include "metadata/NameIndex.h"
#include "metadata/ScrapText.h"

#include <algorithm>

namespace {
void Keep(QHash<QString, int> &map, const QString &key, int row)
{
    if (!key.isEmpty())
        map.insert(key, row); // rows come in reverse, so the earliest row wins
}

int Lookup(const QHash<QString, int> &map, const QString &key)
{
    if (key.isEmpty())
        return -1;
    const auto it = map.constFind(key);
    return it == map.constEnd() ? -1 : it.value();
}
} // namespace

TNameIndex::TNameIndex(const QStringList &names) : names_(names)
{
    // sized once: maps grown step by step spend most of the making on rehashing
    for (QHash<QString, int> *map : {&plain_, &proper_, &pre_, &fix_})
        map->reserve(names.size());
    for (int row = int(names.size()) - 1; row >= 0; --row) {
        const QString plain = names.at(row).trimmed().toLower();
        if (plain.isEmpty())
            continue; // an empty name never matches
        Keep(plain_, plain, row);
        const QString proper = ProperName(plain);
        if (proper.isEmpty())
            continue;
        Keep(proper_, proper, row);
        Keep(pre_, PreFilter(proper), row);
        // Only a name with an entity has a decoded form of its own: without one it is the
        // proper form, which Find looks up under the same key in proper_.
        if (proper.contains(QLatin1Char('&')))
            Keep(decoded_, HTMLDecode(proper), row);
        Keep(fix_, FixFilter(proper), row);
    }
}

int TNameIndex::Find(const QString &title) const
{
    const QString plain = HTMLDecode(title).trimmed().toLower();
    if (plain.isEmpty())
        return -1;
    int best = Lookup(plain_, plain);
    const QString proper = ProperName(plain);
    if (!proper.isEmpty()) {
        // Match 2 and match 4 both compare the title's proper form, with different catalog forms.
        for (int r : {Lookup(proper_, proper), Lookup(pre_, PreFilter(proper)), Lookup(decoded_, proper),
                      Lookup(fix_, FixFilter(proper))})
            if (r >= 0 && (best < 0 || r < best))
                best = r;
    }
    return best;
}

int FindByWalk(const QStringList &names, const QString &title)
{
    for (int row = 0; row < names.size(); ++row)
        if (Compare(title, names.at(row)))
            return row;
    return -1;
}
