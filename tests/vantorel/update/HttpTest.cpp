// The four fetch operations against the local server: what they send, which redirects they
// follow, what each leaves on disk for an empty, failed, stalled, cut or huge answer, and how
// each reports it.
#include "LocalHttpServer.h"
#include "update/Http.h"

#include "shell/Reporting.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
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

} // namespace
