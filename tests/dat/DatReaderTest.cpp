/*
 * Checks the DAT reader on both list forms, clrmamepro text and XML. Handlers collect the header
 * and each game, and Dump turns everything into one text compared with an expected text. The tests
 * cover the same content in both forms, what only XML can express, block-wise reading against
 * whole-text reading, error messages giving file, line and reason, a handler stopping the read,
 * and the text-to-number parsers.
 */
#include "DatReader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Everything the reader says of a list, as one text, so that a difference shows where it is.
struct Collected {
    dat::Header header;
    // Tells a header never reported apart from one reported with empty fields.
    bool sawHeader = false;
    std::vector<dat::Game> games;
};

// The lambdas hold `c` by reference, so `c` must outlive the returned handlers; each game is moved
// into the vector.
dat::Handlers Collect(Collected &c)
{
    dat::Handlers h;
    h.onHeader = [&c](const dat::Header &header) {
        c.header = header;
        c.sawHeader = true;
    };
    h.onGame = [&c](dat::Game &&g) { c.games.push_back(std::move(g)); };
    return h;
}

std::string Opt(const std::optional<std::string> &v)
{
    // A present value is quoted and an absent one prints "-", so an empty string and a missing
    // value look different.
    return v ? "\"" + *v + "\"" : "-";
}

std::string Dump(const Collected &c)
{
    std::ostringstream s;
    // The bool prints as 0 or 1, and fields sit in brackets so empty ones remain visible.
    s << "header " << c.sawHeader << " [" << c.header.name << "|" << c.header.description << "|" << c.header.version
      << "]\n";
    for (const dat::Game &g : c.games) {
        s << "game [" << g.name << "] desc [" << g.description << "] cloneof [" << g.cloneof << "] romof [" << g.romof
          << "]\n";
        for (const dat::Rom &r : g.roms)
            s << "  rom [" << r.name << "] size " << Opt(r.size) << " crc " << Opt(r.crc) << " md5 " << Opt(r.md5)
              << " sha1 " << Opt(r.sha1) << " serial [" << r.serial << "] status [" << r.status << "]\n";
    }
    return s.str();
}

// The same list in both published forms: names with apostrophes, ampersands and accents, a game
// of three roms, a bad dump, a rom never dumped (no checksums), a clone, fields left out and keys
// the reader has no use for.
const char kText[] = "clrmamepro (\n"
                     "\tname \"Nintendo - Test & Co\"\n"
                     "\tdescription \"Test list\"\n"
                     "\tversion 20260801\n"
                     "\tauthor \"someone\"\n"
                     ")\n"
                     "\n"
                     "game (\n"
                     "\tname \"Don't Stop (Europe)\"\n"
                     "\tdescription \"Don't Stop (Europe)\"\n"
                     "\tregion \"Europe\"\n"
                     "\trom ( name \"Don't Stop (Europe).sfc\" size 524288 crc 0A1B2C3D md5 "
                     "0123456789ABCDEF0123456789ABCDEF sha1 0123456789ABCDEF0123456789ABCDEF01234567 serial \"SNSP-DS\" "
                     "flags verified )\n"
                     ")\n"
                     "game (\n"
                     "\tname \"Caf\xC3\xA9 Disc (Japan)\"\n"
                     "\trom ( name \"Caf\xC3\xA9 Disc (Japan).cue\" size 90 crc deadbeef )\n"
                     "\trom ( name \"Caf\xC3\xA9 Disc (Japan) (Track 1).bin\" size 1000 crc 00000001 )\n"
                     "\trom ( name \"Caf\xC3\xA9 Disc (Japan) (Track 2).bin\" size 2000 crc 00000002 )\n"
                     ")\n"
                     "game (\n"
                     "\tname \"Rock & Roll (USA) (Beta)\"\n"
                     "\tcloneof \"Don't Stop (Europe)\"\n"
                     "\tromof \"Don't Stop (Europe)\"\n"
                     "\trom ( name \"rr.sfc\" size 1024 crc 11111111 flags baddump )\n"
                     "\trom ( name \"missing.sfc\" size 1024 flags nodump )\n"
                     ")\n"
                     "resource ( name \"bios\" rom ( name \"x\" crc 12345678 ) )\n"
                     "machine ( name \"Bare\" )\n";

// Starts with a UTF-8 byte order mark and has a commented-out game that must not appear; é is
// written once by decimal reference, once by hex reference and otherwise as raw UTF-8.
const char kXml[] = "\xEF\xBB\xBF<?xml version=\"1.0\"?>\n"
                    "<!DOCTYPE datafile PUBLIC \"-//Logiqx//DTD ROM Management Datafile//EN\" "
                    "\"http://www.logiqx.com/Dats/datafile.dtd\">\n"
                    "<datafile>\n"
                    "\t<header>\n"
                    "\t\t<name>Nintendo - Test &amp; Co</name>\n"
                    "\t\t<description>Test list</description>\n"
                    "\t\t<version>20260801</version>\n"
                    "\t\t<author>someone</author>\n"
                    "\t</header>\n"
                    "\t<!-- <game name=\"commented out\"/> -->\n"
                    "\t<game name=\"Don&apos;t Stop (Europe)\">\n"
                    "\t\t<description>Don't Stop (Europe)</description>\n"
                    "\t\t<rom name=\"Don&apos;t Stop (Europe).sfc\" size=\"524288\" crc=\"0A1B2C3D\" "
                    "md5=\"0123456789ABCDEF0123456789ABCDEF\" sha1=\"0123456789ABCDEF0123456789ABCDEF01234567\" "
                    "serial=\"SNSP-DS\" status=\"verified\"/>\n"
                    "\t</game>\n"
                    "\t<game name=\"Caf&#233; Disc (Japan)\">\n"
                    "\t\t<rom name=\"Caf&#xE9; Disc (Japan).cue\" size=\"90\" crc=\"deadbeef\"/>\n"
                    "\t\t<rom name=\"Caf\xC3\xA9 Disc (Japan) (Track 1).bin\" size=\"1000\" crc=\"00000001\"/>\n"
                    "\t\t<rom name=\"Caf\xC3\xA9 Disc (Japan) (Track 2).bin\" size=\"2000\" crc=\"00000002\"/>\n"
                    "\t</game>\n"
                    "\t<game name=\"Rock &amp; Roll (USA) (Beta)\" cloneof=\"Don't Stop (Europe)\" "
                    "romof=\"Don't Stop (Europe)\">\n"
                    "\t\t<rom name=\"rr.sfc\" size=\"1024\" crc=\"11111111\" status=\"baddump\"/>\n"
                    "\t\t<rom name=\"missing.sfc\" size=\"1024\" status=\"nodump\"/>\n"
                    "\t</game>\n"
                    "\t<machine name=\"Bare\"/>\n"
                    "</datafile>\n";

// The text form's "flags" key comes out as the status, unused keys such as region and author leave
// no trace, the resource entry gives no game while the bare machine does, and the version stays
// text.
const std::string kExpected =
    "header 1 [Nintendo - Test & Co|Test list|20260801]\n"
    "game [Don't Stop (Europe)] desc [Don't Stop (Europe)] cloneof [] romof []\n"
    "  rom [Don't Stop (Europe).sfc] size \"524288\" crc \"0A1B2C3D\" md5 \"0123456789ABCDEF0123456789ABCDEF\" sha1 "
    "\"0123456789ABCDEF0123456789ABCDEF01234567\" serial [SNSP-DS] status [verified]\n"
    "game [Caf\xC3\xA9 Disc (Japan)] desc [] cloneof [] romof []\n"
    "  rom [Caf\xC3\xA9 Disc (Japan).cue] size \"90\" crc \"deadbeef\" md5 - sha1 - serial [] status []\n"
    "  rom [Caf\xC3\xA9 Disc (Japan) (Track 1).bin] size \"1000\" crc \"00000001\" md5 - sha1 - serial [] status []\n"
    "  rom [Caf\xC3\xA9 Disc (Japan) (Track 2).bin] size \"2000\" crc \"00000002\" md5 - sha1 - serial [] status []\n"
    "game [Rock & Roll (USA) (Beta)] desc [] cloneof [Don't Stop (Europe)] romof [Don't Stop (Europe)]\n"
    "  rom [rr.sfc] size \"1024\" crc \"11111111\" md5 - sha1 - serial [] status [baddump]\n"
    "  rom [missing.sfc] size \"1024\" crc - md5 - sha1 - serial [] status [nodump]\n"
    "game [Bare] desc [] cloneof [] romof []\n";

TEST(DatReader, BothFormsGiveEveryFieldOfEveryGame)
{
    for (const char *text : {kText, kXml}) {
        Collected c;
        dat::Error e;
        ASSERT_TRUE(dat::ReadDatText(text, "t.dat", Collect(c), e)) << e.Text();
        EXPECT_EQ(Dump(c), kExpected) << text;
        // games[2] is the clone, whose two roms carry the baddump and nodump marks; the verified
        // rom must not count as a bad dump.
        ASSERT_EQ(c.games.size(), 4u);
        EXPECT_TRUE(c.games[2].roms[0].BadDump());
        EXPECT_TRUE(c.games[2].roms[1].NoDump());
        EXPECT_FALSE(c.games[0].roms[0].BadDump());
    }
}

// What only XML can say: a double quote inside a name, any character by number, element text
// with entities; a list without a header tells no header.
TEST(DatReader, XmlQuotesAndCharacterReferences)
{
    // A single-quoted attribute carries double quotes, &#x1F600; needs four UTF-8 bytes, and
    // &bogus; is an entity the reader does not know.
    const char xml[] = "<datafile>\n"
                       "<game name='The \"Quoted\" Game'><description>Say &quot;Hi&quot; &amp; &#x1F600; &bogus;"
                       "</description>\n"
                       "<rom name=\"a&#x1F600;b&lt;&gt;\" size=\"1\"/></game>\n"
                       "</datafile>\n";
    Collected c;
    dat::Error e;
    ASSERT_TRUE(dat::ReadDatText(xml, "t.dat", Collect(c), e)) << e.Text();
    EXPECT_FALSE(c.sawHeader);
    ASSERT_EQ(c.games.size(), 1u);
    EXPECT_EQ(c.games[0].name, "The \"Quoted\" Game");
    // element text keeps an entity it does not know as written
    EXPECT_EQ(c.games[0].description, "Say \"Hi\" & \xF0\x9F\x98\x80 &bogus;");
    EXPECT_EQ(c.games[0].roms[0].name, "a\xF0\x9F\x98\x80" "b<>");
    // Lines count from 1; the game opens on the line after "<datafile>".
    EXPECT_EQ(c.games[0].line, 2);
}

// A large list is read a block at a time: the games cut by a block
// boundary come out the same as from the whole text, in both forms.
TEST(DatReader, LargeListStreamedGivesTheSameGames)
{
    for (bool xml : {false, true}) {
        std::string text = xml ? "<datafile>\n<header><name>Big</name></header>\n" : "clrmamepro ( name \"Big\" )\n";
        char crc[16];
        for (int i = 0; i < 6000; ++i) {
            // The product wraps modulo 2^32 and is printed as eight hex digits, giving each game a
            // different CRC text.
            std::snprintf(crc, sizeof crc, "%08X", static_cast<unsigned>(i * 2654435761u));
            const std::string name = "Game number " + std::to_string(i) + " (World) (Rev " + std::to_string(i % 7) + ")";
            if (xml)
                text += "<game name=\"" + name + "\">\n\t<rom name=\"" + name + ".sfc\" size=\"" + std::to_string(i) +
                        "\" crc=\"" + crc + "\"/>\n</game>\n";
            else
                text += "game (\n\tname \"" + name + "\"\n\trom ( name \"" + name + ".sfc\" size " + std::to_string(i) +
                        " crc " + crc + " )\n)\n";
        }
        if (xml)
            text += "</datafile>\n";
        // Ensures the text spans more than twice 256 KiB, so games are cut by block boundaries.
        ASSERT_GT(text.size(), 2u * 256 * 1024); // several blocks

        Collected whole, streamed;
        dat::Error e;
        ASSERT_TRUE(dat::ReadDatText(text, "big.dat", Collect(whole), e)) << e.Text();
        std::istringstream in(text);
        ASSERT_TRUE(dat::ReadDat(in, "big.dat", Collect(streamed), e)) << e.Text();
        ASSERT_EQ(whole.games.size(), 6000u);
        EXPECT_EQ(Dump(streamed), Dump(whole));
        EXPECT_EQ(streamed.header.name, "Big");
        EXPECT_EQ(streamed.games.back().line, xml ? 3 + 3 * 5999 : 2 + 4 * 5999);
        // Sizes stay as the text written, not as numbers.
        EXPECT_EQ(streamed.games[4321].roms[0].size, std::optional<std::string>("4321"));
    }
}

TEST(DatReader, ErrorsNameFileLineAndReason)
{
    struct {
        std::string text;
        std::string error;
    } cases[] = {
        // a byte order mark and blank lines in front of the text form
        {"\xEF\xBB\xBF\n\ngame ( name \"A\"\n", "t.dat:4: missing ')' at end of file"},
        {"clrmamepro ( name \"A )\n", "t.dat:1: unterminated string"},
        {"game (\n rom ( name x size )\n)\n", "t.dat:2: key 'size' has no value"},
        {"<datafile>\n<game name=\"A\">\n<rom name=\"x\" crc=\"1\"\n</datafile>\n", "t.dat:3: '<' inside a tag"},
        {"<datafile>\n<!-- open\n", "t.dat:2: unterminated comment"},
        {"<datafile>\n<game name=\"x\"><game name=\"y\"/></game></datafile>", "t.dat:2: <game> inside a game"},
    };
    for (const auto &c : cases) {
        Collected got;
        dat::Error e;
        EXPECT_FALSE(dat::ReadDatText(c.text, "t.dat", Collect(got), e)) << c.text;
        EXPECT_EQ(e.Text(), c.error) << c.text;
    }

    // a handler's own reason stops the reading at the line it gives
    dat::Handlers h;
    int seen = 0;
    h.onGame = [&](dat::Game &&g) {
        if (++seen == 2)
            throw dat::Fault{g.line, "second game refused"};
    };
    dat::Error e;
    EXPECT_FALSE(dat::ReadDatText("game ( name a )\n\ngame ( name b )\ngame ( name c )\n", "h.dat", h, e));
    EXPECT_EQ(e.Text(), "h.dat:3: second game refused");
    EXPECT_EQ(seen, 2);

    // A file that cannot be opened is reported with its path but no line number.
    EXPECT_FALSE(dat::ReadDatFile("/nonexistent/list.dat", h, e));
    EXPECT_EQ(e.Text(), "/nonexistent/list.dat: cannot open");
}

TEST(DatReader, NumbersFromText)
{
    struct {
        const char *text;
        bool crcOk;
        uint32_t crc;
    } crcs[] = {
        {"0A1B2C3D", true, 0x0A1B2C3D}, {"deadbeef", true, 0xDEADBEEF}, {"DEADBEE", false, 0},
        {"DEADBEEF0", false, 0},        {"DEADBEEG", false, 0},         {"", false, 0},
    };
    for (const auto &c : crcs) {
        uint32_t v = 0;
        EXPECT_EQ(dat::ParseCrc32(c.text, v), c.crcOk) << c.text;
        if (c.crcOk)
            EXPECT_EQ(v, c.crc) << c.text;
    }
    struct {
        const char *text;
        bool ok;
        uint64_t size;
    } sizes[] = {
        {"0", true, 0}, {"524288", true, 524288}, {"18446744073709551615", true, UINT64_MAX},
        {"18446744073709551616", false, 0}, {"-1", false, 0}, {"1e3", false, 0}, {"", false, 0}, {" 1", false, 0},
    };
    for (const auto &c : sizes) {
        uint64_t v = 0;
        EXPECT_EQ(dat::ParseSize(c.text, v), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(v, c.size) << c.text;
    }
    uint32_t sha[5];
    // Forty hex characters fill five words in text order, each from eight digits, most significant
    // first; sha[3] comes from the lowercase part.
    ASSERT_TRUE(dat::ParseHexWords("0123456789ABCDEF0123456789abcdef01234567", 40, sha));
    EXPECT_EQ(sha[0], 0x01234567u);
    EXPECT_EQ(sha[4], 0x01234567u);
    EXPECT_EQ(sha[3], 0x89ABCDEFu);
}

} // namespace
