// TV-Games runs through the window over the fixture site: what is written, the screenshots and
// their numbering, the report line and the requests; the platforms it skips; a stop while the
// list page is on its way.
#include "Cp1251.h"
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "sites/TVGamesSite.h"
#include "update/Http.h"

#include <QSpinBox>
#include "WaitStep.h"


// Fixture for the TV-Games scraper runs. Each test starts with web sources registered, a short
// retry delay and the site's routes on the fixture server; Run ticks the second scraper box plus
// the given boxes, presses the get-info button and waits for the run to finish.
class TVGamesRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        RegisterWebSources();
        // SetScrapRetryDelay returns the previous delay, which is kept in oldDelay so TearDown can
        // put it back; a delay of 1 keeps retries after failed requests short.
        oldDelay = SetScrapRetryDelay(1);
        sites::InstallTVGames(server);
    }
    void TearDown() override
    {
        ScrapRunTest::TearDown();
        // Puts back the delay saved in SetUp so that later tests run with the previous value.
        SetScrapRetryDelay(oldDelay);
    }
    void Run(std::initializer_list<const char *> boxes)
    {
        Check("chkScrap2");
        for (const char *b : boxes)
            Check(b);
        Start("btnGetInfo");
        // An ASSERT inside a void helper returns only from Run, not from the test, so the caller's
        // checks still run after a timeout and may fail as well.
        ASSERT_TRUE(WaitForEnd());
    }
    int oldDelay = 0;
};

TEST_F(TVGamesRun, FillsEmptyFieldsAndFetchesScreenshotsByLetter)
{
    sites::SeedTVGamesGames();
    Run({"chkSysNES", "chkScreen"});

    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"}));
    EXPECT_EQ(Row("1942"), (QStringList{"1986", "Capcom / Micronics"}));
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1990", "Nintendo / Capcom"})); // the later title wins
    // The title and publisher contain quotes and an SQL statement and must come back exactly as
    // written. The count of four rows on the next line shows that no table was dropped.
    EXPECT_EQ(Row("Bobby's \"Tables\"'); DROP TABLE games_7z;--"),
              (QStringList{"1991", "O'Neil \"Pub\"'); DROP TABLE games_7z;--"}));
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 4);

    // Contra: the missing picture and the page in its place give their numbers to the next ones.
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES/SCR")),
              (QStringList{"1942_0.jpg", "1942_1.jpg", "Bobby's  Tables '); DROP TABLE games_7z;--_0.jpg", "Contra_0.jpg",
                           "Contra_1.jpg", "Contra_2.jpg", "Contra_3.jpg", "Contra_4.jpg", "Contra_5.jpg", "Contra_6.jpg",
                           "Mega Man II_0.jpg", "Mega Man II_1.jpg", "Mega Man II_2.jpg"}));
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES")), QStringList()); // no covers from this site
    // The screenshot counter of 13 equals the number of files expected above, and the cover field
    // reads N because no covers were fetched.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: Информация: [5] Обложка: [N] Скриншоты: [13]\n")))
        << S(Log());
    EXPECT_FALSE(Log().contains(QStringLiteral("ОШИБКА"))) << S(Log());

    const QList<RecordedRequest> req = server.Requests();
    ASSERT_FALSE(req.isEmpty());
    EXPECT_EQ(req.first().path, QByteArray("/games/nes.html"));
    for (const RecordedRequest &q : req) {
        EXPECT_EQ(q.method, QByteArray("GET"));
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
    }
    // Each of these pages and pictures is fetched exactly once, so a successful download is never
    // repeated; both Mega Man pages are read.
    for (const char *once : {"/games/nes/contra.html", "/games/nes/mm2.html", "/games/nes/mm2e.html", "/images/nes/i/c/contra_2.png",
                             "/images/nes/i/c/contra_3.png", "/images/nes/i/num/1942_1.png", "/images/nes/i/m/mm2_1.png",
                             "/images/nes/i/m/mm2_2.png", "/images/nes/i/m/mm2_3.png"})
        EXPECT_EQ(Count(req, once), 1) << once;
    for (const char *never : {"/games/nes/other.html", "/images/nes/i/x/elsewhere.png"})
        EXPECT_EQ(Count(req, never), 0) << never;
}

// Contra's existing year and publisher survive even with chkRewrite ticked, while 1942's null
// publisher is filled in. The screenshot limit and a file already in slot 2 shape the numbering.
TEST_F(TVGamesRun, NeverOverwritesAndKeepsTheLimitAroundAnExistingFile)
{
    AddTitle("Contra", 1, "1987", "Old Pub");
    AddTitle("1942", 1, "1980", QVariant());
    // This file fills Contra's slot 2 before the run. The run must step over it and leave its
    // bytes unchanged, which is checked further down.
    const QString kept = ScreenshotPath(QStringLiteral("NES"), QStringLiteral("Contra"), 2);
    ASSERT_TRUE(pictures::WriteBytes(kept, sites::tvgames::Picture(99, "JPEG")));
    const QByteArray keptBytes = pictures::ReadBytes(kept);
    // A limit of 6 allows Contra_0 to Contra_5. Slot 2 is already taken, so five downloads fill
    // the rest; with 1942's two pictures the counter reads 7. Only the 1942 row changes, so the
    // information counter reads 1.
    form->findChild<QSpinBox *>(QStringLiteral("edtLimitScr"))->setValue(6);
    Run({"chkSysNES", "chkScreen", "chkRewrite", "chkLimitScr"});

    EXPECT_EQ(Row("Contra"), (QStringList{"1987", "Old Pub"}));
    EXPECT_EQ(Row("1942"), (QStringList{"1980", "Capcom / Micronics"}));
    // n0 <- 1; 2 and 3 fail; n1 <- 4; n2 is there (5 passed over); n3..n5 <- 6..8; 9 over the limit
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES/SCR")),
              (QStringList{"1942_0.jpg", "1942_1.jpg", "Contra_0.jpg", "Contra_1.jpg", "Contra_2.jpg", "Contra_3.jpg", "Contra_4.jpg",
                           "Contra_5.jpg"}));
    EXPECT_EQ(pictures::ReadBytes(kept), keptBytes);
    const QList<RecordedRequest> req = server.Requests();
    // Pictures 5 and 9 are never requested, because slot n2 already exists and then the limit is
    // reached. Every other picture is requested exactly once.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(Count(req, "/images/nes/i/c/contra_" + QByteArray::number(i) + ".png"), (i == 5 || i == 9) ? 0 : 1) << i;
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: Информация: [1] Обложка: [N] Скриншоты: [7]\n")))
        << S(Log());
}

// A row with year and publisher already set, and no screenshots asked for, gives no reason to open
// its game page, so both counters stay at zero.
TEST_F(TVGamesRun, CompleteRowsWithoutPicturesAreNotFetched)
{
    AddTitle("Contra", 1, "1987", "Old Pub");
    Run({"chkSysNES"});
    EXPECT_EQ(Row("Contra"), (QStringList{"1987", "Old Pub"}));
    EXPECT_EQ(Count(server.Requests(), "/games/nes/contra.html"), 0);
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: Информация: [0] Обложка: [N] Скриншоты: [0]\n")))
        << S(Log());
}

// The three platforms fail for three different reasons: NES has an empty host, SNES has no titles
// in its database, and N64 is not supported. None of them may reach the server.
TEST_F(TVGamesRun, SkippedPlatformsAndAnEmptyHostMakeNoRequest)
{
    SettingsFile->WriteString(HostsSection(), HostKey(Host::TVGames), QString());
    AddTitle("Contra", 1, QVariant(), QVariant());
    AddTitle("Mario 64", 3, QVariant(), QVariant());
    Run({"chkSysNES", "chkSysSNES", "chkSysN64"});
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES (НЕ НАСТРОЕН)\nTV-Games > SNES (БАЗА СИСТЕМЫ ПУСТА)\n"
                                                "TV-Games > N64 (НЕ ПОДДЕРЖИВАЕТСЯ)\n")))
        << S(Log());
    EXPECT_TRUE(server.Requests().isEmpty());
    // An empty platform says so even where the site has no list for it.
    SettingsFile->WriteString(HostsSection(), HostKey(Host::TVGames), server.Url(QString()));
    // Unticks the platforms from the first run so that the second run covers GBA alone.
    Check("chkSysNES", false);
    Check("chkSysSNES", false);
    Check("chkSysN64", false);
    form->lblInfo->setText(QString());
    Run({"chkSysGBA"});
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > GBA (БАЗА СИСТЕМЫ ПУСТА)\n"))) << S(Log());
}

// The list page is held back for 1500 ms, and the stop is pressed once the server has recorded
// that request. Exactly one request follows: no game page for the Contra link, and no visit to
// SNES even though it has a title.
TEST_F(TVGamesRun, StopWhileTheListPageComesReportsZeroCounters)
{
    sites::SeedTVGamesGames();
    AddTitle("Super Game", 2, QVariant(), QVariant());
    HttpRoute slow;
    slow.delayMs = 1500;
    slow.body = "<div class=\"infotitle\"><a href=\"games/nes/contra.html\">Contra</a></div>";
    server.Route("/games/nes.html", slow);
    Check("chkScrap2");
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkScreen");
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    // Polls until the first request arrives or 30 seconds pass, so the stop lands while the
    // delayed list page is still on its way.
    while (server.Requests().isEmpty() && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: Информация: [0] Обложка: [N] Скриншоты: [0]\n")))
        << S(Log());
    ASSERT_EQ(server.Requests().size(), 1); // no game page, no next platform
    EXPECT_EQ(Row("Contra"), (QStringList{"<null>", "<null>"}));
}

// A 404 list page leaves the report line empty after the site name and writes an error with the
// retry-later message. The request count of one shows that it is not retried.
TEST_F(TVGamesRun, AFailedListPageIsLoggedAndGivesAnEmptyReportText)
{
    sites::SeedTVGamesGames();
    HttpRoute gone;
    gone.status = 404;
    gone.body = "<html>Not Found</html>";
    server.Route("/games/nes.html", gone);
    Run({"chkSysNES"});
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > \n"))) << S(Log());
    EXPECT_TRUE(Log().contains(QStringLiteral("TVGames ОШИБКА: "))) << S(Log());
    EXPECT_TRUE(Log().contains(QStringLiteral(" Не могу получить ссылки, попробуйте позже"))) << S(Log());
    EXPECT_EQ(server.Requests().size(), 1);
}

// The site's Russian pages in Windows-1251, declared in the header (the list and Contra) or
// only in the page's <meta> (a Russian title): the labels and the Russian title match, and the
// values and screenshots arrive as from a UTF-8 page.
TEST_F(TVGamesRun, PagesInWindows1251AreReadByTheirDeclaredCharset)
{
    using namespace sites::tvgames;
    AddTitle("Contra", 1, QVariant(), QVariant());
    AddTitle("Танчики", 1, QVariant(), QVariant());
    HttpRoute r;
    r.headers = {{"Content-Type", "text/html; charset=windows-1251"}};
    r.body = cp::ToCp1251(QString::fromUtf8(
        Page("NES", "<div class=\"infotitle\"><a href=\"games/nes/contra.html\">Contra (USA)</a></div>\n"
                    "<div class=\"infotitle\"><a href=\"games/nes/tanks.html\">Танчики</a></div>\n")));
    server.Route("/games/nes.html", r);
    r.body = cp::ToCp1251(QString::fromUtf8(
        Page("Contra", Block(Item("Год выпуска", "1988") + Item("Издатель", "Konami") + Item("Разработчик", "Конами")))));
    server.Route("/games/nes/contra.html", r);
    // The header no longer names a charset, so only the meta tag tells how to read this page.
    r.headers = {{"Content-Type", "text/html"}};
    r.body = cp::ToCp1251(QString::fromUtf8(
        "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"></head><body>"
        + Block(Item("Год выпуска", "1991") + Item("Издатель", "Денди")) + Shot("num", "tanks_1.png") + "</body></html>"));
    server.Route("/games/nes/tanks.html", r);
    // The picture route is served with no headers and a plain picture body.
    r.headers = {};
    r.body = Picture(50);
    server.Route("/images/nes/i/num/tanks_1.png", r);

    Run({"chkSysNES", "chkScreen"});
    // The publisher is built from the publisher and developer items joined by a slash. The list
    // link "Contra (USA)" still matches the catalog's "Contra".
    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami / Конами"}));
    EXPECT_EQ(Row("Танчики"), (QStringList{"1991", "Денди"}));
    // Only Танчики gets a file, because Contra's page has no screenshot; its single picture is
    // stored as index 0.
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES/SCR")), QStringList{QStringLiteral("Танчики_0.jpg")});
    EXPECT_FALSE(Log().contains(QStringLiteral("ОШИБКА"))) << S(Log());
}
