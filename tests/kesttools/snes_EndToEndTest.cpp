// KestSNES over a folder of fixture images in every stored form: plain, with a copier header,
// interleaved, and in the converter table's alternate block orders.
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

} // namespace
