/*
 * Tests TCat, the worker that fetches box art for catalog releases, against a local HTTP server,
 * and then the window button that starts it. The fixture serves a JPEG that fits, a PNG that must
 * be shrunk, an HTML page at a picture address and a JPEG for an NES row. It fills cat_temp with
 * six releases, each meant for a different outcome, and RunToEnd keeps the window thread turning
 * until the worker ends. Results are read from the request paths the server recorded, from the
 * step callbacks and from the catalog files on disk.
 */
#include "ArtWindowFixture.h"
#include "LocalHttpServer.h"
#include "metadata/CatArt.h"
#include "shell/IniFile.h"
#include "shell/Workers.h"

#include <QBuffer>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include "WaitStep.h"

using namespace artfix;

namespace {

// The save result is not checked; an encoder failure would simply serve an empty body.
QByteArray Encoded(const QImage &img, const char *format)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// The name fills both name and cname. The link is the fragment that becomes the request path: "a"
// is fetched as /box/a_front.jpg.
void AddRelease(const QString &name, const QString &region, int platform, const QString &link)
{
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform,scrlink)VALUES(?,?,?,?,?)"),
                    {name, name, region, platform, link});
}

// Runs the worker to its end, letting the window thread answer its steps.
void RunToEnd(QThread &w)
{
    w.start();
    QElapsedTimer t;
    t.start();
    // The wait is polled for up to 60 seconds, then the thread must end within one more second or
    // the test fails.
    while (!w.isFinished() && t.elapsed() < 60000)
        testsupport::WaitStep();
    ASSERT_TRUE(w.wait(1000));
}

class CatCovers : public ArtWindow {
protected:
    void SetUp() override
    {
        ArtWindow::SetUp();
        HttpRoute jpeg, png, page;
        jpeg.body = Encoded(pictures::Pattern(300, 420), "JPEG");
        png.body = Encoded(pictures::Pattern(938, 1360), "PNG");
        page.body = "<html>no such box</html>";
        server.Route("/box/a_front.jpg", jpeg);
        server.Route("/box/b_front.jpg", png);
        server.Route("/box/c_front.jpg", page);
        server.Route("/box/n_front.jpg", jpeg);
        AddRelease("Game A", "USA", SNES, "a");
        AddRelease("Game/B: Part 2", "Japan", SNES, "b");
        AddRelease("Game C", "Europe", SNES, "c");
        AddRelease("Game D", "USA", SNES, "");          // no box-art link
        AddRelease("Game E", "USA", SNES, "e");         // already there
        AddRelease("Nes Game", "USA", PlatformNES, "n"); // its platform is not checked
        // Game E's catalog file already exists holding "kept", so the worker must leave it alone
        // and count it as existing.
        fixtures::Collection::Write(CatalogArtPath(Code(), "Game E", "USA"), "kept");
    }
    QStringList Paths() const
    {
        // Request paths in the order the server received them.
        QStringList out;
        for (const RecordedRequest &r : server.Requests())
            out << QString::fromLatin1(r.path);
        return out;
    }
    LocalHttpServer server;
};

} // namespace

TEST_F(CatCovers, WorkerFetchesMissingBoxArtOfCheckedPlatforms)
{
    QStringList steps;
    TCatSteps s;
    s.begin = [&](int n) { steps << QStringLiteral("begin %1").arg(n); };
    s.rows = [&](int n) { steps << QStringLiteral("rows %1").arg(n); };
    s.row = [&](int p, const QString &name, int n, int i) { steps << QStringLiteral("row %1 %2 %3/%4").arg(p).arg(name).arg(i).arg(n); };
    s.boxDone = [&](int b) { steps << QStringLiteral("box %1").arg(b); };
    s.finish = [&](int f, int p) { steps << QStringLiteral("finish %1 %2").arg(f).arg(p); };
    s.failed = [&](const QString &m) { steps << "failed " + m; };
    // NES is listed but unchecked, so its row is never fetched; only SNES is worked through,
    // against the server's base URL.
    TCat w(form, {{PlatformNES, false}, {SNES, true}}, server.Url(""), JpegOptions{}, s);
    RunToEnd(w);

    // By catalog name: "Game/B" sorts after "Game E"; the row without a link is not among them.
    EXPECT_EQ(Paths(), (QStringList{"/box/a_front.jpg", "/box/c_front.jpg", "/box/b_front.jpg"}));
    // "rows 4" counts the four SNES releases with a link, Game E included, which is why the row
    // numbers jump from 2 to 4. "finish 2 1" means two stored (A and B) and one already there (E);
    // C's HTML page counts as neither.
    EXPECT_EQ(steps, (QStringList{"begin 1", "box 1", "rows 4", "row 2 Game A 1/4", "row 2 Game C 2/4",
                                  "row 2 Game/B: Part 2 4/4", "box 2", "finish 2 1"}));
    EXPECT_EQ(pictures::SizeOf(CatalogArtPath(Code(), "Game A", "USA")), QSize(300, 420));
    // The 938x1360 PNG is halved to 469x680, and its file name has the slash and colon turned into
    // spaces.
    EXPECT_EQ(pictures::SizeOf(CatalogArtPath(Code(), "Game B  Part 2", "Japan")), QSize(469, 680));
    EXPECT_FALSE(QFileInfo::exists(CatalogArtPath(Code(), "Game C", "Europe")));
    EXPECT_EQ(pictures::ReadBytes(CatalogArtPath(Code(), "Game E", "USA")), "kept");
    EXPECT_TRUE(c.messages.empty());
}

// StopFlag is raised inside the second row's step. The worker still completes that row, so C is
// fetched, skips B, and still calls finish.
TEST_F(CatCovers, StopEndsAfterTheRowInHand)
{
    TCatSteps s;
    int rows = 0;
    s.row = [&](int, const QString &, int, int) {
        if (++rows == 2)
            StopFlag = true;
    };
    bool finished = false;
    s.finish = [&](int, int) { finished = true; };
    TCat w(form, {{SNES, true}}, server.Url(""), JpegOptions{}, s);
    RunToEnd(w);
    // StopFlag is global and is cleared here so later tests are not stopped.
    StopFlag = false;
    EXPECT_EQ(Paths(), (QStringList{"/box/a_front.jpg", "/box/c_front.jpg"}));
    EXPECT_TRUE(finished);
}

// Three clicks: with nothing checked there is a warning only; with SNES checked the answer No
// stops after the question; Yes runs the fetch and shows the report.
TEST_F(CatCovers, TheWindowAsksFirstAndReportsTheCounts)
{
    // No platform checked: a warning and nothing fetched.
    auto *start = form->findChild<QPushButton *>(QStringLiteral("btnGetCatArt"));
    start->click();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, "Выберите системы!");
    EXPECT_EQ(c.messages[0].caption, "Системы");

    OpenSettingsFile(AppDir, "Test");
    // The window takes the box-art host from the "hosts" section, key "BoxArt", of the settings
    // file.
    SettingsFile->WriteString("hosts", "BoxArt", server.Url(""));
    Check("chkSysSNES", true);
    c.messages.clear();
    c.answer = ID_NO;
    start->click();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, "Получить обложки для каталога ?");
    EXPECT_EQ(c.messages[0].caption, "Обложки для каталога");

    c.messages.clear();
    c.answer = ID_YES;
    start->click();
    QElapsedTimer t;
    t.start();
    // The report is the second message, after the question, so the test waits for it.
    while (c.messages.size() < 2 && t.elapsed() < 60000)
        testsupport::WaitStep();
    ASSERT_EQ(c.messages.size(), 2u);
    EXPECT_EQ(c.messages[1].text, "ПОЛУЧЕНО: 2\r\nСУЩЕСТВУЕТ: 1");
    EXPECT_EQ(c.messages[1].caption, "ОТЧЕТ (обложки для каталога)");
    EXPECT_EQ(c.messages[1].flags, int(MB_ICONINFORMATION));
    // The info label keeps the last row shown, Game/B at 4 of 4, after the run.
    EXPECT_EQ(form->lblInfo->text(), SysName(SNES) + "\r\nGame/B: Part 2\r\n[4 / 4]");
    EXPECT_TRUE(form->btnSearch->isEnabled()); // the window is usable again
    EXPECT_EQ(Paths().size(), 3);
    JoinWorkers();
}
