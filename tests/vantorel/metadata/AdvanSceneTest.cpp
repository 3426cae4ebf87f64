// The release-list source over its local fixture site, run through the window: the list pages
// of the three platforms (forms and keys), the region preference, what each platform leaves
// out, pictures and their numbering, stopping, failing pages, and hostile titles.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "metadata/ScrapText.h"
#include "metadata/SrcAdvanScene.h"
#include "sites/AdvanSceneSite.h"
#include "update/Http.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStatusBar>
#include "WaitStep.h"

namespace {

// Scrape runs with the web sources registered and a retry delay of 20, so a failing page's retries
// do not stall the test; the previous delay is restored after the base teardown.
class AdvanSceneRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        RegisterWebSources();
        // SetScrapRetryDelay hands back the delay it replaces, which TearDown puts back.
        oldDelay = SetScrapRetryDelay(20);
    }
    void TearDown() override
    {
        ScrapRunTest::TearDown();
        SetScrapRetryDelay(oldDelay);
    }
    // The report lines of the last run (the log memo reads newest first).
    QStringList Report() const
    {
        QStringList lines = Log().split(QLatin1Char('\n'));
        QStringList out;
        // Anything other than the report header on top yields the single line "<no report>", so a
        // run that ended without a report fails the comparison with readable output.
        if (lines.value(0) != QStringLiteral("ОТЧЕТ: "))
            return {QStringLiteral("<no report>")};
        // Collection stops at the first line of another kind, so only the last run's platform
        // lines are taken.
        for (int i = 1; i < lines.size() && lines.at(i).startsWith(QStringLiteral("AdvanScene > ")); ++i)
            out << lines.at(i);
        return out;
    }
    // Every recorded request path starting with prefix, in request order, repeats included.
    QList<QByteArray> Paths(const QByteArray &prefix) const
    {
        QList<QByteArray> out;
        for (const RecordedRequest &q : server.Requests())
            if (q.path.startsWith(prefix))
                out << q.path;
        return out;
    }
    // Rows left in the temp_advs scratch table; every run, finished or stopped, must leave none.
    static qint64 ScratchRows() { return LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM temp_advs")); }
    void Run()
    {
        started = false;
        form->lblInfo->setText(QString()); // the last run's end text is no sign of this one's
        Start("btnGetInfo");
        // ASSERT in a void helper returns only from Run, so the calling test goes on after a
        // failed wait.
        ASSERT_TRUE(WaitForEnd());
    }
    int oldDelay = 0;
};

bool Exists(const QString &path) { return QFileInfo::exists(path); }

// Lists of paths compared as one text, so a failure prints readably.
std::string J(const QList<QByteArray> &list) { return QByteArrayList(list).join('\n').toStdString(); }

// The full fixture site, the seeded titles plus one the site lacks, and all three handheld
// platforms with pictures and screenshots. The test checks the report counts, the chosen fields,
// the stored files and the exact sequence of requests.
TEST_F(AdvanSceneRun, FillsRowsAndPicturesFromTheListPagesOfAllThreePlatforms)
{
    sites::InstallAdvanScene(server);
    sites::SeedAdvanSceneGames();
    AddGame("Not On The Site", 4, QVariant(), QVariant());
    for (const char *box : {"chkScrap5", "chkSysGBA", "chkSysNDS", "chkSysGBX", "chkSyncImg", "chkScreen"})
        Check(box);
    Run();

    // NDS comes before GBA and GBX in the platform group. Every write counts.
    EXPECT_EQ(Report(), (QStringList{"AdvanScene > NDS: Информация: [2] Обложка: [1] Скриншоты: [0]",
                                     "AdvanScene > GBA: Информация: [10] Обложка: [1] Скриншоты: [4]",
                                     "AdvanScene > GBX: Информация: [1] Обложка: [0] Скриншоты: [1]"}))
        << S(Log());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Данные получены"));

    // USA over Europe over Japan over any other region, wherever they are listed.
    EXPECT_EQ(Row("Advance Wars"), (QStringList{"2001", "Nintendo"}));
    EXPECT_EQ(Row("Golden Sun"), (QStringList{"2002", "Nintendo Europe"}));
    EXPECT_EQ(Row("Kuru Kuru"), (QStringList{"2001", "Nintendo Japan"}));
    EXPECT_EQ(Row("Irregular Hunter"), (QStringList{"2003", "Capcom"})); // "rreg" in a title is no region class
    // Quotes and SQL fragments in a title and a publisher must come back verbatim.
    EXPECT_EQ(Row("Tom's \"Quest\"'); DROP TABLE games_7z;--"),
              (QStringList{"2004", "O'Brien \"Q\"'); DELETE FROM games_7z;--"}));
    EXPECT_EQ(Row("Nintendogs"), (QStringList{"2005", "Nintendo"})); // the year one line further down
    EXPECT_EQ(Row("Tetris"), (QStringList{"<null>", "Nintendo"}));   // no year for GBX
    EXPECT_EQ(Row("Not On The Site"), (QStringList{"<null>", "<null>"}));
    // The hostile strings leave games_7z with its 8 rows.
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 8);
    EXPECT_EQ(ScratchRows(), 0);
    EXPECT_FALSE(LocalDB.InTransaction());

    const QString gba = QStringLiteral("GBA"), aw = QStringLiteral("Advance Wars"), ih = QStringLiteral("Irregular Hunter");
    // Each file reads as JPEG data, including the screenshots that came from .png paths on the
    // site.
    for (const QString &f : {CoverPath(gba, aw), ScreenshotPath(gba, aw, 0), ScreenshotPath(gba, aw, 1), ScreenshotPath(gba, aw, 2),
                             ScreenshotPath(gba, ih, 0), CoverPath(QStringLiteral("NDS"), QStringLiteral("Nintendogs")),
                             ScreenshotPath(QStringLiteral("GBX"), QStringLiteral("Tetris"), 0)}) {
        EXPECT_TRUE(Exists(f)) << S(f);
        EXPECT_EQ(KindOfImage(f), QStringLiteral(".jpg")) << S(f);
    }
    // The HTML answer stored nothing and gave its number to the next screenshot; the missing
    // cover stored nothing; NDS has no screenshots and GBX no cover.
    EXPECT_FALSE(Exists(ScreenshotPath(gba, ih, 1)));
    EXPECT_FALSE(Exists(CoverPath(gba, ih)));
    EXPECT_FALSE(Exists(CoverPath(QStringLiteral("GBX"), QStringLiteral("Tetris"))));
    EXPECT_TRUE(QDir(AppDir + QStringLiteral("IMAGES/NDS/SCR")).entryList(QDir::Files).isEmpty());

    // The requests: every list page once, in order; the chosen release pages; each picture once.
    QList<QByteArray> gbaForms, ndsForms;
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
        if (q.path == "/html/dbstart.php" || q.path == "/html/dbndslst.php") {
            EXPECT_EQ(q.method, "POST");
            EXPECT_EQ(q.header("Content-Type"), "application/x-www-form-urlencoded");
            (q.path == "/html/dbstart.php" ? gbaForms : ndsForms) << q.body;
        } else {
            EXPECT_EQ(q.method, "GET") << q.path.constData();
        }
    }
    QList<QByteArray> want;
    // want is not cleared between the two checks: the GBA form goes out with dropdown=1 to 28, the
    // NDS form with dropdown=1 to 65.
    for (int p = 1; p <= 28; ++p)
        want << "dropdown=" + QByteArray::number(p);
    EXPECT_EQ(J(gbaForms), J(want));
    for (int p = 29; p <= 65; ++p)
        want << "dropdown=" + QByteArray::number(p);
    EXPECT_EQ(J(ndsForms), J(want));
    // GBX walks 27 list pages, id=0 and then A to Z.
    want = {"/html/dbgbrel.php?id=0"};
    for (char c = 'A'; c <= 'Z'; ++c)
        want << "/html/dbgbrel.php?id=" + QByteArray(1, c);
    EXPECT_EQ(J(Paths("/html/dbgbrel.php")), J(want));
    // Release pages in the order the run reached them: NDS first, then the five GBA pages, then
    // GBX.
    const QList<QByteArray> pages{"/html/Releases/dbrelds.php?id=42",   "/html/Releases/dbreleases.php?id=1",
                                  "/html/Releases/dbreleases.php?id=41", "/html/Releases/dbreleases.php?id=10",
                                  "/html/Releases/dbreleases.php?id=50", "/html/Releases/dbreleases.php?id=20",
                                  "/html/Releases/dbrelgb.php?id=7"};
    EXPECT_EQ(J(Paths("/html/Releases/db")), J(pages));
    // removeOne drops one occurrence per page, so a release page fetched twice would remain here
    // and fail the comparison.
    QList<QByteArray> pics = Paths("/html/Releases/");
    for (const QByteArray &p : pages)
        pics.removeOne(p);
    EXPECT_EQ(J(pics), J({"/html/Releases/dsboxart/42-3.jpg", "/html/Releases/gbshot/0001-1.png",
                                       "/html/Releases/gbshot/0001-2.png", "/html/Releases/gbshot/0001-3.png",
                                       "/html/Releases/boxart/0001-3.jpg", "/html/Releases/gbshot/0010-1.png",
                                       "/html/Releases/gbshot/0010-2.png", "/html/Releases/boxart/0010-3.jpg",
                                       "/html/Releases/gbshot/0007-1.png"}));
    // 28 GBA forms, 65 NDS forms and 27 GBX pages, plus the release pages and pictures: no request
    // falls outside the groups checked above.
    EXPECT_EQ(server.Requests().size(), 28 + 65 + 27 + pages.size() + pics.size());
}

// Two releases of one region match a name: the one listed first is taken. A second run keeps
// the pictures it has and, with overwrite on, takes the page's new text.
TEST_F(AdvanSceneRun, FirstListedOfOneRegionWinsAndPicturesAreNotFetchedTwice)
{
    using namespace sites::advanscene;
    // Every dropdown gets an empty list except 4, which lists two USA releases that both match the
    // name. Pictures are routed for both, so a fetch for id=6 would be answered and would show in
    // the requests.
    server.Route("/html/dbstart.php", Answer(ListPage({})));
    server.RouteForm("/html/dbstart.php", "dropdown=4",
                     Answer(ListPage({Row(true, "ureg", "releases", 5, "Metroid Fusion", "USA"),
                                      Row(true, "ureg", "releases", 6, "Metroid Fusion (Rev 1)", "USA")})));
    server.Route("/html/Releases/dbreleases.php?id=5",
                 Answer(ReleasePage("Metroid Fusion", "Nintendo", "2002-11-18", false, true, {"gbshot/0005-1.png"})));
    server.Route("/html/Releases/dbreleases.php?id=6",
                 Answer(ReleasePage("Metroid Fusion", "Revision Ltd", "2003-01-01", false, true, {"gbshot/0006-1.png"})));
    for (const char *p : {"/html/Releases/gbshot/0005-1.png", "/html/Releases/gbshot/0006-1.png",
                          "/html/Releases/boxart/0005-3.jpg", "/html/Releases/boxart/0006-3.jpg"})
        server.Route(p, Answer(Picture("JPEG", 300, 200, QColor(120, 40, 40))));
    AddGame("Metroid Fusion", 4, QVariant(), QVariant());
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(1,'Metroid Fusion.7z',4)"));
    for (const char *box : {"chkScrap5", "chkSysGBA", "chkSyncImg", "chkScreen"})
        Check(box);
    QStringList statuses;
    // The connection is removed after the first run, so statuses holds only that run's messages.
    const auto watch = QObject::connect(form->stsbrBar, &QStatusBar::messageChanged,
                                        [&statuses](const QString &text) { statuses << text; });
    Run();
    QObject::disconnect(watch);
    EXPECT_EQ(Row("Metroid Fusion"), (QStringList{"2002", "Nintendo"}));
    const QString head = QStringLiteral("ADVANSCENE: GBA> ");
    // Checked by containment, not order; the I/P/S counters grow as the info, screenshot 1 and the
    // cover are fetched.
    for (const QString &want : {head + QStringLiteral(": Получаем ссылки 1 / 28"), head + QStringLiteral(": Получаем ссылки 28 / 28"),
                                head + QStringLiteral("I:[0] P:[0] S:[0] Metroid Fusion"),
                                head + QStringLiteral("I:[0] P:[0] S:[0] Metroid Fusion: Получаем информацию"),
                                head + QStringLiteral("I:[2] P:[0] S:[0] Metroid Fusion: Получаем скриншот 1"),
                                head + QStringLiteral("I:[2] P:[0] S:[1] Metroid Fusion: Получаем обложку")})
        EXPECT_TRUE(statuses.contains(want)) << S(want) << "\n" << S(statuses.join(QLatin1Char('\n')));
    EXPECT_EQ(Report(), QStringList{"AdvanScene > GBA: Информация: [2] Обложка: [1] Скриншоты: [1]"}) << S(Log());
    // Only release 5 and its two pictures were fetched; nothing of id=6.
    EXPECT_EQ(J(Paths("/html/Releases/")),
              J({"/html/Releases/dbreleases.php?id=5", "/html/Releases/gbshot/0005-1.png",
                                 "/html/Releases/boxart/0005-3.jpg"}));

    // Release 5 now gives another publisher and year. The second run, without overwrite, must keep
    // the stored ones.
    server.Route("/html/Releases/dbreleases.php?id=5",
                 Answer(ReleasePage("Metroid Fusion", "Nintendo of Europe", "2003-11-19", false, true, {"gbshot/0005-1.png"})));
    // Marks where the second and third runs' requests begin.
    const qsizetype before = server.Requests().size();
    Run();
    EXPECT_EQ(Row("Metroid Fusion"), (QStringList{"2002", "Nintendo"})); // set fields are kept
    Check("chkRewrite");
    Run();
    EXPECT_EQ(Row("Metroid Fusion"), (QStringList{"2003", "Nintendo of Europe"}));
    // The third run stores new text (Информация 2) but no picture, because both files already
    // exist.
    EXPECT_EQ(Report(), QStringList{"AdvanScene > GBA: Информация: [2] Обложка: [0] Скриншоты: [0]"}) << S(Log());
    const QList<RecordedRequest> all = server.Requests();
    // Across both later runs only the list forms and release 5's page were asked for; no picture
    // was fetched again.
    for (qsizetype i = before; i < all.size(); ++i)
        EXPECT_TRUE(all[i].path.startsWith("/html/dbstart.php") || all[i].path == "/html/Releases/dbreleases.php?id=5")
            << all[i].path.constData();
}

// A name takes the first release (in region order) that Compare accepts for the release's
// title and the name, also where the quick lookup offers an earlier one that Compare refuses.
TEST_F(AdvanSceneRun, ANameTakesTheFirstReleaseCompareAccepts)
{
    using namespace sites::advanscene;
    // Only dropdown=1 lists anything. The results: "X a Y" falls to the Europe row 71, since the
    // earlier-preferred USA row 70 holds an escaped entity and is refused. "Tom & Jerry" takes the
    // escaped USA row 72. "Super C" takes the USA row 73 over the Japan row 74, whose title is
    // exactly "Super C".
    server.Route("/html/dbstart.php", Answer(ListPage({})));
    server.RouteForm("/html/dbstart.php", "dropdown=1",
                     Answer(ListPage({Row(true, "ereg", "releases", 71, "X a Y", "Europe"),
                                      Row(true, "ureg", "releases", 70, "X &amp;#97; Y", "USA"),
                                      Row(true, "ureg", "releases", 72, "Tom &amp; Jerry", "USA"),
                                      Row(true, "jreg", "releases", 74, "Super C", "Japan"),
                                      Row(true, "ureg", "releases", 73, "Super Contra (USA)", "USA")})));
    for (int id : {70, 71, 72, 73, 74})
        server.Route("/html/Releases/dbreleases.php?id=" + QByteArray::number(id),
                     Answer(ReleasePage("T", "Publisher " + QByteArray::number(id), "1990", false, false, {})));
    int z7 = 0;
    for (const char *name : {"X a Y", "Tom & Jerry", "Super C"}) {
        AddGame(name, 4, QVariant(), QVariant());
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,4)"), {++z7, QString::fromUtf8(name)});
    }
    Check("chkScrap5");
    Check("chkSysGBA");
    Run();
    EXPECT_EQ(Row("X a Y"), (QStringList{"1990", "Publisher 71"}));
    EXPECT_EQ(Row("Tom & Jerry"), (QStringList{"1990", "Publisher 72"}));
    EXPECT_EQ(Row("Super C"), (QStringList{"1990", "Publisher 73"}));
    // One release page per name, and none for the refused or lower-region rows.
    EXPECT_EQ(J(Paths("/html/Releases/")), J({"/html/Releases/dbreleases.php?id=73", "/html/Releases/dbreleases.php?id=72",
                                             "/html/Releases/dbreleases.php?id=71"}));
}

// The report line of a platform the source cannot walk, and of a source with no host.
TEST_F(AdvanSceneRun, EmptyUnsupportedAndUnconfiguredPlatformsAskNothing)
{
    // The only game is on platform 2, which the source does not support. NES and GBA have no
    // games, so every line is a bare status and nothing is requested.
    sites::InstallAdvanScene(server);
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(1,'Contra.7z',2)"));
    for (const char *box : {"chkScrap5", "chkSysNES", "chkSysSNES", "chkSysGBA"})
        Check(box);
    Run();
    EXPECT_EQ(Report(), (QStringList{"AdvanScene > NES (БАЗА СИСТЕМЫ ПУСТА)", "AdvanScene > SNES (НЕ ПОДДЕРЖИВАЕТСЯ)",
                                     "AdvanScene > GBA (БАЗА СИСТЕМЫ ПУСТА)"}))
        << S(Log());
    EXPECT_TRUE(server.Requests().isEmpty());

    sites::SeedAdvanSceneGames();
    // An empty host setting gives GBA "НЕ НАСТРОЕН" even with its games seeded; nothing is
    // requested and no field is written.
    SettingsFile->WriteString(HostsSection(), HostKey(Host::AdvanScene), QString());
    Run();
    EXPECT_EQ(Report(), (QStringList{"AdvanScene > NES (БАЗА СИСТЕМЫ ПУСТА)", "AdvanScene > SNES (НЕ ПОДДЕРЖИВАЕТСЯ)",
                                     "AdvanScene > GBA (НЕ НАСТРОЕН)"}))
        << S(Log());
    EXPECT_TRUE(server.Requests().isEmpty());
    EXPECT_EQ(Row("Advance Wars"), (QStringList{"<null>", "<null>"}));
}

TEST_F(AdvanSceneRun, StopInTheListPhaseLeavesNoScratchRowsNorAnOpenTransaction)
{
    using namespace sites::advanscene;
    // Each list page answers after 150 ms, so stopping after the third request lands inside the
    // GBA list phase.
    HttpRoute slow = Answer(ListPage({Row(true, "ureg", "releases", 1, "Advance Wars", "USA")}));
    slow.delayMs = 150;
    server.Route("/html/dbstart.php", slow);
    sites::SeedAdvanSceneGames();
    for (const char *box : {"chkScrap5", "chkSysGBA", "chkSysGBX"})
        Check(box);
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    // Waits up to 30 s for three requests before pressing Stop.
    while (server.Requests().size() < 3 && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_EQ(Report(), QStringList{"AdvanScene > GBA: Информация: [0] Обложка: [0] Скриншоты: [0]"}) << S(Log());
    EXPECT_EQ(ScratchRows(), 0);
    EXPECT_FALSE(LocalDB.InTransaction());
    // Fewer than the 28 GBA list forms went out; no GBX page and no release page was reached.
    EXPECT_LT(server.Requests().size(), 28);
    EXPECT_TRUE(Paths("/html/Releases/").isEmpty());
    EXPECT_TRUE(Paths("/html/dbgbrel.php").isEmpty());
    EXPECT_EQ(Row("Advance Wars"), (QStringList{"<null>", "<null>"}));
}

// A list page that fails ends that platform's list phase; a release page that fails is retried,
// then passed over, and the next title still gets its page.
TEST_F(AdvanSceneRun, FailingPagesAreLoggedAndTheRunGoesOn)
{
    sites::InstallAdvanScene(server);
    // The 500 on GBX page B ends that platform's list phase after 0, A and B, and GBX's report
    // line stays "AdvanScene > ". The 404 on release 1 (Advance Wars) is retried and then given
    // up.
    server.Route("/html/dbgbrel.php?id=B", sites::advanscene::Answer("down for maintenance", 500));
    server.Route("/html/Releases/dbreleases.php?id=1", sites::advanscene::Answer("gone", 404));
    sites::SeedAdvanSceneGames();
    for (const char *box : {"chkScrap5", "chkSysGBA", "chkSysGBX"})
        Check(box);
    Run();
    EXPECT_EQ(Report(), (QStringList{"AdvanScene > GBA: Информация: [8] Обложка: [0] Скриншоты: [0]", "AdvanScene > "}))
        << S(Log());
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("] AdvanScene ОШИБКА: HTTP 500 Internal Server Error Не могу получить ссылки, "
                                            "попробуйте позже\n")))
        << S(log);
    // One log line per retry: RetryLimit lines for RetryLimit + 1 requests.
    EXPECT_EQ(log.count(QStringLiteral("] AdvanScene ОШИБКА: [Advance Wars] HTTP 404 Not Found Ждем 10 сек и повторяем попытку\n")),
              RetryLimit)
        << S(log);
    // count with the full path keeps out ids such as 10 or 13, which share the prefix.
    EXPECT_EQ(Paths("/html/Releases/dbreleases.php?id=1").count("/html/Releases/dbreleases.php?id=1"), RetryLimit + 1);
    EXPECT_EQ(Row("Advance Wars"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Row("Golden Sun"), (QStringList{"2002", "Nintendo Europe"}));
    EXPECT_EQ(J(Paths("/html/dbgbrel.php")), J({"/html/dbgbrel.php?id=0", "/html/dbgbrel.php?id=A",
                                                            "/html/dbgbrel.php?id=B"}));
    EXPECT_EQ(ScratchRows(), 0);
    EXPECT_FALSE(LocalDB.InTransaction());
}

TEST(AdvanScenePages, RowFieldsOfTheThreeLayouts)
{
    using namespace sites::advanscene;
    // The html goes through StripBreaks first, since . does not cross a newline by default; the
    // lazy group stops at the row's first "</td></tr>".
    const QRegularExpression nowrapRow(QStringLiteral("<tr><td nowrap class=(.*?)</td></tr>"));
    const QRegularExpression plainRow(QStringLiteral("<tr><td class=(.*?)</td></tr>"));
    // Class and title texts holding "reg" must not pass for a region class. Ids come back padded
    // to four digits, and an NDS row yields its id three times plus the publisher.
    struct Case {
        QByteArray html;
        bool nowrap;
        const char *prefix;
        QStringList fields;
    } cases[] = {
        {Row(true, "uereg", "releases", 7, "Irregular Congregation", "USA"), true, "releases",
         {"0007", "7", "Irregular Congregation", "USA"}},
        {Row(true, "nobreg", "releases", 8, "Disregard &amp; Greg", "Norway"), true, "releases",
         {"0008", "8", "Disregard &amp; Greg", "Norway"}},
        {NdsRow("jereg", 1234, "Nintendogs", "Nintendo", "Japan"), true, "relds",
         {"1234", "1234", "1234", "Nintendogs", "Nintendo", "Japan"}},
        {Row(false, "ereg", "relgb", 33, "Tetris", "Europe"), false, "relgb", {"0033", "33", "Tetris", "Europe"}},
    };
    for (const Case &c : cases) {
        const QRegularExpressionMatch m = (c.nowrap ? nowrapRow : plainRow).match(StripBreaks(QString::fromUtf8(c.html)));
        ASSERT_TRUE(m.hasMatch()) << c.html.constData();
        EXPECT_EQ(AdvanSceneRowFields(m.captured(1), QString::fromLatin1(c.prefix)), c.fields) << c.html.constData();
    }
}

TEST(AdvanScenePages, YearAndPublisherLines)
{
    using namespace sites::advanscene;
    struct Case {
        QByteArray page;
        int id;
        const char *year, *publisher;
    } cases[] = {
        {ReleasePage("A", "Capcom", "2003-03-14", false, false, {}), 4, "2003", "Capcom"},
        {ReleasePage("A", "n/a", "n/a", false, false, {}), 4, "", ""},
        {ReleasePage("A", "Sega", "2005-08-22", true, false, {}), 5, "2005", "Sega"},
        // fewer value cells than the layout: nothing, and nothing to retry
        {"<td class=\"reltdv\">A</td><td class=\"reltdv\">B</td>", 4, "", ""},
    };
    for (const Case &c : cases) {
        // Pages built with the first flag set are read with 5, the others with 4. "n/a" gives an
        // empty year and publisher.
        const AdvanSceneInfo got = AdvanScenePageInfo(QString::fromUtf8(c.page), c.id);
        EXPECT_EQ(got.year, QString::fromUtf8(c.year)) << c.page.constData();
        EXPECT_EQ(got.publisher, QString::fromUtf8(c.publisher)) << c.page.constData();
    }
    // Screenshot paths come back in page order.
    EXPECT_EQ(AdvanSceneScreens(QString::fromUtf8(ReleasePage("A", "B", "2001", false, true, {"s/1.png", "s/2.png"}))),
              (QStringList{"s/1.png", "s/2.png"}));
}

} // namespace
