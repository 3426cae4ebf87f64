// Scraper runs through the window: the local database source, the cheats source against the
// local test server, stopping, the retry of a failing entry, and the refusals at the start.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "update/Http.h"

#include <QBuffer>
#include <QImage>
#include <QMutex>
#include <QStatusBar>
#include <atomic>
#include <thread>
#include "WaitStep.h"

// The local database source (chkScrap7) fills only the NULL year or publisher of a NES row. A name
// matches regardless of letter case ("CONTRA" fills "Contra"), but a longer name does not.
TEST_F(ScrapRunTest, LocalDatabaseFillsOnlyEmptyFieldsAndTakesQuotesAsText)
{
    // A default QVariant binds as SQL NULL.
    const QVariant null;
    AddGame("Contra", 1, null, null);
    AddGame("Contra (USA)", 1, null, null);          // not the same name: no match
    AddGame("Tom \"Q\" Jerry", 1, null, "???");       // "???" is cleaned to NULL before the run
    AddGame("Mega Man", 1, "1987", null);             // year kept, publisher taken, counted once
    AddGame("Zelda", 1, "1986", "Nintendo");          // complete: not even looked at
    AddGame("Contra", 2, null, null);                 // other platform
    // Values are bound as parameters, so quotes and the DROP statement are stored as plain text.
    // The Row checks below still need games_7z to exist after the run.
    for (const auto &[n, p, y, pub] : std::initializer_list<std::tuple<const char *, int, const char *, const char *>>{
             {"CONTRA", 1, "1988", "Konami"}, {"tom \"q\" jerry", 1, "1990", "Pub \"X\"'s"}, {"Mega Man", 1, "1999", "Capcom"},
             {"Zelda", 1, "2000", "Other"}, {"Robert'); DROP TABLE games_7z;--", 1, "1", "x"}})
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,?,?,?)"),
                        {QString::fromUtf8(n), p, QString::fromUtf8(y), QString::fromUtf8(pub)});
    // Only NES is checked, so the platform 2 "Contra" must stay NULL.
    Check("chkScrap7");
    Check("chkSysNES");
    Start("btnGetInfo");
    // WaitForEnd gives up after 60 s without the end label, so a run that never reports fails
    // here.
    ASSERT_TRUE(WaitForEnd());

    EXPECT_EQ(Row("Contra"), (QStringList{"1988", "Konami"}));
    EXPECT_EQ(Row("Contra (USA)"), (QStringList{"<null>", "<null>"}));
    EXPECT_EQ(Row("Tom \"Q\" Jerry"), (QStringList{"1990", "Pub \"X\"'s"}));
    // The year 1987 wins over local_db's 1999 because only empty fields are filled.
    EXPECT_EQ(Row("Mega Man"), (QStringList{"1987", "Capcom"}));
    EXPECT_EQ(Row("Zelda"), (QStringList{"1986", "Nintendo"}));
    EXPECT_EQ(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE platform = 2 AND year IS NULL")), 1);
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Данные получены"));
    // The count [3] covers Contra, Tom "Q" Jerry and Mega Man, each once even when only one field
    // changed. Contra (USA) has no match, and the complete Zelda is skipped.
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nЛокальная база > NES: Информация: [3]\n"))) << S(Log());
    EXPECT_FALSE(form->mmoLog->isHidden());
    // The only message box is the confirmation question before the run.
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Получить данные ?"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Получение данных"));
}

TEST_F(ScrapRunTest, RefusalsAndTheQuestion)
{
    // No source is checked yet, which gives the first refusal. Each step below adds one missing
    // choice, so the three messages come in order: sources, platforms, then the question.
    Start("btnGetChaets"); // the cheats run checks the sources too
    Check("chkScrap7");
    Start("btnGetInfo");
    Check("chkSysSNES");
    // Answering no to the question must leave no worker thread and no report.
    c.answer = ID_NO;
    Start("btnGetInfo");
    // No run started, so TearDown's WaitForEnd must return at once instead of waiting for a label.
    started = false;
    ASSERT_EQ(c.messages.size(), 3u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Выберите ресурсы!"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Системы"));
    EXPECT_EQ(c.messages[0].flags, int(MB_ICONWARNING));
    EXPECT_EQ(c.messages[1].text, QStringLiteral("Выберите системы!"));
    EXPECT_EQ(c.messages[2].text, QStringLiteral("Получить данные ?"));
    EXPECT_TRUE(form->findChildren<QThread *>().isEmpty());
    EXPECT_EQ(Log(), QString()); // no run, no report
}

namespace {
QByteArray ListPage(const char *site, int lastPage, const QByteArray &rows)
{
    // For example, lastPage 5 gives "05</option> " before the marker. The ten characters of
    // "</option> " put the two digits twelve places before it.
    QByteArray marker = "<li><a href=\"/" + QByteArray(site) + "/category/999-all?page=1\">Next</a></li>";
    // the two characters twelve places before the marker are the last page number
    return "<html><p>Page 1 of " + QByteArray::number(lastPage).rightJustified(2, '0') + "</option> " + marker + "<table>" + rows
           + "</table></html>";
}
QByteArray TitleRow(const QByteArray &path, const QByteArray &title, bool cheats, const QByteArray &cls = {})
{
    // cls goes inside the anchor before href, e.g. "class=\"cancel\" ". Without cheats, the second
    // cell holds plain "FAQs" and no cheats link.
    return "<tr><td class=\"rtitle\"><a " + cls + "href=\"" + path + "\">" + title + "</a></td><td>"
           + (cheats ? "<a href=\"" + path + "/cheats\">Cheats</a>" : QByteArray("FAQs")) + "</td></tr>";
}
QByteArray Section(const QByteArray &inner, bool first)
{
    // Only the first section opens with the pod/head divs, and every section ends with the same
    // script tag. Concatenated calls therefore make a page of several sections.
    return (first ? "<script>var a;</script><div class=\"pod\"><div class=\"head\">" : "<script>var b;</script>") + inner
           + "<script src=\"/js/simplejax.js\"></script>";
}
} // namespace

TEST_F(ScrapRunTest, CheatsRunStoresEverySectionCleaned)
{
    // The bare category page and pages 0 and 1 are routed. With lastPage 1, both numbered pages
    // are walked.
    HttpRoute r;
    r.body = ListPage("nes", 1, {});
    server.Route("/nes/category/999-all", r);
    r.body = ListPage("nes", 1, TitleRow("/nes/1-contra", "Contra", true) + TitleRow("/nes/3-none", "No Cheats", false));
    server.Route("/nes/category/999-all?page=0", r);
    // The "cancel" class on this anchor does not stop the title from being stored (see the last
    // expected row).
    r.body = ListPage("nes", 1, TitleRow("/nes/2-tom", "Tom &amp; Jerry", true, "class=\"cancel\" "));
    server.Route("/nes/category/999-all?page=1", r);
    r.body = Section("<h2>Unlockables</h2></div><div class=\"body\"><p>Press <b>Up</b> at <a href=\"/x\">the link</a> "
                     "title.</p><ul><li>One</li><li>Two</li></ul></div>",
                     true)
             + Section("<h2>Codes</h2><div class=\"body\"><p><b>Note:</b> gone.</p><p>30 lives</p></div>", false)
             + Section("<h2>Third</h2><p class=\"x\">Text</p>", false);
    server.Route("/nes/1-contra/cheats", r);
    r.body = Section("<h2>Secret</h2><p>&lt;b&gt;</p>", true);
    server.Route("/nes/2-tom/cheats", r);
    // The old NES row must be replaced by the run, while platform 2's row must survive (checked
    // below).
    SecretsDB.ExecSQL(QStringLiteral("INSERT INTO secrets(name,platform,text)VALUES('old',1,'x'),('kept',2,'y')"));

    Check("chkScrap1");
    Check("chkSysNES");
    Start("btnGetChaets");
    ASSERT_TRUE(WaitForEnd());

    TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT name,text FROM secrets WHERE platform = 1 ORDER BY id"));
    QStringList rows;
    for (; !t.Eof(); t.Next())
        rows << t.FieldAsString(0) + QStringLiteral(" = ") + t.FieldAsString(1);
    // As the expected rows show, the link and its text are dropped (leaving "at  title"), as are
    // the <ul>/<li> openers, the divs, the <b>Note:</b> paragraph and the class attribute. Title
    // entities are decoded, while &lt;b&gt; in the text stays encoded.
    EXPECT_EQ(rows, (QStringList{
                        "Contra = <h2>Unlockables</h2><p>Press <b>Up</b> at  title.</p>OneTwo</li></ul>",
                        "Contra = <h2>Codes</h2><p>30 lives</p>",
                        "Contra = <h2>Third</h2><p>Text</p>",
                        "Tom & Jerry = <h2>Secret</h2><p>&lt;b&gt;</p>",
                    }));
    EXPECT_EQ(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM secrets WHERE platform = 2")), 1);
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nGameFAQs Cheats > NES: 4\n"))) << S(Log());
    // "No Cheats" has no cheats link, so its cheats page must never be requested.
    for (const RecordedRequest &q : server.Requests())
        EXPECT_NE(q.path, QByteArray("/nes/3-none/cheats"));
    // the status names the last title as the user reads it, entities decoded
    EXPECT_TRUE(form->stsbrBar->currentMessage().endsWith(QStringLiteral(" Tom & Jerry"))) << S(form->stsbrBar->currentMessage());
}

TEST_F(ScrapRunTest, CheatsOfTheExtraListsAndWhereTheyAreStored)
{
    HttpRoute r;
    // lastPage 0 means only page 0 is walked. The Genesis and 32X lists both feed platform 6 when
    // GEN is checked.
    r.body = ListPage("genesis", 0, TitleRow("/genesis/1-a", "Alpha", true));
    server.Route("/genesis/category/999-all", r);
    server.Route("/genesis/category/999-all?page=0", r);
    r.body = ListPage("sega32x", 0, TitleRow("/sega32x/1-b", "Beta", true));
    server.Route("/sega32x/category/999-all", r);
    server.Route("/sega32x/category/999-all?page=0", r);
    r.body = Section("<h2>A</h2>", true) + Section("<h2>B</h2>", false);
    server.Route("/genesis/1-a/cheats", r);
    server.Route("/sega32x/1-b/cheats", r);
    Check("chkScrap1");
    Check("chkSysGEN");
    Start("btnGetChaets");
    ASSERT_TRUE(WaitForEnd());
    TSQLiteTable t = SecretsDB.GetTable(QStringLiteral("SELECT name FROM secrets WHERE platform = 6 ORDER BY id"));
    QStringList names;
    for (; !t.Eof(); t.Next())
        names << t.FieldAsString(0);
    // Each title has two sections, hence two rows each. Titles from the 32X list are stored with "
    // 32X" appended.
    EXPECT_EQ(names, (QStringList{"Alpha", "Alpha", "Beta 32X", "Beta 32X"}));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nGameFAQs Cheats > 32X: 2\nGameFAQs Cheats > GEN: 2\n"))) << S(Log());
}

TEST_F(ScrapRunTest, StopEndsThePageWalkAndTheReportSaysCancelled)
{
    HttpRoute r;
    // Five pages, each answered after 200 ms, give the stop time to land mid-walk.
    r.body = ListPage("nes", 5, {});
    server.Route("/nes/category/999-all", r);
    r.delayMs = 200;
    for (int p = 0; p <= 5; ++p) {
        r.body = ListPage("nes", 5, TitleRow("/nes/" + QByteArray::number(p), "G" + QByteArray::number(p), true));
        server.Route("/nes/category/999-all?page=" + QByteArray::number(p), r);
    }
    Check("chkScrap1");
    Check("chkSysNES");
    Check("chkSysSNES");
    Start("btnGetChaets");
    QElapsedTimer t;
    t.start();
    // The stop is pressed once two requests are recorded, with a 30 s bound so a silent run cannot
    // hang the test.
    while (server.Requests().size() < 2 && t.elapsed() < 30000)
        testsupport::WaitStep();
    form->btnStopClick();
    ASSERT_TRUE(WaitForEnd());
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Отменено пользователем"));
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \n"))) << S(Log());
    for (const RecordedRequest &q : server.Requests()) {
        EXPECT_FALSE(q.path.endsWith("/cheats")) << q.path.constData(); // no game page after the stop
        EXPECT_FALSE(q.path.startsWith("/snes")) << q.path.constData(); // nor the next platform
    }
    // A walk that ignored the stop would make at least seven requests here (the bare page plus
    // pages 0 to 5), so fewer than five shows the walk ended early.
    EXPECT_LT(server.Requests().size(), 5);
}

// The retry of a failing entry, driven without a thread: the steps run in place.
TEST(ScrapRetry, GivesUpAfterThreeRetriesAndAStopWakesThePause)
{
    QStringList log;
    TScrapSteps steps;
    steps.logLine = [&log](const QString &l) { log << l; };
    // The steps run directly on this thread; no thread is started.
    TScarpers w(true, steps);
    StopFlag = false;
    // A 1 ms pause keeps the test short. The old delay is returned so it can be restored at the
    // end.
    const int old = SetScrapRetryDelay(1);
    int calls = 0;
    EXPECT_FALSE(w.RetryEntry(QStringLiteral("GameFaqs ОШИБКА: "), QStringLiteral("Contra"), [&] {
        ++calls;
        throw EVantorel(QStringLiteral("HTTP 404\r\nNot Found"));
    }));
    // One first try plus RetryLimit retries. Each failure logs a line, and the log[0] text keeps
    // its fixed wording whatever the delay is.
    EXPECT_EQ(calls, 1 + RetryLimit);
    ASSERT_EQ(log.size(), 4);
    // The "\r\n" in the error becomes a single space in the log line.
    EXPECT_EQ(log[0], QStringLiteral("GameFaqs ОШИБКА: [Contra] HTTP 404 Not Found Ждем 10 сек и повторяем попытку"));
    EXPECT_TRUE(log[3].startsWith(QStringLiteral("GameFaqs ОШИБКА: [Contra] HTTP 404 Not Found Пропускаем"))) << S(log[3]);

    // second attempt succeeds
    calls = 0;
    // The first call throws and the second returns, so RetryEntry reports success after two calls.
    EXPECT_TRUE(w.RetryEntry(QString(), QStringLiteral("x"), [&] {
        if (++calls < 2)
            throw EVantorel("once");
    }));
    EXPECT_EQ(calls, 2);

    // a stop during the pause ends it at once, not after the minute
    SetScrapRetryDelay(60000);
    std::thread stopper;
    // The first log line marks the start of the pause, and it sets StopFlag from another thread.
    // The pause must notice this well before its 60 s.
    steps.logLine = [&stopper](const QString &) { stopper = std::thread([] { StopFlag = true; }); };
    TScarpers w2(true, steps);
    QElapsedTimer t;
    t.start();
    calls = 0;
    EXPECT_FALSE(w2.RetryEntry(QString(), QStringLiteral("x"), [&] {
        ++calls;
        throw EVantorel("always");
    }));
    // The thread is joined before it goes out of scope; destroying a joinable std::thread calls
    // std::terminate.
    stopper.join();
    EXPECT_EQ(calls, 1);
    EXPECT_LT(t.elapsed(), 30000);
    // StopFlag and the delay are globals, so they are reset for the tests that follow.
    StopFlag = false;
    SetScrapRetryDelay(old);
}

TEST(FillCatalog, TitlesSortedOnceDecodedAndOnlyThatPlatformReplaced)
{
    Collection c;
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO catalog(name,platform)VALUES('old',1),('other',2)"));
    // Entries are "path|title", and anything after a second '|' is ignored ("Alpha|extra" gives
    // "Alpha"). The two "Zelda" entries must collapse into one.
    FillCatalog({QStringLiteral("/a|Zelda"), QStringLiteral("/b|Tom &amp; Jerry's"), QStringLiteral("/c|Zelda"),
                 QStringLiteral("/d|Alpha|extra")},
                1);
    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name FROM catalog WHERE platform = 1 ORDER BY id"));
    QStringList names;
    for (; !t.Eof(); t.Next())
        names << t.FieldAsString(0);
    // Rows come out sorted by name in id order, with entities decoded. Platform 1's old row is
    // replaced, while platform 2's row stays.
    EXPECT_EQ(names, (QStringList{"Alpha", "Tom & Jerry's", "Zelda"}));
    EXPECT_EQ(LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM catalog WHERE platform = 2")), 1);
}

TEST_F(ScrapRunTest, HoverUnderlinesThePlatformsOfTheSource)
{
    auto underlined = [this] {
        QStringList out;
        for (QCheckBox *b : form->findChild<QWidget *>(QStringLiteral("grpScarSys"))->findChildren<QCheckBox *>())
            if (b->font().underline())
                out << b->objectName();
        return out;
    };
    auto *advan = form->findChild<QCheckBox *>(QStringLiteral("chkScrap5"));
    QEvent enter(QEvent::Enter), leave(QEvent::Leave);
    // Hovering chkScrap5 underlines its platforms only while chkUnderlineSys is checked; leaving
    // removes every underline.
    QCoreApplication::sendEvent(advan, &enter);
    EXPECT_EQ(underlined(), QStringList{}); // option off: nothing happens
    Check("chkUnderlineSys");
    QCoreApplication::sendEvent(advan, &enter);
    EXPECT_EQ(underlined(), (QStringList{"chkSysNDS", "chkSysGBA", "chkSysGBX"}));
    QCoreApplication::sendEvent(advan, &leave);
    EXPECT_EQ(underlined(), QStringList{});
}

// Pictures of one title: small replies are no picture, a failure gives its number to the next
// reference, an existing file is kept and counts toward the limit.
TEST(ScrapPictures, ScreenshotNumbersLimitAndSmallReplies)
{
    Collection c;
    LocalHttpServer server;
    HttpRoute big, small;
    big.body = QByteArray(2000, 'p');
    // 1599 bytes sits just under the size the 2000-byte replies pass, so /2 counts as no picture.
    small.body = QByteArray(1599, 's');
    for (const char *p : {"/1", "/3", "/4", "/5"})
        server.Route(p, big);
    server.Route("/2", small);
    QStringList log, converted;
    TScrapSteps steps;
    steps.logLine = [&log](const QString &l) { log << l; };
    // The convert step copies the file instead of encoding it and records each target name, so the
    // numbers used can be checked.
    steps.convert = [&converted](const QString &from, const QString &to, const JpegOptions &) {
        converted << QFileInfo(to).fileName();
        QFile::copy(from, to);
    };
    TScarpers w(true, steps);
    w.scr_b = true;
    w.scr_num = 3;
    const QString dir = AppDir + QStringLiteral("IMAGES/NES/SCR/");
    QDir().mkpath(dir);
    // This four-byte file takes number 2; its size is checked afterwards to show it was not
    // overwritten.
    Collection::Write(dir + QStringLiteral("Contra_2.jpg"), "kept");
    StopFlag = false;
    const int got = w.GetScreens({server.Url("/1"), server.Url("/2"), server.Url("/404"), server.Url("/3"), server.Url("/4"),
                                  server.Url("/5")},
                                 [&](int n) { return dir + QStringLiteral("Contra_%1.jpg").arg(n); });
    // /1 is 0; /2 (too small) and /404 fail and leave 1 to /3; 2 exists and takes /4's turn;
    // the limit of 3 ends the walk before /5
    EXPECT_EQ(got, 2);
    EXPECT_EQ(converted, (QStringList{"Contra_0.jpg", "Contra_1.jpg"}));
    EXPECT_EQ(QFile(dir + QStringLiteral("Contra_2.jpg")).size(), 4);
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/img.jpg")));
    ASSERT_EQ(log.size(), 1);
    // The single log line comes from the failed fetches; the reply that was too small adds none.
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("GetInetFile "))) << S(log[0]);
    for (const RecordedRequest &q : server.Requests())
        EXPECT_TRUE(q.path != "/4" && q.path != "/5") << q.path.constData();
    // /1, /2, /404 and /3 are the four requests; the limit ends the walk before /4 and /5 are
    // fetched.
    EXPECT_EQ(int(server.Requests().size()), 4);
}

TEST(ScrapRules, PlatformsASourceCannotWalk)
{
    Collection c;
    // With the games table empty, the call returns the "empty base" text. After a file is added, a
    // false second argument gives "not supported" and true gives an empty string.
    EXPECT_EQ(S(TScarpers::SkipPlatform(1, true)), "NES (БАЗА СИСТЕМЫ ПУСТА)");
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform)VALUES(1,'a.nes',1)"));
    EXPECT_EQ(S(TScarpers::SkipPlatform(1, false)), "NES (НЕ ПОДДЕРЖИВАЕТСЯ)");
    EXPECT_EQ(S(TScarpers::SkipPlatform(1, true)), "");
    QStringList log;
    TScrapSteps steps;
    steps.logLine = [&log](const QString &l) { log << l; };
    TScarpers w(true, steps);
    // ListError turns the "\r\n" into a space and appends its fixed advice text.
    w.ListError(QStringLiteral("TVGames ОШИБКА: "), QStringLiteral("HTTP 500\r\nServer Error"));
    EXPECT_EQ(log, QStringList{"TVGames ОШИБКА: HTTP 500 Server Error Не могу получить ссылки, попробуйте позже"});
}

// A web source plugs in by its index; its pictures reach the store through the window's
// convert step.
TEST_F(ScrapRunTest, PluggedSourceRunsByIndexAndItsPicturesAreStoredAsJpeg)
{
    // The varied pixels keep the PNG above the 1600-byte check below; a flat image might compress
    // under it and be taken as no picture.
    QImage img(300, 200, QImage::Format_RGB32);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            img.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x * y) % 256));
    QByteArray png;
    QBuffer buf(&png);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    ASSERT_GT(png.size(), 1600);
    HttpRoute r;
    r.body = png;
    server.Route("/cover.png", r);
    // Index 1 is the source behind chkScrap2, whose log name is TV-Games.
    SetScrapSource(1, [this](TScarpers &w, int id) {
        const bool ok = w.GetArt(server.Url(QStringLiteral("/cover.png")), CoverPath(SysCode(id), QStringLiteral("Contra")));
        return SysCode(id) + (ok ? QStringLiteral(": stored") : QStringLiteral(": none"));
    });
    Check("chkScrap2");
    Check("chkSysNES");
    Start("btnGetInfo");
    const bool ended = WaitForEnd();
    // The source is unplugged before the ASSERT, so a failure does not leave it installed for
    // later tests.
    SetScrapSource(1, {});
    ASSERT_TRUE(ended);
    EXPECT_TRUE(Log().startsWith(QStringLiteral("ОТЧЕТ: \nTV-Games > NES: stored\n"))) << S(Log());
    // The cover is served as PNG but must be stored as JPEG by the window's convert step.
    EXPECT_EQ(KindOfImage(CoverPath(QStringLiteral("NES"), QStringLiteral("Contra"))), QStringLiteral(".jpg"));
    EXPECT_FALSE(QFileInfo::exists(AppDir + QStringLiteral("TEMP/img.jpg")));
}

namespace {
// Keeps the window's events flowing (the run's steps need them) until the server has n requests.
bool AwaitRequests(LocalHttpServer &server, int n)
{
    QElapsedTimer t;
    t.start();
    // Each step lets the run's queued work go on while this thread waits.
    while (server.Requests().size() < n && t.elapsed() < 30000)
        testsupport::WaitStep();
    return server.Requests().size() >= n;
}

// What the plugged source of the stop tests did, in order, from every run.
struct RunEvents {
    // The source runs on the worker thread while the test reads from the main thread, hence the
    // lock.
    QMutex mutex;
    QStringList list;
    void add(const QString &e)
    {
        QMutexLocker lock(&mutex);
        list << e;
    }
    QStringList all()
    {
        QMutexLocker lock(&mutex);
        return list;
    }
};
} // namespace

// A source whose first run waits on a server that never answers. "СТОП" ends that fetch at
// once, and "Получить данные" pressed right after it starts the next run only when the first
// has ended: the first does not come back to life when the stop is cleared.
TEST_F(ScrapRunTest, StopEndsAFetchAtOnceAndTheNextRunWaitsForTheStoppedOne)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/silent", silent);
    HttpRoute page;
    page.body = "<html>page</html>";
    server.Route("/page", page);
    const int oldIdle = HttpIdleTimeout();
    // A 50 s idle time exceeds the 40 s wait below, so only the stop can end the silent fetch in
    // time.
    SetHttpIdleTimeout(50000);
    RunEvents events;
    std::atomic<int> runs{0};
    SetScrapSource(1, [&](TScarpers &w, int id) {
        const int run = ++runs;
        events.add(QStringLiteral("begin %1").arg(run));
        // Run 1 asks /silent, and later runs ask /page. The loop checks Stopped, so a stopped run
        // leaves after one fetch.
        for (int i = 0; i < 3 && !w.Stopped(); ++i) {
            try {
                const QString text = w.CreateHTTP(server.Url(QString()))->Get(run == 1 ? QStringLiteral("/silent") : QStringLiteral("/page"));
                events.add(QStringLiteral("page %1 [%2]").arg(run).arg(text));
            } catch (const std::exception &e) {
                events.add(QStringLiteral("error %1: ").arg(run) + QString::fromUtf8(e.what()));
            }
        }
        events.add(QStringLiteral("end %1").arg(run));
        return SysCode(id) + QStringLiteral(": run %1").arg(run);
    });
    Check("chkScrap2");
    Check("chkSysNES");
    Start("btnGetInfo");
    const bool asked = AwaitRequests(server, 1);
    form->btnStopClick();
    // Pressed right after the stop, the second run must not begin until the first has logged "end
    // 1".
    Start("btnGetInfo");
    QElapsedTimer t;
    t.start();
    // The loop waits until the second run has ended and the end label is set, or gives up after 40
    // s.
    while (!(events.all().contains(QStringLiteral("end 2")) && form->lblInfo->text() == QStringLiteral("Данные получены"))
           && t.elapsed() < 40000)
        testsupport::WaitStep();
    const bool ended = WaitForEnd();
    // The source and the idle time are restored before the ASSERT, so a failure does not leak
    // them.
    SetScrapSource(1, {});
    SetHttpIdleTimeout(oldIdle);
    ASSERT_TRUE(asked && ended);
    // the stopped fetch gives no page, and the walk ends there
    EXPECT_EQ(events.all(), (QStringList{"begin 1", "page 1 []", "end 1", "begin 2", "page 2 [<html>page</html>]",
                                         "page 2 [<html>page</html>]", "page 2 [<html>page</html>]", "end 2"}));
    // /silent was asked only once, so the first run did not resume after the stop was cleared.
    EXPECT_EQ(Count(server.Requests(), "/silent"), 1);
}

// Closing the window while a run waits on a server that stays silent ends the fetch at once
// instead of waiting for the idle time.
TEST_F(ScrapRunTest, ClosingTheWindowEndsARunThatWaitsOnAFetch)
{
    HttpRoute silent;
    silent.neverAnswer = true;
    server.Route("/silent", silent);
    const int oldIdle = HttpIdleTimeout();
    SetHttpIdleTimeout(50000);
    RunEvents events;
    SetScrapSource(1, [&](TScarpers &w, int) {
        try {
            const QString text = w.CreateHTTP(server.Url(QString()))->Get(QStringLiteral("/silent"));
            // An empty page combined with Stopped() being true shows that the fetch ended because
            // of the close and not a time-out.
            events.add(QStringLiteral("page [%1] stopped %2").arg(text, w.Stopped() ? QStringLiteral("true") : QStringLiteral("false")));
        } catch (const std::exception &e) {
            events.add(QString::fromUtf8(e.what()));
        }
        return QString();
    });
    Check("chkScrap2");
    Check("chkSysNES");
    form->show();
    Start("btnGetInfo");
    EXPECT_TRUE(AwaitRequests(server, 1));
    // Events are read right after close returns, so close must wait for the run to end.
    form->close();
    started = false; // closed: no report label to wait for
    const QStringList happened = events.all();
    SetScrapSource(1, {});
    SetHttpIdleTimeout(oldIdle);
    EXPECT_EQ(happened, QStringList{QStringLiteral("page [] stopped true")}); // not the idle time-out's error
    // Every worker must already be finished when close returns.
    for (TScarpers *w : form->findChildren<TScarpers *>())
        EXPECT_TRUE(w->isFinished()) << "close returned before the run ended";
}
