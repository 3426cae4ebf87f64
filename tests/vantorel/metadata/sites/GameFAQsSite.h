// A small GameFAQs-like site for the scraper: list pages of NES and Genesis/32X, game pages
// with their /images and /data pages, box and screenshot pages, pictures made by code, a
// missing picture and an HTML page where a picture should be.
//
// NES titles: Contra (cover US of four boxes; ten screenshot references, one a 404 picture,
// one a page without a picture, one an HTML page), Tom & Jerry (a cancelled title, JP box
// only), Nothing Like It (no catalog name), Bob's "Best" Game (SQL text in its publisher),
// Mega Man 2 (unreleased; EU box; catalog name Mega Man II), Silent Date (no release date).
// Genesis: Sonic the Hedgehog (no page link: one list page); 32X: Knuckles Chaotix.
#pragma once

#include "../PictureFixtures.h"
#include "LocalHttpServer.h"
#include "catalog/Catalog.h"

#include <QBuffer>
#include <QByteArray>
#include <QVector>

namespace sites {
namespace gamefaqs {

inline QByteArray Num(int n) { return QByteArray::number(n); }

// One list page; lastPage < 0 leaves out the page link (a list of one page).
inline QByteArray ListPage(const QByteArray &code, int lastPage, const QByteArray &rows)
{
    QByteArray nav;
    if (lastPage >= 0)
        nav = "<div class=\"paginate\"><select><option>Page 1 of " + Num(lastPage).rightJustified(2, '0')
              + "</option> <li><a href=\"/" + code + "/category/999-all?page=1\">Next Page</a></li></select></div>";
    return "<html><head><title>" + code + " games</title></head><body><div class=\"pod\">" + nav
           + "<table class=\"results\"><tr><th>Title</th><th>Guides</th></tr>" + rows + "</table></div></body></html>";
}

// cls: "cancel" or "unrel" marks the link as the site does for such titles.
inline QByteArray Row(const QByteArray &path, const QByteArray &title, const QByteArray &cls = {})
{
    const QByteArray c = cls.isEmpty() ? QByteArray() : "class=\"" + cls + "\" ";
    return "<tr><td class=\"rtitle\"><a " + c + "href=\"" + path + "\">" + title + "</a></td><td class=\"rmain\">FAQs</td></tr>";
}

inline QByteArray Box(const QByteArray &boxPage, const QByteArray &thumb, const QByteArray &region)
{
    return "<td><div class=\"img boxshot\"><a href=\"" + boxPage + "\"><img class=\"img100 imgboxart\" src=\"" + thumb
           + "\" alt=\"Box\" /></a><div class=\"region\">" + region + "</div></div></td>";
}

inline QByteArray Shot(const QByteArray &ref, const QByteArray &thumb)
{
    return "<td class=\"thumb\"><a href=\"" + ref + "\"><img class=\"imgboxart\" src=\"" + thumb + "\" alt=\"\" /></a></td>";
}

inline QByteArray ImagesPage(const QByteArray &boxes, const QByteArray &shots)
{
    return "<html><body><div class=\"pod\"><h2>Box Shots</h2><table><tr>" + boxes
           + "</tr></table></div><div class=\"pod\"><h2>Screenshots</h2><table><tr>" + shots + "</tr></table></div></body></html>";
}

// A box or screenshot page showing the full picture at url.
inline QByteArray PicturePage(const QByteArray &url)
{
    return "<html><body><div class=\"img\"><a href=\"" + url + "\"><img class=\"full_boxshot\" src=\"" + url
           + "\" alt=\"Full\" /></a></div></body></html>";
}

struct Release {
    QByteArray box; // art path without "_thumb.jpg"; empty: no box picture
    QByteArray title, region, companyLink, company, pid, pid2, date;
};

inline QByteArray DataPage(const QByteArray &artHost, const QByteArray &gamePath, const QByteArray &canonical,
                           const QVector<Release> &releases, const QByteArray &genre, const QByteArray &devLink,
                           const QByteArray &developer)
{
    QByteArray rel;
    for (const Release &r : releases) {
        const QByteArray cbox = r.box.isEmpty() ? QByteArray()
                                                : "<a href=\"" + gamePath + "/boxes\"><img class=\"img100\" alt=\"\" src=\"" + artHost
                                                      + "/box/" + r.box + "_thumb.jpg\" /></a>";
        rel += "<tr><td class=\"cbox\" rowspan=\"2\">" + cbox + "</td><td class=\"ctitle\" colspan=\"6\"><b>" + r.title
               + "</b></td></tr><tr><td class=\"cregion\">" + r.region + "</td><td class=\"datacompany\"><a href=\""
               + r.companyLink + ".html\">" + r.company + "</a></td><td class=\"datapid\">" + r.pid
               + "</td><td class=\"datapid\">" + r.pid2 + "</td><td class=\"cdate\">" + r.date
               + "</td><td class=\"datarating\">E</td></tr>\r\n";
    }
    return "<html><body><div class=\"header\"><h1 class=\"page-title\"><a href=\"" + gamePath + "\">" + canonical
           + "</a></h1></div><div class=\"pod\"><div class=\"body\"><table>" + rel
           + "</table></div></div><div class=\"pod\"><div class=\"body\"><dl><dt>Platform:</dt><dd>Console</dd>"
             "<dt>Genre:</dt><dd>"
           + genre + "</dd><dt>Developer:</dt><dd><a href=\"" + devLink + "\">" + developer
           + "</a></dd><dt>Number of Players:</dt><dd>1-2</dd></dl></div></div><div class=\"pod\"><p>More</p></div></body></html>";
}

// A JPEG of w x h with its own tint (well over the 1600 bytes below which a reply is no picture).
inline QByteArray Picture(QColor tint, int w = 320, int h = 240)
{
    QByteArray out;
    QBuffer buf(&out);
    buf.open(QIODevice::WriteOnly);
    pictures::Pattern(w, h, tint).save(&buf, "JPEG", 90);
    return out;
}

inline void Page(LocalHttpServer &server, const QByteArray &path, const QByteArray &body)
{
    HttpRoute r;
    r.headers = {{"Content-Type", "text/html; charset=utf-8"}};
    r.body = body;
    server.Route(path, r);
}

inline void Image(LocalHttpServer &server, const QByteArray &path, const QByteArray &jpeg)
{
    HttpRoute r;
    r.headers = {{"Content-Type", "image/jpeg"}};
    r.body = jpeg;
    server.Route(path, r);
}

// The catalog names the site's titles match: platform id, name.
inline const QVector<QPair<int, const char *>> &CatalogNames()
{
    static const QVector<QPair<int, const char *>> names{
        {1, "Contra (USA)"},       {1, "Tom & Jerry"},
        {1, "Bob's \"Best\" Game"}, {1, "Mega Man II"},
        {1, "Silent Date"},        {6, "Sonic The Hedgehog (USA, Europe)"},
        {6, "Knuckles' Chaotix (Japan, USA)"},
    };
    return names;
}

} // namespace gamefaqs

// Routes the whole fixture site of the source on server (pages, pictures made by code).
inline void InstallGameFAQs(LocalHttpServer &server)
{
    using namespace gamefaqs;
    const QByteArray art = server.Url(QString()).toUtf8() + "/art";
    auto pic = [&](const QByteArray &path, QColor tint) {
        Image(server, "/art" + path, Picture(tint));
        return art + path;
    };

    // NES: two list pages (numbers 0 and 1)
    Page(server, "/nes/category/999-all", ListPage("nes", 1, {}));
    Page(server, "/nes/category/999-all?page=0",
         ListPage("nes", 1,
                  Row("/nes/587-contra", "Contra") + Row("/nes/1001-tom", "Tom &amp; Jerry", "cancel")
                      + Row("/nes/777-other", "Nothing Like It") + Row("/nes/888-bobs", "Bob's \"Best\" Game")));
    Page(server, "/nes/category/999-all?page=1",
         ListPage("nes", 1, Row("/nes/2-megaman", "Mega Man 2", "unrel") + Row("/nes/3-silent", "Silent Date")));

    // Contra: boxes JP, EU, US, EU (the US one is taken); ten screenshot references
    Page(server, "/nes/587-contra/images",
         ImagesPage(Box("/nes/587-contra/boxes/1", art + "/t/1.jpg", "JP 02/09/88")
                        + Box("/nes/587-contra/boxes/2", art + "/t/2.jpg", "EU 12/31/90")
                        + Box("/nes/587-contra/boxes/3", art + "/t/3.jpg", "US 02/17/88")
                        + Box("/nes/587-contra/boxes/4", art + "/t/4.jpg", "EU 01/01/91"),
                    [&] {
                        QByteArray shots;
                        for (int i = 10; i <= 19; ++i)
                            shots += Shot("/nes/587-contra/images/" + Num(i), art + "/t/s" + Num(i) + ".jpg");
                        return shots;
                    }()));
    const QColor tints[] = {QColor(250, 0, 0), QColor(0, 250, 0), QColor(0, 0, 250), QColor(250, 250, 0)};
    for (int b = 1; b <= 4; ++b)
        Page(server, "/nes/587-contra/boxes/" + Num(b), PicturePage(pic("/box/contra-" + Num(b) + ".jpg", tints[b - 1])));
    Page(server, "/nes/587-contra/images/10", PicturePage(pic("/ss/contra-0.jpg", QColor(10, 20, 30))));
    Page(server, "/nes/587-contra/images/11", PicturePage(art + "/ss/missing.jpg")); // 404
    Page(server, "/nes/587-contra/images/12", "<html><body><p>This picture was removed.</p></body></html>");
    Page(server, "/nes/587-contra/images/13", PicturePage(art + "/ss/error.jpg"));
    Page(server, "/art/ss/error.jpg",
         "<html><head><title>Error</title></head><body>" + QByteArray(2000, 'x') + "</body></html>"); // no picture
    for (int i = 14; i <= 19; ++i)
        Page(server, "/nes/587-contra/images/" + Num(i),
             PicturePage(pic("/ss/contra-" + Num(i - 13) + ".jpg", QColor(20 * i % 256, 40, 60))));
    Page(server, "/nes/587-contra/data",
         DataPage(art, "/nes/587-contra", "Contra",
                  {{"1/2/contra_jp", "Contra", "JP", "/company/1-konami", "Konami", "RC810", "&nbsp;", "02/09/88"},
                   {"1/2/contra_us", "Contra", "US", "/company/1-konami", "Konami", "NES-CN-USA", "&nbsp;", "02/17/88"},
                   {"", "Probotector", "EU", "/company/1-konami", "Konami", "NES-CN-EEC", "&nbsp;", "12/31/90"},
                   {"", "Contra (Virtual Console)", "US", "/company/2-nin", "Nintendo", "&nbsp;", "&nbsp;", "09/04/07"}},
                  "Action &gt; Shooter", "/company/1-konami", "Konami"));

    // Tom & Jerry: a JP box only
    Page(server, "/nes/1001-tom/images", ImagesPage(Box("/nes/1001-tom/boxes/1", art + "/t/tj.jpg", "JP 1991"), {}));
    Page(server, "/nes/1001-tom/boxes/1", PicturePage(pic("/box/tom-jp.jpg", QColor(120, 0, 120))));
    Page(server, "/nes/1001-tom/data",
         DataPage(art, "/nes/1001-tom", "Tom &amp; Jerry",
                  {{"", "Tom &amp; Jerry", "EU", "/company/3-hte", "Hi Tech Expressions", "&nbsp;", "&nbsp;", "1991"}},
                  "Platformer", "/company/6-sc", "Software Creations"));

    // Bob's "Best" Game: SQL text in the publisher, quotes in title and developer
    Page(server, "/nes/888-bobs/images", ImagesPage({}, {}));
    Page(server, "/nes/888-bobs/data",
         DataPage(art, "/nes/888-bobs", "Bob's \"Best\" Game",
                  {{"", "Bob's \"Best\" Game", "US", "/company/4-oneil", "O'Neil \"Soft\"'); DROP TABLE games_7z;--", "NES-BB",
                    "&nbsp;", "Mar 12, 1994"}},
                  "Puzzle", "/company/7-dev", "Dev's \"Team\""));

    // Mega Man 2: JP and EU boxes (EU taken); two screenshots
    Page(server, "/nes/2-megaman/images",
         ImagesPage(Box("/nes/2-megaman/boxes/1", art + "/t/m1.jpg", "JP") + Box("/nes/2-megaman/boxes/2", art + "/t/m2.jpg", "EU"),
                    Shot("/nes/2-megaman/images/1", art + "/t/ms1.jpg") + Shot("/nes/2-megaman/images/2", art + "/t/ms2.jpg")));
    Page(server, "/nes/2-megaman/boxes/1", PicturePage(pic("/box/megaman-jp.jpg", QColor(0, 120, 120))));
    Page(server, "/nes/2-megaman/boxes/2", PicturePage(pic("/box/megaman-eu.jpg", QColor(0, 60, 200))));
    Page(server, "/nes/2-megaman/images/1", PicturePage(pic("/ss/megaman-0.jpg", QColor(90, 90, 0))));
    Page(server, "/nes/2-megaman/images/2", PicturePage(pic("/ss/megaman-1.jpg", QColor(90, 0, 90))));
    Page(server, "/nes/2-megaman/data",
         DataPage(art, "/nes/2-megaman", "Mega Man 2",
                  {{"5/6/mm2_us", "Mega Man 2", "US", "/company/8-capcom", "Capcom", "NES-XR-USA", "&nbsp;", "12/24/89"},
                   {"", "Rockman 2", "JP", "/company/8-capcom", "Capcom", "CAP-XR", "&nbsp;", "12/24/88"}},
                  "Action &gt; Platformer", "/company/8-capcom", "Capcom"));

    // Silent Date: an empty release date; an images page of blanks
    Page(server, "/nes/3-silent/images", "  \r\n  ");
    Page(server, "/nes/3-silent/data",
         DataPage(art, "/nes/3-silent", "Silent Date", {{"", "Silent Date", "US", "/company/9-quiet", "Quiet Co", "QD-1", "&nbsp;", ""}},
                  "Puzzle", "/company/9-quiet", "Quiet Co"));

    // Genesis and 32X: lists without the page link
    Page(server, "/genesis/category/999-all", ListPage("genesis", -1, {}));
    Page(server, "/genesis/category/999-all?page=0", ListPage("genesis", -1, Row("/genesis/1-sonic", "Sonic the Hedgehog")));
    Page(server, "/genesis/1-sonic/images", ImagesPage(Box("/genesis/1-sonic/boxes/1", art + "/t/so.jpg", "US 06/23/91"), {}));
    Page(server, "/genesis/1-sonic/boxes/1", PicturePage(pic("/box/sonic-us.jpg", QColor(0, 0, 160))));
    const Release sonicUS{"3/4/sonic_us", "Sonic the Hedgehog", "US", "/company/5-sega", "Sega", "1009", "&nbsp;", "06/23/91"};
    Page(server, "/genesis/1-sonic/data",
         DataPage(art, "/genesis/1-sonic", "Sonic the Hedgehog",
                  {sonicUS, {"", "Sonic the Hedgehog", "JP", "/company/5-sega", "Sega", "&nbsp;", "G-4026", "07/26/91"}, sonicUS},
                  "Action &gt; Platformer", "/company/10-st", "Sonic Team"));
    Page(server, "/sega32x/category/999-all", ListPage("sega32x", -1, {}));
    Page(server, "/sega32x/category/999-all?page=0", ListPage("sega32x", -1, Row("/sega32x/2-chaotix", "Knuckles Chaotix")));
    Page(server, "/sega32x/2-chaotix/images", ImagesPage({}, {}));
    Page(server, "/sega32x/2-chaotix/data",
         DataPage(art, "/sega32x/2-chaotix", "Knuckles' Chaotix",
                  {{"", "Knuckles' Chaotix", "US", "/company/5-sega", "Sega", "84503", "&nbsp;", "1995"}}, "Action",
                  "/company/5-sega", "Sega"));
}

// Adds to games_7z (GamesDB) the titles the site matches, year and publisher empty.
inline void SeedGameFAQsGames()
{
    for (const auto &[platform, name] : gamefaqs::CatalogNames()) {
        const QString n = QString::fromUtf8(name);
        if (GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE name = ? AND platform = ?"), 0, {n, platform}) > 0)
            continue;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform,year,publisher)VALUES(?,?,NULL,NULL)"), {n, platform});
        // a file of the title, so the platform counts as one with games
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,?)"),
                        {GamesDB.LastInsertRowID(), n + QStringLiteral(".bin"), platform});
    }
}

} // namespace sites
