// Whole runs of the executable over folders of synthetic images, plain and packed.
#include "tools/SyntheticImages.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using kestrun::KestInstall;
using kestrun::ReadAll;
using kestrun::RunKest;
using kestrun::TempDir;
using kestrun::WriteAll;

// Builds the bytes of the synthetic image at index in SyntheticImageSet as a string ready for
// WriteAll.
std::string Image(int index)
{
    auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)]);
    return std::string(bytes.begin(), bytes.end());
}

// knownName is the name a run is expected to give that image; the tests use it both in file names
// and in report lines.
std::string Name(int index) { return kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)].knownName; }

bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Packs `file` (in `dir`) into `archive` with 7zz and removes the original.
void Pack7zz(const fs::path &dir, const std::string &archive, const std::string &type, const std::string &file)
{
    // The archive is made inside dir with 7zz's progress output silenced, and the source file is
    // removed only when 7zz succeeded, leaving just the archive for the run to find.
    std::string cmd = "cd '" + dir.string() + "' && 7zz a -bd -bso0 -bsp0 -t" + type + " '" + archive + "' '" + file +
                      "' >/dev/null && rm '" + file + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
}

void WriteGzip(const fs::path &path, const std::string &bytes)
{
    // zlib writes the bytes gzip-compressed; each ASSERT here returns from this helper only, not
    // from the calling test.
    gzFile gz = gzopen(path.c_str(), "wb");
    ASSERT_NE(gz, nullptr);
    ASSERT_EQ(gzwrite(gz, bytes.data(), static_cast<unsigned>(bytes.size())), static_cast<int>(bytes.size()));
    ASSERT_EQ(gzclose(gz), Z_OK);
}

class EndToEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Tests in this fixture are skipped when the shell cannot find 7zz.
        if (std::system("command -v 7zz >/dev/null") != 0)
            GTEST_SKIP() << "7zz is needed to make the archives";
    }
};

TEST_F(EndToEnd, RenameRunOverPlainAndPackedImages)
{
    KestInstall kest("[SNES]\nEXT=.smc.sfc\n");
    TempDir work;
    // The folder holds image 0 twice to make a duplicate and image 1 under an upper-case .SFC. It
    // also holds an unrecognised file with an accepted extension, a .txt outside EXT=, and images
    // 2, 3 and 10 inside zip, 7z and gzip containers.
    WriteAll(work / "a.smc", Image(0));
    WriteAll(work / "b.smc", Image(0)); // the same image twice
    WriteAll(work / "alt.SFC", Image(1));
    WriteAll(work / "unknown.smc", std::string(0x20000, '\x5a'));
    WriteAll(work / "notes.txt", "not an image");
    WriteAll(work / "bad.smc", Image(2));
    Pack7zz(work.path, "bad.zip", "zip", "bad.smc");
    WriteAll(work / "over.smc", Image(3));
    Pack7zz(work.path, "over.7z", "7z", "over.smc");
    WriteGzip(work / "hi.gz", Image(10));

    auto r = RunKest(kest.exe, {"rename", "changes"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    const fs::path ren = work / "SNESRen";
    // Renamed files take the known name and keep the extension of the file or its container,
    // lower-cased for alt.SFC.
    EXPECT_TRUE(fs::exists(ren / (Name(0) + ".smc"))) << r.out;
    EXPECT_TRUE(fs::exists(ren / (Name(1) + ".sfc")));
    EXPECT_TRUE(fs::exists(ren / (Name(2) + ".zip")));
    EXPECT_TRUE(fs::exists(ren / (Name(3) + ".7z")));
    EXPECT_TRUE(fs::exists(ren / (Name(10) + ".gz")));
    // The second copy of image 0 goes to SNESDupes under the same known name, so the have list
    // counts image 0 once and shows five names.
    EXPECT_TRUE(fs::exists(work / "SNESDupes" / (Name(0) + ".smc")));
    EXPECT_EQ(ReadAll(work / "unknown.smc"), std::string(0x20000, '\x5a')) << "unknown files stay where they were";
    EXPECT_TRUE(fs::exists(work / "notes.txt"));

    const std::string have = ReadAll(work / "SNESHave.txt");
    EXPECT_EQ(have, " You have 5 of 14 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n" + Name(10) + "\n" + Name(0) +
                        "\n" + Name(1) + "\n" + Name(2) + "\n" + Name(3) + "\n");
    std::string miss = ReadAll(work / "SNESMiss.txt");
    EXPECT_EQ(miss.rfind(" You are missing 9 of 14 known", 0), 0u) << miss;
    EXPECT_FALSE(Has(miss, Name(0) + "\n"));
    EXPECT_TRUE(Has(miss, Name(4) + "\n"));
    EXPECT_EQ(ReadAll(work / "SNESDupesL.txt"), Name(0) + " [2 copies]\n");
    EXPECT_EQ(ReadAll(work / "SNESDupesG.txt"), Name(0) + " [2 copies]\n");
    std::string log = ReadAll(work / "SNESLog.txt");
    EXPECT_TRUE(Has(log, "New: \"" + Name(2) + ".zip\"  Old: \"bad.zip\"\n")) << log;
    EXPECT_TRUE(Has(log, "New: \"" + Name(1) + ".sfc\"  Old: \"alt.SFC\"\n")) << log;
    EXPECT_EQ(ReadAll(kest.dir / "KestSNES.db").size(), 8u + 4 * 5);

    // the same images again in a later run: duplicates of the previous session
    fs::copy_file(ren / (Name(1) + ".sfc"), work / "again.sfc");
    r = RunKest(kest.exe, {"rename"}, work.path);
    EXPECT_TRUE(Has(r.out, "Found KestSNES.db, Ignoring SNESHave\n")) << r.out;
    EXPECT_EQ(ReadAll(work / "SNESDupesG.txt"), Name(1) + " [2 copies]\n");
    EXPECT_TRUE(Has(r.out, "1 duplicates in total were found (previous + this session)\n"));
    EXPECT_TRUE(Has(ReadAll(work / "SNESHave.txt"), " You have 5 of 14 known"));
}

TEST_F(EndToEnd, HeaderedCopyIsRenamedAsItIs)
{
    KestInstall kest("[SNES]\nEXT=.smc.fig\n");
    TempDir work;
    // The 512 zero bytes in front of image 4 must not stop it being recognised, and the renamed
    // file must keep them unchanged.
    const std::string headered = std::string(512, '\0') + Image(4);
    WriteAll(work / "hdr.FIG", headered);
    auto r = RunKest(kest.exe, {"rename"}, work.path);
    EXPECT_EQ(ReadAll(work / "SNESRen" / (Name(4) + ".fig")), headered) << r.out;
    EXPECT_EQ(ReadAll(work / "SNESHave.txt"),
              " You have 1 of 14 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n" + Name(4) + "\n");
}

TEST_F(EndToEnd, ScanRecordsAndListWithNoDb)
{
    KestInstall kest("[SNES]\nEXT=.smc\n");
    TempDir work;
    WriteAll(work / "game.smc", Image(0));
    WriteAll(work / "unknown.smc", std::string(0x20000, '\x11'));
    // scannew is expected to record only the unrecognised file, so SNESScan.txt has one line, for
    // unknown.
    auto r = RunKest(kest.exe, {"scannew"}, work.path);
    std::string scan = ReadAll(work / "SNESScan.txt");
    EXPECT_FALSE(Has(scan, " game|")) << scan;
    EXPECT_TRUE(Has(scan, " unknown|")) << scan;
    EXPECT_EQ(std::count(scan.begin(), scan.end(), '\n'), 1);

    // With nodb the run reports ignoring the database and not updating it, and the install folder
    // must end without KestSNES.db.
    r = RunKest(kest.exe, {"list", "nodb"}, work.path);
    EXPECT_TRUE(Has(r.out, "NODB specified, ignoring KestSNES.db\n")) << r.out;
    EXPECT_TRUE(Has(r.out, "NODB specified, KestSNES.db was not updated\n"));
    EXPECT_TRUE(fs::exists(work / "game.smc")) << "list moves nothing";
    EXPECT_FALSE(fs::exists(kest.dir / "KestSNES.db"));
    EXPECT_EQ(ReadAll(work / "SNESHave.txt"),
              " You have 1 of 14 known Nintendo Super NES/Famicom ROMS (V3.23)\n\n" + Name(0) + "\n");
}

// A break during the walk: the file in progress is finished, the rest is left, the reports
// describe what was seen.
TEST_F(EndToEnd, BreakDuringTheWalkStillWritesTheReports)
{
    // Delay=1000 gives a pause between files that the SIGINT below is timed to fall into.
    KestInstall kest("Delay=1000\n[SNES]\nEXT=.smc\n");
    TempDir work;
    for (int i = 0; i < 6; ++i)
        WriteAll(work / ("g" + std::to_string(i) + ".smc"), Image(i));
    TempDir io;
    // The child becomes the program, running in work with stdin from /dev/null and both output
    // streams in one file that the parent polls; _exit(127) reports a failed chdir or exec without
    // running the test process's exit handlers.
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(work.path.c_str()) != 0)
            _exit(127);
        int in = open("/dev/null", O_RDONLY);
        int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        // AddressSanitizer leak reports are turned off in the child so its exit status reflects
        // only the run.
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(kest.exe.c_str(), kest.exe.c_str(), "list", nullptr);
        _exit(127);
    }
    // Polls every 10 ms for at most about 10 seconds, until the Scanning line shows the walk has
    // begun.
    for (int i = 0; i < 1000 && !Has(ReadAll(io / "out"), "Scanning ./*.smc"); ++i)
        usleep(10000);
    usleep(1200000); // into the pause after the second file
    kill(pid, SIGINT);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program must handle SIGINT and exit normally with status 0 rather than be ended by the
    // signal.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = ReadAll(io / "out");
    EXPECT_TRUE(Has(out, "Aborting after current file...\n")) << out;
    std::string have = ReadAll(work / "SNESHave.txt");
    ASSERT_FALSE(have.empty()) << out;
    // The have report begins with a count line and a blank line, so the remaining lines are the
    // images seen; that number must be from 1 to 5, and the missing report must give 14 minus it.
    int seen = static_cast<int>(std::count(have.begin(), have.end(), '\n')) - 2;
    EXPECT_GE(seen, 1) << have;
    EXPECT_LT(seen, 6) << have;
    EXPECT_TRUE(Has(ReadAll(work / "SNESMiss.txt"), "You are missing " + std::to_string(14 - seen) + " of 14"));
}

} // namespace
