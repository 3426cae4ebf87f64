// TheGamesDB runs through the window over the fixture site: what is written (over what the
// catalog holds), the front covers, the report lines and every request the run makes.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "sites/TheGamesDBSite.h"
#include "update/Http.h"
#include "WaitStep.h"

class TheGamesDBRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        RegisterWebSources();
        oldDelay = SetScrapRetryDelay(1);
        sites::InstallTheGamesDB(server);
        Check("chkScrap6");
    }
    void TearDown() override
    {
        ScrapRunTest::TearDown();
        SetScrapRetryDelay(oldDelay);
    }
    QStringList Paths() const
    {
        QStringList out;
        for (const RecordedRequest &q : server.Requests())
            out << QString::fromUtf8(q.path);
        return out;
    }
    static QStringList Covers()
    {
        return QDir(AppDir + QStringLiteral("IMAGES/NES")).entryList(QDir::Files, QDir::Name);
    }
    static void Set(const char *name, const QVariant &year, const QVariant &publisher)
    {
        GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ?, publisher = ? WHERE name = ?"),
                        {year, publisher, QString::fromUtf8(name)});
    }
    static void AddPlatformGame(int platform, const char *name)
    {
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES(?,?)"), {QString::fromUtf8(name), platform});
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,?)"),
                        {GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")), QString::fromUtf8(name), platform});
    }
    int oldDelay = 0;
};

static const char *const kListing = "/browse/7/?sortBy=g.GameTitle&limit=10000&searchview=listing";

TEST_F(TheGamesDBRun, FillsYearsPublishersAndFrontCovers)
{
    sites::SeedTheGamesDBGames();
    Set("Contra", "1900", QVariant());   // one field set: both are written over, option off
    Set("Mega Man II", "1950", "Old");   // both set: the page is read for its cover only
    Check("chkSysNES");
    Check("chkSyncImg");
    Check("chkScreen"); // the site has no screenshots
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"})); // developer = publisher: said once
    EXPECT_EQ(Row("Gradius"), (QStringList{"1985", "Konami Japan / Konami"})); // the later title wins
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1950", "Old"}));
    EXPECT_EQ(Row("Tom \"Q\" O'Neil"), (QStringList{"1990", "Bob \"Q\" '); DROP TABLE games_7z;--"}));
    EXPECT_EQ(Row("Legend of Zelda, The"), (QStringList{"1987", "<null>"}));
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 5);

    // Mega Man II's box art is an HTML page, Tom's is missing, Zelda has no link
    EXPECT_EQ(Covers(), (QStringList{"Contra.jpg", "Gradius.jpg"}));
    for (const QString &f : Covers())
        EXPECT_EQ(KindOfImage(AppDir + QStringLiteral("IMAGES/NES/") + f), QStringLiteral(".jpg")) << S(f);
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("IMAGES/NES/SCR")));
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/img.jpg")));

    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTheGamesDB > NES: Информация: [5] Обложка: [2] Скриншоты: [N]\n")))
        << S(Log());
    const QStringList paths{
        kListing,
        "/game/301/", "/banners/boxart/original/front/301-1.png",
        "/game/302/", "/banners/boxart/original/front/302-1.png",
        "/game/303/", // Gradius.jpg is there: not fetched twice
        "/game/304/", "/banners/boxart/original/front/304-1.png",
        "/game/305/", "/banners/boxart/original/front/305-1.png",
        "/game/306/",
    };
    EXPECT_EQ(Paths(), paths);
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_EQ(q.method, QByteArray("GET"));
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
    }
}

// Without covers a complete row is not looked at; an empty listing gives an empty report
// text, a failing listing too (with its log line), and a failing game page is retried.
TEST_F(TheGamesDBRun, CompleteRowsEmptyAndFailingListsAndAFailingPage)
{
    sites::SeedTheGamesDBGames();
    Set("Contra", "1900", "X");
    Set("Mega Man II", "1950", "Old");
    Set("Tom \"Q\" O'Neil", "1951", "Y");
    AddPlatformGame(2, "Snes Game");  // the SNES listing is empty
    AddPlatformGame(6, "Genesis Game"); // no GEN listing: 404
    HttpRoute gone;
    gone.status = 404;
    server.Route("/game/303/", gone);
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkSysGEN");
    Check("chkRewrite"); // changes nothing here: complete rows are still passed over
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Row("Contra"), (QStringList{"1900", "X"}));
    EXPECT_EQ(Row("Gradius"), (QStringList{"1986", "Konami"})); // the failing later page wrote nothing
    EXPECT_EQ(Row("Legend of Zelda, The"), (QStringList{"1987", "<null>"}));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTheGamesDB > NES: Информация: [2] Обложка: [0] Скриншоты: [N]\n"
                                                "TheGamesDB > \nTheGamesDB > \n")))
        << S(Log());
    QStringList paths{kListing, "/game/302/"};
    for (int i = 0; i <= RetryLimit; ++i)
        paths << "/game/303/";
    paths << "/game/306/" << "/browse/6/?sortBy=g.GameTitle&limit=10000&searchview=listing"
          << "/browse/18/?sortBy=g.GameTitle&limit=10000&searchview=listing";
    EXPECT_EQ(Paths(), paths);
    EXPECT_EQ(Log().count(QStringLiteral("TheGamesDB ОШИБКА: [Gradius (Japan)] HTTP 404")), 1 + RetryLimit);
    EXPECT_EQ(Log().count(QStringLiteral(" Ждем 10 сек и повторяем попытку")), RetryLimit);
    EXPECT_EQ(Log().count(QRegularExpression(QStringLiteral("TheGamesDB ОШИБКА: HTTP 404 [^\n]* Не могу получить ссылки, "
                                                            "попробуйте позже"))),
              1);
    EXPECT_TRUE(Covers().isEmpty());
}

// Platforms the run never asks the site about: empty catalog, not handled, no host.
TEST_F(TheGamesDBRun, PlatformsWithoutARequest)
{
    AddPlatformGame(23, "mario");
    Check("chkSysNES");
    Check("chkSysMAME");
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTheGamesDB > NES (БАЗА СИСТЕМЫ ПУСТА)\n"
                                                "TheGamesDB > MAME (НЕ ПОДДЕРЖИВАЕТСЯ)\n")))
        << S(Log());
    EXPECT_TRUE(Paths().isEmpty());

    form->lblInfo->clear();
    sites::SeedTheGamesDBGames();
    SettingsFile->WriteString(HostsSection(), HostKey(Host::TheGamesDB), QString());
    Check("chkSysMAME", false);
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTheGamesDB > NES (НЕ НАСТРОЕН)\n"))) << S(Log());
    EXPECT_TRUE(Paths().isEmpty());
}

// A stop while the listing is on its way: no game page, no later platform, an empty report text.
TEST_F(TheGamesDBRun, StopDuringTheListPhase)
{
    sites::SeedTheGamesDBGames();
    AddPlatformGame(2, "Snes Game");
    const QByteArray host = server.Url(QString()).toUtf8();
    HttpRoute slow;
    slow.delayMs = 1500;
    slow.body = sites::thegamesdb::ListingPage(host, {{"301", "Contra"}, {"302", "Gradius"}});
    server.Route(kListing, slow);
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkSyncImg");
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    while (server.Requests().isEmpty() && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTheGamesDB > \n"))) << S(Log());
    EXPECT_EQ(Row("Contra"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Paths(), QStringList{kListing});
}
