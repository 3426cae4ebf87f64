// The scraper's text helpers and the name index that must answer exactly like the walk.
#include "metadata/NameIndex.h"
#include "metadata/ScrapText.h"

#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
std::string S(const QString &s) { return s.toStdString(); }
QString U(const char *s) { return QString::fromUtf8(s); }
} // namespace

TEST(Compare, MatchesAndRefusals)
{
    struct Case {
        const char *site, *catalog;
        bool match;
    } cases[] = {
        {"Super Contra (USA)", "Super C", true},         // FixFilter: super contra -> super c
        {"Mega Man 2", "Mega Man II", true},             // FixFilter: 2 -> ii
        {"Contra [!]", "Contra", true},                  // ProperName
        {"R.B.I. Baseball", "RBI Baseball", true},       // PreFilter
        {"  CONTRA  ", "contra", true},                  // plain, case and blanks
        {"Tom &amp; Jerry", "Tom & Jerry", true},        // site title decoded first
        {"tom & jerry", "Tom &amp; Jerry", true},        // match 4: the catalog side decoded
        {"The Other Game", "or Game", true},             // "the" goes inside words too, both sides alike
        {"Brother", "Bror", true},
        {"Contra", "", false},                           // empty catalog name
        {"", "Contra", false},
        {"(USA)", "[!]", false},                         // both proper forms empty
        {"Танчики", "Ну, погоди!", false},               // both filter to nothing
        {"Танчики", "Танчики", true},                    // still equal as written
        {"Contra", "Super C", false},
        {"Mega Man 3", "Mega Man II", false},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Compare(U(c.site), U(c.catalog)), c.match) << c.site << " ~ " << c.catalog;
}

TEST(NameFilters, ProperPreAndFixFilter)
{
    EXPECT_EQ(S(ProperName(U("Contra (USA) [!]"))), "Contra");
    EXPECT_EQ(S(ProperName(U("Contra [!] (USA)"))), "Contra");
    EXPECT_EQ(S(ProperName(U("  Plain  "))), "Plain");
    EXPECT_EQ(S(PreFilter(U("R.B.I. Baseball 2 Ёж"))), "aseball2"); // upper case and other scripts dropped
    struct Case {
        const char *in, *out;
    } fix[] = {
        {"mega man 2", "megamanii"}, {"the other", "or"}, {"tom and jerry", "tomjerry"},
        {"super contra", "superc"}, {"final fantasy 7", "finalfantasyvii"}, {"doom 4", "doomiv"},
        {"m1 abrams: a game of armored combat", "m1abrams"}, {"fifa ultimate team", "fifa"},
        {"Upper THE", "pper"}, // case-sensitive table, PreFilter drops capitals
    };
    for (const Case &c : fix)
        EXPECT_EQ(S(FixFilter(U(c.in))), c.out) << c.in;
}

TEST(HTMLDecode, ReferencesAndTextLeftAsWritten)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Tom &amp; Jerry", "Tom & Jerry"}, {"&lt;b&gt;", "<b>"}, {"a&nbsp;b", "a b"}, {"&quot;q&quot;", "\"q\""},
        {"Pok&#233;mon", "Pokémon"}, {"&#39;s", "'s"}, {"end &#65", "end A"},
        {"AT&T", "AT&T"}, {"&aacute;", "&aacute;"}, {"&ltx", "&ltx"}, {"&#x41;", "&#x41;"}, {"&#0;", "&#0;"},
        {"&#;", "&#;"}, {"a & b", "a & b"}, {"&", "&"}, {"&&amp;", "&&"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(S(HTMLDecode(U(c.in))), c.out) << c.in;
    EXPECT_EQ(S(DecodePageEntities(U("&amp;lt; &laquo;x&raquo; &#039;"))), "< «x» '"); // in order: amp first
}

TEST(FixYear, SiteDatesToYears)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Canceled", "0"}, {"TBA", "TBA"}, {"1991", "1991"}, {"10/18/85", "1985"}, {"10/18/50", "2050"},
        {"10/18/51", "1951"}, {"10/18/1985", "1985"}, {"Mar 12, 1994", "1994"}, {"March 94", ""}, {"1/1/xx", ""},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(S(FixYear(U(c.in))), c.out) << c.in;
}

TEST(TextCutters, TagsSpansBreaksAndValues)
{
    EXPECT_EQ(S(StripTags(U("<b>Bold</b> and <i>it</i>"))), "Bold and it");
    EXPECT_EQ(S(StripTags(U("a > b <unclosed"))), "a > b "); // an unclosed tag cannot hang the loop
    EXPECT_EQ(S(CutBetween(U("x<a href=1>link</a>y<a 2>z</a>!"), U("<a "), U("</a>"))), "xy!");
    EXPECT_EQ(S(CutBetween(U("keep <a open"), U("<a "), U("</a>"))), "keep <a open");
    EXPECT_EQ(S(CollapseSpaces(U("a  \r\n  b   c"))), "a b c");
    EXPECT_EQ(S(StripBreaks(U("a\r\nb\tc"))), "abc");
    EXPECT_EQ(S(GetVal(U("Name: X\r\nYear: 1990 Year:\r\nYear: 2000"), U("Year:"))), " 1990 ");
    EXPECT_EQ(S(GetVal(U("Name: X"), U("Year:"))), "");
    EXPECT_EQ(S(FixGameFAQsData(U("&nbsp;Konami</a></dd></dl></dd></dl>1-2\r\n"))), "Konami|N/A|1-2");
}

TEST(FixPublisher, SuffixesAndKnownNames)
{
    struct Case {
        const char *in, *out;
    } cases[] = {
        {"Acclaim Entertainment, Inc.", "Acclaim Entertainment"}, {"Konami of America", "Konami"},
        {"Capcom U.S.A., Inc.", "Capcom"}, {"Sunsoft", "Sunsoft"}, {"Taito Soft", "Taito "},
        {"Sega of America, Inc.", "SEGA"}, {"HAL Laboratory", "HAL"}, {"Ocean Software Ltd.", "Ocean "},
    };
    for (const Case &c : cases)
        EXPECT_EQ(S(FixPublisher(U(c.in))), c.out) << c.in;
}

// Names with every kind of variant the matches catch, drawn from a small vocabulary so that
// many titles share forms and the order of the rows decides.
namespace {
QStringList GeneratedNames(QRandomGenerator &g, int n, bool siteSide)
{
    static const char *const words[] = {"super", "mega", "man", "contra", "the", "other", "and", "r.b.i.",
                                        "baseball", "2", "ii", "3", "7", "zelda", "tom", "jerry", "&amp;", "&",
                                        "Брат", "Танк", "world", "c", "fighter", "ultimate team", "rbi"};
    static const char *const tails[] = {"", " (USA)", " [!]", " (Europe) [b1]", " (J)", "  ", "&#39;s", " &amp;"};
    QStringList out;
    for (int i = 0; i < n; ++i) {
        QString s;
        const int k = 1 + int(g.bounded(3));
        for (int w = 0; w < k; ++w) {
            if (w)
                s += QLatin1Char(' ');
            QString word = QString::fromUtf8(words[g.bounded(int(std::size(words)))]);
            if (g.bounded(3) == 0)
                word = word.toUpper();
            s += word;
        }
        if (siteSide || g.bounded(4) == 0)
            s += QString::fromUtf8(tails[g.bounded(int(std::size(tails)))]);
        if (g.bounded(50) == 0)
            s = g.bounded(2) ? QString() : QStringLiteral("(USA)");
        out << s;
    }
    return out;
}
} // namespace

TEST(NameIndex, SameRowAsTheWalkOnGeneratedNames)
{
    QRandomGenerator g(20261214);
    // The walk is slow by nature (every title against every row): 2,000 rows and 600 titles
    // keep this test short under sanitizers; the benchmark checks 20,000 against 20,000.
    QStringList catalog = GeneratedNames(g, 2000, false);
    std::sort(catalog.begin(), catalog.end());
    const QStringList titles = GeneratedNames(g, 500, true) + catalog.mid(0, 100);
    const TNameIndex index(catalog);
    int found = 0, notFirstForm = 0;
    for (const QString &t : titles) {
        const int walk = FindByWalk(catalog, t);
        ASSERT_EQ(index.Find(t), walk) << S(t) << " -> " << (walk >= 0 ? S(catalog.at(walk)) : "none");
        found += walk >= 0;
        notFirstForm += walk >= 0 && catalog.at(walk).trimmed().toLower() != HTMLDecode(t).trimmed().toLower();
    }
    // The set must exercise both outcomes and the matches beyond the plain one.
    EXPECT_GT(found, 300) << found;
    EXPECT_LT(found, int(titles.size())) << found;
    EXPECT_GT(notFirstForm, 200) << notFirstForm;
}

TEST(NameIndex, FirstRowInNameOrderWins)
{
    const QStringList catalog{U("Mega Man II"), U("Mega Man 2"), U("Super C"), U("Super Contra")};
    const TNameIndex index(catalog);
    EXPECT_EQ(index.Find(U("Mega Man 2")), 0);         // match 5 on row 0 beats match 1 on row 1
    EXPECT_EQ(index.Find(U("Super Contra (USA)")), 2); // likewise
    EXPECT_EQ(index.Find(U("")), -1);
    EXPECT_EQ(TNameIndex(QStringList{U("Танчики")}).Find(U("Ну, погоди!")), -1);
}
