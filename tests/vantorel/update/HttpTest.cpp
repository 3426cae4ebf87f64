// The four fetch operations against the local server: what they send, which redirects they
// follow, what each leaves on disk for an empty, failed, stalled, cut or huge answer, and how
// each reports it.
#include "LocalHttpServer.h"
#include "update/Http.h"

#include "shell/Reporting.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>

namespace {

enum class Op { GetFile, GetFileMem, GetHTTPFilePBar, GetInetFile };
const char *Name(Op op)
{
    switch (op) {
    case Op::GetFile: return "GetFile";
    case Op::GetFileMem: return "GetFileMem";
    case Op::GetHTTPFilePBar: return "GetHTTPFilePBar";
    case Op::GetInetFile: return "GetInetFile";
    }
    return "";
}
const Op AllOps[] = {Op::GetFile, Op::GetFileMem, Op::GetHTTPFilePBar, Op::GetInetFile};

QByteArray Bytes(int n, char seed = 'a')
{
    QByteArray b(n, Qt::Uninitialized);
    for (int i = 0; i < n; ++i)
        b[i] = char(seed + i % 23);
    return b;
}

class Fetch : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString oldAppDir = AppDir;
    MsgPresenter oldPresenter;
    QStringList boxes;     // LogError texts
    QStringList scrapeLog; // GetInetFile's log lines
    LocalHttpServer server;

    void SetUp() override
    {
        AppDir = dir.path() + QLatin1Char('/');
        oldPresenter = SetMsgPresenter([this](const QString &text, const QString &, int) {
            boxes << text;
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        SetHttpIdleTimeout(30000);
        SetPBarProgress({});
        SetMsgPresenter(oldPresenter);
        AppDir = oldAppDir;
    }
    QString Target(const QString &name = QStringLiteral("out.bin")) const { return dir.filePath(name); }
    void Serve(const QByteArray &path, const QByteArray &body, int status = 200)
    {
        HttpRoute r;
        r.status = status;
        r.body = body;
        server.Route(path, r);
    }
    // Runs op; a throw (only GetHTTPFilePBar passes errors on) is recorded in thrown.
    bool Run(Op op, const QString &url, const QString &file, QString *thrown = nullptr)
    {
        try {
            switch (op) {
            case Op::GetFile: return GetFile(url, file);
            case Op::GetFileMem: return GetFileMem(url, file);
            case Op::GetHTTPFilePBar: return GetHTTPFilePBar(url, file);
            case Op::GetInetFile: return GetInetFile(url, file, [this](const QString &l) { scrapeLog << l; });
            }
        } catch (const EHttp &e) {
            if (thrown)
                *thrown = QString::fromUtf8(e.what());
            else
                ADD_FAILURE() << Name(op) << " threw " << e.what();
        }
        return false;
    }
    static QByteArray Read(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

TEST_F(Fetch, UserAgentOnEveryRequestRussianAndNoCacheOnlyOnTheSystemOnes)
{
    Serve("/pic.jpg", Bytes(2000));
    for (Op op : AllOps)
        EXPECT_TRUE(Run(op, server.Url("/pic.jpg"), Target())) << Name(op);
    const QList<RecordedRequest> got = server.Requests();
    ASSERT_EQ(got.size(), 4);
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(Name(AllOps[i]));
        const bool system = AllOps[i] == Op::GetFile || AllOps[i] == Op::GetInetFile;
        EXPECT_EQ(got[i].method, "GET");
        EXPECT_EQ(got[i].header("User-Agent"), "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0");
        EXPECT_EQ(got[i].header("Accept-Language") == "ru", system);
        // the client transport asks for no language of its own (Qt's default would be the system's)
        if (!system)
            EXPECT_TRUE(!got[i].hasHeader("Accept-Language") || got[i].header("Accept-Language") == "*")
                << got[i].header("Accept-Language").constData();
        EXPECT_EQ(got[i].header("Cache-Control") == "no-cache", system);
        EXPECT_EQ(got[i].header("Pragma") == "no-cache", system);
    }
}

TEST_F(Fetch, RedirectsAreFollowedByTheFetchesAndKeptWhenAsked)
{
    const QByteArray picture = Bytes(3000);
    Serve("/new.jpg", picture);
    HttpRoute moved;
    moved.status = 302;
    moved.headers = {{"Location", "/new.jpg"}};
    moved.body = "moved";
    server.Route("/old.jpg", moved);
    for (Op op : AllOps) {
        SCOPED_TRACE(Name(op));
        QFile::remove(Target());
        EXPECT_TRUE(Run(op, server.Url("/old.jpg"), Target()));
        EXPECT_EQ(Read(Target()), picture);
    }
    // Not following (the update check's answer): the redirect's own body is the answer.
    QByteArray answer;
    HttpRequest keep;
    keep.followRedirects = false;
    HttpFetch(server.Url("/old.jpg"), keep, [&](const QByteArray &p) { answer += p; });
    EXPECT_EQ(answer, "moved");

    HttpRoute loop = moved;
    loop.headers = {{"Location", "/loop"}};
    server.Route("/loop", loop);
    QFile::remove(Target());
    EXPECT_FALSE(GetFileMem(server.Url("/loop"), Target()));
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
}

TEST_F(Fetch, EmptyAndSmallBodiesFollowEachOperationsRule)
{
    Serve("/empty", "");
    Serve("/small", Bytes(1599));
    Serve("/enough", Bytes(1600));
    struct Case {
        Op op;
        const char *path;
        bool result;
        bool fileLeft;   // and then: empty unless the body is kept
    } cases[] = {
        {Op::GetFile, "/empty", false, true},           // created first, left empty
        {Op::GetFileMem, "/empty", false, false},       // never created
        {Op::GetHTTPFilePBar, "/empty", false, false},  // created, then deleted
        {Op::GetInetFile, "/empty", true, false},       // no error, but too small to keep
        {Op::GetInetFile, "/small", true, false},
        {Op::GetInetFile, "/enough", true, true},
        {Op::GetFile, "/small", true, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(Name(c.op)) + " " + c.path);
        QFile::remove(Target());
        EXPECT_EQ(Run(c.op, server.Url(c.path), Target()), c.result);
        EXPECT_EQ(QFileInfo::exists(Target()), c.fileLeft);
    }
    // GetFileMem writes only a body it has: an older file of that name stays as it was.
    QFile old(Target());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly | QIODevice::Truncate));
    old.write("older");
    old.close();
    EXPECT_FALSE(GetFileMem(server.Url("/empty"), Target()));
    EXPECT_EQ(Read(Target()), "older");
    EXPECT_TRUE(boxes.isEmpty());
    EXPECT_TRUE(scrapeLog.isEmpty());
}

TEST_F(Fetch, ErrorStatusesGiveNoFileAndEachOperationsReport)
{
    for (int status : {404, 500}) {
        SCOPED_TRACE(status);
        Serve("/gone.jpg", Bytes(5000), status); // an error page is never taken as the file
        const QString url = server.Url("/gone.jpg");
        const QString reason = status == 404 ? "Not Found" : "Internal Server Error";
        boxes.clear();
        scrapeLog.clear();

        QFile::remove(Target());
        EXPECT_FALSE(Run(Op::GetFile, url, Target()));
        EXPECT_EQ(QFileInfo(Target()).size(), 0);
        EXPECT_TRUE(QFileInfo::exists(Target()));
        EXPECT_FALSE(Run(Op::GetFileMem, url, Target()));
        EXPECT_EQ(QFileInfo(Target()).size(), 0);
        EXPECT_TRUE(boxes.isEmpty()); // neither reports a URL that cannot be had

        EXPECT_FALSE(Run(Op::GetHTTPFilePBar, url, Target()));
        EXPECT_FALSE(QFileInfo::exists(Target()));
        ASSERT_EQ(boxes.size(), 1);
        // A Russian sentence first, the server's own text after it in brackets.
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("GetHTTPFilePBar: Сервер не отдал файл ") + url + QStringLiteral("\r\n")))
            << boxes[0].toStdString();
        EXPECT_TRUE(boxes[0].endsWith(QStringLiteral("(HTTP %1 ").arg(status) + reason + ")")) << boxes[0].toStdString();

        EXPECT_FALSE(Run(Op::GetInetFile, url, Target()));
        EXPECT_FALSE(QFileInfo::exists(Target()));
        ASSERT_EQ(scrapeLog.size(), 1);
        EXPECT_EQ(scrapeLog[0], QStringLiteral("GetInetFile HTTP %1 ").arg(status) + reason);
    }
}

TEST_F(Fetch, RefusedConnection)
{
    const QString url = QStringLiteral("http://127.0.0.1:%1/x.jpg").arg(LocalHttpServer::ClosedPort());
    EXPECT_FALSE(Run(Op::GetFile, url, Target()));
    EXPECT_TRUE(QFileInfo::exists(Target())); // an address that cannot be opened leaves an empty target
    EXPECT_EQ(QFileInfo(Target()).size(), 0);
    EXPECT_TRUE(boxes.isEmpty());
    QFile::remove(Target());
    EXPECT_FALSE(Run(Op::GetFileMem, url, Target()));
    EXPECT_FALSE(QFileInfo::exists(Target()));

    QString thrown; // not a protocol error: the caller's own handler gets it
    EXPECT_FALSE(Run(Op::GetHTTPFilePBar, url, Target(), &thrown));
    EXPECT_FALSE(thrown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_TRUE(boxes.isEmpty());

    EXPECT_FALSE(Run(Op::GetInetFile, url, Target()));
    ASSERT_EQ(scrapeLog.size(), 1);
    EXPECT_TRUE(scrapeLog[0].startsWith("GetInetFile ") && scrapeLog[0].endsWith(url)) << scrapeLog[0].toStdString();
}

TEST_F(Fetch, AServerThatNeverAnswersEndsInATimeOutWithAClearMessage)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/silent", silent);
    SetHttpIdleTimeout(300);
    const QString url = server.Url("/silent");
    const QString said = QStringLiteral("Сервер не прислал данных за 0.3 с, загрузка прервана: ") + url;

    EXPECT_FALSE(Run(Op::GetFile, url, Target()));
    EXPECT_EQ(QFileInfo(Target()).size(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("GetFile: ") + said)) << boxes[0].toStdString();

    EXPECT_FALSE(Run(Op::GetFileMem, url, Target()));
    QString thrown;
    EXPECT_FALSE(Run(Op::GetHTTPFilePBar, url, Target(), &thrown));
    EXPECT_EQ(thrown, said);
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_FALSE(Run(Op::GetInetFile, url, Target()));
    EXPECT_EQ(scrapeLog, QStringList{QStringLiteral("GetInetFile ") + said});
}

TEST_F(Fetch, ABodyCutOffHalfWayIsNoFile)
{
    HttpRoute cut;
    cut.body = Bytes(100000);
    cut.cutAfter = 50000;
    server.Route("/half.jpg", cut);
    const QString url = server.Url("/half.jpg");

    EXPECT_FALSE(Run(Op::GetFile, url, Target()));
    EXPECT_EQ(QFileInfo(Target()).size(), 0);
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("GetFile: "))) << boxes[0].toStdString();

    QFile::remove(Target());
    EXPECT_FALSE(Run(Op::GetFileMem, url, Target()));
    EXPECT_FALSE(QFileInfo::exists(Target()));
    QString thrown;
    EXPECT_FALSE(Run(Op::GetHTTPFilePBar, url, Target(), &thrown));
    EXPECT_FALSE(thrown.isEmpty());
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_FALSE(Run(Op::GetInetFile, url, Target()));
    EXPECT_FALSE(QFileInfo::exists(Target()));
    EXPECT_EQ(scrapeLog.size(), 1);
}

TEST_F(Fetch, AHugeBodyStreamsToDiskWithProgress)
{
    HttpRoute big;
    big.body = Bytes(1 << 20, 'A');
    big.repeat = 48;
    server.Route("/emu/Big%20Emu.7z", big);
    const qint64 total = qint64(big.body.size()) * big.repeat;
    qint64 max = -1, last = 0;
    int behind = 0, calls = 0;
    SetPBarProgress({[&](qint64 m) { max = m; },
                     [&](qint64 done) {
                         ++calls;
                         // each piece is on disk before it is counted: nothing waits in memory
                         if (QFileInfo(Target()).size() != done)
                             ++behind;
                         last = done;
                     }});
    ASSERT_TRUE(GetHTTPFilePBar(server.Url("/emu/Big%20Emu.7z"), Target()));
    EXPECT_EQ(max, total);
    EXPECT_EQ(last, total);
    EXPECT_GT(calls, 1);
    EXPECT_EQ(behind, 0);
    QFile f(Target());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.size(), total);
    ASSERT_TRUE(f.seek(total - big.body.size()));
    EXPECT_EQ(f.read(big.body.size()), big.body);
}

TEST_F(Fetch, AClickDuringATransferCannotStartAnotherInsideIt)
{
    Serve("/a.7z", Bytes(4000));
    Serve("/b.jpg", Bytes(4000));
    bool inner = true;
    SetPBarProgress({nullptr, [&](qint64) { inner = GetFileMem(server.Url("/b.jpg"), Target("b.jpg")); }});
    EXPECT_TRUE(GetHTTPFilePBar(server.Url("/a.7z"), Target("a.7z")));
    EXPECT_FALSE(inner);
    EXPECT_EQ(server.Requests().size(), 1);
    SetPBarProgress({});
    EXPECT_TRUE(GetFileMem(server.Url("/b.jpg"), Target("b.jpg"))); // and afterwards it works
}

TEST_F(Fetch, ATargetThatCannotBeCreatedIsReported)
{
    Serve("/pic.jpg", Bytes(2000));
    const QString nowhere = dir.filePath("missing/folder/pic.jpg");
    EXPECT_FALSE(Run(Op::GetFile, server.Url("/pic.jpg"), nowhere));
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains("GetFile: ")) << boxes[0].toStdString();
    EXPECT_THROW(GetHTTPFilePBar(server.Url("/pic.jpg"), nowhere), EVantorel);
    EXPECT_FALSE(Run(Op::GetInetFile, server.Url("/pic.jpg"), nowhere));
    EXPECT_EQ(scrapeLog.size(), 1);
    EXPECT_TRUE(server.Requests().isEmpty()); // nothing fetched for nowhere to put it
}

// A fetch on a thread of its own, as a worker runs it; kind is what it ended with (-1: no error).
struct Background {
    std::atomic<int> kind{-2};
    QString message;
    std::unique_ptr<QThread> thread;
    Background(const QString &url, const HttpRequest &r)
    {
        thread.reset(QThread::create([this, url, r] {
            try {
                HttpFetch(url, r, [](const QByteArray &) {});
                kind = -1;
            } catch (const EHttp &e) {
                message = QString::fromUtf8(e.what());
                kind = e.kind;
            }
        }));
        thread->start();
    }
    ~Background()
    {
        if (!thread->wait(60000))
            AbortFetches();
        thread->wait();
    }
};

// A server that accepts and stays silent, and one that sends a byte every 100 ms without end:
// neither ever reaches the idle time, so only a stop ends them, and it does at once.
TEST_F(Fetch, AStopOrACloseEndsAFetchThatIsWaitingOrTrickling)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/silent", silent);
    HttpRoute trickle;
    trickle.body = "x";
    trickle.repeat = 1000000;
    trickle.trickleMs = 100;
    server.Route("/trickle", trickle);
    SetHttpIdleTimeout(50000);
    struct Case {
        const char *path;
        bool ownStop; // the worker's own stop, else the stop button or a close (AbortFetches)
    } cases[] = {{"/silent", false}, {"/silent", true}, {"/trickle", false}, {"/trickle", true}};
    int requests = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.path) + (c.ownStop ? " own stop" : " abort"));
        std::atomic<bool> stop{false};
        HttpRequest r;
        r.limit = FetchLimits::Archive;
        if (c.ownStop)
            r.progress.stopped = [&stop] { return stop.load(); };
        Background fetch(server.Url(c.path), r);
        ASSERT_TRUE(server.WaitForRequests(++requests));
        QThread::msleep(300); // the trickle is flowing
        if (c.ownStop)
            stop = true;
        else
            AbortFetches();
        // far less than the idle time; the bound only keeps a broken build from hanging
        EXPECT_TRUE(fetch.thread->wait(20000));
        EXPECT_EQ(fetch.kind, int(EHttp::Stopped)) << fetch.message.toStdString();
    }
}

TEST_F(Fetch, AStoppedTransferLeavesNoFileAndNoErrorBox)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/silent", silent);
    SetHttpIdleTimeout(50000);
    bool result = true;
    // the stop button pressed while the archive is on its way (the window's events keep flowing)
    QTimer::singleShot(300, [] { AbortFetches(); });
    EXPECT_NO_THROW(result = GetHTTPFilePBar(server.Url("/silent"), Target()));
    EXPECT_FALSE(result);
    EXPECT_FALSE(QFileInfo::exists(Target()));
    QTimer::singleShot(300, [] { AbortFetches(); });
    EXPECT_FALSE(GetFile(server.Url("/silent"), Target()));
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    // and the next transfer is not stopped by the earlier stop
    Serve("/pic.jpg", Bytes(2000));
    EXPECT_TRUE(GetFile(server.Url("/pic.jpg"), Target()));
}

// Besides the idle time every fetch has a deadline: a trickle that never pauses long enough
// for the idle time still ends.
TEST_F(Fetch, ATrickleEndsAtTheDeadline)
{
    HttpRoute trickle;
    trickle.body = "x";
    trickle.repeat = 1000000;
    trickle.trickleMs = 50;
    server.Route("/trickle", trickle);
    HttpRequest r;
    r.limit = {qint64(1) << 30, 600};
    qint64 got = 0;
    try {
        HttpFetch(server.Url("/trickle"), r, [&](const QByteArray &p) { got += p.size(); });
        ADD_FAILURE() << "no deadline";
    } catch (const EHttp &e) {
        EXPECT_EQ(e.kind, EHttp::Timeout);
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Загрузка не закончилась за 0.6 с и прервана: ") + server.Url("/trickle"));
    }
    EXPECT_GT(got, 0);
}

// A 300 MB answer where a signature, a page or a picture is expected: refused with a clear
// error, nothing kept in memory or on disk. With a declared length it ends before the body;
// without one, once the limit is passed.
TEST_F(Fetch, AnAnswerLargerThanItsKindAllowsIsRefused)
{
    HttpRoute huge;
    huge.body = Bytes(1 << 20);
    huge.repeat = 300;
    server.Route("/huge", huge);
    HttpRoute unannounced = huge;
    unannounced.noLength = true;
    server.Route("/unannounced", unannounced);

    for (const char *path : {"/huge", "/unannounced"}) {
        SCOPED_TRACE(path);
        const QString url = server.Url(path);
        qint64 got = 0;
        HttpRequest r;
        r.limit = FetchLimits::Signature;
        try {
            HttpFetch(url, r, [&](const QByteArray &p) { got += p.size(); });
            ADD_FAILURE() << "no limit";
        } catch (const EHttp &e) {
            EXPECT_EQ(e.kind, EHttp::TooLarge);
            EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Ответ сервера больше допустимых 1024 байт, загрузка прервана: ") + url);
        }
        EXPECT_LE(got, 1024);

        QFile::remove(Target());
        EXPECT_FALSE(GetFileMem(url, Target(), FetchLimits::Signature)); // the update's signature
        EXPECT_FALSE(QFileInfo::exists(Target()));

        boxes.clear();
        EXPECT_FALSE(Run(Op::GetFile, url, Target())); // 300 MB is no picture either
        EXPECT_EQ(QFileInfo(Target()).size(), 0);
        ASSERT_EQ(boxes.size(), 1);
        EXPECT_TRUE(boxes[0].contains(QStringLiteral("GetFile: Ответ сервера больше допустимых"))) << boxes[0].toStdString();
        scrapeLog.clear();
        EXPECT_FALSE(Run(Op::GetInetFile, url, Target()));
        EXPECT_FALSE(QFileInfo::exists(Target()));
        ASSERT_EQ(scrapeLog.size(), 1);
        EXPECT_TRUE(scrapeLog[0].startsWith(QStringLiteral("GetInetFile Ответ сервера больше допустимых"))) << scrapeLog[0].toStdString();
    }
    // an archive may be large, but not without end
    HttpRoute endless = huge;
    endless.repeat = 1100;
    server.Route("/emu/endless.7z", endless);
    QString thrown;
    EXPECT_FALSE(Run(Op::GetHTTPFilePBar, server.Url("/emu/endless.7z"), Target(), &thrown));
    EXPECT_TRUE(thrown.startsWith(QStringLiteral("Ответ сервера больше допустимых 1073741824 байт"))) << thrown.toStdString();
    EXPECT_FALSE(QFileInfo::exists(Target()));
}

// Each redirect hop is one request, and only the last answer's length counts: the redirect
// declares 5 bytes, and the page it leads to 667, or none at all.
TEST_F(Fetch, ARedirectIsOneRequestPerHopAndTheLastAnswerIsJudgedAlone)
{
    HttpRoute moved;
    moved.status = 301;
    moved.headers = {{"Location", "/new.html"}};
    moved.body = "moved";
    server.Route("/old.html", moved);
    HttpRoute page;
    page.body = Bytes(667);
    server.Route("/new.html", page);
    HttpRoute unannounced = page;
    unannounced.noLength = true;
    server.Route("/unannounced.html", unannounced);
    HttpRoute toUnannounced = moved;
    toUnannounced.headers = {{"Location", "/unannounced.html"}};
    server.Route("/moved.html", toUnannounced);
    const qsizetype before = server.Requests().size();

    HttpRoute twice = moved;
    twice.headers = {{"Location", "/old.html"}};
    server.Route("/older.html", twice);

    constexpr int rounds = 20;
    for (int i = 0; i < rounds; ++i) {
        SCOPED_TRACE(i);
        QByteArray body;
        HttpAnswer a;
        try {
            a = HttpFetch(server.Url(i % 2 ? "/old.html" : "/older.html"), HttpRequest{}, [&](const QByteArray &p) { body += p; });
        } catch (const EHttp &e) {
            ADD_FAILURE() << e.what();
        }
        EXPECT_EQ(body, page.body);
        EXPECT_EQ(a.status, 200);
        EXPECT_EQ(a.url, server.Url("/new.html"));
    }
    QList<QByteArray> paths;
    for (const RecordedRequest &q : server.Requests().mid(before))
        paths << q.path;
    QList<QByteArray> expected;
    for (int i = 0; i < rounds; ++i)
        expected << (i % 2 ? QList<QByteArray>{"/old.html", "/new.html"} : QList<QByteArray>{"/older.html", "/old.html", "/new.html"});
    EXPECT_EQ(paths.join(' ').toStdString(), expected.join(' ').toStdString());

    // An answer without a length after a redirect: the body is judged alone. Done after the
    // count above: the network library may send such a request a second time, late.
    QByteArray got;
    EXPECT_NO_THROW(HttpFetch(server.Url("/moved.html"), HttpRequest{}, [&](const QByteArray &p) { got += p; }));
    EXPECT_EQ(got, page.body);
}

// Pages write picture links with blanks, "|" and quotes in them; they are fetched as a
// browser would, escaped, and reach the file the link names.
TEST_F(Fetch, AnAddressWithBlanksBarsAndQuotesIsEscapedNotRefused)
{
    const QByteArray picture = Bytes(3000);
    Serve("/shots/Mega%20Man%7C2%20%22US%22%20%D0%A2.png", picture);
    const QString url = server.Url(QStringLiteral("/shots/Mega Man|2 \"US\" Т.png"));
    for (Op op : AllOps) {
        SCOPED_TRACE(Name(op));
        QFile::remove(Target());
        EXPECT_TRUE(Run(op, url, Target()));
        EXPECT_EQ(Read(Target()), picture);
    }
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_EQ(QString::fromUtf8(QByteArray::fromPercentEncoding(q.path)), QStringLiteral("/shots/Mega Man|2 \"US\" Т.png"));
        EXPECT_FALSE(q.path.contains(' ') || q.path.contains('"')) << q.path.constData();
    }
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join('\n').toStdString();
    EXPECT_TRUE(scrapeLog.isEmpty()) << scrapeLog.join('\n').toStdString();
    // what is no address at all is still refused, without a request
    const qsizetype before = server.Requests().size();
    for (const char *bad : {"", "no address", "ftp://127.0.0.1/x.jpg", "http:///x.jpg"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(Run(Op::GetInetFile, QString::fromUtf8(bad), Target()));
        ASSERT_FALSE(scrapeLog.isEmpty());
        EXPECT_TRUE(scrapeLog.last().startsWith(QStringLiteral("GetInetFile Неверный адрес"))) << scrapeLog.last().toStdString();
    }
    EXPECT_EQ(server.Requests().size(), before);
}

} // namespace
