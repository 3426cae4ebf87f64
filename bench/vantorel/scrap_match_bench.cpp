// Matching site titles to catalog names: the name index against the literal walk.
// Usage: vantorel_scrap_match_bench [titles=20000] [names=20000] [walk sample=500]
// Prints the time per title of both, their ratio, and whether every sampled title got the
// same row from both; exits 1 when a row differs or the index is under 1,000 times faster.
#include "metadata/NameIndex.h"
#include "metadata/ScrapText.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cstdio>

namespace {
const char *const words[] = {
    "super", "mega", "man", "contra", "the", "legend", "of", "zelda", "dragon", "quest", "final", "fantasy", "street",
    "fighter", "mario", "kart", "world", "sonic", "hedgehog", "castle", "vania", "metal", "gear", "solid", "double",
    "dragon", "ninja", "gaiden", "turtles", "river", "city", "ransom", "battle", "toads", "star", "tropics", "dark",
    "wing", "duck", "tales", "chip", "dale", "rescue", "rangers", "kid", "icarus", "adventure", "island", "bomber",
    "baseball", "soccer", "hockey", "tennis", "golf", "racing", "rally", "tank", "force", "air", "wolf", "blaster",
    "master", "power", "blade", "shadow", "knight", "warrior", "wizard", "magic", "sword", "crystal", "tower", "dungeon",
    "space", "invaders", "galaxy", "hunter", "monster", "party", "puzzle", "league", "cup", "championship", "pro",
    "wrestling", "boxing", "jungle", "book", "lion", "king", "prince", "persia", "lemmings", "tetris", "dr.", "mario's",
    "r.b.i.", "t&c", "m.u.s.c.l.e.", "ultimate", "team", "and", "other", "brother", "mother", "weather"};
const char *const numbers[] = {"", "", "", " 2", " 3", " 4", " 5", " 6", " 7", " II", " III", " 64", " 2000"};
const char *const tags[] = {" (USA)", " (Europe)", " (J)", " [!]", " (USA) [!]", " (E) [b1]", " (Rev A)"};

QString Capital(const QString &w) { return w.isEmpty() ? w : w.left(1).toUpper() + w.mid(1); }

QString Name(QRandomGenerator &g)
{
    QString s;
    const int n = 1 + int(g.bounded(4));
    for (int i = 0; i < n; ++i)
        s += (i ? QStringLiteral(" ") : QString()) + Capital(QString::fromLatin1(words[g.bounded(int(std::size(words)))]));
    return s + QString::fromLatin1(numbers[g.bounded(int(std::size(numbers)))]);
}

// A site's way of writing a catalog name: the variants the five matches catch, and some they do not.
QString Variant(QRandomGenerator &g, QString s)
{
    switch (g.bounded(9)) {
    case 0: return s;                                                                  // as is
    case 1: return s.toUpper() + QStringLiteral("  ");                                 // case and blanks
    case 2: return s + QString::fromLatin1(tags[g.bounded(int(std::size(tags)))]);     // region and dump tags
    case 3: return s.replace(QLatin1String(" 2"), QLatin1String(" II"));               // numerals
    case 4: return s.replace(QLatin1Char(' '), QLatin1String(": "));                   // punctuation
    case 5: return s.replace(QLatin1String("&"), QLatin1String("&amp;"));              // entities
    case 6: return QStringLiteral("The ") + s;                                         // the
    case 7: return s.replace(QLatin1String(" and "), QLatin1String(" & "));            // no match expected
    default: return s + QStringLiteral(" Deluxe");                                     // no match expected
    }
}
} // namespace

int main(int argc, char **argv)
{
    const int titles = argc > 1 ? std::atoi(argv[1]) : 20000;
    const int names = argc > 2 ? std::atoi(argv[2]) : 20000;
    const int sample = argc > 3 ? std::atoi(argv[3]) : 500;
    QRandomGenerator g(1214);

    QSet<QString> seen;
    QStringList catalog;
    while (catalog.size() < names) {
        QString n = Name(g);
        if (g.bounded(6) == 0)
            n += QString::fromLatin1(tags[g.bounded(int(std::size(tags)))]);
        if (!seen.contains(n)) {
            seen.insert(n);
            catalog << n;
        }
    }
    std::sort(catalog.begin(), catalog.end()); // the walk visits rows in name order
    QStringList site;
    for (int i = 0; i < titles; ++i)
        site << (g.bounded(10) < 7 ? Variant(g, catalog.at(g.bounded(names))) : Name(g) + QStringLiteral(" Plus"));

    QElapsedTimer t;
    t.start();
    const TNameIndex index(catalog);
    const double buildMs = t.nsecsElapsed() / 1e6;
    t.restart();
    std::vector<int> rows(static_cast<size_t>(titles), -1);
    int found = 0;
    for (int i = 0; i < titles; ++i) {
        rows[size_t(i)] = index.Find(site.at(i));
        found += rows[size_t(i)] >= 0;
    }
    const double indexUs = t.nsecsElapsed() / 1e3 / titles;

    int same = 0, checked = 0;
    t.restart();
    const int step = std::max(1, titles / sample);
    for (int i = 0; i < titles && checked < sample; i += step, ++checked)
        same += FindByWalk(catalog, site.at(i)) == rows[size_t(i)];
    const double walkUs = t.nsecsElapsed() / 1e3 / checked;

    const double ratio = walkUs / indexUs;
    std::printf("catalog names %d, site titles %d, matched by the index %d\n", names, titles, found);
    std::printf("index build %.1f ms; per title: index %.2f us, walk %.0f us (sample of %d)\n", buildMs, indexUs, walkUs,
                checked);
    std::printf("same row as the walk: %d of %d; index faster per title: %.0fx (floor 1000x)\n", same, checked, ratio);
    return same == checked && ratio >= 1000 ? 0 : 1;
}
