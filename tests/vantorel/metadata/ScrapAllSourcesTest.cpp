// One data run of all six web sources through the scraper page, each over its own fixture
// site on its own local server, as a user starts it: every platform, covers and screenshots.
// With VANTOREL_SHOTS set to a folder the window is saved there after the run.
#include "ScrapRunFixture.h"
#include "metadata/Artwork.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "shell/Platforms.h"
#include "shell/Widgets.h"
#include "sites/AdvanSceneSite.h"
#include "sites/EmuRussiaSite.h"
#include "sites/GameFAQsSite.h"
#include "sites/MobyGamesSite.h"
#include "sites/TVGamesSite.h"
#include "sites/TheGamesDBSite.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QComboBox>
#include <QTabWidget>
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
        QElapsedTimer t;
        t.start();
        while ((ShowFilesRunning > 0 || form->gamesModel->rowCount() == 0) && t.elapsed() < 60000)
            testsupport::WaitStep();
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

} // namespace
