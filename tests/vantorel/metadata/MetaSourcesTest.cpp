// The two sources that read no page, run from the scraper page as a user runs them: years and
// publishers from the imported metadata lists (checksum first, then DAT name), and covers and
// screenshots fetched by DAT name from the picture server (the local test server here).
// With VANTOREL_SHOTS set to a folder the window is saved there after the runs.
#include "PictureFixtures.h"
#include "ScrapRunFixture.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "metadata/Artwork.h"
#include "metadata/MetaSources.h"
#include "shell/Platforms.h"
#include "sync/MetaImport.h"

#include <QBuffer>
#include <QComboBox>
#include <QImageReader>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <optional>
#include "WaitStep.h"

namespace {

// Platform ids as the catalog tables, ImportMetadata and SysName take them; the PlayStation's
// boxes and report lines say PSX.
constexpr int NES = 1, PS = 8;

// A title of the catalog with its members (name, CRC-32 or none).
qint64 AddTitleWith(int platform, const QString &name, const QVariant &year,
                    const std::vector<std::pair<QString, std::optional<quint32>>> &members)
{
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(name,platform,year)VALUES(?,?,?)"), {name, platform, year});
    const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT last_insert_rowid()"));
    for (const auto &[member, crc] : members)
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,crc)VALUES(?,?,?,?)"),
                        {id, member, platform, crc ? QVariant(qint64(*crc)) : QVariant()});
    return id;
}

// Records a verification of the title with state Verified and the given DAT game name. The DAT
// file name is a fixed placeholder that none of the tests here read.
void Verified(qint64 id, int platform, const QString &datName)
{
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_dat(id_z7,platform,state,dat_game,dat_file)VALUES(?,?,?,?,?)"),
                    {id, platform, int(TDatState::Verified), datName, QStringLiteral("list.dat")});
}

// IFNULL turns a NULL year or publisher into "-", so an untouched row reads {"-", "-"}. A name
// that is not in games_7z gives an empty list instead.
QStringList Row(const QString &name)
{
    TSQLiteTable t = GamesDB.GetTable(
        QStringLiteral("SELECT IFNULL(year,'-'), IFNULL(publisher,'-') FROM games_7z WHERE name = ?"), {name});
    return t.Eof() ? QStringList() : QStringList{t.FieldAsString(0), t.FieldAsString(1)};
}

// The report's lines of one source prefix, newest run first.
QStringList ReportLines(const QString &log, const QString &prefix)
{
    QStringList out;
    for (const QString &line : log.split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            out << line;
    return out;
}

// Encodes a generated pattern of the given size and tint as PNG bytes in memory, to serve as a
// route's body.
QByteArray Png(int w, int h, QColor tint)
{
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    pictures::Pattern(w, h, tint).save(&b, "PNG");
    return bytes;
}

class MetaSourceRun : public ScrapRunTest {
protected:
    // Points the Thumbnails host at the local test server, so the picture source asks it and
    // nothing else. It then shows the window at a fixed size on the scraper page. processEvents
    // lets the page lay out, so Click's isVisible check holds for its boxes.
    void SetUp() override
    {
        ScrapRunTest::SetUp();
        SettingsFile->WriteString(HostsSection(), HostKey(Host::Thumbnails), server.Url(QString()));
        form->resize(1600, 750);
        form->show();
        form->tpMain->setCurrentWidget(form->tsScarData);
        QCoreApplication::processEvents();
    }
    // A click on a box or button of the page, as the user makes it.
    void Click(const char *name)
    {
        // Looks the widget up by object name. The click goes 8 px from the left edge, so on a
        // stretched check box it lands on the indicator and not on blank space to its right.
        auto *w = form->findChild<QAbstractButton *>(QLatin1String(name));
        ASSERT_NE(w, nullptr) << name;
        ASSERT_TRUE(w->isVisible()) << name;
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(8, w->height() / 2));
    }
    void Run()
    {
        form->lblInfo->clear(); // the last run's end is no end of this one
        started = true;
        Click("btnGetInfo");
        ASSERT_TRUE(WaitForEnd());
        started = false;
    }
    // Writes the list text under AppDir and returns the full path, which ImportMetadata takes.
    QString ListFile(const char *name, const QByteArray &text)
    {
        const QString path = AppDir + QString::fromLatin1(name);
        Collection::Write(path, text);
        return path;
    }
};

TEST_F(MetaSourceRun, YearsAndPublishersByChecksumFirstThenByName)
{
    // Imports the NES years, publishers and developers lists. The years list has "Life Force
    // (USA)", but the publishers list does not. The developers list matches by name and has no
    // checksum.
    ImportMetadata({ListFile("years.dat", R"list(clrmamepro ( name "Nintendo - Nintendo Entertainment System" )
game ( comment "Contra (USA)" releaseyear "1988" rom ( crc 7D6B4C6E ) )
game ( comment "Gradius (USA)" releaseyear "1986" rom ( crc 1A2B3C4D ) )
game ( comment "Mega Man (USA)" releaseyear "1987" rom ( crc 5E268761 ) )
game ( comment "Legend of Zelda, The (USA)" releaseyear "1987" rom ( crc 3FE272FB ) )
game ( comment "Salamander (Japan)" releaseyear "1987" rom ( crc 0D3F6C2A ) )
game ( comment "Life Force (USA)" releaseyear "1988" rom ( crc 2E2D6A7B ) )
)list"),
                    ListFile("publishers.dat", R"list(clrmamepro ( name "Nintendo - Nintendo Entertainment System" )
game ( comment "Contra (USA)" publisher "Konami" rom ( crc 7D6B4C6E ) )
game ( comment "Gradius (USA)" publisher "Konami" rom ( crc 1A2B3C4D ) )
game ( comment "Mega Man (USA)" publisher "Capcom" rom ( crc 5E268761 ) )
game ( comment "Legend of Zelda, The (USA)" publisher "Nintendo" rom ( crc 3FE272FB ) )
game ( comment "Salamander (Japan)" publisher "Konami" rom ( crc 0D3F6C2A ) )
)list"),
                    ListFile("developers.dat", R"list(clrmamepro ( name "Nintendo - Nintendo Entertainment System" )
game ( name "Gradius (USA)" developer "Konami Kaihatsu" )
game ( name "Contra (USA)" developer "Konami" )
)list")},
                   NES);
    // The PlayStation list gives CRC AAAA0002 (a first track) and BBBB0002 (a second track), so
    // the disc rules below can be told apart.
    ImportMetadata({ListFile("ps.dat", R"list(clrmamepro ( name "Sony - PlayStation" )
game ( comment "Final Quest (USA)" releaseyear "1997" publisher "Squaresoft" rom ( crc AAAA0002 ) )
game ( comment "Second Track Only (USA)" releaseyear "1998" rom ( crc BBBB0002 ) )
)list")},
                   PS);

    // the file name is not the DAT name, the checksum is
    AddTitleWith(NES, QStringLiteral("Contra (U) [!]"), {}, {{QStringLiteral("Contra (U) [!].nes"), 0x7D6B4C6Eu}});
    // checksum unknown: by name
    AddTitleWith(NES, QStringLiteral("Gradius (USA)"), {}, {{QStringLiteral("Gradius (USA).nes"), std::nullopt}});
    // another dump: the name matches by the scrapers' rule; its stored year stays (overwrite off)
    AddTitleWith(NES, QStringLiteral("Mega Man"), QStringLiteral("1999"), {{QStringLiteral("Mega Man.nes"), 0x11111111u}});
    // a verification knows the DAT name of a hack-named file
    Verified(AddTitleWith(NES, QStringLiteral("zelda_fixed"), {}, {{QStringLiteral("zelda.nes"), 0x22222222u}}), NES,
             QStringLiteral("Legend of Zelda, The (USA)"));
    // the checksum wins over a name that matches another row
    AddTitleWith(NES, QStringLiteral("Life Force (USA)"), {}, {{QStringLiteral("Life Force (USA).nes"), 0x0D3F6C2Au}});
    // Neither its CRC nor its name is in any list, so the row must stay {"-", "-"}.
    AddTitleWith(NES, QStringLiteral("Nothing Like It"), {}, {{QStringLiteral("x.nes"), 0x33333333u}});
    // discs: the first game member counts, the sheet and later tracks do not
    AddTitleWith(PS, QStringLiteral("Final Quest"), {},
                 {{QStringLiteral("Final Quest.cue"), 0xAAAA0001u}, {QStringLiteral("Final Quest (Track 1).bin"), 0xAAAA0002u},
                  {QStringLiteral("Final Quest (Track 2).bin"), 0xAAAA0003u}});
    // Its Track 2 CRC is in the list, but only the first game member (Track 1, BBBB0001) is looked
    // up, so the disc gets nothing.
    AddTitleWith(PS, QStringLiteral("Other Disc"), {},
                 {{QStringLiteral("Other Disc (Track 1).bin"), 0xBBBB0001u}, {QStringLiteral("Other Disc (Track 2).bin"), 0xBBBB0002u}});

    // Ticks the source box and the NES and PSX boxes. Every box starts unticked in the fixture,
    // and Click toggles it.
    for (const char *box : {"chkScrap8", "chkSysNES", "chkSysPSX"})
        Click(box);
    Run();
    const QString prefix = QStringLiteral("Метаданные (офлайн) > ");
    // NES: 2 by checksum (Contra, Life Force), 3 by name (Gradius, Mega Man, and zelda_fixed
    // through its verified DAT name), 5 in all. PSX: 1 by checksum (Final Quest through its Track
    // 1 member) and none by name.
    EXPECT_EQ(ReportLines(Log(), prefix),
              (QStringList{prefix + QStringLiteral("NES: По CRC: [2] По имени: [3] Информация: [5]"),
                           prefix + QStringLiteral("PSX: По CRC: [1] По имени: [0] Информация: [1]")}))
        << S(Log());
    EXPECT_EQ(Row(QStringLiteral("Contra (U) [!]")), (QStringList{"1988", "Konami"}));
    // Gradius's developer is appended to its publisher with " / ". Contra's developer equals its
    // publisher, so Contra's value above holds "Konami" once.
    EXPECT_EQ(Row(QStringLiteral("Gradius (USA)")), (QStringList{"1986", "Konami / Konami Kaihatsu"}));
    // The year 1999 was already stored and overwrite is off, so it stays. The empty publisher is
    // still filled.
    EXPECT_EQ(Row(QStringLiteral("Mega Man")), (QStringList{"1999", "Capcom"}));
    EXPECT_EQ(Row(QStringLiteral("zelda_fixed")), (QStringList{"1987", "Nintendo"}));
    // These are Salamander's values (1987), because CRC 0D3F6C2A is Salamander's in the lists.
    // They are not the 1988 that the row's own name would give.
    EXPECT_EQ(Row(QStringLiteral("Life Force (USA)")), (QStringList{"1987", "Konami"}));
    EXPECT_EQ(Row(QStringLiteral("Nothing Like It")), (QStringList{"-", "-"}));
    EXPECT_EQ(Row(QStringLiteral("Final Quest")), (QStringList{"1997", "Squaresoft"}));
    EXPECT_EQ(Row(QStringLiteral("Other Disc")), (QStringList{"-", "-"}));
    // The offline source sends no request to the picture server.
    EXPECT_TRUE(server.Requests().isEmpty());

    // overwrite on: the stored year gives way
    Click("chkRewrite");
    // The second run with overwrite on. The rows still match, so the newest report line repeats
    // the same counts.
    Run();
    EXPECT_EQ(Row(QStringLiteral("Mega Man")), (QStringList{"1987", "Capcom"}));
    EXPECT_EQ(ReportLines(Log(), prefix).first(), prefix + QStringLiteral("NES: По CRC: [2] По имени: [3] Информация: [5]"));

    // This block runs only when VANTOREL_SHOTS is set. It saves the report, then shows the NES
    // list with the year and publisher columns on the main page and saves that too.
    if (const QString shotsDir = qEnvironmentVariable("VANTOREL_SHOTS"); !shotsDir.isEmpty()) {
        form->grab().save(shotsDir + QStringLiteral("/meta-report.png"));
        AddPlatformEntry(form->cbbPlatform, SysName(NES), NES);
        form->cbbPlatform->setCurrentIndex(form->cbbPlatform->count() - 1);
        for (const char *box : {"chkShowYear", "chkShowPublisher"})
            Check(box);
        form->tpMain->setCurrentWidget(form->tsMain);
        form->btnSearch->click();
        // Waits up to 60 s for the search to finish and fill the list. The WaitStep loop below
        // gives the view time to paint before the grab.
        QTest::qWaitFor([&] { return ShowFilesRunning == 0 && form->gamesModel->rowCount() > 0; }, 60000);
        for (int i = 0; i < 10; ++i)
            testsupport::WaitStep();
        form->grab().save(shotsDir + QStringLiteral("/meta-list.png"));
    }
}

TEST_F(MetaSourceRun, CoversAndScreenshotsByDatName)
{
    // The system's name is the first path segment of every picture URL on the server.
    const QByteArray system = "/Nintendo - Nintendo Entertainment System";
    const QByteArray cover = Png(600, 800, QColor(30, 120, 200)), snap = Png(256, 240, QColor(200, 200, 40));
    HttpRoute png{200, {{"Content-Type", "image/png"}}, cover};
    // ThumbnailName turns "Tom & Jerry: Fun (USA)" into "Tom _ Jerry_ Fun (USA)": the & and the :
    // each become _. The route is keyed on that name.
    server.Route(system + "/Named_Boxarts/Tom _ Jerry_ Fun (USA).png", png);
    // The same route object is reused for the screenshot with the other body, so exactly one snap
    // exists on the server.
    png.body = snap;
    server.Route(system + "/Named_Snaps/Tom _ Jerry_ Fun (USA).png", png);
    // a portal's page in place of the picture, big enough to pass for one by size
    server.Route(system + "/Named_Boxarts/Html Game (USA).png",
                 HttpRoute{200, {{"Content-Type", "text/html"}}, "<html><body>" + QByteArray(4000, 'x') + "</body></html>"});
    // everything else: 404

    Verified(AddTitleWith(NES, QStringLiteral("tom and jerry"), {}, {{QStringLiteral("tj.nes"), 0x1u}}), NES,
             QStringLiteral("Tom & Jerry: Fun (USA)"));
    // Its DAT name gets the text/html route. "Missing Game (USA)" has no route, so each of its
    // requests gets a 404.
    Verified(AddTitleWith(NES, QStringLiteral("html"), {}, {{QStringLiteral("h.nes"), 0x2u}}), NES, QStringLiteral("Html Game (USA)"));
    Verified(AddTitleWith(NES, QStringLiteral("missing"), {}, {{QStringLiteral("m.nes"), 0x3u}}), NES,
             QStringLiteral("Missing Game (USA)"));
    // matched by name in the metadata lists: the list's name is its DAT name
    ImportMetadata({ListFile("years.dat", "game ( comment \"Listed Game (Europe)\" releaseyear \"1990\" rom ( crc 44444444 ) )\n")}, NES);
    AddTitleWith(NES, QStringLiteral("Listed Game (Europe)"), {}, {{QStringLiteral("l.nes"), std::nullopt}});
    // Not verified and not in any list, so it has no DAT name. No URL is ever built for it, which
    // the loop over asked paths checks.
    AddTitleWith(NES, QStringLiteral("No DAT name"), {}, {{QStringLiteral("n.nes"), 0x5u}});

    for (const char *box : {"chkScrap9", "chkSysNES", "chkSyncImg", "chkScreen"})
        Click(box);
    Run();
    const QString log = Log();
    const QString prefix = QStringLiteral("Обложки по имени DAT > ");
    // Four titles have a DAT name (tom and jerry, html, missing, Listed Game). Only tom and jerry
    // gets a cover and one screenshot.
    EXPECT_EQ(ReportLines(log, prefix), QStringList{prefix + QStringLiteral("NES: Имя DAT: [4] Обложка: [1] Скриншоты: [1]")})
        << S(log);

    const QString stored = CoverPath(QStringLiteral("NES"), QStringLiteral("tom and jerry"));
    // The server sent PNG, yet the stored cover is a JPEG. Its size must fit within MaxArtWidth ×
    // MaxArtHeight and must not be empty.
    EXPECT_EQ(KindOfImage(stored), QStringLiteral(".jpg"));
    const QSize size = QImageReader(stored).size();
    EXPECT_TRUE(size.width() <= MaxArtWidth && size.height() <= MaxArtHeight && size.height() > 0) << size.width() << "x" << size.height();
    EXPECT_TRUE(QFileInfo::exists(ScreenshotPath(QStringLiteral("NES"), QStringLiteral("tom and jerry"), 0)));
    // Only one Named_Snaps route exists, so no second screenshot slot is filled.
    EXPECT_FALSE(QFileInfo::exists(ScreenshotPath(QStringLiteral("NES"), QStringLiteral("tom and jerry"), 1)));
    for (const char *title : {"html", "missing", "Listed Game (Europe)", "No DAT name"})
        EXPECT_FALSE(QFileInfo::exists(CoverPath(QStringLiteral("NES"), QString::fromUtf8(title)))) << title;

    // a missing picture is a miss; the page in its place is said once, not stored
    EXPECT_FALSE(log.contains(QStringLiteral("GetInetFile"))) << S(log);
    EXPECT_EQ(log.count(QStringLiteral("не картинка")), 1) << S(log);
    // Request paths arrive percent-encoded. They are decoded so they compare with plain DAT names.
    QStringList asked;
    for (const RecordedRequest &q : server.Requests())
        asked << QString::fromUtf8(QByteArray::fromPercentEncoding(q.path));
    EXPECT_TRUE(asked.contains(QString::fromUtf8(system) + QStringLiteral("/Named_Boxarts/Listed Game (Europe).png"))) << S(asked.join(QLatin1Char('\n')));
    // With screenshots on, the Named_Titles folder is also asked for a title that has no cover.
    EXPECT_TRUE(asked.contains(QString::fromUtf8(system) + QStringLiteral("/Named_Titles/Missing Game (USA).png")));
    for (const QString &path : asked)
        EXPECT_FALSE(path.contains(QStringLiteral("No DAT"))) << S(path);

    // a second run keeps the stored pictures and asks nothing for them
    const int before = int(server.Requests().size());
    Run();
    for (qsizetype i = before; i < server.Requests().size(); ++i)
        EXPECT_FALSE(server.Requests().at(i).path.contains("Named_Boxarts/Tom")) << server.Requests().at(i).path.constData();

    if (const QString shotsDir = qEnvironmentVariable("VANTOREL_SHOTS"); !shotsDir.isEmpty()) {
        AddPlatformEntry(form->cbbPlatform, SysName(NES), NES);
        form->cbbPlatform->setCurrentIndex(form->cbbPlatform->count() - 1);
        form->tpMain->setCurrentWidget(form->tsMain);
        form->btnSearch->click();
        QTest::qWaitFor([&] { return ShowFilesRunning == 0 && form->gamesModel->rowCount() > 0; }, 60000);
        // Clicks the tom and jerry row so its stored cover is shown when the window is saved.
        for (int i = 0; i < form->gamesModel->rowCount(); ++i)
            if (form->gamesModel->row(i).cells.value(0) == QStringLiteral("tom and jerry")) {
                const QRect r = form->lvGames->visualRect(form->gamesModel->index(i, 0));
                QTest::mouseClick(form->lvGames->viewport(), Qt::LeftButton, {}, r.center());
            }
        for (int i = 0; i < 20; ++i)
            testsupport::WaitStep();
        form->grab().save(shotsDir + QStringLiteral("/meta-cover.png"));
    }
}

TEST_F(MetaSourceRun, EmptyThumbnailsHostSwitchesTheSourceOff)
{
    // Overrides the host that SetUp wrote. An empty host leaves the source marked as not set up
    // for NES, and it sends no request.
    SettingsFile->WriteString(HostsSection(), HostKey(Host::Thumbnails), QString());
    Verified(AddTitleWith(NES, QStringLiteral("t"), {}, {{QStringLiteral("t.nes"), 0x1u}}), NES, QStringLiteral("T (USA)"));
    for (const char *box : {"chkScrap9", "chkSysNES", "chkSyncImg"})
        Click(box);
    Run();
    EXPECT_EQ(ReportLines(Log(), QStringLiteral("Обложки по имени DAT > ")),
              QStringList{QStringLiteral("Обложки по имени DAT > NES (НЕ НАСТРОЕН)")});
    EXPECT_TRUE(server.Requests().isEmpty());
}

TEST(ThumbnailName, EachReservedCharacterBecomesAnUnderscore)
{
    EXPECT_EQ(ThumbnailName(QStringLiteral("A&B*C/D:E`F<G>H?I\\J|K\"L (USA) [b]")),
              QStringLiteral("A_B_C_D_E_F_G_H_I_J_K_L (USA) [b]"));
    // The system and the picture name are percent-encoded (space %20, # %23, % %25), and the ':'
    // has already become '_' through ThumbnailName. The parentheses are left as they are.
    EXPECT_EQ(ThumbnailUrl(QStringLiteral("http://127.0.0.1:1"), QStringLiteral("Sega - Mega Drive - Genesis"),
                           QStringLiteral("Named_Titles"), QStringLiteral("Sonic #1: 100% (USA)")),
              QStringLiteral("http://127.0.0.1:1/Sega%20-%20Mega%20Drive%20-%20Genesis/Named_Titles/Sonic%20%231_%20100%25%20(USA).png"));
}

} // namespace
