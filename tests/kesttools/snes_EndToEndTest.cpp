// KestSNES over a folder of fixture images in every stored form: plain, with a copier header,
// interleaved, and in the converter table's alternate block orders.
#include "ArchiveFixtures.h"
#include "KestRunner.h"
#include "snes_fixture.h"

#include "snes/SnesBlocks.h"

#include <gtest/gtest.h>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <zlib.h>

namespace {

using namespace snesfx;
using namespace kestrun;
namespace fs = std::filesystem;

// A name as written in the DAT, paired with the plain, unheadered image it must match.
struct Known {
    std::string name;
    Bytes plain;
};

std::vector<Known> KnownSet()
{
    // The four images are 0.5, 1, 2 and 3 MB. Only the 2 MB one uses a HiROM header. The seeds
    // differ, so no two images share a checksum.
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
        // ComputeChecksums leaves its results in kest::Current, so they have to be read before the
        // next image is computed.
        kest::ComputeChecksums(k.plain.data(), k.plain.size());
        char line[400];
        // The SHA-1 is printed as five 8-digit hex words, in the same word order used to compare
        // it in the blocks test.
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
    // e and n are captured by value, so the function stays valid after Dest returns.
    return [=](std::size_t k) { return kest::ConverterDestination(e, k, n); };
}

TEST(SnesEndToEnd, ListRunKnowsEveryStoredForm)
{
    const std::vector<Known> set = KnownSet();
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    // Only .smc, .swc and .fig files are taken as SNES images.
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\n[SNES]\nEXT=.smc.swc.fig\n");

    // every stored form of each image; each is counted as a copy of its plain form
    TempDir work;
    const Bytes &half = set[0].plain, &one = set[1].plain, &hi = set[2].plain, &three = set[3].plain;
    // Every form counts toward its plain image: half has 3 (plain, headered, entry 11), one has 5,
    // hi has 4 and three has 2. These match the copy counts expected at the end. The "pass" files
    // are entry 2 with kind B or kind A applied afterwards.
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
    // Random bytes match no DAT entry, so they must not change "4 of 4" or add a copies line.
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
    // Converting must strip the copier header, leaving the plain image in game.noheader.smc.
    Write(work / "game.smc", WithCopierHeader(set[1].plain));
    // A file that is both headered and interleaved produces one file, .deint.smc, which is already
    // unheadered. No separate .noheader file is made.
    Write(work / "hi.swc", WithCopierHeader(KindA(set[2].plain)));
    // The entry-2 order with kind B on top is expected to come out as alt.deint.smc.01.smc,
    // holding the plain image.
    Write(work / "alt.smc", KindB(Gather(set[1].plain, 32, Dest(2, 32))));
    auto r = RunKest(kest.exe, {"convert", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(ReadAll(work / "game.noheader.smc") == std::string(set[1].plain.begin(), set[1].plain.end()));
    EXPECT_TRUE(ReadAll(work / "hi.deint.smc") == std::string(set[2].plain.begin(), set[2].plain.end()));
    EXPECT_FALSE(fs::exists(work / "hi.noheader.smc"));
    EXPECT_TRUE(ReadAll(work / "alt.deint.smc.01.smc") == std::string(set[1].plain.begin(), set[1].plain.end()));
    // Converting adds files beside the originals: neither is moved, and no rename folder appears.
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
    // The expected record starts with a quote, the Base85 text of the CRC, the 16-bit sum in 4 hex
    // digits, the CRC in 8 hex digits, and then the file stem up to '|'.
    std::snprintf(expect, sizeof expect, "\"%s%04x %08x noheader|", kest::Base85Text(crc).c_str(),
                  unsigned(Sum16(img.data(), img.size())), crc);
    const std::string scan = ReadAll(work / "SNESScan.txt");
    // rfind with position 0 only matches at the start, so this checks that the scan file begins
    // with the expected record.
    EXPECT_EQ(scan.rfind(expect, 0), 0u) << scan;
}

// A rename run over every stored form and container: each file (or the archive holding it)
// gets its known name, copies with a taken name go to the duplicates folder, unknown files
// stay, and the reports list exactly what was there.
TEST(SnesEndToEnd, RenameRunGivesEveryStoredFormItsKnownName)
{
    // The 7z case can only be built with the 7zz tool, so the test skips without it.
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
    // "one plain.smc" and "one entry 2 pass 1.smc" both map to the same .smc name, so whichever is
    // placed second lands here.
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
    // The folder's own bytes are kept, so archives are compared whole: a rename must move the
    // container unchanged.
    std::vector<std::string> stored; // the bytes of each file as it lies in the folder
    for (const Case &c : cases) {
        if (c.container == 'z') {
            kesttest::WriteAll(work / c.file, kesttest::BuildZip({{"inside.smc", c.bytes, true}}));
        } else if (c.container == 'g') {
            kesttest::WriteGzip(work / c.file, c.bytes);
        } else if (c.container == '7') {
            // The member is written into the work folder only long enough to be archived, then
            // removed so it is not scanned as a loose file.
            Write(work / "inside.smc", c.bytes);
            ASSERT_EQ(kesttest::Run7zz(work.path, "a -t7z '" + c.file + "' inside.smc"), 0);
            fs::remove(work / "inside.smc");
        } else {
            Write(work / c.file, c.bytes);
        }
        stored.push_back(ReadAll(work / c.file));
    }
    // A .txt file is outside the configured extensions and must be left where it is.
    WriteAll(work / "notes.txt", "not an image");

    auto r = RunKest(kest.exe, {"rename", "changes", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case &c = cases[i];
        // Unknown files keep their place, so only the files that move are required to be gone.
        if (c.target != c.file) {
            EXPECT_FALSE(fs::exists(work / c.file)) << c.file;
        }
        const bool there = ReadAll(work / c.target) == stored[i];
        // For the two copies that share a name, it is enough for the bytes to be in either place.
        const bool other = !c.orElse.empty() && ReadAll(work / c.orElse) == stored[i];
        EXPECT_TRUE(there || other) << c.file << " -> " << c.target << "\n" << r.out;
    }
    EXPECT_TRUE(fs::exists(work / "notes.txt"));
    std::size_t renCount = 0, dupeCount = 0;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(work / "SNESRen"))
        ++renCount;
    for ([[maybe_unused]] const auto &e : fs::directory_iterator(work / "SNESDupes"))
        ++dupeCount;
    // There are 11 different known names (3 for half, 2 for the one .smc pair plus .fig and .gz, 3
    // for hi, 2 for three), and the second copy of the shared one makes the single duplicate.
    EXPECT_EQ(renCount, 11u);
    EXPECT_EQ(dupeCount, 1u);

    const std::string head = " known Nintendo Super NES/Famicom ROMS (V3.23)\n\n";
    // The have list is in name order: Half, HiROM, One, Three.
    EXPECT_EQ(ReadAll(work / "SNESHave.txt"), " You have 4 of 4" + head + H + "\n" + T + "\n" + O + "\n" + E + "\n");
    EXPECT_EQ(ReadAll(work / "SNESMiss.txt"), " You are missing 0 of 4" + head);
    // These counts are lower than in the list test because fewer forms are present: hi has no
    // plain interleaved or entry-4 file, and one has no pass-2 file.
    const std::string copies = H + " [3 copies]\n" + T + " [3 copies]\n" + O + " [4 copies]\n" + E + " [2 copies]\n";
    EXPECT_EQ(ReadAll(work / "SNESDupesL.txt"), copies);
    EXPECT_EQ(ReadAll(work / "SNESDupesG.txt"), copies);
    const std::string log = ReadAll(work / "SNESLog.txt");
    // The log has 12 lines: the 11 files moved into SNESRen plus the one moved to SNESDupes.
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 12) << log;
    // Archives keep their own extension in the new name, and a file's extension keeps its new case
    // (.SWC becomes .swc).
    for (const std::string &line : {"New: \"" + T + ".zip\"  Old: \"hi.zip\"\n", "New: \"" + E + ".7z\"  Old: \"three.7z\"\n",
                                   "New: \"" + O + ".gz\"  Old: \"one.gz\"\n", "New: \"" + H + ".swc\"  Old: \"half headered.SWC\"\n"})
        EXPECT_NE(log.find(line), std::string::npos) << line << log;
}

// Everything under a folder: relative path -> bytes.
std::map<std::string, std::string> Tree(const fs::path &dir)
{
    std::map<std::string, std::string> files;
    // Only regular files become keys, so empty folders do not affect a comparison.
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files[fs::relative(e.path(), dir).string()] = ReadAll(e.path());
    return files;
}

// The helper threads (SHA-1 beside the CRC-32, the next file read ahead) change nothing a run
// does: the same console output, reports, logs, converted and renamed files as a one-thread
// run, byte for byte, for every kind of file and every command that walks a folder.
TEST(SnesEndToEnd, SecondThreadChangesNothingARunDoes)
{
    const std::vector<Known> set = KnownSet();
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\n[SNES]\nEXT=.smc.swc.fig\n");
    const Bytes &half = set[0].plain, &one = set[1].plain, &hi = set[2].plain, &three = set[3].plain;
    std::string sevenZip; // made once: the archive records the time its member was written
    if (std::system("command -v 7zz >/dev/null") == 0) {
        TempDir scratch;
        Write(scratch / "inside.smc", Gather(three, 96, Dest(12, 96)));
        ASSERT_EQ(kesttest::Run7zz(scratch.path, "a -t7z three.7z inside.smc"), 0);
        sevenZip = ReadAll(scratch / "three.7z");
    }
    auto fill = [&](const fs::path &work) {
        Write(work / "half plain.smc", half);
        Write(work / "half headered.swc", WithCopierHeader(half));
        Write(work / "one plain.smc", one);
        // Not an image by extension, so every command must pass over it in both runs.
        Write(work / "notes.txt", Bytes(600000, 'n'));
        Write(work / "one again.smc", one);
        Write(work / "one entry 2 pass 1.smc", KindB(Gather(one, 32, Dest(2, 32))));
        Write(work / "hi interleaved headered.swc", WithCopierHeader(KindA(hi)));
        Write(work / "unknown.smc", Noise(0x100000, 209));
        Write(work / "small unknown.smc", Noise(0x8000, 210));
        kesttest::WriteAll(work / "hi.zip", kesttest::BuildZip({{"inside.smc", KindA(hi), true}}));
        kesttest::WriteGzip(work / "one.gz", WithCopierHeader(one));
        if (!sevenZip.empty())
            WriteAll(work / "three.7z", sevenZip);
        Write(work / "three entry 1.smc", Gather(three, 96, Dest(1, 96)));
        fs::create_directory(work / "sub");
        Write(work / "sub" / "half again.smc", half);
        Write(work / "sub" / "hi plain.smc", hi);
        // An existing log is present so that both runs have to treat it the same way.
        WriteAll(work / "SNESLog.txt", "an earlier log\n");
    };
    TempDir single, threaded;
    // The two folders start byte for byte identical, differing only in the thread count each run
    // is given.
    fill(single.path);
    fill(threaded.path);
    // The commands run one after another on the same folders, so each command starts from what the
    // previous one left. A difference anywhere would carry forward into every later comparison.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"scand", "nodb"}, {"listd", "changes", "nodb"}, {"convert", "nodb"},
          {"rename", "changes", "nodb"}}) {
        SCOPED_TRACE(args[0]);
        auto one1 = RunKest(kest.exe, args, single.path, "\n\n", {"KEST_THREADS=1"});
        auto two = RunKest(kest.exe, args, threaded.path, "\n\n", {"KEST_THREADS=2"});
        EXPECT_EQ(one1.exitCode, 0);
        EXPECT_EQ(two.exitCode, one1.exitCode);
        EXPECT_EQ(two.out, one1.out);
        EXPECT_EQ(two.err, one1.err);
        // Whole trees are compared after each command, so reports, logs, converted copies and
        // moved files all count.
        const auto a = Tree(single.path), b = Tree(threaded.path);
        EXPECT_TRUE(a == b);
        // This repeats the comparison file by file, so a failure names the file that differs.
        for (const auto &[file, bytes] : a)
            EXPECT_TRUE(b.count(file) && b.at(file) == bytes) << file;
        if (args[0] == "convert") {
            // Identical trees would also result if neither run did anything, so real output is
            // checked as well.
            EXPECT_TRUE(fs::exists(threaded / "hi interleaved headered.deint.smc")) << "the runs did their work";
        }
    }
    EXPECT_TRUE(fs::exists(threaded / "SNESRen" / (set[2].name + ".zip"))) << "the runs did their work";
}

// A break while the next file is being read ahead: the image in hand is finished, the run
// writes its reports, and they are those of a one-thread run over just the images it did.
TEST(SnesEndToEnd, BreakWithReadAheadWritesTheReportsOfTheImagesDone)
{
    Header lo;
    lo.romSize = 0x0A;
    std::vector<Known> set;
    // There are 16 half-megabyte images with distinct seeds, so each one is its own DAT entry.
    const int images = 16;
    for (int i = 0; i < images; ++i)
        set.push_back({"Kest Break " + std::to_string(i) + " (U)", MakeImage(0x80000, kLo, lo, 300 + uint32_t(i))});
    TempDir lists;
    WriteAll(lists / "fixtures.dat", DatFor(set));
    // the pause after each read leaves the break time to land mid-run
    KestInstall kest("DatFile=" + (lists / "fixtures.dat").string() + "\nDelay=150\n[SNES]\nEXT=.smc\n");
    TempDir work;
    auto name = [](int i) { return "g" + std::to_string(i) + ".smc"; };
    for (int i = 0; i < images; ++i)
        Write(work / name(i), set[std::size_t(i)].plain);

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        // The child sends stdout into the pipe and reads stdin from /dev/null, so the parent sees
        // the console output as it is written.
        dup2(out[1], 1);
        close(out[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 2);
        if (chdir(work.path.c_str()) != 0)
            _exit(127);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        // The interrupted run uses two threads, so a read-ahead is in progress when the break
        // lands.
        setenv("KEST_THREADS", "2", 1);
        execl(kest.exe.c_str(), kest.exe.c_str(), "list", "changes", "nodb", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string console;
    // readSome waits up to 60 seconds. It returns false on timeout, end of file or error, and that
    // ends the loop.
    auto readSome = [&] {
        char buf[4096];
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0)
            return false;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            return false;
        console.append(buf, std::size_t(n));
        return true;
    };
    bool sent = false;
    while (readSome())
        if (!sent && console.find("Old: ") != std::string::npos) {
            kill(pid, SIGINT);
            sent = true;
        }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(sent) << console;
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const std::string aborting = "Aborting after current file...\n";
    const std::size_t at = console.find(aborting);
    ASSERT_NE(at, std::string::npos) << console;
    // The abort notice is the only line a run over just the finished images would not print, so it
    // is removed before the comparison.
    console.erase(at, aborting.size());

    // the images done, in the order they were made, into a folder of their own
    TempDir done;
    int doneCount = 0;
    // The images that count as done are those the console names, and they go into a new folder in
    // their original order.
    for (int i = 0; i < images; ++i)
        if (console.find("Old: \"" + name(i) + "\"") != std::string::npos) {
            Write(done / name(i), set[std::size_t(i)].plain);
            ++doneCount;
        }
    // If every image was done, the break came too late to test anything.
    if (doneCount == images)
        GTEST_SKIP() << "the run ended before the break reached it";
    EXPECT_GE(doneCount, 1);
    auto r = RunKest(kest.exe, {"list", "changes", "nodb"}, done.path, "\n\n", {"KEST_THREADS=1"});
    ASSERT_EQ(r.exitCode, 0);
    // The interrupted run's console must equal a clean one-thread run over exactly the finished
    // images.
    EXPECT_EQ(console, r.out);
    std::map<std::string, std::string> broken = Tree(work.path);
    for (int i = 0; i < images; ++i)
        if (!fs::exists(done / name(i)))
            broken.erase(name(i)); // not reached: no report names it
    EXPECT_TRUE(broken == Tree(done.path));
    EXPECT_NE(ReadAll(work / "SNESHave.txt").find(" You have " + std::to_string(doneCount) + " of 16"), std::string::npos);
}

} // namespace
