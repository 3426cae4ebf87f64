// A small Emu-Russia of our own for the NES list: one list page of game blocks, game pages
// with screenshot references, pictures made by code, a missing picture and an HTML page
// where a picture should be.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace sites {

namespace emurussia {

// Catalog names the site's titles match (NES), and what the site says of them.
inline const char *const kTitles[] = {"Contra", "Gradius", "Mega Man II", "Battletoads", "Tom \"Q\" O'Neil"};

inline QByteArray Picture(int seed, const char *format)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    pictures::Pattern(160 + seed * 8, 120, QColor((seed * 40) % 256, 90, 160)).save(&buf, format, 90);
    return bytes;
}

// A game block of the list page: title line, the info table, the link to the game's page.
inline QByteArray Block(const QByteArray &host, const QByteArray &number, const QByteArray &title, const QByteArray &year,
                        const QByteArray &publisher)
{
    const QByteArray page = host + "/ru/roms/nes/0-Z/full/" + number + "/";
    // the title links within the site, the picture with the site's address
    return "<tr><td class=\"gdb_left_col\">&nbsp;</td>\r\n"
           "<td class=\"gdb_right_col\"><b><a href=\"/ru/roms/nes/0-Z/full/"
           + number + "/\">" + title
           + "</a></b>\r\n"
             "<table class=\"gdb_info\"><tr><td>Год выпуска</td><td>"
           + year
           + "</td></tr>\r\n"
             "<tr><td>Издатель/Разработчик</td>\r\n<td>"
           + publisher
           + "</td></tr>\r\n"
             "<tr><td><a href=\""
           + page + "\" ><img src=\"" + host + "/gdb/nes/thumb/" + number + ".png\" alt=\"" + title
           + "\"></a></td></tr>\r\n"
             "<tr><td><a href=\"/ru/edit/"
           + number
           + "\">Добавить/изменить информацию об игре</a></td></tr>\r\n"
             "</table><br>\r\n</td></tr>\r\n";
}

inline QByteArray GamePage(const QByteArray &host, const QByteArray &title, const QList<QByteArray> &shots)
{
    QByteArray body = "<html><body><h1>" + title + "</h1>\r\n<div class=\"screens\">\r\n";
    for (const QByteArray &s : shots)
        body += "<a href=\"#\"><img src=\"" + host + "/gdb/nes/" + s + "\" alt=\"" + title + "\"></a>\r\n";
    return body + "</div></body></html>";
}

} // namespace emurussia

// Routes the whole fixture site of the source on server (pages, pictures made by code).
//  Contra (101): 1988, Konami, two screenshots.
//  Gradius (102) and Gradius (Japan) (103): both match "Gradius"; the later says 1985.
//  Mega Man 2 (104): matches "Mega Man II"; blanks around its year; ten references: a
//    picture, a 404, an HTML page in place of a picture, then seven pictures.
//  Battletoads (105): no year on the site; a "|" in the publisher.
//  Tom "Q" O'Neil (106): a publisher with quotes and SQL text.
//  Unknown Game (107): no catalog row.
inline void InstallEmuRussia(LocalHttpServer &server)
{
    using namespace emurussia;
    const QByteArray host = server.Url(QString()).toUtf8();
    QByteArray list = "<html><body><h2>NES</h2><table class=\"gdb\">\r\n";
    list += Block(host, "101", "Contra", "1988", "Konami");
    list += Block(host, "102", "Gradius", "1986", "Konami");
    list += Block(host, "104", "Mega Man 2", " 1989 ", "Capcom"); // blanks around the year
    list += Block(host, "105", "Battletoads", "", "Tradewest | Rare"); // no year; a bar in the publisher
    list += Block(host, "106", "Tom &quot;Q&quot; O'Neil", "1990", "Bob \"Q\" '); DROP TABLE games_7z;--");
    list += Block(host, "107", "Unknown Game", "1991", "Nobody");
    list += Block(host, "103", "Gradius (Japan)", "1985", "Konami Japan");
    list += "</table></body></html>";
    HttpRoute r;
    r.body = list;
    server.Route("/ru/roms/nes/0-Z/full/", r);

    struct Game {
        const char *number, *title;
        QList<QByteArray> shots;
    };
    const Game games[] = {
        {"101", "Contra", {"101_a.png", "101_b.jpg"}},
        {"102", "Gradius", {"102_a.png", "102_b.png"}},
        {"103", "Gradius (Japan)", {"103_a.png", "103_b.png"}},
        {"104", "Mega Man 2", {"104_0.png", "104_1.png", "104_2.png", "104_3.png", "104_4.png", "104_5.png", "104_6.png", "104_7.png",
                 "104_8.png", "104_9.png"}},
        {"105", "Battletoads", {}},
        {"106", "Tom &quot;Q&quot; O'Neil", {"106_a.jpg"}},
        {"107", "Unknown Game", {"107_a.png"}},
    };
    int seed = 0;
    for (const Game &g : games) {
        r.body = GamePage(host, g.title, g.shots);
        server.Route("/ru/roms/nes/0-Z/full/" + QByteArray(g.number) + "/", r);
        for (const QByteArray &s : g.shots) {
            if (s == "104_1.png")
                continue; // missing: 404
            HttpRoute pic;
            if (s == "104_2.png") {
                // an error page where the picture should be, long enough to be taken for one
                pic.headers = {{"Content-Type", "text/html"}};
                pic.body = "<html><body>" + QByteArray(2000, 'x') + "</body></html>";
            } else {
                pic.body = Picture(++seed, s.endsWith(".jpg") ? "JPEG" : "PNG");
            }
            server.Route("/gdb/nes/" + s, pic);
        }
    }
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty.
inline void SeedEmuRussiaGames()
{
    for (const char *name : emurussia::kTitles) {
        const QString n = QString::fromUtf8(name);
        // other sources' sites seed some of the same names
        if (GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE name = ? AND platform = 1"), 0, {n}) > 0)
            continue;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES(?,1)"), {n});
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,1)"),
                        {GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")), n + QStringLiteral(".nes")});
    }
}

} // namespace sites
