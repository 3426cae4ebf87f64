// The fetch tests only GET; these show what the server records of a form POST, and that a
// request held back by a delay is visible to the test before its answer arrives.
#include "LocalHttpServer.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <gtest/gtest.h>

namespace {

QByteArray Finish(QNetworkReply *reply)
{
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec();
    const QByteArray body = reply->readAll();
    reply->deleteLater();
    return body;
}

TEST(LocalHttpServer, RecordsAFormPostAndMatchesAPathWithoutItsQuery)
{
    LocalHttpServer server;
    HttpRoute r;
    r.body = "posted";
    server.Route("/search.php", r);
    QNetworkAccessManager nam;
    QNetworkRequest req(QUrl(server.Url("/search.php?page=2")));
    req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
    req.setRawHeader("X-Probe", "one two");
    EXPECT_EQ(Finish(nam.post(req, QByteArray("name=Contra&platform=nes"))), "posted");

    const QList<RecordedRequest> got = server.Requests();
    ASSERT_EQ(got.size(), 1);
    EXPECT_EQ(got[0].method, "POST");
    EXPECT_EQ(got[0].path, "/search.php?page=2");
    EXPECT_EQ(got[0].header("x-probe"), "one two");
    EXPECT_EQ(got[0].body, "name=Contra&platform=nes");
    EXPECT_FALSE(got[0].hasHeader("X-Absent"));
}

TEST(LocalHttpServer, ARequestIsRecordedBeforeItsDelayedAnswer)
{
    LocalHttpServer server;
    HttpRoute r;
    r.body = "late";
    r.delayMs = 60000; // never reached: the test ends first
    server.Route("/slow", r);
    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.get(QNetworkRequest(QUrl(server.Url("/slow"))));
    QEventLoop loop; // let the request go out while this thread waits
    const QDeadlineTimer deadline(30000);
    while (server.Requests().isEmpty() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents, 100);
    ASSERT_EQ(server.Requests().size(), 1);
    EXPECT_FALSE(reply->isFinished());
    EXPECT_TRUE(server.WaitForRequests(1, 0));
    reply->abort();
    delete reply;
}

// A list walk that POSTs one form per page to one path gets each page's own answer; any
// other body, and a GET, get the path's answer.
TEST(LocalHttpServer, AnswersAFormPostByItsBody)
{
    LocalHttpServer server;
    HttpRoute r;
    r.body = "default";
    server.Route("/list.php", r);
    r.body = "page two";
    server.RouteForm("/list.php", "dropdown=2", r);
    r.body = "page twelve";
    server.RouteForm("/list.php", "dropdown=12", r);
    QNetworkAccessManager nam;
    auto post = [&](const QByteArray &form) {
        QNetworkRequest req(QUrl(server.Url("/list.php")));
        req.setHeader(QNetworkRequest::ContentTypeHeader, "application/x-www-form-urlencoded");
        return Finish(nam.post(req, form));
    };
    EXPECT_EQ(post("dropdown=2"), "page two");
    EXPECT_EQ(post("dropdown=12"), "page twelve");
    EXPECT_EQ(post("dropdown=1"), "default");
    EXPECT_EQ(post("dropdown=2&x=1"), "default");
    EXPECT_EQ(Finish(nam.get(QNetworkRequest(QUrl(server.Url("/list.php"))))), "default");
}

} // namespace
