// A small local release-list site for the handheld source: the GBA and NDS list pages answer a
// POSTed page number, the GBX list pages a GET key; release pages show their fields in value
// cells; screenshots and covers are pictures made here. Written for these tests, from the
// page shapes the source reads.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>
#include <QStringList>

namespace sites {

namespace advanscene {

inline QByteArray Picture(const char *format, int w, int h, QColor tint)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    QImage img = pictures::Pattern(w, h, tint);
    quint32 seed = quint32(w * 31 + h + tint.red());
    for (int y = 1; y < h - 1; y += 2)
        for (int x = 1; x < w - 1; x += 3) { // speckles keep a small PNG above the no-picture size
            seed = seed * 1664525u + 1013904223u;
            img.setPixel(x, y, qRgb(int(seed >> 24), int(seed >> 16) & 255, int(seed >> 8) & 255));
        }
    img.save(&buf, format, 90);
    return bytes;
}

inline HttpRoute Answer(const QByteArray &body, int status = 200)
{
    HttpRoute r;
    r.status = status;
    r.body = body;
    return r;
}

// A list page: rows in the site's table (the first cell carries "nowrap" on GBA and NDS).
inline QByteArray ListPage(const QList<QByteArray> &rows)
{
    QByteArray page = "<html><head><title>Releases</title></head><body>\r\n<table>\r\n"
                      "<tr><th>No.</th><th>Title</th><th>Region</th></tr>\r\n";
    for (const QByteArray &r : rows)
        page += r + "\r\n";
    return page + "</table>\r\n</body></html>\r\n";
}

// A GBA or GBX row: release number, the linked title, the region; cls is the cell class.
inline QByteArray Row(bool nowrap, const QByteArray &cls, const QByteArray &prefix, int id, const QByteArray &title,
                      const QByteArray &region)
{
    const QByteArray n = QByteArray::number(id).rightJustified(4, '0');
    return "<tr><td " + QByteArray(nowrap ? "nowrap " : "") + "class=" + cls + ">" + n + "</td><td class=" + cls
        + "><a href=\"Releases/db" + prefix + ".php?id=" + QByteArray::number(id) + "\">" + title + "</a></td>\r\n<td class="
        + cls + ">" + region + "</td></tr>";
}

// An NDS row: number, internal number, the linked title, the publisher, the region.
inline QByteArray NdsRow(const QByteArray &cls, int id, const QByteArray &title, const QByteArray &publisher,
                         const QByteArray &region)
{
    const QByteArray n = QByteArray::number(id).rightJustified(4, '0');
    return "<tr><td nowrap class=" + cls + ">" + n + "</td><td class=\"" + cls + "\">" + n + "</td><td class=" + cls
        + "><a href=\"Releases/dbrelds.php?id=" + QByteArray::number(id) + "\">" + title + "</a></td><td class=" + cls
        + ">" + publisher + "</td><td class=" + cls + ">" + region + "</td></tr>";
}

// A release page. Value lines: 0 title, 1 number, 2 flag picture, 3 publisher, 4 genre link,
// then for NDS 5 developer, and the date (5, NDS 6), and a comment the source drops.
inline QByteArray ReleasePage(const QByteArray &title, const QByteArray &publisher, const QByteArray &date, bool nds,
                              bool boxFront, const QList<QByteArray> &shots)
{
    auto line = [](const char *label, const QByteArray &value) {
        return "<tr><td class=\"reltdh\">" + QByteArray(label) + "</td>\r\n<td class=\"reltdv\">" + value + "</td></tr>\r\n";
    };
    QByteArray page = "  <html><body>\r\n<table class=\"reltab\">\r\n";
    page += line("Title", title);
    page += line("Release", "0001");
    page += line("Region", "<img style=\"display:block\" src=\"../gfx/flags/usa.png\">");
    page += line("Publisher", publisher);
    page += line("Genre", "<a class=\"reltdl\" onMouseOver=\"return wl('All games of this genre');\"  onMouseOut=\"return "
                          "wl('');\" href=\"genre.php?id=4\">Puzzle</a>");
    if (nds)
        page += line("Developer", "n/a");
    page += line("Date", date);
    page += line("Comment", "Dumped by the group");
    page += "</table>\r\n";
    if (boxFront)
        page += "<a href=\"boxes.php\"><img border=\"0\" src=\"../gfx/boxf.png\"></a>\r\n";
    for (const QByteArray &s : shots)
        page += "<img alt=\"\" border=\"1\" src=\"" + s + "\" width=\"240\" height=\"160\">\r\n";
    return page + "</body></html>\r\n";
}

// The titles the site matches, per platform id.
struct Seeded {
    const char *name;
    int platform;
};
inline const Seeded *Games(int &n)
{
    static const Seeded games[] = {
        {"Advance Wars", 4},
        {"Golden Sun", 4},
        {"Kuru Kuru", 4},
        {"Irregular Hunter", 4},
        {"Tom's \"Quest\"'); DROP TABLE games_7z;--", 4},
        {"Nintendogs", 5},
        {"Tetris", 16},
    };
    n = int(std::size(games));
    return games;
}

} // namespace advanscene

// Routes the whole fixture site of the source on server (pages, pictures made by code).
inline void InstallAdvanScene(LocalHttpServer &server)
{
    using namespace advanscene;
    // GBA: 28 pages by form; pages 1 and 2 list releases, the rest are empty.
    server.Route("/html/dbstart.php", Answer(ListPage({})));
    server.RouteForm("/html/dbstart.php", "dropdown=1",
                     Answer(ListPage({
                         Row(true, "jreg", "releases", 3, "Advance Wars", "Japan"),
                         Row(true, "ereg", "releases", 2, "Advance Wars", "Europe"),
                         Row(true, "gbreg", "releases", 42, "Golden Sun", "Germany"),
                         Row(true, "jreg", "releases", 40, "Golden Sun", "Japan"),
                         Row(true, "ereg", "releases", 41, "Golden Sun", "Europe"),
                         Row(true, "gbreg", "releases", 51, "Kuru Kuru", "Germany"),
                         Row(true, "jreg", "releases", 50, "Kuru Kuru", "Japan"),
                         Row(true, "ereg", "releases", 10, "Irregular Hunter", "Europe"),
                     })));
    server.RouteForm("/html/dbstart.php", "dropdown=2",
                     Answer(ListPage({
                         Row(true, "ureg", "releases", 1, "Advance Wars", "USA"),
                         Row(true, "ureg", "releases", 20, "Tom&#39;s &quot;Quest&quot;'); DROP TABLE games_7z;--", "USA"),
                         Row(true, "ureg", "releases", 60, "Unlisted Game", "USA"),
                     })));
    const QByteArray releases = "/html/Releases/dbreleases.php?id=";
    server.Route(releases + "1", Answer(ReleasePage("Advance Wars", "Nintendo", "2001-09-10", false, true,
                                                    {"gbshot/0001-1.png", "gbshot/0001-2.png", "gbshot/0001-3.png"})));
    server.Route(releases + "2", Answer(ReleasePage("Advance Wars", "Nintendo Europe", "2002-01-11", false, true,
                                                    {"gbshot/0002-1.png"})));
    server.Route(releases + "3", Answer(ReleasePage("Advance Wars", "Nintendo Japan", "2004-11-25", false, true,
                                                    {"gbshot/0003-1.png"})));
    server.Route(releases + "40", Answer(ReleasePage("Golden Sun", "Nintendo Japan", "2001-08-01", false, false, {})));
    server.Route(releases + "41", Answer(ReleasePage("Golden Sun", "Nintendo Europe", "2002-02-22", false, false, {})));
    server.Route(releases + "42", Answer(ReleasePage("Golden Sun", "Nintendo Germany", "2002-03-03", false, false, {})));
    // a box front but no screenshot to name the cover after
    server.Route(releases + "50", Answer(ReleasePage("Kuru Kuru", "Nintendo Japan", "2001-03-21", false, true, {})));
    server.Route(releases + "51", Answer(ReleasePage("Kuru Kuru", "Nintendo Germany", "2001-06-22", false, false, {})));
    // The first screenshot answers an HTML page, so the second one takes its number; the
    // cover is missing (404).
    server.Route(releases + "10", Answer(ReleasePage("Irregular Hunter", "Capcom", "2003-03-14", false, true,
                                                     {"gbshot/0010-1.png", "gbshot/0010-2.png"})));
    server.Route(releases + "20", Answer(ReleasePage("Tom's \"Quest\"'); DROP TABLE games_7z;--",
                                                     "O'Brien \"Q\"'); DELETE FROM games_7z;--", "2004-01-01", false, false, {})));

    // NDS: 65 pages by form; page 3 lists the one release.
    server.Route("/html/dbndslst.php", Answer(ListPage({})));
    server.RouteForm("/html/dbndslst.php", "dropdown=3",
                     Answer(ListPage({NdsRow("ureg", 42, "Nintendogs", "Nintendo", "USA")})));
    server.Route("/html/Releases/dbrelds.php?id=42", Answer(ReleasePage("Nintendogs", "Nintendo", "2005-08-22", true, true,
                                                                        {"dsshot/0042-1.png"})));

    // GBX: 27 pages by key; "T" lists the one release.
    server.Route("/html/dbgbrel.php", Answer(ListPage({})));
    server.Route("/html/dbgbrel.php?id=T", Answer(ListPage({Row(false, "ureg", "relgb", 7, "Tetris", "USA")})));
    server.Route("/html/Releases/dbrelgb.php?id=7", Answer(ReleasePage("Tetris", "Nintendo", "1989-07-31", false, true,
                                                                       {"gbshot/0007-1.png"})));

    // Pictures.
    const QByteArray pics = "/html/Releases/";
    int k = 0;
    for (const char *shot : {"gbshot/0001-1.png", "gbshot/0001-2.png", "gbshot/0001-3.png", "gbshot/0002-1.png",
                             "gbshot/0003-1.png", "gbshot/0010-2.png", "gbshot/0007-1.png", "dsshot/0042-1.png"}) {
        server.Route(pics + shot, Answer(Picture("PNG", 240, 160, QColor(40 * k, 90, 200 - 20 * k))));
        ++k;
    }
    QByteArray html = "<html><head><title>Error</title></head><body><p>Hot linking is not allowed.</p>";
    while (html.size() < 3000)
        html += "<p>Please visit the release pages of the site instead.</p>";
    server.Route(pics + "gbshot/0010-1.png", Answer(html + "</body></html>"));
    server.Route(pics + "boxart/0001-3.jpg", Answer(Picture("JPEG", 480, 480, QColor(10, 160, 60))));
    server.Route(pics + "boxart/0002-3.jpg", Answer(Picture("JPEG", 480, 480, QColor(160, 10, 60))));
    server.Route(pics + "boxart/0003-3.jpg", Answer(Picture("JPEG", 480, 480, QColor(60, 10, 160))));
    server.Route(pics + "boxart/0007-3.jpg", Answer(Picture("JPEG", 480, 480, QColor(90, 90, 20))));
    server.Route(pics + "dsboxart/42-3.jpg", Answer(Picture("JPEG", 480, 430, QColor(200, 200, 20))));
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty.
inline void SeedAdvanSceneGames()
{
    int n = 0;
    const advanscene::Seeded *games = advanscene::Games(n);
    for (int i = 0; i < n; ++i) {
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES(?,?)"),
                        {QString::fromUtf8(games[i].name), games[i].platform});
        // a file of the title, so the platform counts as having games
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(last_insert_rowid(),?,?)"),
                        {QString::fromUtf8(games[i].name) + QStringLiteral(".7z"), games[i].platform});
    }
}

} // namespace sites
