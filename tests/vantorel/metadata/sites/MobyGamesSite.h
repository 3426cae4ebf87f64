// A small MobyGames site for NES: 60 games in list pages of 25 (offsets 0, 25, 50), game pages
// with publisher and developer, cover-art pages with several release sets, screenshots made by
// code (one reference a 404, one an HTML page), two titles for one catalog name, and quotes and
// SQL text in a title and a publisher.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>

namespace sites {

namespace mobygames {

// A noisy picture (well above the small-reply limit after compression).
inline QByteArray Picture(int seed, const char *format = "JPEG")
{
    QImage img = pictures::Pattern(100, 140, QColor((seed * 71) % 256, 60, (seed * 29) % 256));
    quint32 r = quint32(seed) * 2246822519u + 3u;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); x += 2) {
            r = r * 1664525u + 1013904223u;
            img.setPixel(x, y, r | 0xFF000000u);
        }
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format, 95);
    return out;
}

inline QByteArray HtmlInPlaceOfPicture()
{
    QByteArray body = "<html><head><title>Moved</title></head><body>";
    for (int i = 0; i < 60; ++i)
        body += "<p>This screenshot is no longer here.</p>";
    return body + "</body></html>";
}

struct Game {
    QByteArray slug, title, year, publisher, developer;
};

// The 60 rows of the platform: fillers, with the titles the catalog knows spread over all
// three list pages.
inline QList<Game> Games()
{
    QList<Game> g;
    for (int i = 0; i < 60; ++i)
        g.append({"filler-" + QByteArray::number(i), "Filler Game " + QByteArray::number(i), "1990", {}, {}});
    g[3] = {"contra", "Contra", "1988", "Konami of America, Inc.", "Konami Co., Ltd."};
    g[30] = {"mega-man-2", "Mega Man 2", "1989", "Capcom U.S.A., Inc.", "Capcom Co., Ltd."};
    g[52] = {"mega-man-ii", "Mega Man II (Europe)", "1990", "Nintendo", "Capcom Co., Ltd."};
    g[57] = {"bobby", "Bobby&#39;s &quot;Tables&quot;'); DROP TABLE games_7z;--", "1991",
             "O'Neil \"Pub\"'); DROP TABLE games_7z;--", "Dev's Studio"};
    return g;
}

inline QByteArray Row(const Game &g)
{
    return "<tr valign=\"top\"><td><a href=\"/game/nes/" + g.slug + "\">" + g.title + "</a></td><td>" + g.year
           + "</td><td>Action</td></tr>\n";
}

// One release's cover set; front: whether it has a front cover.
inline QByteArray CoverSet(const QByteArray &countries, const QByteArray &picture, bool front, bool plural = false)
{
    const QByteArray label = plural ? "Countries" : "Country";
    QByteArray s = "<div class=\"coverHeading\">\n  <table>\n    <tr><td>" + label
                   + "</td> <td>&nbsp;:&nbsp;</td>   <td><span style=\"white-space: nowrap\">" + countries
                   + "</span></td></tr>\n  </table>\n";
    s += "<div class=\"row\"><div class=\"thumbnail\"><a href=\"/x\" title=\"" + QByteArray(front ? "Front Cover" : "Back Cover")
         + "\" style=\"background-image:url(/images/covers/s/" + picture + ");\"></a>";
    s += "<a href=\"/y\" title=\"Media\" style=\"background-image:url(/images/covers/s/media-" + picture + ");\"></a>";
    return s + "</div> </div>\n</div>\n</div>\n";
}

} // namespace mobygames

// Routes the whole fixture site of the source on server (pages, pictures made by code).
inline void InstallMobyGames(LocalHttpServer &server)
{
    using namespace mobygames;
    HttpRoute r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    auto page = [&](const QByteArray &path, const QByteArray &body) {
        r.body = "<html><body>" + body + "</body></html>\n";
        server.Route(path, r);
    };
    const QList<Game> games = Games();
    page("/browse/games/nes/list-games/", "<table><tr><td class=\"mobHeaderItems\">(items 1-25 of 60)</td></tr></table>");
    for (int offset = 0; offset < 60; offset += 25) {
        QByteArray rows;
        for (int i = offset; i < qMin(60, offset + 25); ++i)
            rows += Row(games[i]);
        page("/browse/games/nes/offset," + QByteArray::number(offset) + "/so,0a/list-games/",
             "<table><tr><td class=\"mobHeaderItems\">(items " + QByteArray::number(offset + 1) + "-"
                 + QByteArray::number(qMin(60, offset + 25)) + " of 60)</td></tr>\n" + rows + "</table>");
    }
    for (const Game &g : games) {
        if (g.publisher.isEmpty())
            continue;
        page("/game/nes/" + g.slug, "<h1>" + g.title + "</h1><div id=\"coreGameRelease\"><div>Published by</div><div><a href=\"/company/p\">"
                                        + g.publisher + "</a></div><div>Developed by</div><div><a href=\"/company/d\">" + g.developer
                                        + "</a></div></div>");
    }
    // Contra: Japan, then the United States, then Europe; the United States cover is the one.
    page("/game/nes/contra/cover-art", CoverSet("Japan", "1-contra-jp.jpg", true) + CoverSet("United States", "2-contra-us.jpg", true)
                                           + CoverSet("Germany", "3-contra-de.jpg", true));
    // Mega Man 2: no United States set; the last set with a front cover wins.
    page("/game/nes/mega-man-2/cover-art", CoverSet("Japan", "4-mm2-jp.jpg", true)
                                               + CoverSet("United Kingdom, Germany", "5-mm2-eu.jpg", true, true)
                                               + CoverSet("Brazil", "6-mm2-br.jpg", false));
    page("/game/nes/bobby/cover-art", CoverSet("United States", "7-bobby.jpg", true));
    int seed = 1;
    for (const char *c : {"1-contra-jp.jpg", "2-contra-us.jpg", "3-contra-de.jpg", "4-mm2-jp.jpg", "5-mm2-eu.jpg", "6-mm2-br.jpg",
                          "7-bobby.jpg"}) {
        r.body = Picture(seed++);
        server.Route("/images/covers/l/" + QByteArray(c), r);
    }

    auto shots = [](const QByteArray &slug, int count) {
        QByteArray s;
        for (int i = 1; i <= count; ++i)
            s += "<a href=\"/game/nes/" + slug + "/screenshots/gameShotId," + QByteArray::number(i)
                 + "/\"><img alt=\"shot\" src=\"/images/shots/s/" + slug + "-" + QByteArray::number(i) + ".jpg\"></a>\n";
        return s;
    };
    // Contra: nine screenshots; the second is missing and the third is a page, not a picture.
    page("/game/nes/contra/screenshots", shots("contra", 9));
    for (int i = 1; i <= 9; ++i) {
        if (i == 2)
            continue;
        r.body = i == 3 ? HtmlInPlaceOfPicture() : Picture(10 + i, "PNG");
        server.Route("/images/shots/l/contra-" + QByteArray::number(i), r);
    }
    page("/game/nes/mega-man-2/screenshots", shots("mega-man-2", 2));
    page("/game/nes/mega-man-ii/screenshots", shots("mega-man-2", 3)); // the same pictures, and one more
    for (int i = 1; i <= 3; ++i) {
        r.body = Picture(20 + i, "PNG");
        server.Route("/images/shots/l/mega-man-2-" + QByteArray::number(i), r);
    }
    page("/game/nes/bobby/screenshots", shots("bobby", 1));
    r.body = Picture(30, "PNG");
    server.Route("/images/shots/l/bobby-1", r);
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty; a title
// another site's seed added already is left as it is.
inline void SeedMobyGamesGames()
{
    for (const char *name : {"Contra", "Mega Man II", "Bobby's \"Tables\"'); DROP TABLE games_7z;--"})
    {
        if (GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = 1 AND name = ?"), 0, {QString::fromUtf8(name)}))
            continue;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES(?,1)"), {QString::fromUtf8(name)});
        // and its file, so the platform has games
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(last_insert_rowid(),?,1)"),
                        {QString::fromUtf8(name) + QStringLiteral(".nes")});
    }
}

} // namespace sites
