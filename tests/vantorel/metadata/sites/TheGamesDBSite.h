// A small TheGamesDB of our own for the NES listing: one listing page, game pages with their
// grey items and front box-art links, pictures made by code, a missing picture and an HTML
// page where a picture should be. The SNES listing is empty.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>
#include <QByteArray>
#include <QString>
#include <QVariant>

namespace sites {

namespace thegamesdb {

inline const char *const kTitles[] = {"Contra", "Gradius", "Mega Man II", "Tom \"Q\" O'Neil", "Legend of Zelda, The"};

inline QByteArray Picture(int seed)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    // little compression: a gradient packed hard is below the size a picture reply needs
    pictures::Pattern(300, 420 - seed * 10, QColor(40, (seed * 50) % 256, 120)).save(&buf, "PNG", 90);
    return bytes;
}

inline QByteArray ListingPage(const QByteArray &host, const QList<QPair<QByteArray, QByteArray>> &games)
{
    QByteArray body = "<html><body><div id=\"listing\">\r\n";
    for (const auto &[number, title] : games)
        body += "<div class=\"game\"><h3 style=\"margin-top: 0px;\"><a href=\"" + host + "/game/" + number
                + "/\" style=\"color: #000;\">" + title + "</a></h3>\r\n<p>Platform: NES</p></div>\r\n";
    return body + "</div></body></html>";
}

// A game page: the grey items as the site writes them, then the box-art links.
inline QByteArray GamePage(const QByteArray &host, const QByteArray &title, const QByteArray &date,
                           const QByteArray &developer, const QByteArray &publisher, const QByteArray &front)
{
    QByteArray body = "<html><body><h1>" + title + "</h1>\r\n<div id=\"gameInfo\">\r\n";
    if (!date.isNull())
        body += "<p><span class=\"grey\">Release Date:</span>&nbsp;&nbsp;" + date + "</p>\r\n";
    body += "<p><span class=\"grey\">Players:</span>&nbsp;&nbsp;2</p>\r\n";
    if (!developer.isNull())
        body += "<p><span class=\"grey\">Developer:</span>&nbsp;&nbsp;" + developer + "</p>\r\n";
    if (!publisher.isNull())
        body += "<p><span class=\"grey\">Publisher:</span>&nbsp;&nbsp;" + publisher + "</p>\r\n";
    body += "</div>\r\n<div id=\"boxart\">Box art: <a href=\"" + host + "/banners/boxart/original/back/" + front
            + "\" target=\"_blank\">Back</a>";
    if (!front.isEmpty())
        body += "&nbsp;<a href=\"" + host + "/banners/boxart/original/front/" + front + "\" target=\"_blank\">Front</a>";
    return body + "</div></body></html>";
}

} // namespace thegamesdb

// Routes the whole fixture site of the source on server (pages, pictures made by code).
//  Contra (301): 02/01/1988, developer and publisher both Konami, a front box art.
//  Gradius (302) and Gradius (Japan) (303): both match "Gradius"; the later says 1985 and
//    Konami Japan; both have a front box art.
//  Mega Man 2 (304): matches "Mega Man II"; Capcom USA / Capcom; its front box art is an
//    HTML page.
//  Tom "Q" O'Neil (305): a publisher with quotes and SQL text; its front box art is missing.
//  The Legend of Zelda (306): matches "Legend of Zelda, The"; a year only, no box art link.
//  Unknown Game (307): no catalog row.
inline void InstallTheGamesDB(LocalHttpServer &server)
{
    using namespace thegamesdb;
    const QByteArray host = server.Url(QString()).toUtf8();
    HttpRoute r;
    r.body = ListingPage(host, {{"301", "Contra"},
                                {"302", "Gradius"},
                                {"303", "Gradius (Japan)"},
                                {"304", "Mega Man 2"},
                                {"305", "Tom &quot;Q&quot; O'Neil"},
                                {"306", "The Legend of Zelda"},
                                {"307", "Unknown Game"}});
    server.Route("/browse/7/?sortBy=g.GameTitle&limit=10000&searchview=listing", r);
    r.body = ListingPage(host, {});
    server.Route("/browse/6/?sortBy=g.GameTitle&limit=10000&searchview=listing", r);

    auto game = [&](const char *number, const QByteArray &page) {
        HttpRoute g;
        g.body = page;
        server.Route("/game/" + QByteArray(number) + "/", g);
    };
    game("301", GamePage(host, "Contra", "02/01/1988", "Konami", "Konami", "301-1.png"));
    game("302", GamePage(host, "Gradius", "12/01/1986", "Konami", "Konami", "302-1.png"));
    game("303", GamePage(host, "Gradius (Japan)", "04/25/1985", "Konami", "Konami Japan", "303-1.png"));
    game("304", GamePage(host, "Mega Man 2", "12/24/1988", "Capcom", "Capcom USA", "304-1.png"));
    game("305", GamePage(host, "Tom &quot;Q&quot; O'Neil", "01/01/1990", QByteArray(), "Bob \"Q\" '); DROP TABLE games_7z;--",
                         "305-1.png"));
    game("306", GamePage(host, "The Legend of Zelda", "08/22/1987", QByteArray(), QByteArray(), QByteArray()));
    game("307", GamePage(host, "Unknown Game", "01/01/1991", "Nobody", "Nobody", "307-1.png"));

    int seed = 0;
    for (const char *front : {"301-1.png", "302-1.png", "303-1.png", "307-1.png"}) {
        HttpRoute pic;
        pic.body = Picture(++seed);
        server.Route("/banners/boxart/original/front/" + QByteArray(front), pic);
    }
    HttpRoute html;
    html.headers = {{"Content-Type", "text/html"}};
    html.body = "<html><body>" + QByteArray(2000, 'x') + "</body></html>";
    server.Route("/banners/boxart/original/front/304-1.png", html);
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty.
inline void SeedTheGamesDBGames()
{
    for (const char *name : thegamesdb::kTitles) {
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
