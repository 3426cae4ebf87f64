/*
 * Checks how the set of held known entries is loaded and saved: read from the KestSNES.db cache in
 * the exe folder or, failing that, from the SNESHave.txt report in the start folder. The fixture
 * installs a five-entry list, resets Options, points ExeFolder and StartFolder at fresh temp
 * folders and captures messages in a string, so each test sees only its own files and output.
 * haveCount is the shared per-entry counter that LoadPresentState fills and SavePresentState
 * reads.
 */
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/PresentState.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

namespace {

using kestrun::ReadAll;
using kestrun::TempDir;
using kestrun::WriteAll;

// A five-entry list, CRC-32 of entry i is 0x100 + i.
class PresentState : public ::testing::Test {
protected:
    // Entries are named "Game A" to "Game E"; cache records refer to them by CRC-32.
    void SetUp() override
    {
        std::vector<kest::DatEntry> list;
        for (int i = 0; i < 5; ++i) {
            kest::DatEntry e;
            e.name = std::string("Game ") + char('A' + i);
            e.crc = 0x100 + static_cast<uint32_t>(i);
            e.sha1[0] = static_cast<uint32_t>(i);
            list.push_back(e);
        }
        kest::KnownList.SetOwned(list);
        kest::Options = kest::RunOptions();
        // Appending an empty path adds a trailing separator, so file names can be joined to these
        // folder strings directly.
        kest::ExeFolder = (exeDir.path / "").string();
        kest::StartFolder = (startDir.path / "").string();
        kest::MessageCapture = &messages;
    }
    void TearDown() override
    {
        kest::MessageCapture = nullptr;
        kest::UseBuiltinList();
        kest::ClearCounters();
    }
    // Writes the header, then each CRC-32 as four big-endian bytes; cut drops that many bytes from
    // the end. For example kHeader with {0x102} and cut 2 gives 8 + 4 - 2 = 10 bytes.
    void WriteCache(const std::string &header, std::vector<uint32_t> crcs, std::size_t cut = 0)
    {
        std::string data = header;
        for (uint32_t c : crcs)
            data += std::string{char(c >> 24), char(c >> 16), char(c >> 8), char(c)};
        data.resize(data.size() - cut);
        WriteAll(exeDir / "KestSNES.db", data);
    }
    // Copies haveCount into a vector so it can be compared with expected marks.
    std::vector<int> Have()
    {
        return std::vector<int>(kest::haveCount.begin(), kest::haveCount.end());
    }
    TempDir exeDir, startDir;
    std::string messages;
};

// Cache header: four magic bytes, then version bytes. The length is given because the text holds
// zero bytes.
const std::string kHeader("KEST\0\0\0\7", 8);

// A refused cache with no SNESHave.txt leaves every mark at zero. A partial trailing record is
// ignored and the file is still accepted. Unknown CRC-32 values are skipped, and a repeat counts
// once.
TEST_F(PresentState, CacheCases)
{
    struct {
        const char *what;
        std::string header;
        std::vector<uint32_t> crcs;
        std::size_t cut;
        std::vector<int> have;
        bool accepted;
    } cases[] = {
        {"records in list order", kHeader, {0x100, 0x103}, 0, {1, 0, 0, 1, 0}, true},
        {"only the fourth version byte counts", std::string("KEST\1\2\3\7", 8), {0x102}, 0, {0, 0, 1, 0, 0}, true},
        {"version 8 refused", std::string("KEST\0\0\0\x08", 8), {0x102}, 0, {0, 0, 0, 0, 0}, false},
        {"foreign magic refused", std::string("KEZT\0\0\0\7", 8), {0x102}, 0, {0, 0, 0, 0, 0}, false},
        {"10 bytes: header and a partial record", kHeader, {0x102}, 2, {0, 0, 0, 0, 0}, true},
        {"truncated header", std::string("KEST\0\0", 6), {}, 0, {0, 0, 0, 0, 0}, false},
        {"an entry twice is present once", kHeader, {0x101, 0x101}, 0, {0, 1, 0, 0, 0}, true},
        {"out of order and unknown records", kHeader, {0x104, 0xDEAD, 0x100, 0x102}, 0, {1, 0, 1, 0, 1}, true},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteCache(c.header, c.crcs, c.cut);
        // Cleared per case so the find sees only this load's messages.
        messages.clear();
        kest::LoadPresentState();
        EXPECT_EQ(Have(), c.have);
        EXPECT_EQ(messages.find("Found KestSNES.db, Ignoring SNESHave\n") != std::string::npos, c.accepted) << messages;
    }
}

// A valid cache wins even though the report lists three other games.
TEST_F(PresentState, ValidCacheBeatsHaveReport)
{
    WriteAll(startDir / "SNESHave.txt", " You have 3 of 5 known\n\nGame A\nGame B\nGame C\n");
    WriteCache(kHeader, {0x104});
    kest::LoadPresentState();
    EXPECT_EQ(Have(), (std::vector<int>{0, 0, 0, 0, 1}));
}

// With no cache, each report line is matched against list names. The match needs exact case and no
// leading blank, and only goes forward in list order, so a reverse-ordered report marks only its
// first line.
TEST_F(PresentState, HaveReportFallback)
{
    struct {
        const char *what;
        std::string text;
        std::vector<int> have;
    } cases[] = {
        {"list order", " You have 2 of 5 known ROMS\n\nGame B\nGame D\n", {0, 1, 0, 1, 0}},
        {"reverse order marks only the first match", "Game E\nGame C\nGame A\n", {0, 0, 0, 0, 1}},
        {"exact case, leading blank and short lines skipped", "game A\n Game B\nGa\nGame C\r\n", {0, 0, 1, 0, 0}},
        {"last line without line end loses its last character", "Game A\nGame DX", {1, 0, 0, 1, 0}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.what);
        WriteAll(startDir / "SNESHave.txt", c.text);
        messages.clear();
        kest::LoadPresentState();
        EXPECT_NE(messages.find("Unable to open KestSNES.db\n"), std::string::npos);
        EXPECT_EQ(Have(), c.have);
    }
    // a refused cache falls back as well
    WriteCache(std::string("KEST\0\0\0\x08", 8), {0x100});
    WriteAll(startDir / "SNESHave.txt", "Game C\n");
    kest::LoadPresentState();
    EXPECT_EQ(Have(), (std::vector<int>{0, 0, 1, 0, 0}));
}

// With noDb the cache is neither read nor written: the report supplies the marks, and the 12-byte
// file (header plus one record) stays as it was despite a new mark.
TEST_F(PresentState, NoDbIgnoresAndKeepsTheCache)
{
    WriteCache(kHeader, {0x100});
    WriteAll(startDir / "SNESHave.txt", "Game B\n");
    kest::Options.noDb = 1;
    kest::LoadPresentState();
    EXPECT_EQ(messages, "NODB specified, ignoring KestSNES.db\n");
    EXPECT_EQ(Have(), (std::vector<int>{0, 1, 0, 0, 0}));
    messages.clear();
    kest::haveCount[3] = 1;
    kest::SavePresentState();
    EXPECT_EQ(messages, "NODB specified, KestSNES.db was not updated\n");
    EXPECT_EQ(ReadAll(exeDir / "KestSNES.db").size(), 12u) << "the old cache is left alone";
}

TEST_F(PresentState, SaveWritesListOrderAndRoundTrips)
{
    // With no entry marked, saving writes no file at all.
    kest::ClearCounters();
    kest::SavePresentState();
    EXPECT_FALSE(std::filesystem::exists(exeDir / "KestSNES.db")) << "nothing present, nothing written";
    kest::haveCount[4] = 2;
    kest::haveCount[1] = 1;
    kest::SavePresentState();
    // Records go in list order, 0x101 before 0x104, and a count of 2 still writes one record.
    EXPECT_EQ(ReadAll(exeDir / "KestSNES.db"), kHeader + std::string("\0\0\1\1\0\0\1\4", 8));
    kest::LoadPresentState();
    EXPECT_EQ(Have(), (std::vector<int>{0, 1, 0, 0, 1}));
}

// A name can count in more than one group: "E [t1] [T+Fre]" is one of the trainers and one of the
// translations.
TEST_F(PresentState, Statistics)
{
    std::vector<kest::DatEntry> list;
    for (const char *n : {"A (U) [!]", "B [b1]", "C [o1] [h1]", "D (Mario Hack)", "E [t1] [T+Fre]", "F [T-Ger]",
                          "G (hack)"}) {
        kest::DatEntry e;
        e.name = n;
        e.crc = static_cast<uint32_t>(list.size());
        list.push_back(e);
    }
    kest::KnownList.SetOwned(list);
    kest::PrintListStatistics();
    EXPECT_EQ(messages, "\nStats: 7 entries, 1 redumps, 2 bad/overdumps\n"
                        "       2 hacks, 1 trainers, 2 translations\n");
}

} // namespace
