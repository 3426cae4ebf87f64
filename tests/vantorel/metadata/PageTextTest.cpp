// The scraper's page client reads a page in the charset it declares: the Content-Type header
// first, then the page's <meta>, UTF-8 when neither says.
#include "Cp1251.h"
#include "LocalHttpServer.h"
#include "metadata/Scrapers.h"

#include <gtest/gtest.h>

namespace {

// Every case must return exactly this text, so its Cyrillic letters come back only when the bytes
// are read in the charset they were written in.
const QString Russian = QStringLiteral("Год выпуска: 1991, Издатель: Ёлка");

QByteArray Html(const QByteArray &head, const QByteArray &text)
{
    // An empty head leaves the Content-Type as the only place that declares a charset; the cases
    // that test <meta> pass it in as head.
    return "<html><head>" + head + "<title>t</title></head><body>" + text + "</body></html>";
}

// Each case pairs a Content-Type value with body bytes and expects the same text back. "header
// over meta" sends UTF-8 under a windows-1251 <meta>, so it passes only if the header wins;
// "unknown charset" sends UTF-8 under a name no codec knows, so it passes only if decoding falls
// back to UTF-8.
TEST(PageText, DecodedByTheDeclaredCharset)
{
    const QByteArray cp = cp::ToCp1251(Russian), utf = Russian.toUtf8();
    struct Case {
        const char *what;
        QByteArray contentType, body;
    } cases[] = {
        {"header", "text/html; charset=windows-1251", Html("", cp)},
        {"header, quoted, other case", "text/html; Charset=\"Windows-1251\"", Html("", cp)},
        {"header alias", "text/html;charset=cp1251", Html("", cp)},
        {"meta charset", "text/html", Html("<meta charset=\"windows-1251\">", cp)},
        {"meta http-equiv", "", Html("<META http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\" />", cp)},
        {"header over meta", "text/html; charset=utf-8", Html("<meta charset=\"windows-1251\">", utf)},
        {"none said", "text/html", Html("", utf)},
        {"unknown charset", "text/html; charset=x-no-such-thing", Html("", utf)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The check is contains rather than equality because the decoded text still holds the
        // surrounding markup.
        const QString text = DecodePage(c.body, c.contentType);
        EXPECT_TRUE(text.contains(Russian)) << text.toStdString();
    }
    // another code page the same way
    EXPECT_TRUE(DecodePage(Html("", cp::ToKoi8rLower(QStringLiteral("год выпуска"))), "text/html; charset=KOI8-R")
                    .contains(QStringLiteral("год выпуска")));
    // a byte the code page leaves undefined is marked, and the rest is read
    const QString marked = DecodePage(cp::ToCp1251(QStringLiteral("Год")) + char(0x98) + cp::ToCp1251(QStringLiteral("Издатель")),
                                      "text/html; charset=windows-1251");
    // There is no Html wrapper here, so the whole result can be compared exactly, with one
    // replacement character in place of the undefined byte.
    EXPECT_EQ(marked, QStringLiteral("Год\uFFFDИздатель"));
}

TEST(PageText, TheClientReadsWhatTheServerDeclares)
{
    LocalHttpServer server;
    HttpRoute r;
    // r is reused, and each route sets its headers and body before Route is called. The empty
    // headers of /plain.html leave the UTF-8 default to decide.
    r.headers = {{"Content-Type", "text/html; charset=windows-1251"}};
    r.body = Html("", cp::ToCp1251(Russian));
    server.Route("/header.html", r);
    r.headers = {{"Content-Type", "text/html"}};
    r.body = Html("<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">", cp::ToCp1251(Russian));
    server.Route("/meta.html", r);
    r.headers = {};
    r.body = Html("", Russian.toUtf8());
    server.Route("/plain.html", r);
    // a redirect's own Content-Type does not count: the page's does
    HttpRoute moved;
    moved.status = 302;
    moved.headers = {{"Location", "/header.html"}, {"Content-Type", "text/html; charset=utf-8"}};
    // The 302 declares utf-8 and points at the windows-1251 page, so the Russian text is found
    // only if the followed page's own header decides.
    server.Route("/moved.html", moved);

    // The client gets only the server's base URL; each Get below passes a path.
    const TScrapHttp http(server.Url(QString()));
    for (const char *path : {"/header.html", "/meta.html", "/plain.html", "/moved.html"}) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(http.Get(QString::fromLatin1(path)).contains(Russian));
    }
}

} // namespace
