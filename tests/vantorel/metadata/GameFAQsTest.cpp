// GameFAQs runs through the window over the fixture site: rows, pictures, report lines and
// requests; the platforms it does not walk; the second list of GEN; two titles on one name;
// a stop in the list phase; catalog mode; failing pages.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "sites/GameFAQsSite.h"
#include "update/Http.h"

#include <QDirIterator>
#include <QSpinBox>
#include "WaitStep.h"

using namespace sites::gamefaqs;

// Drives the GameFAQs source through the form: each test fills the fake server with pages, adds
// titles to the games database, ticks boxes, runs, and then compares rows, stored pictures, report
// lines and recorded requests. SetUp and TearDown bracket every test with a one-unit retry delay,
// so failing pages retry without a long wait, and then restore the earlier delay. Run is the usual
// way to start and await a run. Report, Paths, Pictures and Column each turn the log, the server
// record, the image folder or an SQL result into a string list, so one expectation can check a
// whole ordered result.
class GameFAQsRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, so the form, server and databases exist before the web
        // sources are registered and boxes are ticked.
        ScrapRunTest::SetUp();
        RegisterWebSources();
        // SetScrapRetryDelay returns the previous delay, which is kept so TearDown can put it
        // back.
        oldDelay = SetScrapRetryDelay(1);
        // This box is ticked before any test ticks its own platform boxes; each report line these
        // tests expect begins with "GameFAQs".
        Check("chkScrap1");
    }
    void TearDown() override
    {
        ScrapRunTest::TearDown();
        // The delay is restored only after the base teardown, so the shortened delay stays in
        // force until the form has finished.
        SetScrapRetryDelay(oldDelay);
    }
    // A fatal ASSERT inside a void helper returns only from Run, not from the calling test; later
    // expectations still run after a timeout and then fail on their own.
    void Run()
    {
        // The label is cleared so the text checked after the run is the one this run set.
        form->lblInfo->setText(QString());
        Start("btnGetInfo");
        ASSERT_TRUE(WaitForEnd());
    }
    // The lines of the newest report, without "ОТЧЕТ: ".
    QStringList Report() const
    {
        // Anything not starting with exactly "ОТЧЕТ: " yields the single line "<no report>", so a
        // missing report fails the comparison visibly instead of giving an empty list.
        const QStringList lines = Log().split(QLatin1Char('\n'));
        if (lines.isEmpty() || lines[0] != QStringLiteral("ОТЧЕТ: "))
            return {QStringLiteral("<no report>")};
        QStringList out;
        // Collection stops at the first empty line or at a line starting with '['. For "ОТЧЕТ:
        // \nGameFAQs > NES: ...\nGameFAQs > \n[..." the result is the NES line plus the bare
        // "GameFAQs > " line.
        for (int i = 1; i < lines.size() && !lines[i].isEmpty() && !lines[i].startsWith(QLatin1Char('[')); ++i)
            out << lines[i];
        return out;
    }
    QStringList Paths() const
    {
        QStringList out;
        for (const RecordedRequest &q : server.Requests())
            out << QString::fromUtf8(q.path);
        return out;
    }
    static QStringList Pictures()
    {
        QStringList out;
        const QDir images(AppDir + QStringLiteral("IMAGES"));
        // Every subfolder is walked. Paths are made relative to IMAGES, for example
        // "NES/SCR/Contra (USA)_0.jpg".
        for (QDirIterator it(images.path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
            out << images.relativeFilePath(it.next());
        // The sort keeps comparisons stable, because the iterator's order is not fixed.
        out.sort();
        return out;
    }
    static void AddTitle(const char *name, int platform, const QVariant &year = {}, const QVariant &publisher = {})
    {
        // The order matters: LastInsertRowID reads the rowid of the last insert on GamesDB, so the
        // games row links to the row AddGame has just written.
        AddGame(name, platform, year, publisher);
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(?,?,?)"),
                        {GamesDB.LastInsertRowID(), QString::fromUtf8(name), platform});
    }
    static QStringList Column(TSQLiteDatabase &db, const QString &sql)
    {
        QStringList out;
        for (TSQLiteTable t = db.GetTable(sql); !t.Eof(); t.Next()) {
            QStringList cells;
            for (int c = 0; c < t.ColCount(); ++c)
                cells << (t.FieldIsNull(c) ? QStringLiteral("<null>") : t.FieldAsString(c));
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
    // Holds the retry delay that was in force before SetUp.
    int oldDelay = 0;
};

TEST_F(GameFAQsRun, WholeSiteFillsRowsPicturesAndReport)
{
    // The full fixture site and its seeded games; Zelda is added on top and has no match on the
    // site.
    sites::InstallGameFAQs(server);
    sites::SeedGameFAQsGames();
    AddTitle("Zelda", 1); // not on the site
    Check("chkSysNES");
    Check("chkSysGEN");
    Check("chkSyncImg");
    Check("chkScreen");
    Check("chkLimitScr");
    // With the limit at 6, Contra (USA) has screenshots numbered 0 to 5 and Mega Man II has 0 and
    // 1.
    form->findChild<QSpinBox *>(QStringLiteral("edtLimitScr"))->setValue(6);
    // an existing screenshot is kept and takes its number's turn
    const QString scr = AppDir + QStringLiteral("IMAGES/NES/SCR/");
    // This file holds number 2, so the walk skips that number and leaves the bytes "kept"
    // untouched.
    Collection::Write(scr + QStringLiteral("Contra (USA)_2.jpg"), "kept");
    Run();

    EXPECT_EQ(Row("Contra (USA)"), (QStringList{"1988", "Konami"}));              // the last US release, Virtual Console left out
    EXPECT_EQ(Row("Tom & Jerry"), (QStringList{"1991", "Hi Tech Expressions / Software Creations"}));
    EXPECT_EQ(Row("Bob's \"Best\" Game"), (QStringList{"1994", "O'Neil \"Soft\"'); DROP TABLE games_7z;-- / Dev's \"Team\""}));
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1989", "Capcom"}));
    EXPECT_EQ(Row("Silent Date"), (QStringList{"<null>", "Quiet Co"})); // no date: no year, not "N/A"
    EXPECT_EQ(Row("Zelda"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Row("Sonic The Hedgehog (USA, Europe)"), (QStringList{"1991", "Sega / Sonic Team"}));
    EXPECT_EQ(Row("Knuckles' Chaotix (Japan, USA)"), (QStringList{"1995", "Sega"}));

    // Only NES and GEN are ticked, yet a 32X line appears between them, and Chaotix's 32X pages
    // are fetched after the Genesis ones.
    EXPECT_EQ(Report(), (QStringList{"GameFAQs > NES: Информация: [5] Обложка: [3] Скриншоты: [7]",
                                     "GameFAQs > 32X: Информация: [1] Обложка: [0] Скриншоты: [0]",
                                     "GameFAQs > GEN: Информация: [1] Обложка: [1] Скриншоты: [0]"}))
        << S(Log());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Данные получены"));

    // Screenshots 0 to 5 without a gap: the 404 picture, the page without a picture and the
    // HTML answer each give their number to the next reference.
    EXPECT_EQ(Pictures(), (QStringList{"GEN/Sonic The Hedgehog (USA, Europe).jpg", "NES/Contra (USA).jpg", "NES/Mega Man II.jpg",
                                       "NES/SCR/Contra (USA)_0.jpg", "NES/SCR/Contra (USA)_1.jpg", "NES/SCR/Contra (USA)_2.jpg",
                                       "NES/SCR/Contra (USA)_3.jpg", "NES/SCR/Contra (USA)_4.jpg", "NES/SCR/Contra (USA)_5.jpg",
                                       "NES/SCR/Mega Man II_0.jpg", "NES/SCR/Mega Man II_1.jpg", "NES/Tom & Jerry.jpg"}));
    EXPECT_EQ(pictures::ReadBytes(scr + QStringLiteral("Contra (USA)_2.jpg")), QByteArray("kept"));
    for (const QString &p : Pictures()) {
        if (!p.endsWith(QLatin1String("Contra (USA)_2.jpg"))) {
            EXPECT_EQ(KindOfImage(AppDir + QStringLiteral("IMAGES/") + p), QStringLiteral(".jpg")) << S(p);
        }
    }
    // The temporary download file must not be left in TEMP after the run.
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/img.jpg")));

    // Every request in order: two NES list pages and one of each GEN list, the US box of
    // Contra, the EU one of Mega Man, the JP one of Tom & Jerry, nothing of the unmatched title.
    EXPECT_EQ(Paths(), (QStringList{
                           "/nes/category/999-all", "/nes/category/999-all?page=0", "/nes/category/999-all?page=1",
                           "/nes/587-contra/images", "/nes/587-contra/boxes/3", "/art/box/contra-3.jpg",
                           "/nes/587-contra/images/10", "/art/ss/contra-0.jpg", "/nes/587-contra/images/11", "/art/ss/missing.jpg",
                           "/nes/587-contra/images/12", "/nes/587-contra/images/13", "/art/ss/error.jpg",
                           "/nes/587-contra/images/14", "/art/ss/contra-1.jpg", "/nes/587-contra/images/16", "/art/ss/contra-3.jpg",
                           "/nes/587-contra/images/17", "/art/ss/contra-4.jpg", "/nes/587-contra/images/18", "/art/ss/contra-5.jpg",
                           "/nes/587-contra/data",
                           "/nes/1001-tom/images", "/nes/1001-tom/boxes/1", "/art/box/tom-jp.jpg", "/nes/1001-tom/data",
                           "/nes/888-bobs/images", "/nes/888-bobs/data",
                           "/nes/2-megaman/images", "/nes/2-megaman/boxes/2", "/art/box/megaman-eu.jpg", "/nes/2-megaman/images/1",
                           "/art/ss/megaman-0.jpg", "/nes/2-megaman/images/2", "/art/ss/megaman-1.jpg", "/nes/2-megaman/data",
                           "/nes/3-silent/images", "/nes/3-silent/data",
                           "/genesis/category/999-all", "/genesis/category/999-all?page=0", "/genesis/1-sonic/images",
                           "/genesis/1-sonic/boxes/1", "/art/box/sonic-us.jpg", "/genesis/1-sonic/data",
                           "/sega32x/category/999-all", "/sega32x/category/999-all?page=0", "/sega32x/2-chaotix/images",
                           "/sega32x/2-chaotix/data",
                       }));
    // Each request, list pages and pictures alike, is a GET carrying the application's User-Agent.
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_EQ(q.method, QByteArray("GET"));
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
    }
}

TEST_F(GameFAQsRun, PlatformsItDoesNotWalkAreReportedWithoutARequest)
{
    // Platform 23 has a game but the source has no list for it, so its report line says it is not
    // handled.
    AddTitle("Pac-Man", 23); // MAME has games but no list on the site
    AddTitle("Contra", 1);
    AddTitle("Sonic", 6);
    for (const char *box : {"chkSysSNES", "chkSysGBX", "chkSysMAME"})
        Check(box);
    Run();
    // Ticking GBX gives lines for both GBC and GBX. SNES, GBC and GBX have no titles here, so each
    // is reported as an empty catalog without a request.
    EXPECT_EQ(Report(), (QStringList{"GameFAQs > SNES (БАЗА СИСТЕМЫ ПУСТА)", "GameFAQs > GBC (БАЗА СИСТЕМЫ ПУСТА)",
                                     "GameFAQs > GBX (БАЗА СИСТЕМЫ ПУСТА)", "GameFAQs > MAME (НЕ ПОДДЕРЖИВАЕТСЯ)"}))
        << S(Log());

    // an empty host switches the source off
    SettingsFile->WriteString(HostsSection(), HostKey(Host::GameFAQs), QString());
    // The boxes are unticked so only NES and GEN remain, which shows the 32X line is tied to GEN.
    for (const char *box : {"chkSysSNES", "chkSysGBX", "chkSysMAME"})
        Check(box, false);
    Check("chkSysNES");
    Check("chkSysGEN");
    Run();
    EXPECT_EQ(Report(), (QStringList{"GameFAQs > NES (НЕ НАСТРОЕН)", "GameFAQs > 32X (НЕ НАСТРОЕН)", "GameFAQs > GEN (НЕ НАСТРОЕН)"}))
        << S(Log());
    // The server is empty across both runs, so neither run made any request.
    EXPECT_TRUE(server.Requests().isEmpty());
}

// Both titles update the one row (the later wins); the second finds its pictures stored.
TEST_F(GameFAQsRun, TwoTitlesOnOneNameTheLaterWinsAndNoPictureIsFetchedTwice)
{
    // Picture URLs point back at the fake server under /art.
    const QByteArray art = server.Url(QString()).toUtf8() + "/art";
    Page(server, "/nes/category/999-all", ListPage("nes", -1, {}));
    // Both list rows match the single games row named Contra.
    Page(server, "/nes/category/999-all?page=0", ListPage("nes", -1, Row("/nes/1", "Contra") + Row("/nes/2", "Contra (Japan)")));
    for (const char *g : {"/nes/1", "/nes/2"})
        Page(server, QByteArray(g) + "/images",
             ImagesPage(Box("/nes/box", art + "/t.jpg", "US"), Shot("/nes/s1", art + "/t1.jpg") + Shot("/nes/s2", art + "/t2.jpg")));
    Page(server, "/nes/box", PicturePage(art + "/c.jpg"));
    Page(server, "/nes/s1", PicturePage(art + "/s1.jpg"));
    Page(server, "/nes/s2", PicturePage(art + "/s2.jpg"));
    for (const char *p : {"/art/c.jpg", "/art/s1.jpg", "/art/s2.jpg"})
        Image(server, p, Picture(QColor(30, 60, 90)));
    Page(server, "/nes/1/data",
         DataPage(art, "/nes/1", "Contra", {{"", "Contra", "US", "/c/1", "Konami", "A", "&nbsp;", "02/17/88"}}, "Action", "/c/1", "Konami"));
    Page(server, "/nes/2/data",
         DataPage(art, "/nes/2", "Contra (Japan)", {{"", "Contra", "JP", "/c/2", "Konami Japan", "B", "&nbsp;", "02/09/87"}}, "Action",
                  "/c/2", "Konami Japan"));
    AddTitle("Contra", 1);
    Check("chkSysNES");
    Check("chkSyncImg");
    Check("chkScreen");
    Run();
    // The Japanese title comes second in the list, so its date 02/09/87 gives 1987 and its
    // publisher overwrites Konami.
    EXPECT_EQ(Row("Contra"), (QStringList{"1987", "Konami Japan"}));
    // Info is counted once per matching title (2), but the box and both screenshots are stored
    // only once.
    EXPECT_EQ(Report(), QStringList{"GameFAQs > NES: Информация: [2] Обложка: [1] Скриншоты: [2]"}) << S(Log());
    const QStringList paths = Paths();
    for (const char *p : {"/nes/box", "/art/c.jpg", "/nes/s1", "/art/s1.jpg", "/nes/s2", "/art/s2.jpg"})
        EXPECT_EQ(paths.count(QString::fromUtf8(p)), 1) << p;
    // The second title's images page is still fetched once, while the box and screenshot pages
    // behind it are not asked for again.
    EXPECT_EQ(paths.count(QStringLiteral("/nes/2/images")), 1);
    EXPECT_EQ(Pictures(), (QStringList{"NES/Contra.jpg", "NES/SCR/Contra_0.jpg", "NES/SCR/Contra_1.jpg"}));
}

TEST_F(GameFAQsRun, StopInTheListPhaseEndsTheRunAndKeepsTheStoredCatalog)
{
    HttpRoute r;
    // The first list page answers at once; the delay is set afterwards, so pages 0 to 5 each
    // answer after 200 ms, which leaves time to stop mid-walk.
    r.body = ListPage("nes", 5, {});
    server.Route("/nes/category/999-all", r);
    r.delayMs = 200;
    for (int p = 0; p <= 5; ++p) {
        r.body = ListPage("nes", 5, Row("/nes/" + Num(p), "G" + Num(p)));
        server.Route("/nes/category/999-all?page=" + Num(p), r);
    }
    AddTitle("G0", 1);
    AddTitle("Other", 2);
    // This stored NES catalog row must survive the stop.
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO catalog(name,platform)VALUES('Stored',1)"));
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkGetCat");
    Start("btnGetInfo");
    // the worker's window steps need this thread's events while it waits
    QElapsedTimer t;
    t.start();
    // The loop waits for two requests, so the stop lands inside the list walk; the 30 s cap keeps
    // a broken run from hanging the test.
    while (server.Requests().size() < 2 && t.elapsed() < 30000)
        testsupport::WaitStep();
    ASSERT_GE(server.Requests().size(), 2);
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_EQ(Report(), QStringList{"GameFAQs > NES: Информация: [0] Обложка: [0] Скриншоты: [0]"}) << S(Log());
    for (const QString &p : Paths())
        EXPECT_TRUE(p.startsWith(QLatin1String("/nes/category/999-all"))) << S(p); // no game page, no SNES
    // Fewer than six requests means the stop cut the page walk short.
    EXPECT_LT(Paths().size(), 6);
    EXPECT_EQ(Column(LocalDB, QStringLiteral("SELECT name FROM catalog WHERE platform = 1")), QStringList{"Stored"});
}

// Catalog mode: the site's list becomes the platform's catalog list (32X added to Genesis, not
// in its place), every release a cat_temp row, the same release never twice.
TEST_F(GameFAQsRun, CatalogModeStoresEveryReleaseOfBothLists)
{
    sites::InstallGameFAQs(server);
    sites::SeedGameFAQsGames();
    // An old Genesis row and an NES row already exist; only the Genesis list is replaced.
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO catalog(name,platform)VALUES('Old Genesis',6),('Nes Row',1)"));
    Check("chkSysGEN");
    Check("chkGetCat");
    const QStringList expected{
        "Sonic the Hedgehog|Sonic the Hedgehog|23.06.91|Sega / Sonic Team|US|1009|3/4/sonic_us|Action|6",
        "Sonic the Hedgehog|Sonic the Hedgehog|26.07.91|Sega / Sonic Team|JP|||Action|6",
        "Knuckles' Chaotix|Knuckles' Chaotix|1995|Sega|US|84503||Action|6",
    };
    // Two runs must leave the same rows, which shows a release is never stored twice.
    for (int run = 0; run < 2; ++run) {
        Run();
        EXPECT_EQ(Column(LocalDB, QStringLiteral("SELECT name FROM catalog WHERE platform = 6 ORDER BY name")),
                  (QStringList{"Knuckles Chaotix", "Sonic the Hedgehog"}));
        EXPECT_EQ(Column(LocalDB, QStringLiteral("SELECT name FROM catalog WHERE platform = 1")), QStringList{"Nes Row"});
        EXPECT_EQ(Column(LocalDB, QStringLiteral("SELECT name,cname,year,publisher,region,productid,scrlink,genre,platform "
                                                 "FROM cat_temp ORDER BY rowid")),
                  expected)
            << "run " << run;
        EXPECT_EQ(Report(), (QStringList{"GameFAQs > 32X: Информация: [0] Обложка: [0] Скриншоты: [0]",
                                         "GameFAQs > GEN: Информация: [0] Обложка: [0] Скриншоты: [0]"}))
            << S(Log());
    }
    // The games row stays NULL because catalog mode writes only the catalog tables.
    EXPECT_EQ(Row("Sonic The Hedgehog (USA, Europe)"), (QStringList{"<null>", "<null>"})); // the games catalog is not touched
}

TEST_F(GameFAQsRun, FailingPagesAreLoggedAndTheRunGoesOn)
{
    const QByteArray art = server.Url(QString()).toUtf8() + "/art";
    Page(server, "/nes/category/999-all", ListPage("nes", -1, {}));
    // Broken has no data route, so its data page fails each time it is tried.
    Page(server, "/nes/category/999-all?page=0", ListPage("nes", -1, Row("/nes/1", "Broken") + Row("/nes/2", "Fine")));
    Page(server, "/nes/2/data",
         DataPage(art, "/nes/2", "Fine", {{"", "Fine", "US", "/c/1", "Maker", "A", "&nbsp;", "1990"}}, "Action", "/c/1", "Maker"));
    AddTitle("Broken", 1);
    AddTitle("Fine", 1);
    // The SNES title makes the run ask for an SNES list that has no route.
    AddTitle("Other", 2); // the SNES list is missing
    Check("chkSysNES");
    Check("chkSysSNES");
    Run();
    EXPECT_EQ(Row("Fine"), (QStringList{"1990", "Maker"}));
    // The failed SNES list leaves only the bare "GameFAQs > " line.
    EXPECT_EQ(Report(), (QStringList{"GameFAQs > NES: Информация: [1] Обложка: [0] Скриншоты: [0]", "GameFAQs > "})) << S(Log());
    // The failing page is asked for once and then once per retry before it is passed over.
    EXPECT_EQ(Paths().count(QStringLiteral("/nes/1/data")), 1 + RetryLimit);
    const QString log = Log();
    EXPECT_TRUE(log.contains(QStringLiteral("] GameFaqs ОШИБКА: [Broken] "))) << S(log);
    EXPECT_TRUE(log.contains(QStringLiteral(" Ждем 10 сек и повторяем попытку"))) << S(log);
    const QRegularExpression listError(QStringLiteral("\\] GameFaqs ОШИБКА: [^\\n]*404[^\\n]* Не могу получить ссылки, попробуйте позже\\n"));
    EXPECT_TRUE(listError.match(log).hasMatch()) << S(log);
}

// Without the overwrite option a set year or publisher stays and a complete row is not even
// fetched; with it both are replaced.
TEST_F(GameFAQsRun, OverwriteOptionDecidesWhatIsReplaced)
{
    const QByteArray art = server.Url(QString()).toUtf8() + "/art";
    Page(server, "/nes/category/999-all", ListPage("nes", -1, {}));
    Page(server, "/nes/category/999-all?page=0", ListPage("nes", -1, Row("/nes/1", "Set") + Row("/nes/2", "Half")));
    for (const char *g : {"/nes/1", "/nes/2"})
        Page(server, QByteArray(g) + "/data",
             DataPage(art, g, "T", {{"", "T", "US", "/c/1", "New", "A", "&nbsp;", "05/05/90"}}, "Action", "/c/1", "New"));
    // Set has both fields filled, while Half lacks only its publisher.
    AddTitle("Set", 1, "1980", "Old");
    AddTitle("Half", 1, "1981");
    Check("chkSysNES");
    Run();
    EXPECT_EQ(Row("Set"), (QStringList{"1980", "Old"}));
    EXPECT_EQ(Row("Half"), (QStringList{"1981", "New"}));
    // Without the overwrite option a row with year and publisher set is never fetched, so only
    // Half counts as info.
    EXPECT_FALSE(Paths().contains(QStringLiteral("/nes/1/data")));
    EXPECT_EQ(Report(), QStringList{"GameFAQs > NES: Информация: [1] Обложка: [0] Скриншоты: [0]"}) << S(Log());

    // With overwrite on, 05/05/90 gives 1990 and "New" replaces both rows' values.
    Check("chkRewrite");
    Run();
    EXPECT_EQ(Row("Set"), (QStringList{"1990", "New"}));
    EXPECT_EQ(Row("Half"), (QStringList{"1990", "New"}));
    EXPECT_EQ(Report(), QStringList{"GameFAQs > NES: Информация: [2] Обложка: [0] Скриншоты: [0]"}) << S(Log());
}
