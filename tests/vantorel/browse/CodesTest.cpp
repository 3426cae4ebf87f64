// The codes page: the page text, the tree's levels and lazy children, what a selected node
// shows, search, links, and cheat files imported into the code tables.
#include "../sync/CollectionFixture.h"
#include "browse/Codes.h"
#include "frmMain.h"
#include "metadata/CheatImport.h"
#include "shell/Browser.h"
#include "shell/Dialogs.h"
#include "shell/Platforms.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QTreeView>
#include <gtest/gtest.h>

using fixtures::Collection;

namespace {
// Converts to std::string so gtest failure messages print the text readably.
std::string S(const QString &s) { return s.toStdString(); }

// Builds a fresh main form for each test and gives it two platforms. Tests pick a list type and a
// platform, then walk the codes tree through its model the way the view would.
class CodesPageTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        form = new TMainForm;
        // Code that reaches the form through the global MainForm finds this instance. TearDown
        // clears the global before deleting, so nothing is left pointing at a freed form.
        MainForm = form;
        for (int id : {1, 2})
            AddPlatformEntry(form->cbbGGPlatform, SysName(id), id);
        // Starts with no platform chosen, so pressing search before Pick reaches the
        // choose-a-system message.
        form->cbbGGPlatform->setCurrentIndex(-1);
        tree = form->findChild<QTreeView *>(QStringLiteral("tvGGList"));
        wb = form->findChild<QTextBrowser *>(QStringLiteral("wbGG"));
    }
    void TearDown() override
    {
        MainForm = nullptr;
        delete form;
    }
    // Sets the type combo, then the platform, then presses search. setCurrentIndex does not emit
    // activated, so text already typed into the search box survives, unlike a pick by the user.
    void Pick(int platform, int type)
    {
        form->findChild<QComboBox *>(QStringLiteral("cbbGGType"))->setCurrentIndex(type);
        form->cbbGGPlatform->setCurrentIndex(form->cbbGGPlatform->findData(platform));
        form->findChild<QPushButton *>(QStringLiteral("btnGGSearch"))->click();
    }
    // What the view does on expanding a node: children load then.
    void Expand(const QModelIndex &i)
    {
        // Skips the root and nodes whose children are already fetched, so calling it twice on the
        // same node is harmless.
        if (i.isValid() && tree->model()->canFetchMore(i))
            tree->model()->fetchMore(i);
    }
    QStringList Children(const QModelIndex &parent = QModelIndex())
    {
        QAbstractItemModel *m = tree->model();
        Expand(parent);
        QStringList out;
        for (int i = 0; i < m->rowCount(parent); ++i)
            out << m->index(i, 0, parent).data().toString();
        return out;
    }
    // Follows a row path from the root and fetches each parent first; At({0, 1}) is the second
    // child of the first top-level row.
    QModelIndex At(std::initializer_list<int> path)
    {
        QModelIndex i;
        for (int r : path) {
            Expand(i);
            i = tree->model()->index(r, 0, i);
        }
        return i;
    }
    // Writes a game row straight into gg_list with an empty crc, which is why the detail view in
    // the first tree test shows no CRC line.
    static void AddList(int id, const char *name, int platform, const char *region, const char *serial = "")
    {
        SecretsDB.ExecSQL(QStringLiteral("INSERT INTO gg_list(id,name,platform,region,serial,crc)VALUES(?,?,?,?,?,'')"),
                          {id, QString::fromUtf8(name), platform, QString::fromUtf8(region), QString::fromUtf8(serial)});
    }
    // Adds one code under the gg_list row whose id is idGG. The hacker column is always 'H', so
    // the detail view shows HACKER: H.
    static void AddCode(int id, int idGG, int platform, const char *name, const char *format, const char *code,
                        const char *info = "")
    {
        SecretsDB.ExecSQL(
            QStringLiteral("INSERT INTO gg_code(id,id_gg,platform,name,format,hacker,info,code)VALUES(?,?,?,?,?,'H',?,?)"),
            {id, idGG, platform, QString::fromUtf8(name), QString::fromUtf8(format), QString::fromUtf8(info),
             QString::fromUtf8(code)});
    }
    // Its messages list records the message boxes the form raises; NoPlatformAsksForOne and the
    // folder import test read it.
    Collection c;
    TMainForm *form = nullptr;
    QTreeView *tree = nullptr;
    QTextBrowser *wb = nullptr;
};
} // namespace

// CodesPage wraps a body in an HTML head whose stylesheet path starts with the second argument. It
// gives the table the framing attributes and turns written references back into markup. An empty
// body gives an empty page, not an empty template.
TEST(CodesPageText, TemplateTableStyleAndDecodingOrder)
{
    const QString page = CodesPage(QStringLiteral("<table><tr><td>&amp;lt;i&amp;gt;</td></tr></table>&lt;b&gt;"),
                                   QStringLiteral("/app/"));
    EXPECT_TRUE(page.startsWith(QStringLiteral(
        "<HTML><HEAD><meta http-equiv=\"Content-Type\" content=\"text/html;charset=UTF-8\"><link rel=\"stylesheet\" "
        "type=\"text/css\" href=\"/app/style.css\"></HEAD><BODY><table class=\"table\" align=\"center\" "
        "bordercolor=\"WHITE\" border=\"1\" cellspacing=\"1\" width=\"100%\">")))
        << S(page);
    // "&amp;" goes first, so a doubly written reference ends as markup too
    EXPECT_TRUE(page.endsWith(QStringLiteral("<td><i></td></tr></table><b></BODY></HTML>"))) << S(page);
    EXPECT_EQ(CodesPage(QString(), QStringLiteral("/app/")), QString());
}

// Type 0 builds a four-level tree: game name, region, format, code. Names are distinct and sorted
// per platform, so the two Contra rows merge into one and platform 2's row stays out.
TEST_F(CodesPageTest, RegionsFormatsAndCodesWithAllOnlyForSeveralFormats)
{
    AddList(10, "Contra", 1, "USA", "NES-CO");
    AddList(11, "Contra", 1, "Japan");
    AddList(12, "Zelda", 1, "Europe");
    AddList(13, "Other Platform", 2, "USA");
    AddCode(100, 10, 1, "Lives", "Game Genie", "AAAA*BBBB", "first*second");
    AddCode(101, 10, 1, "Ammo", "Game Genie", "CCCC");
    AddCode(102, 11, 1, "Jump", "Game Genie", "DDDD");
    AddCode(103, 11, 1, "Speed", "PAR", "0000-01");
    Pick(1, 0);
    EXPECT_EQ(Children(), (QStringList{"Contra", "Zelda"}));
    // Contra's regions sort alphabetically, so Japan is row 0 and USA is row 1; the later paths
    // rely on that.
    EXPECT_EQ(Children(At({0})), (QStringList{"Japan", "USA"}));
    EXPECT_EQ(Children(At({0, 1})), (QStringList{"Game Genie"})); // one format: no "Все"
    // Japan has two formats, so an all-formats node comes first and lists both Jump and Speed; the
    // formats follow in sorted order.
    EXPECT_EQ(Children(At({0, 0})), (QStringList{"Все", "Game Genie", "PAR"}));
    EXPECT_EQ(Children(At({0, 0, 0})), (QStringList{"Jump", "Speed"}));
    EXPECT_EQ(Children(At({0, 0, 2})), (QStringList{"Speed"}));
    EXPECT_EQ(Children(At({0, 1, 0})), (QStringList{"Ammo", "Lives"}));
    EXPECT_EQ(Children(At({1, 0})), QStringList{}); // a region without codes ends up empty
    // Once fetched, an empty region also reports no children, so the view draws no expand arrow
    // for it.
    EXPECT_FALSE(tree->model()->hasChildren(At({1, 0})));
    // Region, format and code rows each get their own foreground colour.
    EXPECT_EQ(At({0, 0}).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x80, 0x80));
    EXPECT_EQ(At({0, 0, 1}).data(Qt::ForegroundRole).value<QColor>(), QColor(0x80, 0x00, 0x00));
    EXPECT_EQ(At({0, 1, 0, 1}).data(Qt::ForegroundRole).value<QColor>(), QColor(0x00, 0x00, 0x80));

    tree->setCurrentIndex(At({0, 1, 0, 1})); // Lives: "*" separates the lines of code and note
    const QString shown = wb->toPlainText();
    // SERIAL comes from the game's gg_list row (NES-CO on id 10). The CODE and NOTE labels are
    // each followed by a line break before their lines.
    EXPECT_TRUE(shown.contains(QStringLiteral("FORMAT: Game Genie\nSERIAL: NES-CO\nHACKER: H\nCODE: \nAAAA\nBBBB\nNOTE: first\nsecond")))
        << S(shown);
    // No CRC line appears because AddList stores an empty crc.
    EXPECT_FALSE(shown.contains(QStringLiteral("CRC:")));
    tree->setCurrentIndex(At({0, 0})); // a region shows nothing new
    EXPECT_EQ(wb->toPlainText(), shown);
}

// Type 1 lists secrets as a flat list filtered by the search text. The text matches as one phrase,
// ignoring case: 'Super Mario Kart' matches, while 'Kart Mario' and 'Mario Tennis' do not.
TEST_F(CodesPageTest, SecretsSearchMarkupAndLinks)
{
    for (const char *name : {"Mario Kart 64", "Super Mario Kart", "Mario Tennis", "Kart Mario"})
        SecretsDB.ExecSQL(QStringLiteral("INSERT INTO secrets(name,platform,text)VALUES(?,1,?)"),
                          {QString::fromUtf8(name), QStringLiteral("&lt;b&gt;Bold&lt;/b&gt; <a href=\"http://127.0.0.1/x\">link</a>")});
    form->findChild<QLineEdit *>(QStringLiteral("edtGGSearch"))->setText(QStringLiteral("mario kart"));
    Pick(1, 1);
    EXPECT_EQ(Children(), (QStringList{"Mario Kart 64", "Super Mario Kart"}));
    // A flat list draws no root decoration.
    EXPECT_FALSE(tree->rootIsDecorated());
    // the first title is selected and shown; the written references became markup
    EXPECT_EQ(tree->currentIndex().row(), 0);
    EXPECT_TRUE(wb->toPlainText().startsWith(QStringLiteral("Bold link"))) << S(wb->toPlainText());
    // Either weight counts as bold, because the rendered HTML may write it as 700 or as 600.
    EXPECT_TRUE(wb->toHtml().contains(QStringLiteral("font-weight:700")) || wb->toHtml().contains(QStringLiteral("font-weight:600")));

    QList<QUrl> opened;
    // The opener is swapped for a recorder and restored straight after the click, so no link opens
    // for real.
    const UrlOpener old = SetUrlOpener([&opened](const QUrl &u) { opened << u; return true; });
    emit wb->anchorClicked(QUrl(QStringLiteral("http://127.0.0.1/x")));
    SetUrlOpener(old);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("http://127.0.0.1/x"))});
    // An empty source shows that the browser kept its content instead of following the link.
    EXPECT_TRUE(wb->source().isEmpty()); // never navigated

    // picking a platform empties the search box; the type switch refills
    form->cbbGGPlatform->setCurrentIndex(form->cbbGGPlatform->findData(1));
    // Only activated, the signal a user pick emits, clears the search box, so it is emitted by
    // hand; all four titles then come back.
    emit form->cbbGGPlatform->activated(form->cbbGGPlatform->currentIndex());
    EXPECT_EQ(Children().size(), 4);
}

// SetUp leaves no platform selected, so pressing search raises exactly one information message box
// instead of building a tree.
TEST_F(CodesPageTest, NoPlatformAsksForOne)
{
    form->findChild<QPushButton *>(QStringLiteral("btnGGSearch"))->click();
    ASSERT_EQ(c.messages.size(), 1u);
    EXPECT_EQ(c.messages[0].text, QStringLiteral("Выберите систему"));
    EXPECT_EQ(c.messages[0].caption, QStringLiteral("Коды и секреты"));
    EXPECT_EQ(c.messages[0].flags, int(MB_ICONINFORMATION));
}

// Entries are gathered by index and returned in index order, not file order. The 'cheats' count
// does not limit them: index 3 is kept although the file says 3. An entry with a description but
// no code (index 2) is dropped. A '+' between codes becomes '*', the separator the detail view
// splits on. A missing description becomes 'Cheat' plus index + 1.
TEST(CheatFile, ParsesQuotedValuesIndexOrderAndJoinedCodes)
{
    const QVector<TCheat> got = ParseCheatFile(QStringLiteral(
        "cheats = 3\r\n\r\ncheat1_desc = \"Ammo\"\r\ncheat1_code = \"AAAA+BBBB\"\r\ncheat0_desc = \"Lives \\\"9\\\"\"\n"
        "cheat0_code = \"CCCC\"\ncheat0_enable = false\ncheat2_desc = \"No code\"\ncheat3_code = \"DDDD\"\n"));
    ASSERT_EQ(got.size(), 3);
    // Escaped quotes inside a value stay as written, backslashes included; only the outer quotes
    // are removed.
    EXPECT_EQ(S(got[0].desc), "Lives \\\"9\\\"");
    EXPECT_EQ(S(got[0].code), "CCCC");
    EXPECT_EQ(S(got[1].code), "AAAA*BBBB");
    EXPECT_EQ(S(got[2].desc), "Cheat 4");
}

TEST(CheatFile, AnIndexPastEveryNumberNamesNoCheat)
{
    // read as 0 it took cheat 0's place; the largest index still counts on from itself
    const QVector<TCheat> got = ParseCheatFile(QStringLiteral(
        "cheat0_desc = \"Lives\"\ncheat0_code = \"CCCC\"\n"
        "cheat99999999999_desc = \"Far\"\ncheat99999999999_code = \"FFFF\"\n"
        "cheat2147483647_code = \"EEEE\"\n"));
    // Index 99999999999 does not fit, so its entry is dropped whole. Index 2147483647 still names
    // a cheat, and its default label adds one without wrapping to a negative number.
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(S(got[0].desc), "Lives");
    EXPECT_EQ(S(got[0].code), "CCCC");
    EXPECT_EQ(S(got[1].desc), "Cheat 2147483648");
    EXPECT_EQ(S(got[1].code), "EEEE");
}

// ImportCheatFiles reads every .cht file in a folder into gg_list and gg_code for the given
// platform. Files with other extensions are ignored without being reported. A .cht file with no
// usable entry is listed as skipped. Here 2 games carry 3 codes: Contra has two and the quoted
// name has one.
TEST_F(CodesPageTest, ImportedCheatFilesShowLikeFetchedCodesAndReimportReplaces)
{
    const QString dir = AppDir + QStringLiteral("cht/");
    Collection::Write(dir + QStringLiteral("Contra (USA).cht"),
                      "cheats = 2\ncheat0_desc = \"Lives\"\ncheat0_code = \"SXIOPO+AAAA\"\ncheat1_desc = \"Ammo\"\ncheat1_code = \"BBBB\"\n");
    Collection::Write(dir + QStringLiteral("Tom's \"Game\".cht"), "cheat0_desc = \"X\"\ncheat0_code = \"CCCC\"\n");
    Collection::Write(dir + QStringLiteral("Empty.cht"), "cheats = 0\n");
    Collection::Write(dir + QStringLiteral("notes.txt"), "cheat0_code = \"EEEE\"\n");
    const TCheatImport r = ImportCheatFiles(dir, 1);
    EXPECT_EQ(r.games, 2);
    EXPECT_EQ(r.codes, 3);
    EXPECT_EQ(r.skipped, QStringList{"Empty.cht"});
    ImportCheatFiles(dir, 1); // again: replaces, does not add
    EXPECT_EQ(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_list WHERE platform = 1")), 2);
    EXPECT_EQ(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_code WHERE platform = 1")), 3);
    // A folder that does not exist raises EVantorel instead of reporting zero games.
    EXPECT_THROW(ImportCheatFiles(AppDir + QStringLiteral("missing"), 1), EVantorel);

    Pick(1, 0);
    // The bracketed part of the file name becomes the region, so Contra appears under USA. The
    // quoted name keeps its quotes and its apostrophe.
    EXPECT_EQ(Children(), (QStringList{"Contra", "Tom's \"Game\""}));
    EXPECT_EQ(Children(At({0})), QStringList{"USA"});
    // With only one format, the region holds no all-formats node, and the format node lists its
    // two codes in sorted order.
    EXPECT_EQ(Children(At({0, 0, 0})), (QStringList{"Ammo", "Lives"}));
    tree->setCurrentIndex(At({0, 0, 0, 1}));
    // A '+' in the file becomes a line break in the shown code, just as '*' does for fetched
    // codes.
    EXPECT_TRUE(wb->toPlainText().contains(QStringLiteral("CODE: \nSXIOPO\nAAAA"))) << S(wb->toPlainText());
}

// A release's cheats come as one file per device; memory cheats carry an address and a value
// in place of a code. Everything lands under one game, and the report counts what is stored.
TEST_F(CodesPageTest, CheatFilesOfOneReleaseMakeOneGameWithEveryDevicesCodes)
{
    const QString dir = AppDir + QStringLiteral("cht nes/");
    // Expected totals: this file stores 2 (Lives, and the memory cheat Max HP) and skips 'Nothing
    // to apply', which has neither a code nor an address. Game Genie adds 2, Action Replay 1 and
    // Memory Only 1, so 6 codes are stored and 1 entry is skipped.
    Collection::Write(dir + QStringLiteral("Kid Quest (USA).cht"),
                      "cheats = 3\n\n"
                      "cheat0_desc = \"Lives\"\ncheat0_code = \"7E0DBE:09\"\ncheat0_enable = false\n\n"
                      "cheat1_address = \"2021\"\ncheat1_address_bit_position = \"0\"\ncheat1_big_endian = \"false\"\n"
                      "cheat1_cheat_type = \"1\"\ncheat1_code = \"\"\ncheat1_desc = \"Max HP\"\ncheat1_enable = \"false\"\n"
                      "cheat1_handler = \"1\"\ncheat1_memory_search_size = \"3\"\ncheat1_repeat_count = \"1\"\ncheat1_value = \"99\"\n\n"
                      "cheat2_desc = \"Nothing to apply\"\ncheat2_code = \"\"\ncheat2_enable = false\n");
    Collection::Write(dir + QStringLiteral("Kid Quest (USA) (Game Genie).cht"),
                      "cheats = 2\n\ncheat0_desc = \"Jump higher\"\ncheat0_code = \"SXIOPO\"\ncheat0_enable = false\n\n"
                      "cheat1_desc = \"Speed\"\ncheat1_code = \"AEKPLG+XTUOOL\"\ncheat1_enable = false\n");
    Collection::Write(dir + QStringLiteral("Kid Quest (USA) (Action Replay).cht"),
                      "cheats = 1\n\ncheat0_desc = \"Invincible\"\ncheat0_code = \"00ABCD01\"\ncheat0_enable = false\n");
    Collection::Write(dir + QStringLiteral("Memory Only (Europe).cht"),
                      "cheats = 1\n\ncheat0_address = \"7936\"\ncheat0_code = \"\"\ncheat0_desc = \"Timer\"\n"
                      "cheat0_handler = \"1\"\ncheat0_memory_search_size = \"4\"\ncheat0_value = \"255\"\n");

    form->cbbGGPlatform->setCurrentIndex(form->cbbGGPlatform->findData(1));
    // The import action asks for its folder through the folder asker. A lambda that returns dir
    // lets the menu item run without a dialog, and the old asker is restored after both runs.
    const FolderAsker oldAsker = SetFolderAsker([&dir](const QString &, const QString &) { return dir; });
    for (int run = 0; run < 2; ++run) { // the second run replaces, it does not add
        c.messages.clear();
        // Each trigger ends with one summary message box giving the counts of games, codes and
        // skipped entries.
        form->findChild<QAction *>(QStringLiteral("miImportCheats"))->trigger();
        ASSERT_EQ(c.messages.size(), 1u) << run;
        EXPECT_EQ(S(c.messages[0].text), "Импортировано игр: 2, кодов: 6\nПропущено записей без кода и адреса: 1") << run;
        EXPECT_EQ(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_list WHERE platform = 1")), 2) << run;
        EXPECT_EQ(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_code WHERE platform = 1")), 6) << run;
    }
    SetFolderAsker(oldAsker);

    Pick(1, 0);
    // The USA, Game Genie and Action Replay files of Kid Quest share one gg_list game. The device
    // bracket becomes the format, and the file without one gets CHT.
    EXPECT_EQ(Children(), (QStringList{"Kid Quest", "Memory Only"}));
    EXPECT_EQ(Children(At({0})), QStringList{"USA"});
    // Memory cheats get their own format node, which sorts last here, so index 4 selects it.
    EXPECT_EQ(Children(At({0, 0})), (QStringList{"Все", "Action Replay", "CHT", "Game Genie", "Память (адрес:значение)"}));
    EXPECT_EQ(Children(At({0, 0, 4})), QStringList{"Max HP"});
    tree->setCurrentIndex(At({0, 0, 4, 0}));
    // Memory cheats show address:value in hex. Address 2021 gives 07E5, and value 99 gives 63, two
    // digits with memory_search_size 3.
    EXPECT_TRUE(wb->toPlainText().contains(QStringLiteral("CODE: \n07E5:63"))) << S(wb->toPlainText());
    EXPECT_EQ(Children(At({1})), QStringList{"Europe"});
    tree->setCurrentIndex(At({1, 0, 0, 0}));
    // Address 7936 gives 1F00. Value 255 with memory_search_size 4 shows as four digits, 00FF.
    EXPECT_TRUE(wb->toPlainText().contains(QStringLiteral("CODE: \n1F00:00FF"))) << S(wb->toPlainText());
}

// A bracket after the name becomes the region only when it reads as one: '(USA)' becomes the
// region, but a lone '(Game Genie)' becomes the format, with region N/A. Every later bracket joins
// the format with ', ', and a name with no device bracket keeps CHT.
TEST(CheatFile, ReleaseAndDeviceComeFromTheBracketedParts)
{
    const struct {
        const char *base, *name, *region, *format;
    } cases[] = {
        {"Kid Quest (USA)", "Kid Quest", "USA", "CHT"},
        {"Kid Quest (USA) (Game Genie)", "Kid Quest", "USA", "Game Genie"},
        {"Kid Quest (Game Genie)", "Kid Quest", "N/A", "Game Genie"},
        {"Kid Quest (Japan) (Rev 1) (Pro Action Replay)", "Kid Quest", "Japan", "Rev 1, Pro Action Replay"},
        {"Kid Quest", "Kid Quest", "N/A", "CHT"},
    };
    for (const auto &c : cases) {
        const TCheatFileName n = CheatFileName(QString::fromUtf8(c.base));
        EXPECT_EQ(S(n.name), c.name) << c.base;
        EXPECT_EQ(S(n.region), c.region) << c.base;
        EXPECT_EQ(S(n.format), c.format) << c.base;
    }
}
