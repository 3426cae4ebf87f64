// MobyGames runs through the window over the fixture site: the list pages by offset, what is
// written with and without the overwrite option, covers and screenshots, the report line and
// the requests; stops in the list phase and in a retry; the choice of the cover set.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "metadata/SrcMobyGames.h"
#include "sites/MobyGamesSite.h"
#include "sites/TVGamesSite.h"
#include "update/Http.h"

#include <QSpinBox>
#include "WaitStep.h"

namespace {
// Keeps, in request order, the paths that start with the prefix.
QList<QByteArray> Paths(const QList<RecordedRequest> &requests, const QByteArray &prefix)
{
    QList<QByteArray> p;
    for (const RecordedRequest &q : requests)
        if (q.path.startsWith(prefix))
            p << q.path;
    return p;
}
} // namespace

class MobyGamesRun : public ScrapRunTest {
protected:
    // The fixture site is installed on the test server. SetScrapRetryDelay returns the previous
    // delay, which TearDown puts back after the base teardown.
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        RegisterWebSources();
        oldDelay = SetScrapRetryDelay(1);
        sites::InstallMobyGames(server);
    }
    void TearDown() override
    {
        ScrapRunTest::TearDown();
        SetScrapRetryDelay(oldDelay);
    }
    // Always ticks chkScrap3, the MobyGames source box, before the given boxes. lblInfo is cleared
    // first so a previous run's end text cannot end WaitForEnd early.
    void Run(std::initializer_list<const char *> boxes)
    {
        Check("chkScrap3");
        for (const char *b : boxes)
            Check(b);
        form->lblInfo->setText(QString());
        Start("btnGetInfo");
        ASSERT_TRUE(WaitForEnd());
    }
    // Starts a run and presses the stop button once until() holds.
    void StopWhen(const std::function<bool()> &until)
    {
        // Polls for up to 30 s. The ASSERT fails the test if the condition never came true, before
        // the stop is pressed.
        Start("btnGetInfo");
        QElapsedTimer t;
        t.start();
        while (!until() && t.elapsed() < 30000)
            testsupport::WaitStep();
        ASSERT_TRUE(until());
        form->btnStopClick();
        ASSERT_TRUE(WaitForEnd());
        EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    }
    int oldDelay = 0;
};

// The list pages step by 25: the first list page, then offsets 0, 25 and 50. Four game pages feed
// three rows, because Mega Man II is listed under two titles; no rows are added.
TEST_F(MobyGamesRun, SixtyGamesInThreePagesCoversAndScreenshots)
{
    sites::SeedMobyGamesGames();
    Run({"chkSysNES", "chkSyncImg", "chkScreen"});

    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"}));
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1990", "Nintendo / Capcom"})); // the later title wins
    // The title and publisher hold quotes and SQL text. They are stored literally, and the table
    // still exists with its three rows.
    EXPECT_EQ(Row("Bobby's \"Tables\"'); DROP TABLE games_7z;--"),
              (QStringList{"1991", "O'Neil \"Pub\"'); DROP TABLE games_7z;-- / Dev's Studio"}));
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 3);

    // In the file names the double quote becomes a space, hence the two spaces after "Bobby's".
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES")),
              (QStringList{"Bobby's  Tables '); DROP TABLE games_7z;--.jpg", "Contra.jpg", "Mega Man II.jpg"}));
    EXPECT_EQ(Files(AppDir + QStringLiteral("IMAGES/NES/SCR")),
              (QStringList{"Bobby's  Tables '); DROP TABLE games_7z;--_0.jpg", "Contra_0.jpg", "Contra_1.jpg", "Contra_2.jpg",
                           "Contra_3.jpg", "Contra_4.jpg", "Contra_5.jpg", "Contra_6.jpg", "Mega Man II_0.jpg", "Mega Man II_1.jpg",
                           "Mega Man II_2.jpg"}));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nMobyGames > NES: Информация: [4] Обложка: [3] Скриншоты: [11]\n")))
        << S(Log());
    EXPECT_FALSE(Log().contains(QStringLiteral("ОШИБКА"))) << S(Log());

    const QList<RecordedRequest> req = server.Requests();
    EXPECT_EQ(Paths(req, "/browse/"),
              (QList<QByteArray>{"/browse/games/nes/list-games/", "/browse/games/nes/offset,0/so,0a/list-games/",
                                 "/browse/games/nes/offset,25/so,0a/list-games/", "/browse/games/nes/offset,50/so,0a/list-games/"}));
    EXPECT_EQ(Paths(req, "/images/covers/"),
              (QList<QByteArray>{"/images/covers/l/2-contra-us.jpg", "/images/covers/l/5-mm2-eu.jpg", "/images/covers/l/7-bobby.jpg"}));
    // Every request, whether list, page or image, carries the application's User-Agent.
    for (const RecordedRequest &q : req)
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
    // the second title of Mega Man II finds the cover and the first two screenshots in place
    EXPECT_EQ(Count(req, "/game/nes/mega-man-ii/cover-art"), 0);
    for (const char *once : {"/images/shots/l/mega-man-2-1", "/images/shots/l/mega-man-2-2", "/images/shots/l/mega-man-2-3",
                             "/images/shots/l/contra-2", "/images/shots/l/contra-3", "/game/nes/mega-man-ii"})
        EXPECT_EQ(Count(req, once), 1) << once;
    // Listed games that are not in the catalog get no page request.
    EXPECT_TRUE(Paths(req, "/game/nes/filler").isEmpty());
}

// A complete row is never fetched, with the overwrite option or without: a fuller value an
// earlier source wrote stays. A row missing its year is fetched; the option then lets the
// site's publisher replace the catalog's, but an empty value never does.
TEST_F(MobyGamesRun, OverwriteOption)
{
    struct Case {
        bool rewrite;
        QStringList megaMan, bobby;
    };
    // Each case clears both tables and adds the rows again, so the cases cannot see each other's
    // results. before marks where this case's requests start.
    for (const Case &k : {Case{false, {"1990", "Old"}, {"1991", "Old Bobby"}}, Case{true, {"1990", "Nintendo / Capcom"}, {"1991", "Old Bobby"}}}) {
        SCOPED_TRACE(k.rewrite);
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z"));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games"));
        AddTitle("Contra", 1, "1987", "Nintendo / Nintendo EAD");
        AddTitle("Mega Man II", 1, QVariant(), "Old");
        AddTitle("Bobby's \"Tables\"'); DROP TABLE games_7z;--", 1, QVariant(), "Old Bobby");
        const qsizetype before = server.Requests().size();
        // Bobby's page without publisher or developer: the publisher stays
        HttpRoute r;
        r.body = "<html><body><h1>Bobby</h1></body></html>";
        // This overrides the fixture's Bobby page. The year 1991 is still expected in both cases,
        // while the publisher never gives way to the missing value.
        server.Route("/game/nes/bobby", r);
        Check("chkRewrite", k.rewrite);
        Run({"chkSysNES"});
        EXPECT_EQ(Row("Contra"), (QStringList{"1987", "Nintendo / Nintendo EAD"}));
        EXPECT_EQ(Row("Mega Man II"), k.megaMan);
        EXPECT_EQ(Row("Bobby's \"Tables\"'); DROP TABLE games_7z;--"), k.bobby);
        // Contra has both its year and its publisher, so its page is not asked in either case.
        EXPECT_EQ(Count(server.Requests().mid(before), "/game/nes/contra"), 0);
    }
}

TEST_F(MobyGamesRun, LimitSixWithAnExistingFileTwo)
{
    sites::SeedMobyGamesGames();
    const QString kept = ScreenshotPath(QStringLiteral("NES"), QStringLiteral("Contra"), 2);
    // Slot 2 is filled with other bytes before the run. The bytes read back after the run show it
    // was not overwritten.
    ASSERT_TRUE(pictures::WriteBytes(kept, sites::mobygames::Picture(99)));
    const QByteArray keptBytes = pictures::ReadBytes(kept);
    form->findChild<QSpinBox *>(QStringLiteral("edtLimitScr"))->setValue(6);
    Run({"chkSysNES", "chkScreen", "chkLimitScr"});
    const QStringList contra = Files(AppDir + QStringLiteral("IMAGES/NES/SCR")).filter(QStringLiteral("Contra_"));
    EXPECT_EQ(contra, (QStringList{"Contra_0.jpg", "Contra_1.jpg", "Contra_2.jpg", "Contra_3.jpg", "Contra_4.jpg", "Contra_5.jpg"}));
    EXPECT_EQ(pictures::ReadBytes(kept), keptBytes);
    // Screenshots 5 and 9 are never asked; every other one is asked exactly once.
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ(Count(server.Requests(), "/images/shots/l/contra-" + QByteArray::number(i)), (i == 5 || i == 9) ? 0 : 1) << i;
    // The cover box is not ticked, so the cover count is 0.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nMobyGames > NES: Информация: [4] Обложка: [0] Скриншоты: [9]\n")))
        << S(Log());
}

TEST_F(MobyGamesRun, StopInTheListPhaseEndsBeforeAnyGamePage)
{
    sites::SeedMobyGamesGames();
    AddTitle("Super Game", 2, QVariant(), QVariant());
    HttpRoute slow;
    // The offset-25 list page answers after 1.5 s, which gives StopWhen time to stop while that
    // request is in flight.
    slow.delayMs = 1500;
    slow.body = "<table><tr valign=\"top\"><td><a href=\"/game/nes/contra\">Contra</a></td><td>1988</td></tr></table>";
    server.Route("/browse/games/nes/offset,25/so,0a/list-games/", slow);
    Check("chkScrap3");
    Check("chkSysNES");
    Check("chkSysSNES");
    StopWhen([&] { return !Paths(server.Requests(), "/browse/games/nes/offset,25").isEmpty(); });
    // All counts are 0. The SNES list is never reached, no game page is asked, and Contra's row
    // stays NULL.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nMobyGames > NES: Информация: [0] Обложка: [0] Скриншоты: [0]\n")))
        << S(Log());
    const QList<RecordedRequest> req = server.Requests();
    EXPECT_TRUE(Paths(req, "/game/").isEmpty());
    EXPECT_TRUE(Paths(req, "/browse/games/snes").isEmpty());
    EXPECT_EQ(Count(req, "/browse/games/nes/offset,50/so,0a/list-games/"), 0);
    EXPECT_EQ(Row("Contra"), (QStringList{"<null>", "<null>"}));
}

TEST_F(MobyGamesRun, StopDuringARetryGivesAnEmptyReportText)
{
    sites::SeedMobyGamesGames();
    // A 60 s retry delay keeps the run waiting, so the stop lands during the retry. Contra's page
    // answers 500.
    SetScrapRetryDelay(60000);
    HttpRoute broken;
    broken.status = 500;
    broken.body = "down";
    server.Route("/game/nes/contra", broken);
    Check("chkScrap3");
    Check("chkSysNES");
    StopWhen([&] { return Log().contains(QStringLiteral("Ждем 10 сек и повторяем попытку")); });
    EXPECT_TRUE(Log().contains(QStringLiteral("MobyGames ОШИБКА: [Contra] "))) << S(Log());
    // The report line for the source has nothing after its prefix.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nMobyGames > \n"))) << S(Log());
    EXPECT_EQ(Count(server.Requests(), "/game/nes/mega-man-2"), 0);
}

TEST(MobyGamesCover, ChoiceOfTheCoverSet)
{
    using sites::mobygames::CoverSet;
    const struct {
        const char *what;
        QByteArray page;
        QString cover;
    } cases[] = {
        {"United States first of its kind", CoverSet("Japan", "a.jpg", true) + CoverSet("United States", "b.jpg", true)
                                                + CoverSet("United States", "c.jpg", true),
         "b.jpg"},
        {"else the last front cover", CoverSet("Japan", "a.jpg", true) + CoverSet("Germany, France", "b.jpg", true, true)
                                          + CoverSet("Brazil", "c.jpg", false),
         "b.jpg"},
        {"a set without a front cover gives none", CoverSet("United States", "a.jpg", false), ""},
        {"no set", "<html>nothing</html>", ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MobyGamesCoverName(QString::fromUtf8(c.page)), c.cover) << c.what;
}

TEST_F(MobyGamesRun, AFailedListPageIsLoggedAndGivesAnEmptyReportText)
{
    sites::SeedMobyGamesGames();
    HttpRoute gone;
    gone.status = 404;
    gone.body = "<html>Not Found</html>";
    // The first list page returns 404. That single request is the only one sent, and the report
    // text stays empty.
    server.Route("/browse/games/nes/list-games/", gone);
    Run({"chkSysNES"});
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nMobyGames > \n"))) << S(Log());
    EXPECT_TRUE(Log().contains(QStringLiteral("MobyGames ОШИБКА: "))) << S(Log());
    EXPECT_TRUE(Log().contains(QStringLiteral(" Не могу получить ссылки, попробуйте позже"))) << S(Log());
    EXPECT_EQ(server.Requests().size(), 1);
}

// Both fixture sites on one server, both sources in one run: the second finds the first's
// values and screenshots in place and only adds what is new.
TEST_F(MobyGamesRun, AfterTVGamesInOneRun)
{
    sites::InstallTVGames(server);
    sites::SeedTVGamesGames();
    sites::SeedMobyGamesGames();
    // Ticks the TV-Games source as well. In the report its line comes before the MobyGames line.
    Check("chkScrap2");
    Run({"chkSysNES", "chkSyncImg", "chkScreen"});
    // TV-Games has already filled the information, so MobyGames writes none. It adds three covers
    // and two screenshots.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: Информация: [5] Обложка: [N] Скриншоты: [13]\n"
                                                "MobyGames > NES: Информация: [0] Обложка: [3] Скриншоты: [2]\n")))
        << S(Log());
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 4);
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1990", "Nintendo / Capcom"}));
    const QStringList contra = Files(AppDir + QStringLiteral("IMAGES/NES/SCR")).filter(QStringLiteral("Contra_"));
    EXPECT_EQ(contra.size(), 9);
    // None of Contra's MobyGames screenshots 1–7 are asked, because the nine files that TV-Games
    // stored are already in place.
    for (int i = 1; i <= 7; ++i)
        EXPECT_EQ(Count(server.Requests(), "/images/shots/l/contra-" + QByteArray::number(i)), 0) << i;
}
