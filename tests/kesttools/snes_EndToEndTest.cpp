// KestSNES over a folder of fixture images in every stored form: plain, with a copier header,
// interleaved, and in the converter table's alternate block orders.
#include "ArchiveFixtures.h"
#include "KestRunner.h"
#include "snes_fixture.h"

#include "snes/SnesBlocks.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <zlib.h>

namespace {

using namespace snesfx;
using namespace kestrun;
namespace fs = std::filesystem;

struct Known {
    std::string name;
    Bytes plain;
};

std::vector<Known> KnownSet()
{
    Header hi = HiRomHeader();
    hi.romSize = 0x0B;
    Header lo;
    lo.romSize = 0x0A;
    return {
        {"Kest Half Meg (U)", MakeImage(0x80000, kLo, lo, 201)},
        {"Kest One Meg (U) [!]", MakeImage(0x100000, kLo, lo, 202)},
        {"Kest HiROM Two (J)", MakeImage(0x200000, kHi, hi, 203)},
        {"Kest Three Meg (E)", MakeImage(0x300000, kLo, lo, 204)},
    };
}

std::string DatFor(const std::vector<Known> &set)
{
    std::string dat = "<?xml version=\"1.0\"?>\n<datafile>\n";
    for (const Known &k : set) {
        kest::ComputeChecksums(k.plain.data(), k.plain.size());
        char line[400];
        std::snprintf(line, sizeof line,
                      "<game name=\"%s\"><rom name=\"x.sfc\" size=\"%zu\" crc=\"%08x\" sha1=\"%08x%08x%08x%08x%08x\"/></game>\n",
                      k.name.c_str(), k.plain.size(), kest::Current.crc, kest::Current.sha1[0], kest::Current.sha1[1],
                      kest::Current.sha1[2], kest::Current.sha1[3], kest::Current.sha1[4]);
        dat += line;
    }
    return dat + "</datafile>\n";
}

void Write(const fs::path &p, const Bytes &b)
{
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char *>(b.data()), std::streamsize(b.size()));
}

std::function<std::size_t(std::size_t)> Dest(int e, std::size_t n)
{
    return [=](std::size_t k) { return kest::ConverterDestination(e, k, n); };
}

TEST(SnesEndToEnd, ListRunKnowsEveryStoredForm)
{
    const std::vector<Known> set = KnownSet();
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\n[SNES]\nEXT=.smc.swc.fig\n");

    // every stored form of each image; each is counted as a copy of its plain form
    TempDir work;
    const Bytes &half = set[0].plain, &one = set[1].plain, &hi = set[2].plain, &three = set[3].plain;
    const std::vector<std::pair<std::string, Bytes>> files = {
        {"half plain.smc", half},
        {"half headered.swc", WithCopierHeader(half)},
        {"half entry 11.smc", Gather(half, 16, Dest(11, 16))},
        {"one plain.smc", one},
        {"one headered.fig", WithCopierHeader(one)},
        {"one entry 2.smc", Gather(one, 32, Dest(2, 32))},
        {"one entry 2 pass 1.smc", KindB(Gather(one, 32, Dest(2, 32)))},
        {"one entry 2 pass 2.smc", KindA(Gather(one, 32, Dest(2, 32)))},
        {"hi plain.smc", hi},
        {"hi interleaved.smc", KindA(hi)},
        {"hi interleaved headered.swc", WithCopierHeader(KindA(hi))},
        {"hi entry 4.smc", Gather(hi, 64, Dest(4, 64))},
        {"three entry 1.smc", Gather(three, 96, Dest(1, 96))},
        {"three entry 12.smc", Gather(three, 96, Dest(12, 96))},
    };
    for (const auto &[name, bytes] : files)
        Write(work / name, bytes);
    Write(work / "unknown.smc", Noise(0x100000, 205));
    auto r = RunKest(kest.exe, {"list", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const std::string have = ReadAll(work / "SNESHave.txt");
    EXPECT_NE(have.find("You have 4 of 4"), std::string::npos) << have;
    const std::string copies = ReadAll(work / "SNESDupesL.txt");
    for (const char *line : {"Kest Half Meg (U) [3 copies]\n", "Kest One Meg (U) [!] [5 copies]\n",
                             "Kest HiROM Two (J) [4 copies]\n", "Kest Three Meg (E) [2 copies]\n"})
        EXPECT_NE(copies.find(line), std::string::npos) << line << copies;
}

TEST(SnesEndToEnd, ConvertRunWritesConvertedFilesAndRenamesNothing)
{
    const std::vector<Known> set = KnownSet();
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\n[SNES]\nEXT=.smc.swc\n");
    TempDir work;
    Write(work / "game.smc", WithCopierHeader(set[1].plain));
    Write(work / "hi.swc", WithCopierHeader(KindA(set[2].plain)));
    Write(work / "alt.smc", KindB(Gather(set[1].plain, 32, Dest(2, 32))));
    auto r = RunKest(kest.exe, {"convert", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ReadAll(work / "game.noheader.smc") == std::string(set[1].plain.begin(), set[1].plain.end()));
    EXPECT_TRUE(ReadAll(work / "hi.deint.smc") == std::string(set[2].plain.begin(), set[2].plain.end()));
    EXPECT_FALSE(fs::exists(work / "hi.noheader.smc"));
    EXPECT_TRUE(ReadAll(work / "alt.deint.smc.01.smc") == std::string(set[1].plain.begin(), set[1].plain.end()));
    EXPECT_TRUE(fs::exists(work / "game.smc"));
    EXPECT_TRUE(fs::exists(work / "hi.swc"));
    EXPECT_FALSE(fs::exists(work / "SNESRen"));
}

TEST(SnesEndToEnd, ScanRecordOfAnImageWithoutHeaderCarriesItsWholeCrc)
{
    KestInstall kest("[SNES]\nEXT=.smc\n");
    TempDir work;
    const Bytes img = Noise(0x100000, 206);
    Write(work / "noheader.smc", img);
    auto r = RunKest(kest.exe, {"scan", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const uint32_t crc = uint32_t(crc32(0, img.data(), uInt(img.size())));
    char expect[64];
    std::snprintf(expect, sizeof expect, "\"%s%04x %08x noheader|", kest::Base85Text(crc).c_str(),
                  unsigned(Sum16(img.data(), img.size())), crc);
    const std::string scan = ReadAll(work / "SNESScan.txt");
    EXPECT_EQ(scan.rfind(expect, 0), 0u) << scan;
}

// A rename run over every stored form and container: each file (or the archive holding it)
// gets its known name, copies with a taken name go to the duplicates folder, unknown files
// stay, and the reports list exactly what was there.
TEST(SnesEndToEnd, RenameRunGivesEveryStoredFormItsKnownName)
{
    if (std::system("command -v 7zz >/dev/null") != 0)
        GTEST_SKIP() << "7zz is needed to make the 7z archive";
    const std::vector<Known> set = KnownSet();
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\n[SNES]\nEXT=.smc.swc.fig\n");
    TempDir work;
    const Bytes &half = set[0].plain, &one = set[1].plain, &hi = set[2].plain, &three = set[3].plain;
    const std::string H = set[0].name, O = set[1].name, T = set[2].name, E = set[3].name;

    struct Case {
        std::string file;    // as stored in the folder
        std::string target;  // where it must end up, relative to the folder
        Bytes bytes;         // the file's bytes (for archives: the image inside)
        char container;      // 0 plain file, 'z' zip, '7' 7z, 'g' gzip
        std::string orElse;  // the other place when a copy of the same name came first
    };
    const std::string dupeOne = "SNESDupes/" + O + ".smc";
    const std::vector<Case> cases = {
        {"half plain.smc", "SNESRen/" + H + ".smc", half, 0, ""},
        {"half headered.SWC", "SNESRen/" + H + ".swc", WithCopierHeader(half), 0, ""},
        {"half entry 11.fig", "SNESRen/" + H + ".fig", Gather(half, 16, Dest(11, 16)), 0, ""},
        {"one plain.smc", "SNESRen/" + O + ".smc", one, 0, dupeOne},
        {"one entry 2 pass 1.smc", "SNESRen/" + O + ".smc", KindB(Gather(one, 32, Dest(2, 32))), 0, dupeOne},
        {"one headered.fig", "SNESRen/" + O + ".fig", WithCopierHeader(one), 0, ""},
        {"one.gz", "SNESRen/" + O + ".gz", WithCopierHeader(one), 'g', ""},
        {"hi.smc", "SNESRen/" + T + ".smc", hi, 0, ""},
        {"hi interleaved headered.swc", "SNESRen/" + T + ".swc", WithCopierHeader(KindA(hi)), 0, ""},
        {"hi.zip", "SNESRen/" + T + ".zip", KindA(hi), 'z', ""},
        {"three entry 1.smc", "SNESRen/" + E + ".smc", Gather(three, 96, Dest(1, 96)), 0, ""},
        {"three.7z", "SNESRen/" + E + ".7z", Gather(three, 96, Dest(12, 96)), '7', ""},
        {"unknown.smc", "unknown.smc", Noise(0x100000, 207), 0, ""},
        {"unknown.zip", "unknown.zip", Noise(0x80000, 208), 'z', ""},
    };
    std::vector<std::string> stored; // the bytes of each file as it lies in the folder
    for (const Case &c : cases) {
        if (c.container == 'z') {
            kesttest::WriteAll(work / c.file, kesttest::BuildZip({{"inside.smc", c.bytes, true}}));
        } else if (c.container == 'g') {
            kesttest::WriteGzip(work / c.file, c.bytes);
        } else if (c.container == '7') {
            Write(work / "inside.smc", c.bytes);
            ASSERT_EQ(kesttest::Run7zz(work.path, "a -t7z '" + c.file + "' inside.smc"), 0);
            fs::remove(work / "inside.smc");
        } else {
            Write(work / c.file, c.bytes);
        }
        stored.push_back(ReadAll(work / c.file));
    }
    WriteAll(work / "notes.txt", "not an image");

    auto r = RunKest(kest.exe, {"rename", "changes", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        if (c.target != c.file) {
            EXPECT_FALSE(fs::exists(work / c.file)) << c.file;
        }
        const bool there = ReadAll(work / c.target) == stored[i];
        const bool other = !c.orElse.empty() && ReadAll(work / c.orElse) == stored[i];
        EXPECT_TRUE(there || other) << c.file << " -> " << c.target << "\n" << r.out;
    }
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
    std::size_t renCount = 0, dupeCount = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(work / "SNESRen"))
        ++renCount;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(work / "SNESDupes"))
        ++dupeCount;
    EXPECT_EQ(renCount, 11u);
    EXPECT_EQ(dupeCount, 1u);

    const std::string head = " known Nintendo Super NES/Famicom ROMS (V3.23)\n\n";
    EXPECT_EQ(ReadAll(work / "SNESHave.txt"), " You have 4 of 4" + head + H + "\n" + T + "\n" + O + "\n" + E + "\n");
    EXPECT_EQ(ReadAll(work / "SNESMiss.txt"), " You are missing 0 of 4" + head);
    const std::string copies = H + " [3 copies]\n" + T + " [3 copies]\n" + O + " [4 copies]\n" + E + " [2 copies]\n";
    EXPECT_EQ(ReadAll(work / "SNESDupesL.txt"), copies);
    EXPECT_EQ(ReadAll(work / "SNESDupesG.txt"), copies);
    const std::string log = ReadAll(work / "SNESLog.txt");
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 12) << log;
    for (const std::string &line : {"New: \"" + T + ".zip\"  Old: \"hi.zip\"\n", "New: \"" + E + ".7z\"  Old: \"three.7z\"\n",
                                   "New: \"" + O + ".gz\"  Old: \"one.gz\"\n", "New: \"" + H + ".swc\"  Old: \"half headered.SWC\"\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

} // namespace
