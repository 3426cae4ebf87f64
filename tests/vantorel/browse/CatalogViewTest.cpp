/*
 * Checks the catalog browser at two levels: the TCatModel tree with its helpers on their own, then
 * the main window's catalog and games views filled from rows the tests put into games_7z, games
 * and cat_temp. The model tests feed rows straight in and read them back. QAbstractItemModelTester
 * in Fatal mode aborts on any model consistency breach. The window tests build a TMainForm over a
 * Collection fixture and swap in a URL opener that records addresses. After every click that
 * reloads a list they wait for ShowFilesRunning to return to zero before checking the result.
 */
#include "../sync/CollectionFixture.h"
#include "browse/CatalogInfo.h"
#include "browse/CatalogModel.h"
#include "browse/CatalogRoles.h"
#include "browse/ListModel.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "shell/Browser.h"
#include "shell/Platforms.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"

#include <QAbstractItemModelTester>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPersistentModelIndex>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTreeView>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
constexpr int SNES = 2, GEN = 6;

// Fills only the fields the model tests read. Platform defaults to SNES and year to empty, so a
// click on the year column sees equal texts in every row.
TCatRow Rel(const char *name, const char *cname, int platform = SNES, const char *year = "")
{
    TCatRow r;
    r.name = QString::fromUtf8(name);
    r.cname = QString::fromUtf8(cname);
    r.platform = platform;
    r.year = QString::fromUtf8(year);
    return r;
}

// Names of the tree, a child written after its top-level node with a leading "-".
QStringList Tree(const TCatModel &m)
{
    // Reads just two levels, which is all the asserted layouts use.
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i) {
        const QModelIndex top = m.index(i, 0);
        out << top.data().toString();
        for (int k = 0; k < m.rowCount(top); ++k)
            out << QLatin1Char('-') + m.index(k, 0, top).data().toString();
    }
    return out;
}

TEST(CatalogModel, ReleasesOfOneGameGroupAcrossBatchesAndPlatforms)
{
    TCatModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // "Game (U)" opens a node and "Game (J)", with the same cname, becomes its child.
    m.append({Rel("Game (U)", "Game"), Rel("Game (J)", "Game")});
    // The next batch goes on with the same game, then a new one, then the same cname elsewhere.
    m.append({Rel("Game (E)", "Game"), Rel("Other", "Other"), Rel("Game (E)", "Game", GEN), Rel("Game (B)", "Game", GEN)});
    // Traced: "Game (E)" joins the open node although it arrives in a later append, so grouping
    // carries over between batches. "Other" opens a node. GEN "Game (E)" opens a node again, and
    // "Game (B)" falls under it.
    EXPECT_EQ(Tree(m), (QStringList{"Game (U)", "-Game (J)", "-Game (E)", "Other", "Game (E)", "-Game (B)"}));
    const QModelIndex child = m.index(1, 0, m.index(0, 0));
    EXPECT_EQ(child.parent(), m.index(0, 0));
    // Top row 2 is the GEN "Game (E)"; its child "Game (B)" reports GEN through CatPlatformRole.
    EXPECT_EQ(m.index(0, 0, m.index(2, 0)).data(CatPlatformRole).toInt(), GEN);
    m.removeRows(0, m.rowCount());
    EXPECT_EQ(m.rowCount(), 0);
    // After emptying, the first row starts a node even with the last cname seen.
    m.append({Rel("Game (B)", "Game", GEN)});
    EXPECT_EQ(Tree(m), QStringList{"Game (B)"});
}

TEST(CatalogModel, HeaderClicksReverseTheOrderOnlyWithTheComparisonInstalled)
{
    TCatModel m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.append({Rel("alpha", "a"), Rel("alpha 2", "a"), Rel("alpha 1", "a"), Rel("Zeta", "z"), Rel("Beta", "b")});
    // Top rows are alpha (with two children), Zeta and Beta, so row 1 is Zeta. Zeta is also row 1
    // after each re-sort, and the persistent index must keep pointing at it.
    const QPersistentModelIndex zeta = m.index(1, 0);

    // Several platforms listed: the order stays as built.
    EXPECT_EQ(m.headerClick(0), Qt::DescendingOrder);
    EXPECT_EQ(Tree(m), (QStringList{"alpha", "-alpha 2", "-alpha 1", "Zeta", "Beta"}));

    m.setCompareEnabled(true);
    // Reversed again: ascending, case-sensitive ordinal ("Z" before "a"), children too.
    EXPECT_EQ(m.headerClick(0), Qt::AscendingOrder);
    // Ordinal order puts 'B' (66) before 'Z' (90) before 'a' (97), and the children sort as "alpha
    // 1" before "alpha 2".
    EXPECT_EQ(Tree(m), (QStringList{"Beta", "Zeta", "alpha", "-alpha 1", "-alpha 2"}));
    EXPECT_EQ(zeta.row(), 1);
    EXPECT_EQ(m.headerClick(0), Qt::DescendingOrder);
    // Descending is the exact reverse, which here matches the built order.
    EXPECT_EQ(Tree(m), (QStringList{"alpha", "-alpha 2", "-alpha 1", "Zeta", "Beta"}));
    EXPECT_EQ(zeta.data().toString(), QStringLiteral("Zeta"));
    // Another column: equal texts keep their order.
    EXPECT_EQ(m.headerClick(TCatModel::colYear), Qt::AscendingOrder);
    EXPECT_EQ(Tree(m), (QStringList{"alpha", "-alpha 2", "-alpha 1", "Zeta", "Beta"}));
}

TEST(CatalogModel, IncrementalSearchMatchesNameStartsIgnoringAsciiCase)
{
    struct Case {
        const char *typed, *name;
        bool match;
    };
    // Each case gives the typed text, the node name and whether the name's start should match,
    // compared over the shorter of the two lengths.
    const Case cases[] = {
        {"sup", "Super Mario", true},   {"SUPER m", "super Mario", true},
        {"Super Mario World", "Super", true}, // compared over the shorter length
        {"sx", "Super", false},         {"mario", "Super Mario", false},
        {"д", "Д", false},              // only A to Z fold
        {"ä", "ä", true},
    };
    for (const Case &k : cases)
        EXPECT_EQ(TCatModel::SearchMatches(QString::fromUtf8(k.typed), QString::fromUtf8(k.name)), k.match) << k.typed;

    TCatModel m;
    // The top rows are Alpha, Beta, bravo and "Mega Man (U)", with "Rockman (J)" as a child of the
    // last, since it shares cname "mm".
    m.append({Rel("Alpha", "a"), Rel("Beta", "b"), Rel("bravo", "br"), Rel("Mega Man (U)", "mm"), Rel("Rockman (J)", "mm")});
    // Returns the display text of the found node, or an empty string when the index is invalid.
    auto find = [&](const char *typed, const QModelIndex &from) { return m.findIncremental(QString::fromUtf8(typed), from).data().toString(); };
    EXPECT_EQ(find("b", m.index(0, 0)), QStringLiteral("Beta"));
    // Starting at Beta, "br" fails on its second letter, so the search moves on to bravo.
    EXPECT_EQ(find("br", m.index(1, 0)), QStringLiteral("bravo"));
    EXPECT_EQ(find("b", m.index(1, 0)), QStringLiteral("Beta")); // the current node first
    // From bravo, "a" fails on bravo and "Mega Man (U)", then wraps to the first row.
    EXPECT_EQ(find("a", m.index(2, 0)), QStringLiteral("Alpha")); // round past the end
    EXPECT_EQ(find("ROCK", m.index(0, 0)), QStringLiteral("Rockman (J)")); // a release under its game
    EXPECT_FALSE(m.findIncremental(QStringLiteral("q"), m.index(0, 0)).isValid());
}

TEST(CatalogModel, WebSearchAddressKeepsTheFragmentForm)
{
    // A host with no path gets "/", and the query travels in the fragment.
    const QUrl url = CatWebSearchUrl(QStringLiteral("http://127.0.0.1:9"), SNES, QStringLiteral("Tom & Jerry 100% #2"));
    EXPECT_EQ(url.toString(QUrl::RemoveFragment), QStringLiteral("http://127.0.0.1:9/"));
    // Traced: blanks become '+', the '&' is dropped, leaving two blanks ("Tom++Jerry"), and "100%"
    // and "#2" stay literal once decoded.
    EXPECT_EQ(url.fragment(QUrl::FullyDecoded), QStringLiteral("newwindow=1&q=") + SysName(SNES) + QStringLiteral("+Tom++Jerry+100%+#2"));
    EXPECT_FALSE(url.toEncoded().contains(' '));
    // The only raw '#' is the fragment separator, so the one inside the title must be
    // percent-encoded.
    EXPECT_EQ(url.toEncoded().count('#'), 1);
}

TEST(PublisherNames, SlashSplitsSortedAndEachNameOnce)
{
    struct Case {
        QStringList values, names;
    };
    // Names are split only at a slash with blanks around it, and the pieces are trimmed.
    // Duplicates match case-insensitively and keep the spelling seen first ("Acme", not "acme" or
    // "ACME"). The empty piece after "ACME / " is dropped. The result is sorted.
    const Case cases[] = {
        {{"Alpha / Beta", "Beta", "Gamma"}, {"Alpha", "Beta", "Gamma"}},
        {{"Zed  /  Acme", "acme", "ACME / "}, {"Acme", "Zed"}},
        {{"AC/DC", "Sega"}, {"AC/DC", "Sega"}}, // no blanks round the slash: one name
    };
    for (const Case &k : cases)
        EXPECT_EQ(PublisherNames(k.values), k.names) << k.values.join(QLatin1Char(';')).toStdString();
}

// The window: the tree, its menu and the two filter lists.
class CatalogWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // MainForm is the global the form code reaches; TearDown clears it before deleting the
        // form.
        form = new TMainForm;
        MainForm = form;
        // The two entries land after the combo's existing first entry, so index 0 lists all
        // platforms, 1 is SNES and 2 is GEN.
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        AddPlatformEntry(form->cbbPlatform, SysName(GEN), GEN);
        form->cbbPlatform->setCurrentIndex(1);
        form->resize(1258, 694);
        // Records each address and answers with browserStarts, so a test can act as if no browser
        // starts. The previous opener is kept for TearDown.
        oldOpener = SetUrlOpener([this](const QUrl &u) {
            opened << u;
            return browserStarts;
        });
    }
    void TearDown() override
    {
        // Waits before deleting the form, so no list fill is still counted as running while the
        // form goes away.
        Wait();
        SetUrlOpener(oldOpener);
        QApplication::setKeyboardInputInterval(-1); // the platform's own again
        MainForm = nullptr;
        delete form;
        // Drops a settings file a test may have opened inside its temporary profile.
        SettingsFile.reset();
    }
    static void Wait()
    {
        // Processes events for up to 30 s; the assert fails the test if a fill is still running
        // after that.
        QTest::qWaitFor([] { return ShowFilesRunning == 0; }, 30000);
        ASSERT_EQ(ShowFilesRunning, 0);
    }
    static void AddTitle(const char *name, int platform, const char *year, const char *publisher)
    {
        // Takes the next id past the current maximum. The games row links to it through id_z7 and
        // gets the name with ".bin" added.
        const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")) + 1;
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z],year,publisher)VALUES(?,?,?,1,1,?,?)"),
                        {id, QString::fromUtf8(name), platform, QString::fromUtf8(year), QString::fromUtf8(publisher)});
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,1,'',0,1)"),
                        {id, QString::fromUtf8(name) + QStringLiteral(".bin"), platform});
    }
    static void AddRelease(const char *name, const char *cname, const char *region, int platform, const char *year = "",
                           const char *publisher = "")
    {
        // cat_temp is the table the catalog view reads, as the last test shows by dropping it.
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform,year,publisher)VALUES(?,?,?,?,?,?)"),
                        {QString::fromUtf8(name), QString::fromUtf8(cname), QString::fromUtf8(region), platform,
                         QString::fromUtf8(year), QString::fromUtf8(publisher)});
    }
    static QStringList Items(QComboBox *b)
    {
        QStringList out;
        for (int i = 0; i < b->count(); ++i)
            out << b->itemText(i);
        return out;
    }
    void SelectPlatform(int index)
    {
        // setCurrentIndex does not emit activated, so the signal is sent by hand to run the form's
        // platform handler, then the reload is awaited.
        form->cbbPlatform->setCurrentIndex(index);
        emit form->cbbPlatform->activated(index);
        Wait();
    }
    void Type(const QString &text)
    {
        for (QChar ch : text) {
            // Key code 0 with text only, sent straight to the tree, so the view's keyboard search
            // gets the character.
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QCoreApplication::sendEvent(form->vtCat, &press);
        }
    }
    // Looks the action up by object name inside the pmCat menu.
    QAction *MenuItem(const char *name) { return form->findChild<QMenu *>(QStringLiteral("pmCat"))->findChild<QAction *>(QLatin1String(name)); }

    Collection c;
    TMainForm *form = nullptr;
    UrlOpener oldOpener;
    QList<QUrl> opened;
    bool browserStarts = true;
};

TEST_F(CatalogWindowTest, YearsFollowTheViewAndTheChosenYearSurvivesAPlatformChangeWhenListed)
{
    AddTitle("Snes A", SNES, "1990", "Alpha / Beta");
    AddTitle("Snes B", SNES, "1991", "Beta");
    AddTitle("Snes C", SNES, "1991", "Gamma");
    AddTitle("Snes D", SNES, "", "");
    AddTitle("Gen A", GEN, "1991", "Sega");
    AddTitle("Gen B", GEN, "1993", "Sega");
    AddRelease("Cat Snes", "Cat Snes", "US", SNES, "1985", "Delta");
    form->chkShowOnSel->setChecked(true);

    form->btnSearch->click();
    Wait();
    // Distinct non-empty SNES years follow the first, unfiltered entry; "Snes D" has no year.
    // Publishers are split as PublisherNames does after an empty entry. The catalog's 1985 and
    // Delta are absent because the games list is shown.
    EXPECT_EQ(Items(form->cbbYear), (QStringList{"Все", "1990", "1991"}));
    EXPECT_EQ(Items(form->cbbPublisher), (QStringList{"", "Alpha", "Beta", "Gamma"}));

    form->cbbYear->setCurrentText(QStringLiteral("1991"));
    SelectPlatform(2); // GEN has 1991
    // GEN years replace the list and 1991 stays chosen, listing only "Gen A".
    EXPECT_EQ(Items(form->cbbYear), (QStringList{"Все", "1991", "1993"}));
    EXPECT_EQ(form->cbbYear->currentText(), QStringLiteral("1991"));
    EXPECT_EQ(form->gamesModel->rowCount(), 1); // the list follows the year shown

    form->cbbYear->setCurrentText(QStringLiteral("1993"));
    SelectPlatform(1); // SNES has no 1993
    // SNES has no 1993, so the first entry is chosen and all four SNES titles, including the one
    // without a year, are listed.
    EXPECT_EQ(form->cbbYear->currentText(), QStringLiteral("Все"));
    EXPECT_EQ(form->gamesModel->rowCount(), 4);

    // A typed publisher narrows the years and stays typed.
    form->cbbPublisher->setCurrentText(QStringLiteral("gamma"));
    form->btnSearch->click();
    Wait();
    // The lowercase "gamma" still selects "Snes C", whose year is 1991, and the combo keeps the
    // typed spelling.
    EXPECT_EQ(Items(form->cbbYear), (QStringList{"Все", "1991"}));
    EXPECT_EQ(form->cbbPublisher->currentText(), QStringLiteral("gamma"));
    // A chosen year narrows the publishers.
    form->cbbPublisher->setCurrentText(QString());
    form->cbbYear->setCurrentText(QStringLiteral("1991"));
    form->GetPublisher(form->cbbPublisher);
    // GetPublisher is called directly. For 1991, "Snes B" gives Beta and "Snes C" gives Gamma;
    // Alpha belongs only to 1990.
    EXPECT_EQ(Items(form->cbbPublisher), (QStringList{"", "Beta", "Gamma"}));

    form->cbbYear->setCurrentIndex(0);
    form->rbCat->click();
    Wait();
    // In catalog mode both lists come from cat_temp's single release.
    EXPECT_EQ(Items(form->cbbYear), (QStringList{"Все", "1985"}));
    EXPECT_EQ(Items(form->cbbPublisher), (QStringList{"", "Delta"}));
    // messages collects message boxes, so empty means no error was shown.
    EXPECT_TRUE(c.messages.empty());
}

TEST_F(CatalogWindowTest, TreeShowsTheNodeRecordAndCarriesItForThePictures)
{
    AddRelease("Game (U)", "Game", "US", SNES, "1992", "Acme");
    AddRelease("Game (J)", "Game", "JP", SNES, "1991", "Acme");
    // Only the JP release gets a product id and genre.
    LocalDB.ExecSQL(QStringLiteral("UPDATE cat_temp SET productid = 'SHVC-GM', genre = 'Action' WHERE region = 'JP'"));
    Collection::Write(AppDir + QStringLiteral("IMAGES/SNES/CAT/Game (J)_JP.jpg"), "jpg");
    QComboBox *order = form->findChild<QComboBox *>(QStringLiteral("cbbCatRegSort"));
    // With US first, "Game (U)" heads the node and "Game (J)" becomes its child.
    order->setCurrentText(QStringLiteral("US,EU,JP"));
    form->rbCat->click();
    Wait();
    TCatModel *m = form->catModel;
    ASSERT_EQ(m->rowCount(), 1);
    const QModelIndex child = m->index(0, 0, m->index(0, 0));
    QStringList cells, captions;
    for (int col = 0; col < TCatModel::ColumnCount; ++col) {
        cells << child.siblingAtColumn(col).data().toString();
        captions << m->headerData(col, Qt::Horizontal, Qt::DisplayRole).toString();
    }
    // The child's seven cells end in its region and "Y", because its picture file exists.
    EXPECT_EQ(cells, (QStringList{"Game (J)", "1991", "Acme", "SHVC-GM", "Action", "JP", "Y"}));
    EXPECT_EQ(captions, (QStringList{"Имя", "Дата релиза", "Издатель / Разработчик", "ID", "Жанр", "Регион", "Из"}));
    // The US release has no picture, so its mark is empty.
    EXPECT_EQ(m->index(0, TCatModel::colArt).data().toString(), QString());
    EXPECT_EQ(child.data(CatNameRole).toString(), QStringLiteral("Game (J)"));
    EXPECT_EQ(child.data(CatRegionRole).toString(), QStringLiteral("JP"));
    EXPECT_EQ(child.data(CatPlatformRole).toInt(), SNES);
    EXPECT_FALSE(child.data(Qt::DecorationRole).value<QIcon>().isNull());
    // After loading, the first top node is current, which the menu actions below act on.
    EXPECT_EQ(form->vtCat->currentIndex(), m->index(0, 0));

    // Menu: expand, collapse, copy the trimmed name, web search on the configured host.
    MenuItem("mnuCatExpand")->trigger();
    EXPECT_TRUE(form->vtCat->isExpanded(m->index(0, 0)));
    MenuItem("mnuCatCollapse")->trigger();
    EXPECT_FALSE(form->vtCat->isExpanded(m->index(0, 0)));
    // The reload is needed to read the padded name back into the tree.
    LocalDB.ExecSQL(QStringLiteral("UPDATE cat_temp SET name = ' Game (U) ' WHERE region = 'US'"));
    form->btnSearch->click();
    Wait();
    MenuItem("mnuCatBuf")->trigger();
    // Copying trims the blanks around the name.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Game (U)"));

    QTemporaryDir profile;
    // Settings go to a temporary profile, so the WebSearch host is read from there.
    OpenSettingsFile(profile.path() + QLatin1Char('/'), QStringLiteral("Test"));
    SettingsFile->WriteString(QStringLiteral("hosts"), QStringLiteral("WebSearch"), QStringLiteral("http://127.0.0.1:9/"));
    MenuItem("mnuCatGoogle")->trigger();
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].toString(QUrl::RemoveFragment), QStringLiteral("http://127.0.0.1:9/"));
    // Traced: the search uses the untrimmed " Game (U) ", so the separator blank plus the leading
    // blank give "++" and the trailing blank gives a final '+'.
    EXPECT_EQ(opened[0].fragment(QUrl::FullyDecoded), QStringLiteral("newwindow=1&q=") + SysName(SNES) + QStringLiteral("++Game+(U)+"));
    // An emptied host switches the search off.
    SettingsFile->WriteString(QStringLiteral("hosts"), QStringLiteral("WebSearch"), QString());
    MenuItem("mnuCatGoogle")->trigger();
    // An empty host opens nothing and shows no message.
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(c.messages.empty());
    // No browser can be started: the user is told, with the address to open by hand.
    SettingsFile->WriteString(QStringLiteral("hosts"), QStringLiteral("WebSearch"), QStringLiteral("http://127.0.0.1:9/"));
    browserStarts = false;
    MenuItem("mnuCatGoogle")->trigger();
    // The opener is still called, and its false answer produces a single warning.
    ASSERT_EQ(opened.size(), 2);
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Искать в Google"));
    EXPECT_EQ(c.messages[0].flags, int(MB_ICONWARNING));
    // The warning text ends with the exact address that was handed to the opener.
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Не удалось открыть браузер: в системе не задан браузер по умолчанию или он "
                                                 "не запускается. Откройте адрес вручную:\r\n")
                                      + opened[1].toString());
}

// The mark says whether the box-art fetcher's file is there: the file name is made the same
// way, with characters a file name cannot carry blanked in the name and in the region.
TEST_F(CatalogWindowTest, BoxArtMarkFindsThePictureUnderTheCleanedNameAndRegion)
{
    // The regions carry '/' and '?', and one name carries ':' and '?', so cleaning applies to both
    // parts. "Missing" gets no file.
    const struct {
        const char *name, *region;
        bool pictured;
    } cases[] = {
        {"Plain (U)", "US", true},
        {"Two Regions (UE)", "US/EU", true},
        {"Asked: Why? (J)", "JP?", true},
        {"Missing (E)", "EU/AU", false},
    };
    for (const auto &r : cases) {
        AddRelease(r.name, r.name, r.region, SNES);
        if (r.pictured)
            Collection::Write(CatalogArtPath(SysCode(SNES), SafeFileName(QString::fromUtf8(r.name)), QString::fromUtf8(r.region)),
                              "jpg");
    }
    form->rbCat->click();
    Wait();
    TCatModel *m = form->catModel;
    QMap<QString, QString> marks;
    for (int i = 0; i < m->rowCount(); ++i) {
        // Each release has its own cname, so every top node is a release.
        const QModelIndex release = m->index(i, 0); // one release each: the top node is the release
        marks[release.data(CatNameRole).toString()] = release.siblingAtColumn(TCatModel::colArt).data().toString();
    }
    for (const auto &r : cases)
        EXPECT_EQ(marks.value(QString::fromUtf8(r.name), QStringLiteral("?")), r.pictured ? QStringLiteral("Y") : QString())
            << r.name;
}

TEST_F(CatalogWindowTest, TypingJumpsToTheFirstNodeWhoseNameStartsWithTheText)
{
    for (const char *name : {"Alpha", "Beta", "bravo", "Mega Man (U)"})
        AddRelease(name, name, "US", SNES);
    // "Rockman (J)" shares its cname with "Mega Man (U)", so it sits under that node.
    AddRelease("Rockman (J)", "Mega Man (U)", "JP", SNES);
    form->rbCat->click();
    Wait();
    ASSERT_EQ(form->catModel->rowCount(), 4);
    QApplication::setKeyboardInputInterval(3600 * 1000); // every key belongs to one text
    auto current = [&] { return form->vtCat->currentIndex().siblingAtColumn(0).data().toString(); };
    Type(QStringLiteral("B"));
    EXPECT_EQ(current(), QStringLiteral("Beta"));
    // With the long interval the text becomes "BR", which Beta fails and bravo matches.
    Type(QStringLiteral("R"));
    EXPECT_EQ(current(), QStringLiteral("bravo"));
    Type(QStringLiteral("x")); // "BRx" matches nothing: the selection stays
    EXPECT_EQ(current(), QStringLiteral("bravo"));

    QApplication::setKeyboardInputInterval(0); // every key starts a new text
    // A fresh "r" matches neither bravo nor "Mega Man (U)", then matches the child "Rockman (J)".
    Type(QStringLiteral("r"));
    EXPECT_EQ(current(), QStringLiteral("Rockman (J)"));
    const QModelIndex game = form->vtCat->currentIndex().parent();
    EXPECT_EQ(game.data().toString(), QStringLiteral("Mega Man (U)"));
    // The found child's parent is expanded so the selection can be seen.
    EXPECT_TRUE(form->vtCat->isExpanded(game));
}

TEST_F(CatalogWindowTest, HeaderClickSortsWithOnePlatformAndToggles)
{
    for (const char *name : {"b", "C", "a"})
        AddRelease(name, name, "US", SNES);
    form->rbCat->click();
    Wait();
    auto names = [&] { return Tree(*form->catModel); };
    // 'C' (67) sorts before 'a' (97) in byte order.
    ASSERT_EQ(names(), (QStringList{"C", "a", "b"})); // the statement's order: cname, byte order
    QHeaderView *h = form->vtCat->header();
    emit h->sectionClicked(0);
    // The first click on the header reverses the built order to descending.
    EXPECT_EQ(names(), (QStringList{"b", "a", "C"}));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::DescendingOrder);
    EXPECT_EQ(h->sortIndicatorSection(), 0);
    emit h->sectionClicked(0);
    EXPECT_EQ(names(), (QStringList{"C", "a", "b"}));
    EXPECT_EQ(h->sortIndicatorOrder(), Qt::AscendingOrder);

    // All systems listed: no comparison, the built order stays.
    AddRelease("A", "A", "US", GEN);
    // Index 0 lists all platforms, which adds the GEN "A" and makes four top nodes.
    form->cbbPlatform->setCurrentIndex(0);
    form->btnSearch->click();
    Wait();
    const QStringList built = names();
    ASSERT_EQ(built.size(), 4);
    emit h->sectionClicked(0);
    // With several platforms the order stays as built, as it does in the model without the
    // comparison.
    EXPECT_EQ(names(), built);
}

TEST_F(CatalogWindowTest, ScrollingFitsTheColumnsButTheFirstOnlyWithTheOption)
{
    // One transaction around the 200 inserts.
    LocalDB.ExecSQL(QStringLiteral("BEGIN"));
    for (int i = 0; i < 200; ++i)
        AddRelease(QStringLiteral("Game %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(),
                   QStringLiteral("Game %1").arg(i, 3, 10, QLatin1Char('0')).toUtf8().constData(), "US", SNES, "1990",
                   "A publisher name wider than ten pixels");
    LocalDB.ExecSQL(QStringLiteral("COMMIT"));
    // The form must be shown and laid out before the tree has a real viewport and a vertical
    // scroll range.
    form->show();
    form->rbCat->click();
    Wait();
    QTreeView *v = form->vtCat;
    QCoreApplication::processEvents();
    ASSERT_GT(v->verticalScrollBar()->maximum(), 0);
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        form->findChild<QCheckBox *>(QStringLiteral("chkCatAutoOnScroll"))->setChecked(on);
        const int narrow = v->header()->minimumSectionSize();
        v->setColumnWidth(0, narrow);
        v->setColumnWidth(TCatModel::colPublisher, narrow);
        // The value must actually change to count as a scroll. The first pass starts at 0 and
        // moves to the maximum; the second starts at the maximum and moves back to 0.
        v->verticalScrollBar()->setValue(on ? 0 : v->verticalScrollBar()->maximum());
        EXPECT_EQ(v->columnWidth(0), narrow);
        // Column 0 stays at the narrow width either way; the publisher column widens only when the
        // option is on.
        EXPECT_EQ(v->columnWidth(TCatModel::colPublisher) > narrow, on);
    }
}

// The tree is read straight from the catalog statement: node for node it must hold what the
// statement's result table says, whatever the texts (quotes, NULLs, numbers, non-ASCII).
TEST_F(CatalogWindowTest, TreeHoldsEveryRowOfTheStatementInItsOrder)
{
    LocalDB.ExecSQL(QStringLiteral("BEGIN"));
    const char *regions[] = {"US", "EU", "JP"};
    for (int g = 0; g < 150; ++g) {
        // Odd g uses g and even g uses 149 - g, which is also odd, so each cname arises from two
        // values of g (0 and 149 both give 149).
        const QString cname = QStringLiteral("Игра 'g' \"%1\"").arg(g % 2 ? g : 149 - g);
        // g % 3 + 1 regions per game, so the 150 games give 50 × (1 + 2 + 3) = 300 rows.
        for (int r = 0; r <= g % 3; ++r) {
            // The year is NULL, an integer or text such as "193x". The publisher carries a quote
            // and non-ASCII text, region is NULL for g = 7, and productid and genre are sometimes
            // NULL.
            const QVariant year = g % 5 == 0 ? QVariant() : g % 5 == 1 ? QVariant(1990 + g % 7) : QVariant(QStringLiteral("19%1x").arg(g % 10));
            const QVariant publisher = g % 4 == 0 ? QVariant() : QVariant(QStringLiteral("O'Brien / Сега %1").arg(g % 3));
            LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform,year,publisher,productid,genre)"
                                           "VALUES(?,?,?,?,?,?,?,?)"),
                            {cname + QStringLiteral(" (%1)").arg(QLatin1String(regions[r])), cname,
                             g == 7 ? QVariant() : QVariant(QLatin1String(regions[r])), SNES, year, publisher,
                             g % 6 == 0 ? QVariant() : QVariant(QStringLiteral("SHVC-%1").arg(g)),
                             g % 2 ? QVariant() : QVariant(QStringLiteral("RPG"))});
        }
    }
    // This GEN row is filtered out by both the form and the statement, because SNES is chosen.
    AddRelease("Other platform", "Other platform", "US", GEN);
    LocalDB.ExecSQL(QStringLiteral("COMMIT"));
    // A picture under the name with the quotes made safe.
    Collection::Write(AppDir + QStringLiteral("IMAGES/SNES/CAT/") + SafeFileName(QStringLiteral("Игра 'g' \"1\" (EU)"))
                          + QStringLiteral("_EU.jpg"),
                      "jpg");
    form->rbCat->click();
    Wait();

    // The same statement read into a result table, row by row into a model of its own.
    TListFilter flt = ReadListFilter(form);
    // The statement is rebuilt from the form's current filter, so it is the one the view ran.
    const TSQLiteTable t = LocalDB.GetTable(BuildListQuery(flt).sql);
    // 300 rows are expected.
    ASSERT_GT(t.Count(), 250);
    TCatModel expected;
    QVector<TCatRow> rows;
    // Columns 0 to 7 hold name, platform, year, publisher, productid, genre, region and cname. The
    // art mark uses the same file rule as the view.
    for (TSQLiteTable r = t; !r.Eof(); r.Next()) {
        TCatRow c;
        c.name = r.FieldAsString(0);
        c.platform = int(r.FieldAsInteger(1));
        c.year = r.FieldAsString(2);
        c.publisher = r.FieldAsString(3);
        c.productid = r.FieldAsString(4);
        c.genre = r.FieldAsString(5);
        c.region = r.FieldAsString(6);
        c.cname = r.FieldAsString(7);
        if (QFileInfo::exists(AppDir + QStringLiteral("IMAGES/SNES/CAT/") + SafeFileName(c.name) + QLatin1Char('_') + c.region
                              + QStringLiteral(".jpg")))
            c.art = QStringLiteral("Y");
        rows << c;
    }
    expected.append(rows);
    auto dump = [](const TCatModel &m) {
        QStringList out;
        auto node = [&](const QModelIndex &i) {
            QStringList cells;
            for (int col = 0; col < TCatModel::ColumnCount; ++col)
                cells << i.siblingAtColumn(col).data().toString();
            // Joins the seven cells and appends the platform role, so both the text and the role
            // are compared.
            return cells.join(QLatin1Char('|')) + QLatin1Char('|') + QString::number(i.data(CatPlatformRole).toInt());
        };
        for (int i = 0; i < m.rowCount(); ++i) {
            const QModelIndex top = m.index(i, 0);
            out << node(top);
            for (int k = 0; k < m.rowCount(top); ++k)
                out << QLatin1Char('-') + node(m.index(k, 0, top));
        }
        return out;
    };
    const QStringList shown = dump(*form->catModel);
    EXPECT_EQ(shown, dump(expected));
    // Every result row becomes exactly one node.
    EXPECT_EQ(form->catModel->nodeCount(), t.Count());
    // Traced for g = 1: the EU row, year 1990 + 1, publisher suffix 1 % 3, productid SHVC-1, empty
    // genre because g is odd, "Y" from the picture written above, platform 2.
    EXPECT_TRUE(shown.contains(QStringLiteral("-Игра 'g' \"1\" (EU)|1991|O'Brien / Сега 1|SHVC-1||EU|Y|2")));
    // The group title ends in the row count.
    EXPECT_EQ(form->grpGames->title(), QStringLiteral("Список игр: ") + QString::number(t.Count()));
    EXPECT_TRUE(c.messages.empty());

    // An engine error is reported with the engine's text and the statement.
    LocalDB.ExecSQL(QStringLiteral("DROP TABLE cat_temp"));
    form->btnSearch->click();
    Wait();
    ASSERT_FALSE(c.messages.empty());
    const QString error = c.messages.back().text;
    // The message must carry both the engine's text and the statement that failed.
    EXPECT_TRUE(error.contains(QStringLiteral("TShowFiles.Header: Запрос к базе данных не выполнен (no such table"))
                && error.contains(QStringLiteral("[SELECT")))
        << error.toStdString();
}

} // namespace
