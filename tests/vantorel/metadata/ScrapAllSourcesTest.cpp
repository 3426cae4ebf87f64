// One data run of all six web sources through the scraper page, each over its own fixture
// site on its own local server, as a user starts it: every platform, covers and screenshots.
// With VANTOREL_SHOTS set to a folder the window is saved there after the run.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "shell/Platforms.h"
#include "shell/QtTranslation.h"
#include "shell/Reporting.h"
#include "shell/Widgets.h"
#include "sites/AdvanSceneSite.h"
#include "sites/EmuRussiaSite.h"
#include "sites/GameFAQsSite.h"
#include "sites/MobyGamesSite.h"
#include "sites/TVGamesSite.h"
#include "sites/TheGamesDBSite.h"
#include "../shell/TextWalk.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QComboBox>
#include <QTabWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTreeView>
#include "WaitStep.h"

namespace {

class AllSourcesRun : public ScrapRunTest {
protected:
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        const std::pair<Host, LocalHttpServer *> hosts[] = {{Host::GameFAQs, &faqs}, {Host::TVGames, &tv},
                                                             {Host::MobyGames, &moby}, {Host::EmuRussia, &emu},
                                                             {Host::AdvanScene, &advs}, {Host::TheGamesDB, &tgdb}};
        for (const auto &[h, s] : hosts)
            SettingsFile->WriteString(HostsSection(), HostKey(h), s->Url(QString()));
        sites::InstallGameFAQs(faqs);
        sites::InstallTVGames(tv);
        sites::InstallMobyGames(moby);
        sites::InstallEmuRussia(emu);
        sites::InstallAdvanScene(advs);
        sites::InstallTheGamesDB(tgdb);
        sites::SeedGameFAQsGames();
        sites::SeedTVGamesGames();
        sites::SeedMobyGamesGames();
        sites::SeedEmuRussiaGames();
        sites::SeedAdvanSceneGames();
        sites::SeedTheGamesDBGames();
        // a title seeded by two sites stays one catalog row
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE rowid NOT IN "
                                       "(SELECT MIN(rowid) FROM games_7z GROUP BY name, platform)"));
        RegisterWebSources();
    }
    LocalHttpServer faqs, tv, moby, emu, advs, tgdb;
};

TEST_F(AllSourcesRun, EverySourceFillsYearsPublishersAndPictures)
{
    for (const char *box : {"chkScrap1", "chkScrap2", "chkScrap3", "chkScrap4", "chkScrap5", "chkScrap6",
                            "chkSyncImg", "chkScreen"})
        Check(box);
    form->findChild<QCheckBox *>(QStringLiteral("chkSysAll"))->click(); // its handler checks every platform
    Start("btnGetInfo");
    ASSERT_TRUE(WaitForEnd());
    const QString log = Log();

    const std::pair<const char *, LocalHttpServer *> sources[] = {{"GameFAQs > ", &faqs}, {"TV-Games > ", &tv},
                                                                  {"MobyGames > ", &moby}, {"Emu-Russia > ", &emu},
                                                                  {"AdvanScene > ", &advs}, {"TheGamesDB > ", &tgdb}};
    for (const auto &[prefix, server] : sources) {
        EXPECT_TRUE(log.contains(QLatin1String(prefix))) << prefix;
        EXPECT_FALSE(server->Requests().isEmpty()) << prefix;
        // at least one platform of each source brought something (sources run in turn, and a
        // later one only fills what is still empty, so its information count may be 0)
        static const QRegularExpression counter(QStringLiteral("\\[([1-9][0-9]*)\\]"));
        bool brought = false;
        for (const QString &line : log.split(QLatin1Char('\n')))
            if (line.startsWith(QLatin1String(prefix)) && counter.match(line).hasMatch())
                brought = true;
        EXPECT_TRUE(brought) << prefix << "\n" << S(log);
    }
    EXPECT_GT(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE year IS NOT NULL")), 0);
    EXPECT_GT(GamesDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM games_7z WHERE publisher IS NOT NULL")), 0);
    int covers = 0, shots = 0;
    for (QDirIterator it(AppDir + QStringLiteral("IMAGES"), {QStringLiteral("*.jpg")}, QDir::Files,
                         QDirIterator::Subdirectories);
         it.hasNext();) {
        it.next();
        (it.filePath().contains(QLatin1String("/SCR/")) ? shots : covers)++;
    }
    EXPECT_GT(covers, 0);
    EXPECT_GT(shots, 0);

    const QString shotsDir = qEnvironmentVariable("VANTOREL_SHOTS");
    if (!shotsDir.isEmpty()) {
        form->resize(1258, 694);
        form->show();
        QCoreApplication::processEvents();
        form->grab().save(shotsDir + QStringLiteral("/scrap-report.png"));
        // the NES title with most screenshots, in the game list with its pictures
        QString best;
        int most = -1;
        for (TSQLiteTable names = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z WHERE platform = 1"));
             !names.Eof(); names.Next()) {
            const QString name = names.FieldAsString(0);
            int n = 0;
            while (QFileInfo::exists(ScreenshotPath(QStringLiteral("NES"), name, n)))
                ++n;
            if (n > most && QFileInfo::exists(CoverPath(QStringLiteral("NES"), name)))
                most = n, best = name;
        }
        AddPlatformEntry(form->cbbPlatform, SysName(1), 1);
        form->cbbPlatform->setCurrentIndex(form->cbbPlatform->count() - 1);
        for (const char *box : {"chkShowScr", "chkShowYear", "chkShowPublisher"})
            Check(box);
        form->tpMain->setCurrentWidget(form->tsMain);
        form->btnSearch->click();
        QTest::qWaitFor([&] { return ShowFilesRunning == 0 && form->gamesModel->rowCount() > 0; }, 60000);
        for (int i = 0; i < form->gamesModel->rowCount(); ++i)
            if (form->gamesModel->row(i).cells.value(0) == best)
                form->lvGames->setCurrentIndex(form->gamesModel->index(i, 0));
        for (int i = 0; i < 20; ++i)
            testsupport::WaitStep();
        form->grab().save(shotsDir + QStringLiteral("/scrap-title.png"));
        started = false; // the run's end was awaited above; the label now shows the list
        QFile f(shotsDir + QStringLiteral("/scrap-report.txt"));
        if (f.open(QIODevice::WriteOnly))
            f.write(log.toUtf8());
    }
}

// The status line, as the run's steps set it: every text is kept, in order.
class StatusRecorder : public TReportSink {
public:
    QWidget *reportWindow() override { return MainForm; }
    void setStatusText(const QString &text) override
    {
        shown << text;
        if (MainForm)
            MainForm->setStatusText(text);
    }
    QString statusText() const override { return MainForm ? MainForm->statusText() : QString(); }
    QStringList shown;
};
StatusRecorder *recorder = nullptr;

// In English a run speaks English throughout: each status the steps show, the log and the
// report, the label at the end. Titles are the user's data and stay as they are: one in
// Cyrillic goes through the run.
TEST_F(AllSourcesRun, InEnglishStatusLogAndReportHaveNoRussianButTitles)
{
    StatusRecorder statuses;
    recorder = &statuses;
    SetReportSinkSource([]() -> TReportSink * { return recorder; });
    struct Restore {
        ~Restore()
        {
            SetReportSinkSource([]() -> TReportSink * { return MainForm; });
            SetLanguage(QStringLiteral("ru"));
            UnloadQtTranslation(); // the other tests expect Qt's built-in texts
        }
    } restore;
    ASSERT_TRUE(SetLanguage(QStringLiteral("en")));
    const QString hedgehog = QStringLiteral("Ёжик в тумане");
    AddGame("Ёжик в тумане", 1, QVariant(), QVariant());
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,1,'1988','Studio')"), {hedgehog});
    // the page as the user sees it at the start size: boxes and the button clicked
    form->resize(1600, 750);
    form->show();
    form->tpMain->setCurrentWidget(form->tsScarData);
    for (const char *box : {"chkScrap1", "chkScrap2", "chkScrap3", "chkScrap4", "chkScrap5", "chkScrap6", "chkScrap7",
                            "chkSyncImg", "chkScreen", "chkSysAll"}) {
        auto *b = form->findChild<QCheckBox *>(QLatin1String(box));
        ASSERT_NE(b, nullptr) << box;
        ASSERT_TRUE(b->isVisible()) << box;
        QStyleOptionButton o;
        o.initFrom(b);
        QTest::mouseClick(b, Qt::LeftButton, {}, b->style()->subElementRect(QStyle::SE_CheckBoxIndicator, &o, b).center());
        ASSERT_TRUE(b->isChecked()) << box;
    }
    started = true;
    QTest::mouseClick(form->findChild<QPushButton *>(QStringLiteral("btnGetInfo")), Qt::LeftButton);
    for (const auto &m : c.messages) // the question before the run
        EXPECT_FALSE(textwalk::HasCyrillic(m.caption + m.text)) << S(m.text);
    ASSERT_FALSE(form->findChildren<QThread *>().isEmpty()) << "the run did not start";
    ASSERT_TRUE(WaitForEnd());
    started = false; // awaited: the end's words are English, the fixture's last wait is in Russian

    QStringList titles;
    for (TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z")); !t.Eof(); t.Next())
        titles << t.FieldAsString(0);
    static const QRegularExpression stamp(QStringLiteral("^\\[[0-9][^\\]]*\\] ")); // the log's date and time
    auto interfaceText = [&](QString line) {
        line.remove(stamp);
        for (const QString &title : titles)
            line.remove(title);
        return line;
    };
    const QStringList log = Log().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const auto &[what, lines] : {std::pair{"status", statuses.shown}, std::pair{"log", log},
                                      std::pair{"label", QStringList{form->lblInfo->text()}}})
        for (const QString &line : lines)
            EXPECT_FALSE(textwalk::HasCyrillic(interfaceText(line))) << what << ": " << S(line);

    // English, not merely nothing: each kind of line, and the title as it is
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Data fetched"));
    EXPECT_TRUE(statuses.shown.contains(QStringLiteral("Local database: NES> I:[1] ") + hedgehog)) << S(statuses.shown.join('\n'));
    const std::pair<const QStringList *, const char *> kinds[] = {
        {&log, "^REPORT: $"},
        {&log, "^Local database > NES: Info: \\[1\\]$"},
        {&log, "^GameFAQs > NES: Info: \\[[0-9]+\\] Box art: \\[[0-9]+\\] Screenshots: \\[[0-9]+\\]$"},
        {&log, "^TV-Games > NES: Info: \\[[0-9]+\\] Box art: \\[N\\] Screenshots: \\[[0-9]+\\]$"},
        {&log, "^TV-Games > SNES \\(NO GAMES OF THIS SYSTEM\\)$"},
        {&log, "^TV-Games > NDS \\(NOT SUPPORTED\\)$"},
        {&log, ".*\\] EmuRussia ERROR: HTTP 404 Not Found Cannot get the links, try again later$"},
        {&statuses.shown, "^GAMEFAQS: NES> fetching links 1 of [0-9]+$"},
        {&statuses.shown, "^TV-GAMES: NES> fetching the list$"},
        {&statuses.shown, "^MOBYGAMES: NES> fetching links: [0-9]+ of [0-9]+$"},
        {&statuses.shown, ".*: Fetching (box art|screenshot [0-9]+|info)$"},
    };
    for (const auto &[lines, pattern] : kinds) // each pattern matches a whole line
        EXPECT_TRUE(lines->indexOf(QRegularExpression(QString::fromUtf8(pattern))) >= 0) << pattern;
    EXPECT_EQ(Row("Ёжик в тумане"), (QStringList{"1988", "Studio"}));

    const QString shotsDir = qEnvironmentVariable("VANTOREL_SHOTS");
    if (!shotsDir.isEmpty())
        form->grab().save(shotsDir + QStringLiteral("/scrap-report-en.png"));
}

} // namespace
