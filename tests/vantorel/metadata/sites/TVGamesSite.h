// A small TV-Games site for NES: the list page, game pages with file-info blocks, screenshots
// made by code (one reference a 404, one an HTML page), a title starting with a digit ("num"
// folder), two titles for one catalog name, and quotes and SQL text in a title and a publisher.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>

namespace sites {

namespace tvgames {

// A noisy picture (well above the small-reply limit after compression).
inline QByteArray Picture(int seed, const char *format = "PNG")
{
    QImage img = pictures::Pattern(96, 72, QColor((seed * 53) % 256, (seed * 97) % 256, 90));
    quint32 r = quint32(seed) * 2654435761u + 7u;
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

// What a site sends when a picture moved: a page, long enough to pass for a file.
inline QByteArray HtmlInPlaceOfPicture()
{
    QByteArray body = "<html><head><title>Moved</title></head><body>";
    for (int i = 0; i < 60; ++i)
        body += "<p>This picture is no longer here.</p>";
    return body + "</body></html>";
}

inline QByteArray Block(const QByteArray &items) { return "<ul class=\"file-info\">\n" + items + "</ul>\n"; }
inline QByteArray Item(const QByteArray &key, const QByteArray &value)
{
    return "  <li><span>" + key + ":</span> " + value + " </li>\n";
}
inline QByteArray Shot(const QByteArray &letter, const QByteArray &file)
{
    return "<a href=\"images/nes/i/" + letter + "/" + file + "\" title=\"screen\"><img src=\"images/nes/i/" + letter + "/t_"
           + file + "\"></a>\n";
}
inline QByteArray Page(const QByteArray &title, const QByteArray &body)
{
    return "<html><head><title>" + title + "</title></head><body><h1>" + title + "</h1>\n" + body + "</body></html>\n";
}

} // namespace tvgames

// Routes the whole fixture site of the source on server (pages, pictures made by code).
inline void InstallTVGames(LocalHttpServer &server)
{
    using namespace tvgames;
    HttpRoute r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    auto page = [&](const QByteArray &path, const QByteArray &body) {
        r.body = body;
        server.Route(path, r);
    };
    auto entry = [](const QByteArray &path, const QByteArray &title) {
        return "<div class=\"game\"><div class=\"infotitle\"><a href=\"" + path + "\">" + title + "</a></div></div>\n";
    };
    page("/games/nes.html",
         Page("NES", entry("games/nes/contra.html", "Contra (USA)") + entry("games/nes/1942.html", "1942")
                         + entry("games/nes/mm2.html", "Mega Man 2") + entry("games/nes/mm2e.html", "Mega Man II (Europe)")
                         + entry("games/nes/bobby.html", "Bobby&#39;s &quot;Tables&quot;'); DROP TABLE games_7z;--")
                         + entry("games/nes/other.html", "Not In The Catalog")));

    // Contra: nine screenshots; the second is missing and the third is a page, not a picture.
    QByteArray shots;
    for (int i = 1; i <= 9; ++i)
        shots += Shot("c", "contra_" + QByteArray::number(i) + ".png");
    page("/games/nes/contra.html",
         Page("Contra", Block(Item("Год выпуска", "1988") + Item("Издатель", "Konami") + Item("Разработчик", "Konami"))
                            + Block(Item("Жанр", "Action")) + shots + Shot("x", "elsewhere.png")));
    for (int i = 1; i <= 9; ++i) {
        if (i == 2)
            continue; // 404
        r.body = i == 3 ? HtmlInPlaceOfPicture() : Picture(i);
        server.Route("/images/nes/i/c/contra_" + QByteArray::number(i) + ".png", r);
    }
    page("/games/nes/1942.html", Page("1942", Block(Item("Год выпуска", "Dec 11, 1986") + Item("Издатель", "Capcom")
                                                    + Item("Разработчик", "Micronics"))
                                                  + Shot("num", "1942_1.png") + Shot("num", "1942_2.png")));
    for (int i = 1; i <= 2; ++i) {
        r.body = Picture(20 + i);
        server.Route("/images/nes/i/num/1942_" + QByteArray::number(i) + ".png", r);
    }
    // Two site titles of one catalog name; the second shares the first's pictures and adds one.
    page("/games/nes/mm2.html", Page("Mega Man 2", Block(Item("Год выпуска", "1988") + Item("Издатель", "Capcom"))
                                                       + Shot("m", "mm2_1.png") + Shot("m", "mm2_2.png")));
    page("/games/nes/mm2e.html",
         Page("Mega Man II", Block(Item("Год выпуска", "1990") + Item("Издатель", "Nintendo") + Item("Разработчик", "Capcom"))
                                 + Shot("m", "mm2_1.png") + Shot("m", "mm2_2.png") + Shot("m", "mm2_3.png")));
    for (int i = 1; i <= 3; ++i) {
        r.body = Picture(30 + i);
        server.Route("/images/nes/i/m/mm2_" + QByteArray::number(i) + ".png", r);
    }
    page("/games/nes/bobby.html",
         Page("Bobby", Block(Item("Год выпуска", "1991") + Item("Издатель", "O'Neil \"Pub\"'); DROP TABLE games_7z;--"))
                           + Shot("b", "bobby_1.png")));
    r.body = Picture(40);
    server.Route("/images/nes/i/b/bobby_1.png", r);
    page("/games/nes/other.html", Page("Other", Block(Item("Год выпуска", "1999"))));
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty; a title
// another site's seed added already is left as it is.
inline void SeedTVGamesGames()
{
    for (const char *name : {"Contra", "1942", "Mega Man II", "Bobby's \"Tables\"'); DROP TABLE games_7z;--"})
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
