/*
 * Checks the DAT parser, the ordering of the known-image list, the checksum routine and the
 * known-image lookups. Both DAT formats go through ParseDatText and then OrderKnownImages, so the
 * tests judge the ordered list rather than the raw parse. ComputeChecksums returns the CRC-32 and
 * leaves its SHA-1 in the shared kest::Current, which FindKnownImage then reads. The index tests
 * replace the global KnownList and Options with test data and restore the built-in list at the
 * end, so later tests see the default state.
 */
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/RunOptions.h"
#include "tools/SyntheticImages.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using kest::DatEntry;

// The same three games in clrmamepro form, listed out of the expected order: mixed-case hex, a
// resource block that must be skipped, and one game with two roms.
const char kClrMamePro[] = R"DAT(clrmamepro (
	name "Test"
	version 1
)

game (
	name "Beta (U)"
	description "Beta (U)"
	rom ( name "Beta (U).sfc" size 131072 crc 0000BBBB sha1 00000000000000000000000000000000000BBBB0 )
)
resource ( name "ignored" rom ( name "x" crc 12345678 ) )
game (
	name "Alpha (U) [a1]"
	rom ( name "a.sfc" size 1 crc 0000aaa1 sha1 00000000000000000000000000000000000AAA10 )
	rom ( name "b.sfc" size 1 crc 0000ffff sha1 000000000000000000000000000000000000FFFF )
)
game ( name "Alpha (U)" rom ( name "a.sfc" size 1 crc 0000AAAA sha1 00000000000000000000000000000000000AAAA0 ) )
)DAT";

// The same list as Logiqx XML: a comment holding a game tag that must not be read, an &amp;
// entity, a single-quoted attribute, and lower-case hex where the other text has upper case.
const char kLogiqx[] = R"DAT(<?xml version="1.0"?>
<!DOCTYPE datafile PUBLIC "-//Logiqx//DTD ROM Management Datafile//EN" "http://www.logiqx.com/Dats/datafile.dtd">
<datafile>
  <header><name>Test</name></header>
  <!-- a comment <game name="not a game"> -->
  <game name="Beta (U)"><description>Beta &amp; more</description>
    <rom name="Beta (U).sfc" size="131072" crc="0000bbbb" sha1="00000000000000000000000000000000000bbbb0"/>
  </game>
  <game name="Alpha (U) [a1]">
    <rom name="a.sfc" size="1" crc="0000AAA1" sha1="00000000000000000000000000000000000AAA10"/>
    <rom name="b.sfc" size="1" crc="0000FFFF" sha1="000000000000000000000000000000000000FFFF"/>
  </game>
  <game name='Alpha (U)'><rom name="a.sfc" size="1" crc="0000aaaa" sha1="00000000000000000000000000000000000aaaa0"/></game>
</datafile>
)DAT";

// Parses text expected to succeed, printing the parser's error on failure and passing warnings
// through to the caller.
std::vector<DatEntry> ParseOk(const std::string &text, std::vector<std::string> &warnings)
{
    std::vector<DatEntry> out;
    std::string error;
    EXPECT_TRUE(kest::ParseDatText(text, "t.dat", out, error, warnings)) << error;
    return out;
}

TEST(DatParsing, BothFormatsGiveTheSameListInListOrder)
{
    // a byte order mark followed by a line break is read like one followed by the text
    const std::string withMark = std::string("\xEF\xBB\xBF\n") + kClrMamePro;
    // All three texts must give the same three entries after ordering and the same single warning.
    for (const std::string &text : {std::string(kClrMamePro), std::string(kLogiqx), withMark}) {
        std::vector<std::string> warnings;
        auto entries = kest::OrderKnownImages(ParseOk(text, warnings), warnings);
        ASSERT_EQ(entries.size(), 3u);
        // the end of a name ranks above every character: "Alpha (U) [a1]" precedes "Alpha (U)"
        EXPECT_EQ(entries[0].name, "Alpha (U) [a1]");
        EXPECT_EQ(entries[1].name, "Alpha (U)");
        EXPECT_EQ(entries[2].name, "Beta (U)");
        EXPECT_EQ(entries[0].crc, 0xAAA1u) << "the first rom of a game is the one used";
        EXPECT_EQ(entries[2].crc, 0xBBBBu);
        // The forty hex digits split into five 32-bit words, so "...000BBBB0" fills only word 4,
        // giving 0xBBBB0.
        const uint32_t sha[5] = {0, 0, 0, 0, 0xBBBB0};
        EXPECT_TRUE(std::equal(sha, sha + 5, entries[2].sha1));
        // Only the two-rom game warns; the skipped resource block adds no warning.
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("has 2 roms"), std::string::npos) << warnings[0];
    }
}

TEST(DatParsing, SyntaxErrorsNameFileAndLine)
{
    struct {
        std::string text;
        std::string error;
    } cases[] = {
        {"game (\n name \"A\n)\n", "t.dat:2: unterminated string"},
        {"game (\n name \"A\"\n rom ( crc 12345678 sha1 0000000000000000000000000000000000000001 )\n",
         "t.dat:4: missing ')' at end of file"},
        {"game (\n name \"A\"\n rom ( crc 1234567G sha1 0000000000000000000000000000000000000001 )\n)\n",
         "t.dat:3: bad crc \"1234567G\""},
        {"game (\n name \"A\"\n rom ( crc 12345678 sha1 123 )\n)\n", "t.dat:3: bad sha1 \"123\""},
        {"game (\n name\n)\n", "t.dat:3: key 'name' has no value"},
        {")\n", "t.dat:1: expected a block name, found ')'"},
        {"<datafile>\n<game name=\"A\">\n<rom crc=\"1\"/>\n</datafile>\n", "t.dat:4: unexpected </datafile>"},
        {"<datafile>\n<game name=\"A\">\n</game>\n", "t.dat:4: missing </datafile> at end of file"},
        {"<datafile>\n<game name=A>\n</game></datafile>", "t.dat:2: unquoted attribute value in <game>"},
        {"<datafile>\n<game name=\"A&bogus;\"></game></datafile>", "t.dat:2: unknown entity &bogus;"},
        {"<other></other>", "t.dat:1: root element is <other>, not <datafile>"},
    };
    for (auto &c : cases) {
        std::vector<DatEntry> out;
        std::vector<std::string> warnings;
        std::string error;
        EXPECT_FALSE(kest::ParseDatText(c.text, "t.dat", out, error, warnings)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A failed parse leaves the output list empty, not partly filled.
        EXPECT_TRUE(out.empty());
    }
}

TEST(DatParsing, OrderDropsRepeatsAndUnusableNames)
{
    // Builds an entry whose SHA-1 differs only in word 4, so the sha4 argument alone decides SHA-1
    // repeats.
    auto entry = [](std::string name, uint32_t crc, uint32_t sha4) {
        DatEntry e;
        e.name = std::move(name);
        e.crc = crc;
        e.sha1[4] = sha4;
        return e;
    };
    // The drops here: "b game" (its CRC-32 goes to the earlier-sorting "A game"), "C game" (SHA-1
    // of "B GAME [!]"), the 146-character name, the non-ASCII name and the name with '/'. The
    // 145-character name is kept, so 145 is the longest name accepted.
    std::vector<DatEntry> in = {
        entry("b game", 2, 2),
        entry("B GAME [!]", 3, 3),
        entry("A game", 2, 9),  // same CRC-32 as "b game"
        entry("C game", 7, 3),  // repeats the SHA-1 of "B GAME [!]"
        entry(std::string(146, 'x'), 10, 10),
        entry(std::string(145, 'y'), 11, 11),
        entry("Caf\xC3\xA9 (F)", 12, 12),
        entry("AC/DC (U)", 13, 13),
        entry("a", 14, 14),
        entry("_under", 15, 15),
        entry("[bracket]", 16, 16),
        entry("a", 17, 17),     // same name, another image: kept after the first
    };
    std::vector<std::string> warnings;
    auto out = kest::OrderKnownImages(in, warnings);
    std::vector<std::string> names;
    for (auto &e : out)
        names.push_back(e.name);
    // upper-cased comparison: '[' (0x5B) sorts after 'Z' and before '_' (0x5F)
    // "A game" precedes "a" (end of name ranks highest) and so keeps CRC-32 2; "b game" loses it
    std::vector<std::string> expected = {"A game", "a", "a", "B GAME [!]", std::string(145, 'y'), "[bracket]", "_under"};
    EXPECT_EQ(names, expected);
    // The two "a" entries keep their input order: CRC-32 14 first, then 17.
    EXPECT_EQ(out[1].crc, 14u);
    EXPECT_EQ(out[2].crc, 17u);
    // Warnings are counted but not matched one to one against the drops.
    EXPECT_EQ(warnings.size(), 6u);
}

TEST(Checksums, KnownVectorsAndOnePassOverLargeBuffers)
{
    const unsigned char abc[] = {'a', 'b', 'c'};
    // ComputeChecksums returns the CRC-32 and leaves the SHA-1 in kest::Current; these are the
    // digests of "abc".
    EXPECT_EQ(kest::ComputeChecksums(abc, 3), 0x352441C2u);
    const uint32_t shaAbc[5] = {0xa9993e36, 0x4706816a, 0xba3e2571, 0x7850c26c, 0x9cd0d89d};
    EXPECT_TRUE(std::equal(shaAbc, shaAbc + 5, kest::Current.sha1));

    // A null pointer with length zero is accepted: the CRC-32 is 0 and the SHA-1 is that of the
    // empty message.
    EXPECT_EQ(kest::ComputeChecksums(nullptr, 0), 0u);
    const uint32_t shaEmpty[5] = {0xda39a3ee, 0x5e6b4b0d, 0x3255bfef, 0x95601890, 0xafd80709};
    EXPECT_TRUE(std::equal(shaEmpty, shaEmpty + 5, kest::Current.sha1));

    // one million 'a' (FIPS 180 test vector), longer than the internal chunk
    std::vector<unsigned char> million(1000000, 'a');
    // Both CRC-32 and SHA-1 state must carry across internal chunk boundaries to match the
    // one-pass values.
    kest::ComputeChecksums(million.data(), million.size());
    const uint32_t shaMillion[5] = {0x34aa973c, 0xd4c4daa4, 0xf61eeb2b, 0xdbad2731, 0x6534016f};
    EXPECT_TRUE(std::equal(shaMillion, shaMillion + 5, kest::Current.sha1));
    EXPECT_EQ(kest::Current.crc, 0xDC25BFBCu);
}

// The hash indexes must give exactly what a linear search from the start gives, also for a
// list whose CRC-32 values repeat (a list not made by the generator).
TEST(KnownImageIndex, SameAnswersAsLinearSearch)
{
    // A fixed seed makes the list reproducible, so a failing crc/start pair can be rerun.
    std::mt19937 rng(7);
    std::vector<DatEntry> list;
    for (int i = 0; i < 3000; ++i) {
        DatEntry e;
        e.name = "N" + std::to_string(i);
        e.crc = rng() % 700; // many repeats, and collisions in the table
        for (auto &w : e.sha1)
            w = rng() % 3;   // repeats of the SHA-1 too
        list.push_back(e);
    }
    // Installs the test list in the global KnownList that every lookup below searches.
    kest::KnownList.SetOwned(list);
    // Options is global and useSha1 is flipped below, so it is saved and restored to keep other
    // tests unaffected.
    kest::RunOptions saved = kest::Options;
    // CRC-32 values run past 700 so absent values are asked too; starts include 3000 (one past the
    // end) and 4000 (beyond it).
    for (uint32_t crc = 0; crc < 720; crc += 3)
        for (int start : {0, 1, 17, 1500, 2999, 3000, 4000})
            ASSERT_EQ(kest::FindByCrc(crc, start), kest::FindByCrcLinear(crc, start)) << crc << " " << start;
    for (int sha = 0; sha < 400; ++sha) {
        for (int k = 0; k < 5; ++k)
            kest::Current.sha1[k] = (sha >> k) % 3;
        kest::Current.crc = static_cast<uint32_t>(sha * 2);
        // Each lookup must agree with the linear search both with useSha1 on and with it off.
        kest::Options.useSha1 = 1;
        ASSERT_EQ(kest::FindKnownImage(), kest::FindKnownImageLinear());
        kest::Options.useSha1 = 0;
        ASSERT_EQ(kest::FindKnownImage(), kest::FindKnownImageLinear());
    }
    kest::Options = saved;
    kest::KnownList.SetOwned({});
    // An empty list answers -1.
    EXPECT_EQ(kest::FindByCrc(0, 0), -1);
    // Restores the default list for later tests.
    kest::UseBuiltinList();
}

#ifndef KEST_CUSTOM_DAT
// The default build knows every synthetic image the tests make, by SHA-1 and by CRC-32.
TEST(KnownImageIndex, BuiltinListKnowsTheSyntheticImages)
{
    kest::UseBuiltinList();
    auto set = kest::synthetic::SyntheticImageSet();
    // The built-in list holds exactly one entry per synthetic image.
    ASSERT_EQ(kest::KnownList.size(), static_cast<int>(set.size()));
    for (const auto &sample : set) {
        auto img = kest::synthetic::MakeImage(sample);
        uint32_t crc = kest::ComputeChecksums(img.data(), img.size());
        // FindKnownImage reads the checksums ComputeChecksums just left in kest::Current.
        int idx = kest::FindKnownImage();
        ASSERT_GE(idx, 0) << sample.knownName;
        EXPECT_STREQ(kest::KnownList.name(idx), sample.knownName.c_str());
        EXPECT_EQ(kest::FindByCrc(crc, 0), idx);
    }
    // The built-in list must already be in strict KnownNameLess order, as OrderKnownImages would
    // leave it.
    for (int i = 1; i < kest::KnownList.size(); ++i)
        EXPECT_TRUE(kest::KnownNameLess(kest::KnownList.name(i - 1), kest::KnownList.name(i)));
}
#endif

} // namespace
