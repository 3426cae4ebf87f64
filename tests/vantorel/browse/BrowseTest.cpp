/*
 * Tests the game-list search in three layers: the LIKE and size-filter helpers, the statements
 * BuildListQuery makes from a TListFilter, and the main window driven through its own widgets.
 * Catalog rows are written straight into GamesDB (games_7z titles, games files) or into LocalDB's
 * cat_temp, and each query's first column is compared with the expected names. The threaded
 * TShowFiles build is tested alone through a recording TListTarget, and also through TMainForm,
 * which SetUp installs as the global MainForm. Every action that starts a build is followed by
 * Wait, which polls the global ShowFilesRunning counter, before any model is read or the form is
 * deleted.
 */
#include "../sync/CollectionFixture.h"
#include "browse/CatalogModel.h"
#include "browse/ListModel.h"
#include "browse/ListQuery.h"
#include "browse/ShowFiles.h"
#include "frmMain.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"
#include "shell/Settings.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPointer>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTreeView>
#include <string>
#include "WaitStep.h"

using fixtures::Collection;

namespace {
// Platform ids as stored in the platform columns; the search log test reads 2 and 6 back from
// search_log for the SNES and GEN rows.
constexpr int NES = 1, SNES = 2, GEN = 6;

// Catalog rows written directly: title (name, platform, packed) with its files (name, size, fav).
struct File {
    const char *name;
    qint64 size;
    // Non-zero makes the file a favourite: such rows appear in the favourites view and get the
    // remove-from-favourites menu text.
    int fav = 0;
    // Stored in the info column; the NES tests put pipe-separated fields here, and the NES filters
    // and marks read them.
    const char *info = "0";
};
// Inserts one title into games_7z and its files into games, linked through id_z7. The title's size
// is fixed at 1000, each file repeats the title's platform and packed flag, and year stays NULL
// unless given. Returns the new title id.
qint64 AddTitle(const QString &name, int platform, bool packed, const std::vector<File> &files, const char *year = nullptr)
{
    // One past the largest existing id, so titles added in one test get ascending ids in insertion
    // order.
    const qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z")) + 1;
    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z],year)VALUES(?,?,?,?,?,?)"),
                    {id, name, platform, 1000, packed ? 1 : 0, year ? QVariant(QString::fromUtf8(year)) : QVariant()});
    for (const File &f : files)
        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,fav,[7z])VALUES(?,?,?,?,?,?,?)"),
                        {id, QString::fromUtf8(f.name), platform, f.size, QString::fromUtf8(f.info), f.fav, packed ? 1 : 0});
    return id;
}

// Runs a built query and returns its first column as strings, in the statement's own order.
QStringList Names(const TListQuery &q)
{
    QStringList out;
    // Catalog queries set local, because cat_temp lives in LocalDB; every other view reads
    // GamesDB.
    TSQLiteTable t = (q.local ? LocalDB : GamesDB).GetTable(q.sql);
    for (; !t.Eof(); t.Next())
        out << t.FieldAsString(0);
    return out;
}

// Whitespace splits a term into words, and each word is wrapped in % and appended, so surrounding
// spaces vanish. * becomes %, and a quote is doubled. % and _ are escaped with a backslash, and
// ESCAPE '\' is added only when such an escape occurs.
TEST(MakeLike, WildcardsQuotesAndLiteralPercent)
{
    struct Case {
        const char *term, *like;
    };
    const Case cases[] = {
        {"mario", "'%mario%'"},
        {"  super  mario ", "'%super%%mario%'"},
        {"zel*da", "'%zel%da%'"},
        {"Don't", "'%Don''t%'"},
        {"100%", "'%100\\%%' ESCAPE '\\'"},
        {"a_b", "'%a\\_b%' ESCAPE '\\'"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MakeLike(QString::fromUtf8(c.term)), QString::fromUtf8(c.like)) << c.term;
}

// '<1' MB becomes '<=' 1048576, so the bound itself is included; '>' becomes '>=', and no sign
// means '='. ' 2048 ' MB is 2048 × 1048576 = 2147483648, past 32-bit range, and 4096 MB is
// 4294967296; spaces around the digits are ignored.
TEST(SizeFilter, OperatorDigitsAndUnitsIn64Bits)
{
    struct Case {
        const char *text, *unit, *op;
        qint64 bytes;
    };
    const Case good[] = {
        {"<1", "MB", "<=", 1048576},         {"2048", "KB", "=", 2097152},
        {">5", "B", ">=", 5},                {" 2048 ", "MB", "=", 2147483648LL},
        {"4096", "MB", "=", 4294967296LL},   {"2097152", "KB", "=", 2147483648LL},
    };
    for (const Case &c : good) {
        const TSizeCond s = ParseSizeFilter(QString::fromUtf8(c.text), QString::fromUtf8(c.unit));
        EXPECT_EQ(s.op, QString::fromUtf8(c.op)) << c.text;
        EXPECT_EQ(s.bytes, c.bytes) << c.text;
    }
    // Refused: a sign after digits, letters, a lone or doubled sign, decimals and a minus.
    // '99999999999999999999' exceeds qint64 on its own, and 9999999999999999 MB is about 1.05e22
    // bytes, far past 64 bits once multiplied by 1048576.
    for (const char *bad : {"1<2", "12abc", "<", "<<1", "><1", "1.5", "-1", "99999999999999999999", "9999999999999999"}) {
        EXPECT_THROW(ParseSizeFilter(QString::fromUtf8(bad), QStringLiteral("MB")), ESizeFilter) << bad;
    }
}

// Six titles with eight files in all: four packed SNES titles, one unpacked SNES title and one GEN
// title. The filter starts on SNES with SNES and GEN listed, and sizes are in bytes.
class ListQueryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AddTitle(QStringLiteral("Super Mario"), SNES, true, {{"Super Mario (U).sfc", 1048576}, {"Super Mario (Beta).sfc", 1048577}});
        AddTitle(QStringLiteral("Zelda"), SNES, true, {{"Zelda (E).sfc", 2097152}, {"version.nfo", 10}});
        AddTitle(QStringLiteral("Don't Stop"), SNES, false, {{"Don't Stop.sfc", 512}});
        // '100% Pure' and '1000 Pure' differ only where an unescaped % or _ would match, so the
        // literal-search cases can tell them apart.
        AddTitle(QStringLiteral("100% Pure"), SNES, true, {{"100% Pure.sfc", 100}});
        AddTitle(QStringLiteral("1000 Pure"), SNES, true, {{"1000 Pure.sfc", 100}});
        AddTitle(QStringLiteral("Sonic"), GEN, true, {{"Sonic.md", 524288}});
        f.platform = SNES;
        // Used only when platform is 0: the size test's count of 4 leaves out Sonic although GEN
        // is listed here.
        f.listedPlatforms = {SNES, GEN};
        f.sizeUnit = QStringLiteral("B");
        f.year = QStringLiteral("Все");
    }
    Collection c;
    TListFilter f;
};

// Terms split by ';' are alternatives, so 'mario;zelda' finds both titles' game files; matching
// ignores letter case.
TEST_F(ListQueryTest, IncludeTermsThenExcludeTerms)
{
    f.mode = lmFiles;
    f.include = QStringLiteral("mario;zelda");
    EXPECT_EQ(Names(BuildListQuery(f)),
              (QStringList{QStringLiteral("Super Mario (Beta).sfc"), QStringLiteral("Super Mario (U).sfc"),
                           QStringLiteral("Zelda (E).sfc")}));
    // An exclude term removes any row it matches: 'beta' drops 'Super Mario (Beta).sfc'.
    f.exclude = QStringLiteral("beta");
    EXPECT_EQ(Names(BuildListQuery(f)),
              (QStringList{QStringLiteral("Super Mario (U).sfc"), QStringLiteral("Zelda (E).sfc")}));
    // The same include and exclude text in archive view returns title names instead of file names.
    f.mode = lmArchive;
    EXPECT_EQ(Names(BuildListQuery(f)), (QStringList{QStringLiteral("Super Mario"), QStringLiteral("Zelda")}));
}

// Each term is tried as include, exclude and publisher text. Only the include result is compared;
// the other two must build and run without throwing.
TEST_F(ListQueryTest, TypedTextIsFoundLiterallyAndNeverChangesTheStatement)
{
    f.mode = lmFiles;
    struct Case {
        const char *term;
        QStringList names;
    };
    // 'don't' matches 'Don't Stop.sfc' despite the case. '100%' finds only '100% Pure.sfc', where
    // a wildcard % would also match '1000 Pure.sfc'. '0_P' finds nothing, where an unescaped _
    // would match the '0 P' in '1000 Pure.sfc'.
    const Case cases[] = {
        {"don't", {QStringLiteral("Don't Stop.sfc")}},
        {"100%", {QStringLiteral("100% Pure.sfc")}},
        {"0_P", {}},
        {"'; DROP TABLE games; --", {QStringLiteral("Don't Stop.sfc")}}, // three terms, one is a quote
        {"x' OR '1'='1", {}},
        {"\" OR 1=1 OR \"", {}},
    };
    for (const Case &k : cases) {
        f.include = QString::fromUtf8(k.term);
        EXPECT_EQ(Names(BuildListQuery(f)), k.names) << k.term;
        f.include.clear();
        f.exclude = QString::fromUtf8(k.term);
        EXPECT_NO_THROW(Names(BuildListQuery(f))) << k.term;
        f.exclude.clear();
        f.publisher = QString::fromUtf8(k.term);
        EXPECT_NO_THROW(Names(BuildListQuery(f))) << k.term;
        f.publisher.clear();
    }
    // SetUp inserted eight files, so an unchanged count shows that no typed text was run as a
    // statement.
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM games")), 8);
}

TEST_F(ListQueryTest, SizeFilterAndUnits)
{
    f.mode = lmFiles;
    // In bytes this is '<=' 1048576 over SNES files: Super Mario (U), Don't Stop, 100% Pure and
    // 1000 Pure pass. Sonic is on GEN, and version.nfo is not listed in file view.
    f.size = QStringLiteral("<1");
    f.sizeUnit = QStringLiteral("MB");
    EXPECT_EQ(Names(BuildListQuery(f)).size(), 4); // 1048576 itself is included, 1048577 is not
    // 2048 KB is exactly 2097152 bytes, the size of 'Zelda (E).sfc' alone.
    f.size = QStringLiteral("2048");
    f.sizeUnit = QStringLiteral("KB");
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("Zelda (E).sfc")});
    // A bad size text makes BuildListQuery itself throw, so no statement is produced.
    f.size = QStringLiteral("1<2");
    EXPECT_THROW(BuildListQuery(f), ESizeFilter);
}

TEST_F(ListQueryTest, VersionNoteIsHiddenInFileViewButListedUnderItsTitle)
{
    f.mode = lmFiles;
    EXPECT_FALSE(Names(BuildListQuery(f)).contains(QStringLiteral("version.nfo")));
    // The id is read back rather than assumed and passed as text, the form FilesOfTitleSQL takes.
    const QString zelda = QString::number(GamesDB.GetInt64(QStringLiteral("SELECT id FROM games_7z WHERE name = 'Zelda'")));
    // With no filter, the title's file list includes version.nfo after the game file.
    EXPECT_EQ(Collection::Column(FilesOfTitleSQL(zelda, QString())),
              (QStringList{QStringLiteral("Zelda (E).sfc"), QStringLiteral("version.nfo")}));
    // "Фильтровать архивы": the last build's conditions can filter a title down to nothing.
    f.include = QStringLiteral("mario");
    // fileFilter carries the build's include condition, and no file of Zelda contains 'mario'.
    EXPECT_TRUE(Collection::Column(FilesOfTitleSQL(zelda, BuildListQuery(f).fileFilter)).isEmpty());
    try {
        // A title number that is not an integer is refused with an EVantorel that quotes the given
        // text.
        FilesOfTitleSQL(QStringLiteral("1 OR 1=1"), QString());
        ADD_FAILURE() << "no error";
    } catch (const EVantorel &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Номер записи «1 OR 1=1» не является целым числом"));
    }
}

TEST_F(ListQueryTest, AllSystemsOnlyAndPlatformList)
{
    // With platform 0 the listed platforms alone decide. An empty list gives no rows, and listing
    // only GEN gives its one title; the result holds title names, so this default mode lists
    // titles.
    f.platform = 0;
    f.listedPlatforms.clear();
    EXPECT_TRUE(Names(BuildListQuery(f)).isEmpty());
    f.listedPlatforms = {GEN};
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("Sonic")});
}

TEST_F(ListQueryTest, NesFiltersReadTheInfoText)
{
    // info fields: the first one is read by the mapper filter, the second by the PRG filter and
    // the third by the CHR filter.
    AddTitle(QStringLiteral("NesA"), NES, true, {{"a.nes", 40976, 0, "4|128|128|"}});
    AddTitle(QStringLiteral("NesB"), NES, true, {{"b.nes", 24592, 0, "0|16|8|"}});
    AddTitle(QStringLiteral("NesU"), NES, true, {{"u.unf", 100, 0, "255|64|0|NES-SNROM"}});
    f.platform = NES;
    f.mode = lmFiles;
    // Index 3 with caption '[4] MMC3' keeps the row whose first field is 4.
    f.nesMapperIndex = 3;
    f.nesMapperCaption = QStringLiteral("[4] MMC3");
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("a.nes")});
    // Index 2, with the caption unchanged, keeps only the row whose first field is 255.
    f.nesMapperIndex = 2;
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("u.unf")});
    f.nesMapperIndex = 0;
    // Mapper index 0 turns that filter off; PRG caption '16' keeps b.nes, whose second field is
    // 16, and not a.nes with 128.
    f.nesPrgIndex = 1;
    f.nesPrgCaption = QStringLiteral("16");
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("b.nes")});
    f.nesPrgIndex = 0;
    // CHR caption '128' keeps a.nes; b.nes has 8 and u.unf 0 in that field.
    f.nesChrIndex = 1;
    f.nesChrCaption = QStringLiteral("128");
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("a.nes")});
}

// cat_temp rows go into LocalDB, and catRegSort lists regions in preference order, so within cname
// 'Game' the US row comes before the JP row.
TEST_F(ListQueryTest, CatalogViewOrdersPreferredRegionsFirst)
{
    for (auto [name, cname, region] : {std::tuple{"Game (J)", "Game", "JP"}, std::tuple{"Game (U)", "Game", "US"},
                                       std::tuple{"games of cat_temp", "games of cat_temp", "EU"}})
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform,year)VALUES(?,?,?,?,'1990')"),
                        {QString::fromUtf8(name), QString::fromUtf8(cname), QString::fromUtf8(region), SNES});
    f.mode = lmCat;
    f.catRegSort = QStringLiteral("US,EU,JP");
    EXPECT_EQ(Names(BuildListQuery(f)), (QStringList{QStringLiteral("Game (U)"), QStringLiteral("Game (J)"),
                                                     QStringLiteral("games of cat_temp")}));
    // A typed "games" stays a search for "games".
    f.include = QStringLiteral("games");
    // The row whose name contains the table names is the only match, so the typed word is searched
    // as text.
    EXPECT_EQ(Names(BuildListQuery(f)), QStringList{QStringLiteral("games of cat_temp")});
}

// The window: the worker fills the list, the file list follows the selection, the search log.
// The list build needs no window: it takes one request and reports through TListTarget. Rows
// come over in batches, in the statement's order, the progress ends at the row count, the
// loading line goes at the end and the first row is chosen.
// What the build told its target; owned by the test, since the target goes with the build.
struct ListRecord {
    TListModel gameRows, fileRows;
    TCatModel catRows;
    QString infoText, fileFilter;
    // -1 marks a report that never came; builtCalls counts built() so that a second finish would
    // show up.
    int startedWith = -1, lastDone = -1, lastCount = -1, builtCalls = 0;
    // progressBack latches once any progress report is lower than the one before it.
    bool overCalled = false, builtCatalog = true, progressBack = false;
};

// Forwards each callback of the build into a ListRecord held by reference, and ignores sorting and
// column fitting.
class RecordingListTarget : public TListTarget {
public:
    explicit RecordingListTarget(ListRecord &r) : r_(r) {}
    TListModel &games() override { return r_.gameRows; }
    TListModel &files() override { return r_.fileRows; }
    TCatModel &catalog() override { return r_.catRows; }
    void resetSort() override {}
    void setFileFilter(const QString &filter) override { r_.fileFilter = filter; }
    void starting(int count) override { r_.startedWith = count; }
    QString info() const override { return r_.infoText; }
    void setInfo(const QString &text) override { r_.infoText = text; }
    void fitGameColumns(int, bool) override {}
    void progressRange(int count) override { r_.lastCount = count; }
    void progress(int done, int count) override
    {
        // Kept as an OR, so one backward step stays recorded even when later reports climb again.
        r_.progressBack = r_.progressBack || done < r_.lastDone;
        r_.lastDone = done;
        r_.lastCount = count;
    }
    void progressOver() override { r_.overCalled = true; }
    void built(bool catalog, bool) override
    {
        ++r_.builtCalls;
        r_.builtCatalog = catalog;
    }

private:
    // The record must outlive the build thread; the test waits for the thread to end before
    // reading or dropping it.
    ListRecord &r_;
};

TEST_F(ListQueryTest, ListBuildTakesARequestAndReportsThroughItsTarget)
{
    // More rows than one batch holds, so the order across hand-overs counts.
    GamesDB.ExecSQL(QStringLiteral("BEGIN"));
    // Runs inside one BEGIN/COMMIT. Four-digit padding keeps the names in numeric order: 'Title
    // 0007' sorts before 'Title 0010'.
    for (int i = 0; i < 3 * TShowFiles::BatchRows + 7; ++i)
        AddTitle(QStringLiteral("Title %1").arg(i, 4, 10, QLatin1Char('0')), SNES, true, {{"t.sfc", 100}});
    GamesDB.ExecSQL(QStringLiteral("COMMIT"));
    f.mode = lmArchive;
    TListRequest request;
    request.filter = f;
    request.platformCaption = QStringLiteral("Super Nintendo");
    request.listWidth = 900;
    // The statement's own order, read directly, is what the build must reproduce across its
    // batches.
    const QStringList expected = Names(BuildListQuery(f));
    ASSERT_GT(expected.size(), 3 * TShowFiles::BatchRows);

    ListRecord t;
    // The build takes ownership of the target; the test keeps only the record.
    auto *w = new TShowFiles(std::make_unique<RecordingListTarget>(t), request);
    // Header runs on the calling thread before Start: it reports the row count and sets the
    // loading line with the platform caption.
    ASSERT_TRUE(w->Header());
    EXPECT_EQ(t.startedWith, int(expected.size()));
    EXPECT_EQ(t.infoText, QStringLiteral("Загружаю - Super Nintendo"));
    // QPointer turns null if the build object is deleted, so the loop never touches a freed
    // TShowFiles.
    QPointer<TShowFiles> alive(w);
    // Raised here before Start and expected back at zero once the build has ended.
    ++ShowFilesRunning;
    w->Start();
    QElapsedTimer clock;
    clock.start();
    // Until the thread has ended: the target writes into t till then.
    while (alive && !alive->isFinished() && clock.elapsed() < 30000)
        testsupport::WaitStep();
    // wait joins the thread so nothing more is written into t; a null pointer means the object is
    // already gone.
    ASSERT_TRUE(!alive || alive->wait(5000));
    // Delivers whatever the thread posted to this thread before the record is checked.
    QCoreApplication::processEvents();
    EXPECT_EQ(t.builtCalls, 1);
    EXPECT_FALSE(t.builtCatalog);

    QStringList shown;
    for (int i = 0; i < t.gameRows.rowCount(); ++i)
        shown << t.gameRows.row(i).cells.value(0);
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(t.lastDone, int(expected.size()));
    EXPECT_EQ(t.lastCount, int(expected.size()));
    EXPECT_FALSE(t.progressBack);
    EXPECT_TRUE(t.overCalled);
    EXPECT_TRUE(t.infoText.isEmpty()); // the loading line is gone
    EXPECT_EQ(ShowFilesRunning, 0);
    // Runs deferred deletions posted during the build, so no TShowFiles outlives this test.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Builds a TMainForm, makes it the global MainForm and adds SNES and GEN after the platform box's
// existing first entry, so index 0 is All Systems, 1 is SNES and 2 is GEN.
class ListWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TMainForm;
        MainForm = form;
        AddPlatformEntry(form->cbbPlatform, SysName(SNES), SNES);
        AddPlatformEntry(form->cbbPlatform, SysName(GEN), GEN);
        form->cbbPlatform->setCurrentIndex(1);
        // A fixed size keeps column widths and text fitting comparable between runs.
        form->resize(1258, 694);
    }
    void TearDown() override
    {
        // A build still running would write into the form, so every build must end before the form
        // is deleted.
        Wait();
        MainForm = nullptr;
        delete form;
        // Resets the settings globals, so the next test starts with no profile loaded.
        SettingsFile.reset();
        ParamsLoaded = false;
        // Clears any style sheet set on the application, which outlives the form.
        qApp->setStyleSheet(QString());
    }
    // Polls for up to 30 s until no TShowFiles is running. The ASSERT returns only from this
    // helper, so a timeout is reported but the test goes on.
    static void Wait()
    {
        QElapsedTimer t;
        t.start();
        while (ShowFilesRunning > 0 && t.elapsed() < 30000)
            testsupport::WaitStep();
        ASSERT_EQ(ShowFilesRunning, 0);
    }
    // Lets the shown window lay out its lists and scroll bars (posted layout requests only).
    static void Settle()
    {
        // Each round handles events posted by the one before, such as layout requests that post
        // further ones.
        for (int i = 0; i < 10; ++i)
            QCoreApplication::processEvents();
    }
    // Reads column col of every row as display text.
    QStringList Column(TListModel *m, int col)
    {
        QStringList out;
        for (int i = 0; i < m->rowCount(); ++i)
            out << m->text(i, col);
        return out;
    }
    // Finds an option box by object name anywhere in the form; setChecked emits toggled only when
    // the state actually changes.
    void Check(const char *name, bool on)
    {
        auto *c = form->findChild<QCheckBox *>(QLatin1String(name));
        ASSERT_NE(c, nullptr) << name;
        c->setChecked(on);
    }
    Collection c;
    TMainForm *form = nullptr;
};

TEST_F(ListWindowTest, ArchiveViewListsTitlesAndTheFilesOfTheSelectedOne)
{
    AddTitle(QStringLiteral("Zelda"), SNES, true, {{"Zelda (E).sfc", 2097152, 1}, {"version.nfo", 10}});
    AddTitle(QStringLiteral("Alpha"), SNES, false, {{"a.sfc", 1536}}, "0");
    // Only Zelda has a picture file; the last column, headed P, shows Y for it.
    Collection::Write(AppDir + QStringLiteral("IMAGES/SNES/Zelda.jpg"), "jpg");
    Check("chkShowYear", true);
    form->btnSearch->click();
    Wait();
    TListModel *g = form->gamesModel;
    ASSERT_EQ(g->rowCount(), 2);
    EXPECT_EQ(form->grpGames->title(), QStringLiteral("Список игр: 2"));
    // Titles come sorted by name, so Alpha, added second, is first.
    EXPECT_EQ(Column(g, 0), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zelda")}));
    // With the year column on, year '0' shows as CANCEL and a NULL year as an empty cell.
    EXPECT_EQ(Column(g, 1), (QStringList{QStringLiteral("CANCEL"), QString()}));
    EXPECT_EQ(Column(g, g->columnCount() - 1), (QStringList{QString(), QStringLiteral("Y")}));
    EXPECT_EQ(g->headerData(g->columnCount() - 1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("P"));
    EXPECT_FALSE(g->row(0).rec.b);
    EXPECT_TRUE(g->row(1).rec.b);
    EXPECT_TRUE(form->btnSearch->isEnabled());

    // Selecting the row fills the file list at once, with no search: Zelda's files including
    // version.nfo, and Y on the favourite.
    form->lvGames->setCurrentIndex(g->index(1, 0));
    TListModel *fl = form->filesModel;
    EXPECT_EQ(Column(fl, 0), (QStringList{QStringLiteral("Zelda (E).sfc"), QStringLiteral("version.nfo")}));
    EXPECT_EQ(Column(fl, fl->columnCount() - 1), (QStringList{QStringLiteral("Y"), QString()}));
    EXPECT_EQ(fl->row(0).rec.id, g->row(1).rec.id);

    // Header clicks: ascending, then descending on the same column.
    emit form->lvGames->header()->sectionClicked(0);
    // The list is already ascending by name, so the first click keeps the order; the second
    // reverses it.
    EXPECT_EQ(Column(g, 0), (QStringList{QStringLiteral("Alpha"), QStringLiteral("Zelda")}));
    emit form->lvGames->header()->sectionClicked(0);
    EXPECT_EQ(Column(g, 0), (QStringList{QStringLiteral("Zelda"), QStringLiteral("Alpha")}));
}

TEST_F(ListWindowTest, FileViewWithSearchTermAndFilteredFileList)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario (U).sfc", 100}, {"Mario (Beta).sfc", 100}, {"readme.txt", 5}});
    AddTitle(QStringLiteral("Zelda"), SNES, true, {{"Zelda.sfc", 100}});
    form->rbFiles->click();
    Wait();
    // Switching the view starts a search by itself; the four rows are all three Mario files,
    // readme.txt included, and Zelda.sfc.
    EXPECT_EQ(form->gamesModel->rowCount(), 4);
    form->cbbSearch->setCurrentText(QStringLiteral("mario;zelda"));
    form->cbbSearch2->setCurrentText(QStringLiteral("beta"));
    form->btnSearch->click();
    Wait();
    EXPECT_EQ(Column(form->gamesModel, 0), (QStringList{QStringLiteral("Mario (U).sfc"), QStringLiteral("Zelda.sfc")}));
    // In file view the last column is headed Из; in archive view it is P.
    EXPECT_EQ(form->gamesModel->headerData(form->gamesModel->columnCount() - 1, Qt::Horizontal, Qt::DisplayRole),
              QStringLiteral("Из"));

    // Back in archive view, "Фильтровать архивы" applies the same terms to the file list.
    form->cbbSearch->setCurrentText(QStringLiteral("mario"));
    form->cbbSearch2->setCurrentText(QString());
    // With only 'mario' included, readme.txt is left out of Mario's files. The two that remain
    // come in name order, Beta first, and the file list fills without a test selection because the
    // build chooses the first row.
    form->chkFilterFiles->setChecked(true);
    form->rbArchive->click();
    Wait();
    ASSERT_EQ(form->gamesModel->rowCount(), 1);
    EXPECT_EQ(Column(form->filesModel, 0),
              (QStringList{QStringLiteral("Mario (Beta).sfc"), QStringLiteral("Mario (U).sfc")}));
}

TEST_F(ListWindowTest, BadSizeTextGivesAStatusMessageAndNoQuery)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    form->btnSearch->click();
    Wait();
    ASSERT_EQ(form->gamesModel->rowCount(), 1);
    form->edtSize->setText(QStringLiteral("12abc"));
    form->btnSearch->click();
    Wait();
    // The refusal shows only in the status bar: no message is recorded, the old rows stay, and the
    // search button is usable again.
    EXPECT_TRUE(c.messages.empty());
    EXPECT_TRUE(form->statusBar()->currentMessage().startsWith(QStringLiteral("Размер"))) << form->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form->gamesModel->rowCount(), 1);
    EXPECT_TRUE(form->btnSearch->isEnabled());

    // The next search that runs replaces the refusal.
    form->edtSize->setText(QStringLiteral(">1"));
    // '>1' is a valid size, so the search runs and its status text replaces the refusal.
    form->btnSearch->click();
    Wait();
    EXPECT_FALSE(form->statusBar()->currentMessage().startsWith(QStringLiteral("Размер")))
        << form->statusBar()->currentMessage().toStdString();
    EXPECT_EQ(form->gamesModel->rowCount(), 1);
}

TEST_F(ListWindowTest, OnlyAllSystemsListsNothingAndSaysWhichPlatformsToTick)
{
    // after a first sync: titles in the catalog, no platform ticked on "Платформы"
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    AddTitle(QStringLiteral("Sonic"), GEN, true, {{"Sonic.md", 100}});
    form->cbbPlatform->clear();
    // The box holds only All Systems and no platform is ticked, so the search lists nothing.
    AddPlatformEntry(form->cbbPlatform, QStringLiteral("All Systems"), 0);
    form->cbbPlatform->setCurrentIndex(0);
    form->resize(1600, 750);
    form->show();
    Settle();
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    Wait();
    EXPECT_EQ(form->gamesModel->rowCount(), 0);
    // The hint names only platforms that have titles in the catalog.
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Записи не найдены!\r\n"
                                                    "В «All Systems» входят только платформы, отмеченные на странице «Платформы».\r\n"
                                                    "Отметьте там платформы с играми: SNES, GEN"));
    EXPECT_TRUE(form->btnSearch->isEnabled());
    Settle();
    EXPECT_EQ(form->width(), 1600) << "the text fits the window";

    // the user follows it: the page, the box, the search again
    QTabBar *tabs = form->tpMain->tabBar();
    // Clicks the tab's centre, so the page change goes through the tab bar as a user's would.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(form->tpMain->indexOf(form->tsPlatforms)).center());
    ASSERT_EQ(form->tpMain->currentWidget(), form->tsPlatforms);
    auto *snes = form->tsPlatforms->findChild<QCheckBox *>(QStringLiteral("chkChooseSNES"));
    ASSERT_TRUE(snes && !snes->isChecked());
    // x = 8 lands on the check indicator at the box's left edge.
    QTest::mouseClick(snes, Qt::LeftButton, {}, QPoint(8, snes->height() / 2));
    ASSERT_TRUE(snes->isChecked());
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    Wait();
    EXPECT_EQ(Column(form->gamesModel, 0), QStringList{QStringLiteral("Mario")});

    // a search that finds nothing among the ticked platforms' titles is no reason to tick more
    form->cbbSearch->setCurrentText(QStringLiteral("zelda"));
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    Wait();
    EXPECT_EQ(form->gamesModel->rowCount(), 0);
    // SNES is ticked now, so an empty result gets the bare message without the hint.
    EXPECT_EQ(form->lblInfo->text(), QStringLiteral("Записи не найдены!"));

    // titles of every platform and none ticked: each is named, and the text still fits
    for (int id = 1; id <= PlatformCount; ++id)
        if (id != SNES && id != GEN)
            AddTitle(QStringLiteral("Game ") + SysCode(id), id, true, {{"g.bin", 10}});
    // Unticking SNES leaves every platform with titles and none ticked.
    QTest::mouseClick(snes, Qt::LeftButton, {}, QPoint(8, snes->height() / 2));
    ASSERT_FALSE(snes->isChecked());
    form->cbbSearch->setCurrentText(QString());
    QTest::mouseClick(form->btnSearch, Qt::LeftButton);
    Wait();
    Settle();
    // The pattern wants each code after a space or line break and before a comma or the end, so
    // NES is not found inside SNES.
    const QString text = form->lblInfo->text();
    for (int id = 1; id <= PlatformCount; ++id)
        EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("[ \n]") + SysCode(id) + QStringLiteral("(,|$)"))))
            << SysCode(id).toStdString();
    // The long list must wrap inside the label instead of widening the window.
    EXPECT_EQ(form->width(), 1600) << text.toStdString();
}

TEST_F(ListWindowTest, StopEndsTheRowLoopAndTheFinishingStepStillRuns)
{
    for (int i = 0; i < 50; ++i)
        AddTitle(QStringLiteral("Title %1").arg(i, 2, 10, QLatin1Char('0')), SNES, true, {{"t.sfc", 10}});
    // Stop pressed before the first row is handed over: the build refills the year list after
    // it has cleared the flag.
    auto stop = QObject::connect(form->cbbYear, &QComboBox::currentIndexChanged, [] { StopFlag = true; });
    form->btnSearch->click();
    // Disconnected right after the click, so the next search runs to the end.
    QObject::disconnect(stop);
    Wait();
    // The title takes the row count reported at the start, so it reads 50 although the stop left
    // the list empty.
    EXPECT_EQ(form->grpGames->title(), QStringLiteral("Список игр: 50"));
    EXPECT_EQ(form->gamesModel->rowCount(), 0);
    EXPECT_TRUE(form->btnSearch->isEnabled());
    // A new search clears the stop and lists all 50. Two-digit padding keeps Title 00 first and
    // Title 49 last.
    form->btnSearch->click();
    Wait();
    EXPECT_EQ(form->gamesModel->rowCount(), 50);
    EXPECT_EQ(Column(form->gamesModel, 0).first(), QStringLiteral("Title 00"));
    EXPECT_EQ(Column(form->gamesModel, 0).last(), QStringLiteral("Title 49"));
}

TEST_F(ListWindowTest, CatalogRowsOfOneGameBecomeANodeWithAChild)
{
    for (auto [name, region] : {std::pair{"Game (U)", "US"}, std::pair{"Game (J)", "JP"}})
        LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform)VALUES(?,'Game',?,?)"),
                        {QString::fromUtf8(name), QString::fromUtf8(region), SNES});
    // 'Other' has its own cname, so it stays a top-level row.
    LocalDB.ExecSQL(QStringLiteral("INSERT INTO cat_temp(name,cname,region,platform)VALUES('Other','Other','EU',?)"), {SNES});
    form->rbCat->click();
    Wait();
    TCatModel *m = form->catModel;
    // Two top-level rows: the two 'Game' rows share one node, with Game (U) on top and Game (J) as
    // its child.
    ASSERT_EQ(m->rowCount(), 2);
    EXPECT_EQ(m->index(0, 0).data().toString(), QStringLiteral("Game (U)"));
    ASSERT_EQ(m->rowCount(m->index(0, 0)), 1);
    EXPECT_EQ(m->index(0, 0, m->index(0, 0)).data().toString(), QStringLiteral("Game (J)"));
    EXPECT_EQ(m->index(1, 0).data().toString(), QStringLiteral("Other"));
}

TEST_F(ListWindowTest, SearchLogKeepsEachTermOncePerBoxAndPlatform)
{
    Check("chkLogSearch", true);
    auto search = [&](const char *inc, const char *exc) {
        form->cbbSearch->setCurrentText(QString::fromUtf8(inc));
        form->cbbSearch2->setCurrentText(QString::fromUtf8(exc));
        form->btnSearch->click();
        Wait();
    };
    search("Mario", "");
    search("Mario", "");
    search("mario", "beta");
    // 'Mario' twice and then 'mario' left one include row with the first spelling, and the exclude
    // 'beta' has type 0; all rows are under platform 2.
    EXPECT_EQ(Collection::Column(QStringLiteral("SELECT txt || ':' || type || ':' || platform FROM search_log")),
              (QStringList{QStringLiteral("Mario:1:2"), QStringLiteral("beta:0:2")}));

    Check("chkLogSearchSep", true);
    form->cbbPlatform->setCurrentIndex(2);
    // With the separate option on, 'mario' is logged again under GEN even though SNES has it, so
    // platform 6 gets two rows.
    search("mario", "");
    search("Sonic", "");
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM search_log WHERE platform = 6")), 2);

    // Each platform's lists show its own terms, newest first; exclude terms only in the exclude box.
    form->cbbPlatform->setCurrentIndex(1);
    // ShowLogSearch refills both boxes with the selected platform's terms only.
    form->ShowLogSearch();
    auto items = [](QComboBox *b) {
        QStringList l;
        for (int i = 0; i < b->count(); ++i)
            l << b->itemText(i);
        return l;
    };
    EXPECT_EQ(items(form->cbbSearch), QStringList{QStringLiteral("Mario")});
    EXPECT_EQ(items(form->cbbSearch2), QStringList{QStringLiteral("beta")});
    form->cbbPlatform->setCurrentIndex(2);
    form->ShowLogSearch();
    // Newest first: Sonic was searched after mario.
    EXPECT_EQ(items(form->cbbSearch), (QStringList{QStringLiteral("Sonic"), QStringLiteral("mario")}));
    EXPECT_TRUE(items(form->cbbSearch2).isEmpty());

    // Clearing empties the table and the boxes and reports it in a message.
    form->btnCleanSearchClick();
    EXPECT_EQ(Collection::Count(QStringLiteral("SELECT COUNT(*) FROM search_log")), 0);
    EXPECT_EQ(form->cbbSearch->count(), 0);
    ASSERT_FALSE(c.messages.empty());
    EXPECT_EQ(c.messages.back().text, QStringLiteral("Журнал поиска очищен"));
}

TEST_F(ListWindowTest, SizeBoxTakesDigitsAndSignsAndEnterSearches)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    form->show();
    form->edtSize->setFocus();
    // Typed key by key: letters are refused while digits and the signs < and > are kept, giving
    // '<10>'.
    for (const char ch : QByteArray("a<1x0Z>")) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(QLatin1Char(ch)));
        QCoreApplication::sendEvent(form->edtSize, &press);
    }
    EXPECT_EQ(form->edtSize->text(), QStringLiteral("<10>"));
    form->edtSize->setText(QStringLiteral("<1000"));
    // Enter in the size box starts a search; the 100 bytes of Mario.sfc pass '<1000' in any unit.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(form->edtSize, &enter);
    Wait();
    EXPECT_EQ(form->gamesModel->rowCount(), 1);
}

TEST_F(ListWindowTest, AllSystemsPickWithBothOptionsLeavesTheList)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    AddTitle(QStringLiteral("Sonic"), GEN, true, {{"Sonic.md", 100}});
    form->btnSearch->click();
    Wait();
    ASSERT_EQ(form->gamesModel->rowCount(), 1);
    form->chkShowOnSel->setChecked(true);
    Check("chkNoShowAllSystems", true);
    form->cbbPlatform->setCurrentIndex(0);
    // With chkShowOnSel on, picking a platform starts a search; with chkNoShowAllSystems on as
    // well, picking All Systems leaves the SNES list as it was.
    form->cbbPlatformSelect();
    Wait();
    EXPECT_EQ(Column(form->gamesModel, 0), QStringList{QStringLiteral("Mario")});
    Check("chkNoShowAllSystems", false);
    // Without chkNoShowAllSystems the same pick lists the titles of both platforms.
    form->cbbPlatformSelect();
    Wait();
    EXPECT_EQ(Column(form->gamesModel, 0), (QStringList{QStringLiteral("Mario"), QStringLiteral("Sonic")}));
}

TEST_F(ListWindowTest, RowThatCannotBeBuiltIsSkippedAndTheListGoesOn)
{
    AddTitle(QStringLiteral("Alpha"), SNES, true, {{"a.sfc", 100}});
    AddTitle(QStringLiteral("Bad"), SNES, true, {{"b.sfc", 100}});
    AddTitle(QStringLiteral("Zeta"), SNES, true, {{"z.sfc", 100}, {"z2.sfc", 100}});
    // A size that is not an integer cannot become a row: 'x12' breaks the title Bad, and 'y34'
    // breaks the files b.sfc and z2.sfc.
    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET size = 'x12' WHERE name = 'Bad'"));
    GamesDB.ExecSQL(QStringLiteral("UPDATE games SET size = 'y34' WHERE name IN ('b.sfc', 'z2.sfc')"));
    struct Case {
        QRadioButton *view;
        QStringList names;
    };
    for (const Case &k : {Case{form->rbArchive, {QStringLiteral("Alpha"), QStringLiteral("Zeta")}},
                          Case{form->rbFiles, {QStringLiteral("a.sfc"), QStringLiteral("z.sfc")}}}) {
        SCOPED_TRACE(k.view->objectName().toStdString());
        c.messages.clear();
        k.view->click();
        Wait();
        EXPECT_EQ(Column(form->gamesModel, 0), k.names);
        // Archive view meets one bad title and file view two bad files, each reported once by the
        // build.
        ASSERT_EQ(c.messages.size(), k.view == form->rbArchive ? 1u : 2u);
        for (const fixtures::Message &m : c.messages)
            EXPECT_TRUE(m.text.contains(QStringLiteral("] TShowFiles.Body: Размер «"))) << m.text.toStdString();
        // A skipped row does not end the build, so the button is enabled again afterwards.
        EXPECT_TRUE(form->btnSearch->isEnabled());
    }
    // The file list of a title skips its bad file too.
    form->rbArchive->click();
    Wait();
    // Messages from the archive build are cleared, so only the selection's report is counted.
    c.messages.clear();
    // Row 1 is Zeta: Bad was skipped, leaving Alpha and Zeta.
    form->lvGames->setCurrentIndex(form->gamesModel->index(1, 0));
    EXPECT_EQ(Column(form->filesModel, 0), QStringList{QStringLiteral("z.sfc")});
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_TRUE(c.messages[0].text.contains(QStringLiteral("] lvGamesSelectItem: Размер «y34» не является целым числом")))
        << c.messages[0].text.toStdString();
}

TEST_F(ListWindowTest, NesMarksFollowTheRowsMapperAndTheMenuTheRowsFavouriteMark)
{
    // Mapper 0 is one the cartridge plays, 6 one it does not.
    AddTitle(QStringLiteral("Plays"), NES, true, {{"plays.nes", 40976, 1, "0|32|8|"}});
    AddTitle(QStringLiteral("Fails"), NES, true, {{"fails.nes", 40976, 0, "6|32|8|"}});
    AddTitle(QStringLiteral("Other"), SNES, true, {{"other.sfc", 100, 1}});
    AddPlatformEntry(form->cbbPlatform, SysName(NES), NES);
    // chkN8HL turns on the foreground mark checked below.
    Check("chkN8HL", true);
    auto *menu = form->findChild<QMenu *>(QStringLiteral("pmGames"));
    QAction *fav = nullptr;
    // The favourite action is found by object name among the menu's actions.
    for (QAction *a : menu->findChildren<QAction *>())
        if (a->objectName() == QLatin1String("mnuFav"))
            fav = a;
    ASSERT_NE(fav, nullptr);

    struct Case {
        QRadioButton *view;
        int platform; // 0: All Systems
        int mapperCell; // -1: not shown
    };
    for (const Case &k : {Case{form->rbFiles, 0, -1}, Case{form->rbFiles, NES, 1}, Case{form->rbFav, 0, -1},
                          Case{form->rbFav, NES, 1}}) {
        SCOPED_TRACE(k.view->objectName().toStdString() + " platform " + std::to_string(k.platform));
        // NES was added last, so it is the box's last entry; 0 is All Systems.
        form->cbbPlatform->setCurrentIndex(k.platform == 0 ? 0 : form->cbbPlatform->count() - 1);
        k.view->click();
        Wait();
        TListModel *g = form->gamesModel;
        for (int r = 0; r < g->rowCount(); ++r) {
            const QString name = g->text(r, 0);
            SCOPED_TRACE(name.toStdString());
            const bool marked = g->data(g->index(r, 0), Qt::ForegroundRole).isValid();
            EXPECT_EQ(marked, name == QLatin1String("fails.nes"));
            // In NES view column 1 holds the mapper text, which starts with '['.
            if (k.mapperCell >= 0 && g->row(r).platform == NES) {
                EXPECT_TRUE(g->text(r, k.mapperCell).startsWith(QLatin1Char('['))) << g->text(r, k.mapperCell).toStdString();
            }
            // The game menu offers to add only what is not a favourite yet.
            form->lvGames->setCurrentIndex(g->index(r, 0));
            // Opening the menu updates the favourite action's text for the current row; the menu
            // is then hidden at once.
            form->pmGamesPopup(form->lvGames, QPoint(1, 1));
            menu->hide();
            // plays.nes and other.sfc have fav 1; fails.nes does not.
            const bool isFav = name != QLatin1String("fails.nes");
            EXPECT_EQ(fav->text(), isFav ? QStringLiteral("Удалить из избранного") : QStringLiteral("Добавить в избранное"));
        }
        // Files view: three rows under All Systems and two under NES. Favourites: plays.nes and
        // other.sfc, or only plays.nes under NES.
        EXPECT_EQ(g->rowCount(), k.view == form->rbFav ? (k.platform == 0 ? 2 : 1) : (k.platform == 0 ? 3 : 2));
    }
}

TEST_F(ListWindowTest, SwitchingSearchLogOptionsOrProfilesMakesNoNewCompleters)
{
    QDir().mkpath(AppDir + QStringLiteral("CFG"));
    for (const char *profile : {"Default", "Work"}) {
        // Both profiles log searches with autocomplete on; only Default also has chkLogSearchADD
        // set.
        IniFile ini(ProfileFileName(AppDir, QString::fromLatin1(profile)));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkLogSearch"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkLogSearchADD"),
                        QString::fromLatin1(profile[0] == 'D' ? "1" : "0"));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkLogSearchAC"), QStringLiteral("1"));
    }
    form->cbbProfile->addItems({QStringLiteral("Default"), QStringLiteral("Work")});
    form->cbbProfile->setCurrentIndex(0);
    OpenSettingsFile(AppDir, QStringLiteral("Default"));
    // Reading Default's profile sets ParamsLoaded and gives the starting completer count.
    form->ReadParams(*SettingsFile, AppDir);
    ASSERT_TRUE(ParamsLoaded);
    auto completers = [&] { return form->findChildren<QCompleter *>().size(); };
    const qsizetype first = completers();
    // Four rounds alternate the two options, turn logging off and on, and switch to Work and back,
    // each switch sent as activated, the way a user pick would be.
    for (int i = 0; i < 4; ++i) {
        Check("chkLogSearchAC", i % 2 == 1);
        Check("chkLogSearchADD", i % 2 == 1);
        Check("chkLogSearch", false);
        Check("chkLogSearch", true);
        for (int profile : {1, 0}) {
            form->cbbProfile->setCurrentIndex(profile);
            emit form->cbbProfile->activated(profile);
        }
    }
    // The completer count must match the first load's, and after the last switch to Default
    // cbbSearch has a popup completer.
    EXPECT_EQ(completers(), first);
    ASSERT_NE(form->cbbSearch->completer(), nullptr);
    EXPECT_EQ(form->cbbSearch->completer()->completionMode(), QCompleter::PopupCompletion);
}

TEST_F(ListWindowTest, EnterInEitherSearchBoxSearchesAndIsConsumed)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    AddTitle(QStringLiteral("Zelda"), SNES, true, {{"Zelda.sfc", 100}});
    form->show();
    for (const bool logged : {false, true}) {
        Check("chkLogSearch", logged);
        Check("chkLogSearchADD", true);
        // Applies the logging options before Enter is sent, so both boxes match the chosen logging
        // state.
        form->ApplySearchLogOption();
        for (QComboBox *box : {form->cbbSearch, form->cbbSearch2}) {
            SCOPED_TRACE(box->objectName().toStdString() + (logged ? " logged" : ""));
            form->cbbSearch->setCurrentText(QString());
            form->cbbSearch2->setCurrentText(QString());
            // 'zelda' as the include term lists Zelda; as the exclude term it leaves Mario.
            box->setCurrentText(QStringLiteral("zelda"));
            int returns = 0;
            const auto c = QObject::connect(box->lineEdit(), &QLineEdit::returnPressed, [&] { ++returns; });
            // The box itself holds the focus (its edit line is only its proxy) and gets the key.
            QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
            QCoreApplication::sendEvent(box, &enter);
            Wait();
            QObject::disconnect(c);
            EXPECT_EQ(Column(form->gamesModel, 0),
                      QStringList{box == form->cbbSearch ? QStringLiteral("Zelda") : QStringLiteral("Mario")});
            // The edit line never emits returnPressed: the box consumes Enter before its edit line
            // sees it.
            EXPECT_EQ(returns, 0);
        }
    }
}

TEST_F(ListWindowTest, MarkOptionsRepaintTheListAtOnce)
{
    AddTitle(QStringLiteral("Folder"), SNES, false, {{"f.sfc", 100}});
    AddTitle(QStringLiteral("Packed"), SNES, true, {{"p.sfc", 100}});
    AddTitle(QStringLiteral("Fails"), NES, true, {{"fails.nes", 40976, 0, "6|32|8|"}});
    AddPlatformEntry(form->cbbPlatform, SysName(NES), NES);
    // Option switches are written to the profile once it is loaded.
    QDir().mkpath(AppDir + QStringLiteral("CFG"));
    OpenSettingsFile(AppDir, QStringLiteral("Default"));
    // Set by hand, so option switches are written to the profile just opened.
    ParamsLoaded = true;
    struct Case {
        const char *option;
        int role;
        QRadioButton *view;
        int platformIndex;
        const char *row;
    };
    // Each case gives an option, the data role it sets, the view and platform entry, and the row
    // it marks: the unpacked title for the two unpacked marks, and fails.nes for the NES mark.
    const Case cases[] = {
        {"chkMarkUncompressBold", Qt::FontRole, form->rbArchive, 1, "Folder"},
        {"chkMarkUncompressColor", Qt::ForegroundRole, form->rbArchive, 1, "Folder"},
        {"chkN8HL", Qt::ForegroundRole, form->rbFiles, 3, "fails.nes"},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.option);
        // All marks go off first, so each case starts from a plain row.
        for (const char *off : {"chkMarkUncompressBold", "chkMarkUncompressColor", "chkN8HL"})
            Check(off, false);
        form->cbbPlatform->setCurrentIndex(k.platformIndex);
        k.view->click();
        Wait();
        TListModel *g = form->gamesModel;
        const int row = int(Column(g, 0).indexOf(QString::fromUtf8(k.row)));
        ASSERT_GE(row, 0);
        EXPECT_FALSE(g->data(g->index(row, 0), k.role).isValid());
        Check(k.option, true);
        // The role changes on the toggle alone, with no new search.
        EXPECT_TRUE(g->data(g->index(row, 0), k.role).isValid());
        Check(k.option, false);
        EXPECT_FALSE(g->data(g->index(row, 0), k.role).isValid());
    }
}

TEST_F(ListWindowTest, ProfileSwitchShowsTheNewProfilesLists)
{
    AddTitle(QStringLiteral("Mario"), SNES, true, {{"Mario.sfc", 100}});
    // Platforms come into the selector from the profile only.
    form->cbbPlatform->clear();
    // Only All Systems is in the box; the platforms come from the loaded profile.
    AddPlatformEntry(form->cbbPlatform, QStringLiteral("All Systems"), 0);
    QDir().mkpath(AppDir + QStringLiteral("CFG"));
    {
        IniFile ini(ProfileFileName(AppDir, QStringLiteral("Default")));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkShowOnStart"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkChooseSNES"), QStringLiteral("1"));
    }
    // A new profile with no platform ticked, showing its list at start or not: nothing to show.
    for (const char *showOnStart : {"0", "1"}) {
        SCOPED_TRACE(showOnStart);
        // The New profile is rewritten each round, once without and once with chkShowOnStart.
        IniFile(ProfileFileName(AppDir, QStringLiteral("New"))).WriteString(
            QStringLiteral("settings"), QStringLiteral("chkShowOnStart"), QString::fromLatin1(showOnStart));
        form->cbbProfile->clear();
        form->cbbProfile->addItems({QStringLiteral("Default"), QStringLiteral("New")});
        form->cbbProfile->setCurrentIndex(0);
        // Default shows its list at start and has SNES ticked, so activating it lists Mario.
        emit form->cbbProfile->activated(0);
        Wait();
        ASSERT_EQ(Column(form->gamesModel, 0), QStringList{QStringLiteral("Mario")});
        form->cbbProfile->setCurrentIndex(1);
        emit form->cbbProfile->activated(1);
        Wait();
        // New ticks no platform, so both lists end empty whatever chkShowOnStart says.
        EXPECT_EQ(form->gamesModel->rowCount(), 0);
        EXPECT_EQ(form->filesModel->rowCount(), 0);
    }
}

TEST_F(ListWindowTest, NameColumnsTakeTheirWidthAtStartAndFollowTheList)
{
    AddTitle(QStringLiteral("Bomberman"), SNES, true, {{"Bomberman (U).sfc", 100}});
    form->cbbPlatform->clear();
    AddPlatformEntry(form->cbbPlatform, QStringLiteral("All Systems"), 0);
    QDir().mkpath(AppDir + QStringLiteral("CFG"));
    {
        IniFile ini(ProfileFileName(AppDir, QStringLiteral("Default")));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkShowOnStart"), QStringLiteral("1"));
        ini.WriteString(QStringLiteral("settings"), QStringLiteral("chkChooseSNES"), QStringLiteral("1"));
    }
    // As at start: the settings fill both lists before the window is shown.
    OpenSettingsFile(AppDir, QStringLiteral("Default"));
    // Reading the profile starts the build that fills both lists before the form is shown; the
    // file list follows the first row, which the build chooses.
    form->ReadParams(*SettingsFile, AppDir);
    Wait();
    ASSERT_EQ(Column(form->gamesModel, 0), QStringList{QStringLiteral("Bomberman")});
    ASSERT_EQ(Column(form->filesModel, 0), QStringList{QStringLiteral("Bomberman (U).sfc")});
    form->show();
    Settle();
    // Year, publisher and byte counts hidden: the game list's name takes W - 126, the file list's W - 75 - 52.
    for (const QSize size : {QSize(), QSize(1000, 700), QSize(1500, 800)}) {
        SCOPED_TRACE(size.width());
        // An invalid QSize checks the size the form had when it was shown; the other two resize
        // first.
        if (size.isValid()) {
            form->resize(size);
            Settle();
        }
        EXPECT_EQ(form->lvGames->columnWidth(0), form->lvGames->width() - 126);
        EXPECT_EQ(form->lvFiles->columnWidth(0), form->lvFiles->width() - 75 - 52);
    }
}

TEST_F(ListWindowTest, SizeColumnsFitTheirWidestTextAndAllColumnsFitTheList)
{
    // The widest size text is on an unpacked title's file, drawn bold in the file view.
    AddTitle(QStringLiteral("Folder"), SNES, false, {{"folder.sfc", 1099511627776LL}});
    // 1099511627776 is 2^40 bytes on an unpacked title; Packed holds two files, so its file list
    // has more than one row.
    AddTitle(QStringLiteral("Packed"), SNES, true, {{"packed.sfc", 262160}, {"big.sfc", 1099511627775LL}});
    Check("chkSize", true);
    Check("chkMarkUncompressBold", true);
    form->show();
    struct Case {
        QRadioButton *view;
        QTreeView *list;
        TListModel *model;
    };
    for (const Case &k : {Case{form->rbFiles, form->lvGames, form->gamesModel},
                          Case{form->rbArchive, form->lvGames, form->gamesModel},
                          Case{form->rbArchive, form->lvFiles, form->filesModel}}) {
        SCOPED_TRACE(k.view->objectName().toStdString() + " " + k.list->objectName().toStdString());
        k.view->click();
        Wait();
        if (k.list == form->lvFiles)
            form->lvGames->setCurrentIndex(form->gamesModel->index(1, 0));
        Settle();
        TListModel *m = k.model;
        ASSERT_GT(m->rowCount(), 1);
        int size = -1;
        for (int i = 0; i < m->columnCount(); ++i)
            if (m->headerData(i, Qt::Horizontal, Qt::DisplayRole).toString() == QStringLiteral("Размер"))
                size = i;
        ASSERT_GE(size, 0);
        int widest = 0;
        for (int r = 0; r < m->rowCount(); ++r) {
            // Bold rows are measured with a bold font, as the list draws them.
            QFont font = k.list->font();
            if (m->data(m->index(r, 0), Qt::FontRole).isValid())
                font.setBold(true);
            widest = qMax(widest, QFontMetrics(font).horizontalAdvance(m->text(r, size)));
        }
        EXPECT_GE(k.list->columnWidth(size), widest);
        QHeaderView *h = k.list->header();
        const int last = m->columnCount() - 1;
        // The last column ends inside the viewport, so the list needs no horizontal scroll bar.
        EXPECT_LE(h->sectionViewportPosition(last) + h->sectionSize(last), k.list->viewport()->width());
        EXPECT_FALSE(k.list->horizontalScrollBar()->isVisible());
    }
}

} // namespace
