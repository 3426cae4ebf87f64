// Emu-Russia runs through the window over the fixture site: what is written, which pictures
// are stored, the report line, and every request the run makes.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "sites/EmuRussiaSite.h"
#include "update/Http.h"

#include <QSpinBox>
#include "WaitStep.h"

class EmuRussiaRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        RegisterWebSources();
        oldDelay = SetScrapRetryDelay(1);
        sites::InstallEmuRussia(server);
        Check("chkScrap4");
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
    static QStringList Shots()
    {
        QDir dir(AppDir + QStringLiteral("IMAGES/NES/SCR"));
        return dir.entryList(QDir::Files, QDir::Name);
    }
    static void Set(const char *name, const QVariant &year, const QVariant &publisher)
    {
        GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ?, publisher = ? WHERE name = ?"),
                        {year, publisher, QString::fromUtf8(name)});
    }
    int oldDelay = 0;
};

static const char *const kQuoted = "Tom \"Q\" O'Neil";
static const char *const kCrafted = "Bob \"Q\" '); DROP TABLE games_7z;--";

// Limit 6 with screenshot 2 of Mega Man II already there; Contra's year set before the run.
TEST_F(EmuRussiaRun, FillsYearsPublishersAndScreenshotsFromTheListAndGamePages)
{
    sites::SeedEmuRussiaGames();
    Set("Contra", "1987", QVariant());
    const QString kept = ScreenshotPath(QStringLiteral("NES"), QStringLiteral("Mega Man II"), 2);
    Collection::Write(kept, "kept");
    Check("chkSysNES");
    Check("chkScreen");
    Check("chkLimitScr");
    form->findChild<QSpinBox *>(QStringLiteral("edtLimitScr"))->setValue(6);
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Row("Contra"), (QStringList{"1987", "Konami"})); // a set year stays without the overwrite option
    EXPECT_EQ(Row("Gradius"), (QStringList{"1985", "Konami Japan"})); // the later of two matching titles
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1989", "Capcom"}));
    EXPECT_EQ(Row("Battletoads"), (QStringList{"<null>", "Tradewest | Rare"})); // no year on the site: none written
    EXPECT_EQ(Row(kQuoted), (QStringList{"1990", QString::fromUtf8(kCrafted)}));
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z")), 5);

    const QStringList want{"Contra_0.jpg",      "Contra_1.jpg",      "Gradius_0.jpg",     "Gradius_1.jpg",
                           "Mega Man II_0.jpg", "Mega Man II_1.jpg", "Mega Man II_2.jpg", "Mega Man II_3.jpg",
                           "Mega Man II_4.jpg", "Mega Man II_5.jpg", "Tom  Q  O'Neil_0.jpg"};
    EXPECT_EQ(Shots(), want);
    for (const QString &f : want) {
        if (f != QStringLiteral("Mega Man II_2.jpg")) {
            EXPECT_EQ(KindOfImage(AppDir + QStringLiteral("IMAGES/NES/SCR/") + f), QStringLiteral(".jpg")) << S(f);
        }
    }
    EXPECT_EQ(pictures::ReadBytes(kept), QByteArray("kept"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/img.jpg")));

    // Contra, Gradius twice, Mega Man II, Battletoads, Tom; 2 + 2 + 5 + 1 screenshots
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > NES: Информация: [6] Обложка: [N] Скриншоты: [10]\n")))
        << S(Log());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Данные получены"));

    const QStringList paths{
        "/ru/roms/nes/0-Z/full/",
        "/ru/roms/nes/0-Z/full/101/", "/gdb/nes/101_a.png", "/gdb/nes/101_b.jpg",
        "/ru/roms/nes/0-Z/full/102/", "/gdb/nes/102_a.png", "/gdb/nes/102_b.png",
        // 1 is missing and 2 an HTML page: 3 takes number 1; number 2 exists, so 4 is never
        // asked for; 7 fills number 5 and the limit ends the walk
        "/ru/roms/nes/0-Z/full/104/", "/gdb/nes/104_0.png", "/gdb/nes/104_1.png", "/gdb/nes/104_2.png",
        "/gdb/nes/104_3.png", "/gdb/nes/104_5.png", "/gdb/nes/104_6.png", "/gdb/nes/104_7.png",
        "/ru/roms/nes/0-Z/full/105/",
        "/ru/roms/nes/0-Z/full/106/", "/gdb/nes/106_a.jpg",
        // Gradius (Japan): its screenshots' numbers are taken, nothing fetched twice
        "/ru/roms/nes/0-Z/full/103/",
    };
    EXPECT_EQ(Paths(), paths);
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_EQ(q.method, QByteArray("GET"));
        EXPECT_EQ(q.header("User-Agent"), QByteArray(UserAgent())) << q.path.constData();
    }
}

// The overwrite option replaces set values, but an empty site value never replaces anything.
TEST_F(EmuRussiaRun, OverwriteReplacesOnlyWithValuesTheSiteHas)
{
    sites::SeedEmuRussiaGames();
    Set("Contra", "1987", "Old");
    Set("Battletoads", "1991", "Old");
    Check("chkSysNES");
    Check("chkRewrite");
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"}));
    EXPECT_EQ(Row("Battletoads"), (QStringList{"1991", "Tradewest | Rare"}));
    EXPECT_TRUE(Shots().isEmpty());
    for (const QString &p : Paths())
        EXPECT_EQ(p, QStringLiteral("/ru/roms/nes/0-Z/full/")); // no screenshots asked for: no game page
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > NES: Информация: [6] Обложка: [N] Скриншоты: [0]\n")))
        << S(Log());
}

// Platforms the run never asks the site about: empty catalog, not handled, no host.
TEST_F(EmuRussiaRun, PlatformsWithoutARequest)
{
    sites::SeedEmuRussiaGames();
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(99,'a.gba',4)"));
    for (const char *box : {"chkSysSNES", "chkSysPSX", "chkSysGBA"})
        Check(box);
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    // group order: SNES, PSX, GBA; PSX is empty and not handled: the empty catalog is said
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > SNES (БАЗА СИСТЕМЫ ПУСТА)\n"
                                                "Emu-Russia > PSX (БАЗА СИСТЕМЫ ПУСТА)\nEmu-Russia > GBA (НЕ ПОДДЕРЖИВАЕТСЯ)\n")))
        << S(Log());
    EXPECT_TRUE(Paths().isEmpty());

    form->lblInfo->clear();
    SettingsFile->WriteString(HostsSection(), HostKey(Host::EmuRussia), QString());
    Check("chkSysNES");
    Check("chkSysSNES", false);
    Check("chkSysPSX", false);
    Check("chkSysGBA", false);
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > NES (НЕ НАСТРОЕН)\n"))) << S(Log());
    EXPECT_TRUE(Paths().isEmpty());
}

// A failing game page is retried and then passed over; a failing list ends that platform.
TEST_F(EmuRussiaRun, ErrorsOfTheListAndOfOneEntry)
{
    sites::SeedEmuRussiaGames();
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform)VALUES('Snes Only',2)"));
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(99,'Snes Only.sfc',2)"));
    HttpRoute gone;
    gone.status = 404;
    gone.body = "gone";
    server.Route("/ru/roms/nes/0-Z/full/101/", gone); // Contra's game page; no SNES list at all
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkScreen");
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"}));
    EXPECT_EQ(Row("Snes Only"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Row("Mega Man II"), (QStringList{"1989", "Capcom"}));
    // Contra's info was written before its page failed and counts once; 2 + 8 + 1 screenshots
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > NES: Информация: [6] Обложка: [N] Скриншоты: [11]\n"
                                                "Emu-Russia > \n")))
        << S(Log());
    EXPECT_EQ(Paths().count("/ru/roms/nes/0-Z/full/101/"), 1 + RetryLimit);
    EXPECT_EQ(Log().count(QStringLiteral("EmuRussia ОШИБКА: [Contra] HTTP 404")), 1 + RetryLimit);
    EXPECT_EQ(Log().count(QStringLiteral(" Ждем 10 сек и повторяем попытку")), RetryLimit);
    EXPECT_EQ(Log().count(QRegularExpression(QStringLiteral("EmuRussia ОШИБКА: HTTP 404 [^\n]* Не могу получить ссылки, "
                                                            "попробуйте позже"))),
              1);
    EXPECT_EQ(Shots().size(), 11);
}

// A stop while the list page is on its way: no game is handled, no later platform is asked.
TEST_F(EmuRussiaRun, StopDuringTheListPhase)
{
    sites::SeedEmuRussiaGames();
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(99,'Contra.sfc',2)"));
    Check("chkSysNES");
    Check("chkSysSNES");
    Check("chkScreen");
    // a list held back
    const QByteArray host = server.Url(QString()).toUtf8();
    HttpRoute slow;
    slow.delayMs = 1500;
    slow.body = sites::emurussia::Block(host, "101", "Contra", "1988", "Konami")
                + sites::emurussia::Block(host, "102", "Gradius", "1986", "Konami");
    server.Route("/ru/roms/nes/0-Z/full/", slow);
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    while (server.Requests().isEmpty() && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > NES: Информация: [0] Обложка: [N] Скриншоты: [0]\n")))
        << S(Log());
    EXPECT_EQ(Row("Contra"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Paths(), QStringList{"/ru/roms/nes/0-Z/full/"});
}

// A stop while a failing entry waits for its retry ends the routine without a report text.
TEST_F(EmuRussiaRun, StopDuringARetryLeavesAnEmptyReportText)
{
    sites::SeedEmuRussiaGames();
    HttpRoute gone;
    gone.status = 404;
    server.Route("/ru/roms/nes/0-Z/full/101/", gone);
    SetScrapRetryDelay(60000);
    Check("chkSysNES");
    Check("chkScreen");
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    while (!Log().contains(QStringLiteral("Ждем 10 сек")) && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_LT(t.elapsed(), 30000);
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nEmu-Russia > \n"))) << S(Log());
    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"})); // written before the page failed
    EXPECT_EQ(Row("Gradius"), (QStringList{"<null>", "<null>"}));
    EXPECT_FALSE(Paths().contains(QStringLiteral("/ru/roms/nes/0-Z/full/102/")));
}
