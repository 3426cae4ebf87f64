// The executable over folders it changes while it walks them, on a closed pipe, killed
// part-way, and on a full disk.
#include "tools/SyntheticImages.h"
#include "KestRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <sys/resource.h>

namespace {

namespace fs = std::filesystem;
using kestrun::KestInstall;
using kestrun::ReadAll;
using kestrun::RunKest;
using kestrun::TempDir;
using kestrun::WriteAll;

const int kImages = static_cast<int>(kest::synthetic::SyntheticImageSet().size());

std::string Image(int index)
{
    auto bytes = kest::synthetic::MakeImage(kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)]);
    return std::string(bytes.begin(), bytes.end());
}

std::string Name(int index) { return kest::synthetic::SyntheticImageSet()[static_cast<std::size_t>(index)].knownName; }

std::size_t CountOf(const std::string &text, const std::string &part)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Other files around the images: the folder grows past what one directory block holds, so
// the order the folder is read in is not the order the files were made in.
void AddOtherFiles(const fs::path &dir, int count)
{
    for (int i = 0; i < count; ++i)
        WriteAll(dir / ("note" + std::to_string(i) + ".txt"), "not an image");
}

// Lines of a report, as a set (the order of the list is not the point here).
std::multiset<std::string> Lines(const std::string &text)
{
    std::multiset<std::string> lines;
    std::size_t from = 0;
    for (std::size_t nl; (nl = text.find('\n', from)) != std::string::npos; from = nl + 1)
        lines.insert(text.substr(from, nl - from));
    return lines;
}

// Files the run left under a temporary name.
std::vector<std::string> Leftovers(const fs::path &dir)
{
    std::vector<std::string> found;
    for (const auto &e : fs::recursive_directory_iterator(dir))
        if (e.path().filename().string().find(".kest") != std::string::npos)
            found.push_back(e.path().string());
    return found;
}

// Renamed files, parked "{Kest}" files and joined files are made during the walk; none of
// them may be read again in the same pass, or images are counted twice.
TEST(WalkOnce, InPlaceRunCountsEveryImageOnce)
{
    KestInstall kest("[SNES]\nEXT=.smc\n");
    TempDir work;
    AddOtherFiles(work.path, 3000);
    for (int i = 0; i < kImages; ++i)
        WriteAll(work / ("img" + std::to_string(i) + ".smc"), Image(i));
    for (int i = 0; i < 4; ++i) // second copies: parked, then sent to SNESDupes
        WriteAll(work / ("copy" + std::to_string(i) + ".smc"), Image(i));

    auto r = RunKest(kest.exe, {"inplace", "nodb", "changes"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    std::multiset<std::string> twice;
    for (int i = 0; i < 4; ++i)
        twice.insert(Name(i) + " [2 copies]");
    EXPECT_EQ(Lines(ReadAll(work / "SNESDupesL.txt")), twice) << r.out;
    // one entry per file in the first pass, one per parked file in the second
    EXPECT_EQ(CountOf(ReadAll(work / "SNESLog.txt"), "New: "), static_cast<std::size_t>(kImages + 4 + 4)) << r.out;
    for (int i = 0; i < kImages; ++i)
        EXPECT_EQ(ReadAll(work / (Name(i) + ".smc")), Image(i)) << Name(i);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadAll(work / "SNESDupes" / (Name(i) + ".smc")), Image(i)) << Name(i);
    EXPECT_FALSE(fs::exists(work / "SNESDupes" / (Name(0) + ".sm0"))) << "no file was handled twice";
}

TEST(WalkOnce, ListRunCountsEveryJoinedSplitSetOnce)
{
    KestInstall kest("[SNES]\nEXT=.078.fig\n");
    TempDir work;
    AddOtherFiles(work.path, 5000);
    const int sets = 40; // set k holds image k % kImages
    std::map<int, int> copies;
    for (int k = 0; k < sets; ++k) {
        const std::string image = Image(k % kImages);
        const std::size_t half = image.size() / 2;
        const std::string set = "ss" + std::to_string(100 + k) + " ";
        WriteAll(work / (set + "A.078"), image.substr(0, half));
        WriteAll(work / (set + "B.078"), image.substr(half));
        ++copies[k % kImages];
    }
    auto r = RunKest(kest.exe, {"list", "nodb"}, work.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(CountOf(r.out, "Scanning Multipart file "), static_cast<std::size_t>(sets));
    std::multiset<std::string> expected;
    for (const auto &[index, n] : copies)
        expected.insert(Name(index) + " [" + std::to_string(n) + " copies]");
    EXPECT_EQ(Lines(ReadAll(work / "SNESDupesL.txt")), expected) << r.out;
    for (int k = 0; k < sets; ++k)
        EXPECT_EQ(ReadAll(work / ("ss" + std::to_string(100 + k) + " .fig")), Image(k % kImages));
}

// A reader that has gone: the failed console write ends the run with code 1 and its
// message, not with the signal of the broken pipe.
TEST(ClosedPipe, EndsWithTheIoErrorExit)
{
    KestInstall kest("[SNES]\nEXT=.smc\n");
    TempDir work;
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    close(fds[0]); // closed before the program writes anything
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int err = open((work / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(err, 2);
        int in = open("/dev/null", O_RDONLY);
        dup2(in, 0);
        if (chdir(work.path.c_str()) != 0)
            _exit(127);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        signal(SIGPIPE, SIG_DFL); // as a shell starts it
        execl(kest.exe.c_str(), kest.exe.c_str(), "list", "nodb", nullptr);
        _exit(127);
    }
    close(fds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_FALSE(WIFSIGNALED(status)) << "ended by signal " << WTERMSIG(status);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_FALSE(fs::exists(work / "SNESMiss.txt")) << "the run ended at the first message";
}

// Where each image may be after a rename run, or part of one: at its old name, at its known
// name in SNESRen, or as a numbered copy in SNESDupes. Checks that every image is in exactly
// one of those places, and returns how many are still at their old names.
int CheckEveryImageOnce(const fs::path &work, const std::map<std::string, int> &originals)
{
    std::map<std::string, int> knownIndex;
    for (int i = 0; i < kImages; ++i)
        knownIndex[Name(i)] = i;
    std::map<int, int> expected, found;
    for (const auto &[file, index] : originals)
        ++expected[index];
    int atOldName = 0;
    for (const auto &e : fs::recursive_directory_iterator(work)) {
        if (!e.is_regular_file())
            continue;
        const fs::path rel = fs::relative(e.path(), work);
        const std::string name = rel.filename().string();
        if (rel.parent_path().empty()) {
            if (name.rfind("SNES", 0) == 0)
                continue; // a report
            auto old = originals.find(name);
            EXPECT_NE(old, originals.end()) << "unexpected file " << rel;
            if (old == originals.end())
                continue;
            EXPECT_EQ(ReadAll(e.path()), Image(old->second)) << rel;
            ++found[old->second];
            ++atOldName;
            continue;
        }
        const std::string folder = rel.parent_path().string();
        // SNESRen/<known>.smc, SNESDupes/<known>.smc or .sm0 to .s99
        const std::string stem = name.substr(0, name.rfind('.'));
        auto known = knownIndex.find(stem);
        EXPECT_TRUE((folder == "SNESRen" || folder == "SNESDupes") && known != knownIndex.end())
            << "unexpected file " << rel;
        if (known == knownIndex.end())
            continue;
        EXPECT_EQ(ReadAll(e.path()), Image(known->second)) << rel;
        ++found[known->second];
    }
    EXPECT_EQ(found, expected) << "every image once: none lost, none doubled";
    return atOldName;
}

// A rename run killed part-way: every image is at its old name or its new one, and the next
// run finishes the job.
TEST(KilledRun, EveryImageAtItsOldOrNewName)
{
    // the pause after every file makes the run long enough to be caught in the middle: once
    // a few renames show, seconds of work remain however slowly the test itself runs
    KestInstall kest("Delay=100\n[SNES]\nEXT=.smc\n");
    TempDir work;
    std::map<std::string, int> originals;
    for (int copy = 0; copy < 4; ++copy)
        for (int i = 0; i < kImages; ++i) {
            const std::string file = "c" + std::to_string(copy) + "_" + std::to_string(i) + ".smc";
            WriteAll(work / file, Image(i));
            originals[file] = i;
        }
    WriteAll(work / "SNESLog.txt", "New: \"earlier\"  Old: \"run\"\n");

    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 2);
        if (chdir(work.path.c_str()) != 0)
            _exit(127);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(kest.exe.c_str(), kest.exe.c_str(), "rename", "changes", nullptr);
        _exit(127);
    }
    close(out[1]);
    // killed once the console shows a few renames
    std::string console;
    char buf[4096];
    while (CountOf(console, "New: ") < 3) {
        pollfd p{out[0], POLLIN, 0};
        ASSERT_GT(poll(&p, 1, 60000), 0) << "no progress: " << console;
        ssize_t n = read(out[0], buf, sizeof buf);
        ASSERT_GT(n, 0) << "the run ended before it could be killed: " << console;
        console.append(buf, static_cast<std::size_t>(n));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    close(out[0]);
    ASSERT_TRUE(WIFSIGNALED(status));

    const int left = CheckEveryImageOnce(work.path, originals);
    EXPECT_GT(left, 0) << "killed before the end";
    EXPECT_LT(left, static_cast<int>(originals.size())) << "killed after some renames";
    EXPECT_EQ(ReadAll(work / "SNESLog.txt"), "New: \"earlier\"  Old: \"run\"\n") << "the old log whole";
    EXPECT_FALSE(fs::exists(work / "SNESHave.txt"));

    // the next run, the same program without the pause
    KestInstall again("[SNES]\nEXT=.smc\n");
    auto r = RunKest(again.exe, {"rename", "changes"}, work.path);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_EQ(CheckEveryImageOnce(work.path, originals), 0) << r.out;
    EXPECT_EQ(Leftovers(work.path), std::vector<std::string>()) << "the killed run's temporary log is gone";
    EXPECT_EQ(CountOf(ReadAll(work / "SNESLog.txt"), "New: "), 1 + static_cast<std::size_t>(left));
}

// Files that go away or are cut short after the folder was listed are handled as when they
// change before the walk reaches them: a file gone is passed over, a cut one is taken at its
// new size, and nothing read before the change is lost.
TEST(WalkOnce, FilesGoneOrCutAfterTheListing)
{
    KestInstall kest("Delay=200\n[SNES]\nEXT=.smc\n");
    TempDir work;
    const int files = 10;
    for (int i = 0; i < files; ++i)
        WriteAll(work / ("f" + std::to_string(i) + ".smc"), Image(i));
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 2);
        if (chdir(work.path.c_str()) != 0)
            _exit(127);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(kest.exe.c_str(), kest.exe.c_str(), "list", "changes", "nodb", nullptr);
        _exit(127);
    }
    close(out[1]);
    std::string console;
    char buf[4096];
    auto readSome = [&] {
        pollfd p{out[0], POLLIN, 0};
        if (poll(&p, 1, 60000) <= 0)
            return false;
        ssize_t n = read(out[0], buf, sizeof buf);
        if (n <= 0)
            return false;
        console.append(buf, static_cast<std::size_t>(n));
        return true;
    };
    while (CountOf(console, "Old: ") == 0)
        ASSERT_TRUE(readSome()) << console;
    std::set<int> removed, cut;
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".smc";
        if (CountOf(console, "Old: \"" + name + "\"") != 0)
            continue;
        if (i % 2 == 0) {
            fs::remove(work / name);
            removed.insert(i);
        } else {
            fs::resize_file(work / name, 1000);
            cut.insert(i);
        }
    }
    while (readSome()) {
    }
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    int processed = 0;
    for (int i = 0; i < files; ++i) {
        const std::string name = "f" + std::to_string(i) + ".smc";
        SCOPED_TRACE(name);
        const bool logged = CountOf(console, "Old: \"" + name + "\"") == 1;
        processed += logged;
        if (removed.count(i)) {
            // read before it went, passed over without a word, or (gone in the instant between
            // looking at it and opening it) the message for a file that cannot be opened
            const bool unopened = CountOf(console, "Cannot open " + name + " [Error 2]\n") == 1;
            EXPECT_EQ(CountOf(console, name), logged || unopened ? 1u : 0u) << console;
        } else if (cut.count(i)) {
            const bool small = CountOf(console, "Unrecognized image size 1000 in " + name + "\n") == 1;
            const bool shrank = CountOf(console, "Error reading " + name + " ... skipping\n") == 1;
            EXPECT_TRUE(logged || small || shrank) << console;
        } else {
            EXPECT_TRUE(logged) << console;
        }
    }
    EXPECT_EQ(CountOf(ReadAll(work / "SNESHave.txt"), " You have " + std::to_string(processed) + " of "), 1u) << console;
}

// A disk that fills while a report is written: the old report stays whole, no part of the
// new one is left, and the run says so.
TEST(FullDisk, ReportWriteKeepsTheOldReport)
{
    TempDir lists;
    std::string dat;
    for (int i = 0; i < 3000; ++i) {
        char crc[9];
        std::snprintf(crc, sizeof crc, "%08x", 0x10000 + i);
        dat += "game (\n name \"Listed Game Number " + std::to_string(i) + " (U)\"\n rom ( name x size 1 crc " + crc +
               " sha1 " + std::string(32, '0') + crc + " )\n)\n";
    }
    WriteAll(lists / "big.dat", dat);
    KestInstall kest("DatFile=" + (lists / "big.dat").string() + "\n[SNES]\nEXT=.smc\n");
    TempDir work;
    WriteAll(work / "SNESMiss.txt", "old report\n");
    auto limit = [] {
        // the missing report runs to about 100 KB; the console output stays far below this
        rlimit rl{32768, 32768};
        setrlimit(RLIMIT_FSIZE, &rl);
    };
    auto r = RunKest(kest.exe, {"list", "nodb"}, work.path, "\n\n", {}, nullptr, limit);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_TRUE(CountOf(r.out, "Cannot write " + (work / "SNESMiss.txt").string() + " [Error 27]\n") == 1) << r.out;
    EXPECT_EQ(ReadAll(work / "SNESMiss.txt"), "old report\n");
    EXPECT_EQ(Leftovers(work.path), std::vector<std::string>());

    // without the limit the same run replaces it
    r = RunKest(kest.exe, {"list", "nodb"}, work.path);
    EXPECT_EQ(ReadAll(work / "SNESMiss.txt").rfind(" You are missing 3000 of 3000 known", 0), 0u) << r.out;
}

} // namespace
