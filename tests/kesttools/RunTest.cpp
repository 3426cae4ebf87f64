// The executable end to end: streams, exit codes, run order, configuration and cache files.
#include "KestRunner.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

using kestrun::KestInstall;
using kestrun::ReadAll;
using kestrun::RunKest;
using kestrun::TempDir;
using kestrun::WriteAll;

const char kConfig[] = "[SNES]\nEXT=.smc.sfc\n";

// Plain substring test used for every stream and file check, so each expectation pins a fragment
// of the output rather than the whole text.
bool Has(const std::string &text, const std::string &part) { return text.find(part) != std::string::npos; }

// Runs the program once per case in an empty work folder and checks that every case exits with 0,
// even for an unknown option or conflicting commands.
TEST(Run, HelpStreamsAndExitCodes)
{
    KestInstall kest(kConfig);
    TempDir work;
    // Each case gives the arguments and whether the banner belongs on standard output or on
    // standard error.
    struct {
        std::vector<std::string> args;
        bool bannerOnStdout;
        const char *stdoutPart; // must be on standard output
        const char *stderrPart; // must be on standard error
    } cases[] = {
        {{}, true, "\nStats: ", "Press ENTER to list options "},
        {{"bogus"}, true, "\nOption 'bogus' is unknown\n", "Usage: KestSNES        \t[rename|move|"},
        {{"list", "scan"}, false, "", "Cannot use more than one of 'scan', 'list' or 'rename'\n"
                                      "and cannot mix 'sep' and 'nosep' or 'dirs' and 'inplace'\n"},
        {{"move", "inplace"}, false, "", "and cannot mix"},
        {{"version"}, true, "", ""},
    };
    for (auto &c : cases) {
        // Labels any failure with the first argument, or "(none)" for the bare run that shows the
        // help.
        SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
        auto r = RunKest(kest.exe, c.args, work.path);
        EXPECT_EQ(r.exitCode, 0);
        // The banner is expected on exactly one stream: standard output for help, unknown option
        // and version, standard error for the conflict cases.
        EXPECT_EQ(Has(r.out, "KestSNES V3.23: "), c.bannerOnStdout) << r.out;
        EXPECT_EQ(Has(r.err, "KestSNES V3.23: "), !c.bannerOnStdout) << r.err;
        EXPECT_TRUE(Has(r.out, c.stdoutPart)) << r.out;
        EXPECT_TRUE(Has(r.err, c.stderrPart)) << r.err;
        EXPECT_FALSE(Has(r.out, "Usage:")) << "the help itself goes to standard error";
    }
    // The version word on its own: standard output must start with two newlines and the banner
    // (rfind at 0 tests for a prefix), and standard error must stay empty.
    auto version = RunKest(kest.exe, {"version"}, work.path);
    EXPECT_EQ(version.out.rfind("\n\nKestSNES V3.23: ", 0), 0u) << version.out;
    EXPECT_EQ(version.err, "");
    EXPECT_FALSE(Has(version.out, "Stats")) << "the version word prints the banner only";
}

TEST(Run, HelpWaitsForEnterTwice)
{
    KestInstall kest(kConfig);
    TempDir work;
    // Standard input answers both pauses of the help, one line each; the first answer is long, and
    // the help must still go on to its second pause and to its end.
    auto r = RunKest(kest.exe, {}, work.path, "first answer that is longer than fifteen\nsecond\n");
    EXPECT_EQ(r.exitCode, 0);
    // Each prompt is searched together with the text that follows it, so finding it shows the help
    // went on past that pause.
    std::size_t options = r.err.find("Press ENTER to list options \nOptions:\n\n");
    std::size_t cont = r.err.find("Press ENTER to continue \nSeveral output files");
    EXPECT_NE(options, std::string::npos);
    EXPECT_NE(cont, std::string::npos);
    EXPECT_TRUE(Has(r.err, "KestSNES.db  = database cache of scanned Images\n"));
    EXPECT_TRUE(Has(r.err, "Kest_RAR     = log of RAR errors\n\n"));
}

TEST(Run, ListRunInEmptyFolderWritesTheMissingReport)
{
    // The entry with the N flag is the one the missing report must leave out, while the built-in
    // entries still appear.
    KestInstall kest("[SNES]\nEXT=.smc\nZelda:;;N\n");
    TempDir work;
    auto r = RunKest(kest.exe, {"list"}, work.path);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Has(r.err, "KestSNES V3.23: ")) << "a normal run prints the banner to standard error";
    // With no cache file the run says so on standard output and goes on to the scan.
    EXPECT_TRUE(Has(r.out, "Unable to open KestSNES.db\n"));
    EXPECT_TRUE(Has(r.out, "[New Style Msgs, using SHA-1]\nScanning ./*.smc\n"));
    std::string miss = ReadAll(work / "SNESMiss.txt");
    ASSERT_FALSE(miss.empty());
    // The missing report must begin with this text.
    EXPECT_EQ(miss.rfind(" You are missing ", 0), 0u);
    EXPECT_TRUE(Has(miss, "Kest Test Game (U) [!]\n"));
    EXPECT_FALSE(Has(miss, "Zelda Kest Tribute (U)")) << "excluded by the N flag";
    // An empty folder has nothing to report as held, and a list run creates no cache beside the
    // executable.
    EXPECT_FALSE(std::filesystem::exists(work / "SNESHave.txt"));
    EXPECT_FALSE(std::filesystem::exists(kest.dir / "KestSNES.db"));
}

TEST(Run, CommandLineWinsOverConfiguration)
{
    // The configuration asks for the new format and SHA-1; the command-line words oldformat and
    // CRC32 must override both.
    KestInstall kest("OldFormat=N\nUseSHA=Y\n[SNES]\nEXT=.smc\n");
    TempDir work;
    auto r = RunKest(kest.exe, {"list", "oldformat", "CRC32"}, work.path);
    EXPECT_TRUE(Has(r.out, "[KestWindows Style Msgs, using CRC-32]")) << r.out;
    // The old message style also changes the heading written into the missing report.
    EXPECT_TRUE(Has(ReadAll(work / "SNESMiss.txt"), "Nintendo Super NES/Famicom (3.23) ROMS"));
    // OldFormat=Y from the configuration alone gives the old style, and with no UseSHA line the
    // hash shown is still SHA-1.
    KestInstall old("OldFormat=Y\n[SNES]\nEXT=.smc\n");
    r = RunKest(old.exe, {"list"}, work.path);
    EXPECT_TRUE(Has(r.out, "[KestWindows Style Msgs, using SHA-1]")) << r.out;
}

TEST(Run, ConfigurationMissingOrWithoutSection)
{
    // With an empty configuration the program cannot open KestInfo.cfg in its install folder; it
    // still exits with 0 but writes no report.
    KestInstall none("");
    TempDir work;
    auto r = RunKest(none.exe, {"list"}, work.path);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_TRUE(Has(r.out, "Cannot open " + (none.dir / "KestInfo.cfg").string() + "\n"));
    EXPECT_TRUE(Has(r.out, "Valid Kestinfo.cfg in same folder as KestSNES.exe is needed to run\n"));
    EXPECT_FALSE(std::filesystem::exists(work / "SNESMiss.txt"));

    KestInstall other("[GB]\nEXT=.gb\n");
    // Neither the [GB] section nor the name given with config supplies an EXT for this run, so the
    // scan falls back to .bin.
    r = RunKest(other.exe, {"list", "config", "Foo"}, work.path);
    EXPECT_TRUE(Has(r.out, "Can't find EXT= in .cfg file, defaulting to .bin\n"));
    EXPECT_TRUE(Has(r.out, "Scanning ./*.bin\n"));
}

TEST(Run, QuietAndMessageLog)
{
    KestInstall kest(kConfig);
    TempDir work;
    // quiet leaves standard output empty, while logmsgs still writes the messages to SNESMsgs.txt
    // in the work folder.
    auto r = RunKest(kest.exe, {"list", "quiet", "logmsgs"}, work.path);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    std::string log = ReadAll(work / "SNESMsgs.txt");
    // The built-in list has 14 entries, and an empty folder holds none of them.
    EXPECT_TRUE(Has(log, "\nStats: 14 entries")) << log;
    EXPECT_TRUE(Has(log, "You are missing 14 of 14 known"));
    // The second run drops quiet and writes the same text again, so the log must be exactly twice
    // as long; this also shows that quiet does not change what is logged.
    r = RunKest(kest.exe, {"list", "logmsgs"}, work.path);
    EXPECT_EQ(ReadAll(work / "SNESMsgs.txt").size(), 2 * log.size()) << "the log is appended to";
}

TEST(Run, FailedConsoleWriteEndsWithExitCode1)
{
    // Every write to /dev/full fails, so the test is skipped where that device cannot be written.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    KestInstall kest(kConfig);
    TempDir work;
    // The program's output goes to /dev/full, so its first console message fails.
    auto r = RunKest(kest.exe, {"list"}, work.path, "\n\n", {}, "/dev/full");
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_FALSE(std::filesystem::exists(work / "SNESMiss.txt")) << "the run ended at the first message";
}

TEST(Run, DatFileReplacesTheBuiltinList)
{
    TempDir lists;
    // An XML DAT with two games, one marked [!] and one translation; the stats line and the
    // missing report must come from these two games alone.
    WriteAll(lists / "good.dat",
             "<?xml version=\"1.0\"?>\n<datafile>\n"
             "<game name=\"Only Game (U) [!]\"><rom name=\"x\" size=\"1\" crc=\"01020304\" "
             "sha1=\"0102030405060708090a0b0c0d0e0f1011121314\"/></game>\n"
             "<game name=\"Other Game [T+Fre]\"><rom name=\"y\" size=\"1\" crc=\"01020305\" "
             "sha1=\"0102030405060708090a0b0c0d0e0f1011121315\"/></game>\n</datafile>\n");
    WriteAll(lists / "bad.dat", "game (\n name \"A\"\n rom ( crc 12 )\n");
    TempDir work;
    {
        // An absolute DatFile path, given before the [SNES] section.
        KestInstall kest("DatFile=" + (lists / "good.dat").string() + "\n[SNES]\nEXT=.smc\n");
        auto r = RunKest(kest.exe, {"list"}, work.path);
        EXPECT_TRUE(Has(r.out, "Stats: 2 entries, 1 redumps, 0 bad/overdumps\n       0 hacks, 0 trainers, 1 translations"))
            << r.out;
        EXPECT_TRUE(Has(ReadAll(work / "SNESMiss.txt"), "Only Game (U) [!]\nOther Game [T+Fre]\n"));
    }
    {
        // A relative DatFile, given after the section; the message shows it resolved against the
        // install folder.
        KestInstall kest("[SNES]\nEXT=.smc\nDatFile=bad.dat\n");
        std::filesystem::copy_file(lists / "bad.dat", kest.dir / "bad.dat");
        auto r = RunKest(kest.exe, {"list"}, work.path);
        EXPECT_TRUE(Has(r.out, "Cannot use DatFile " + (kest.dir / "bad.dat").string() + " (" +
                                   (kest.dir / "bad.dat").string() + ":4: missing ')' at end of file), using the built-in list"))
            << r.out;
        // After the DAT is refused, the built-in list of 14 images is used.
        EXPECT_TRUE(Has(r.out, "Stats: 14 entries"));
    }
}

#ifndef KEST_CUSTOM_DAT
// Built without a DAT, every command run says that the list is the synthetic test list and
// how to give a real one; a DAT that loads silences it.
TEST(Run, TestListIsAnnouncedUntilADatIsGiven)
{
    const std::string note = "Known-image list: the built-in test list of 14 synthetic images; give a DAT with "
                             "-DKEST_DAT=<file> when building, or DatFile=<file> in KestInfo.cfg\n";
    TempDir lists;
    // A loadable DAT in the block format, holding one game.
    WriteAll(lists / "good.dat", "game (\n name \"Only Game (U)\"\n rom ( name x size 1 crc 01020304 sha1 0102030405060708090a0b0c0d0e0f1011121314 )\n)\n");
    struct {
        std::string config;
        std::vector<std::string> args;
        int notes;
    } cases[] = {
        {kConfig, {"list"}, 1},
        {kConfig, {"audit"}, 1},
        {kConfig, {"scan", "logmsgs"}, 1},
        {"DatFile=" + (lists / "good.dat").string() + "\n" + kConfig, {"list"}, 0},
        {"DatFile=" + (lists / "missing.dat").string() + "\n" + kConfig, {"list"}, 1},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.config + c.args[0]);
        KestInstall kest(c.config);
        TempDir work;
        auto r = RunKest(kest.exe, c.args, work.path);
        EXPECT_EQ(r.exitCode, 0);
        std::size_t count = 0;
        // Counts occurrences by searching again from one past each hit.
        for (std::size_t at = r.out.find(note); at != std::string::npos; at = r.out.find(note, at + 1))
            ++count;
        EXPECT_EQ(count, static_cast<std::size_t>(c.notes)) << r.out;
    }
}
#endif

TEST(Run, BreakSetsTheStopFlagWithoutEndingTheProcess)
{
    KestInstall kest(kConfig);
    TempDir work;
    int toChild[2];
    ASSERT_EQ(pipe(toChild), 0);
    TempDir io;
    // The child runs the program without arguments, so it shows the help and waits at the first
    // prompt, reading from the pipe.
    pid_t pid = fork();
    if (pid == 0) {
        dup2(toChild[0], 0);
        close(toChild[1]);
        // Standard output and standard error go to files that the parent polls and reads
        // afterwards.
        int out = open((io / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open((io / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        execl(kest.exe.c_str(), kest.exe.c_str(), nullptr);
        // Reached only if exec fails; _exit leaves the copied test process without running its
        // exit handlers.
        _exit(127);
    }
    // The parent keeps only the write end, so closing it later gives the child end of file.
    close(toChild[0]);
    // wait for the first pause of the help, then interrupt the program there
    for (int i = 0; i < 500 && !Has(ReadAll(io / "err"), "Press ENTER to list options "); ++i)
        usleep(10000);
    ASSERT_TRUE(Has(ReadAll(io / "err"), "Press ENTER to list options "));
    // Two signals are sent; the expected output holds one abort line for each.
    kill(pid, SIGINT);
    kill(pid, SIGTERM);
    usleep(100000);
    // Two newlines release both pauses of the help, so the run can reach its stats.
    ASSERT_EQ(write(toChild[1], "\n\n", 2), 2);
    close(toChild[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "the break does not end the process";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    std::string out = ReadAll(io / "out");
    EXPECT_TRUE(Has(out, "Aborting after current file...\nAborting after current file...\n")) << out;
    EXPECT_TRUE(Has(out, "Stats: ")) << "the run went on after the break";
}

// Rename-type commands are refused on read-only media before the configuration is read;
// list runs there. The read-only file system is a tmpfs mounted read-only in a private mount
// namespace.
TEST(Run, ReadOnlyMedia)
{
    TempDir media;
    TempDir home;
    KestInstall kest(kConfig);
    auto runOnMedia = [&](const std::string &cmd) {
        // Mounts a read-only tmpfs on the media folder ($1), enters it and replaces the shell with
        // the program ($2) running the command ($3); exit code 99 marks a failed mount.
        const std::string script = "mount -t tmpfs -o ro none \"$1\" || exit 99; cd \"$1\" && exec \"$2\" \"$3\"";
        // unshare -rm runs in new user and mount namespaces, so the mount needs no privileges and
        // is gone when the process ends; HOME points at a writable temporary folder.
        return RunKest("/usr/bin/unshare", {"-rm", "sh", "-c", script, "sh", media.path.string(), kest.exe.string(), cmd},
                       home.path, "\n\n", {"HOME=" + home.path.string()});
    };
    // The version run doubles as the probe that the mount works here.
    if (access("/usr/bin/unshare", X_OK) != 0 || runOnMedia("version").exitCode != 0)
        GTEST_SKIP() << "cannot mount a read-only file system here";
    for (const char *cmd : {"rename", "move", "inplace", "fixers"}) {
        auto r = runOnMedia(cmd);
        EXPECT_TRUE(Has(r.out, "\nSorry, you can't run that command on Read-Only media!\n")) << cmd << r.out;
        EXPECT_FALSE(Has(r.out, "Stats")) << "refused before the configuration is read";
    }
    for (const char *cmd : {"list", "convert", "scan", "audit"}) {
        auto r = runOnMedia(cmd);
        EXPECT_FALSE(Has(r.out, "Read-Only")) << r.out;
        EXPECT_TRUE(Has(r.out, "Stats: ")) << cmd << r.out;
    }
    EXPECT_TRUE(std::filesystem::exists(home / "SNESMiss.txt")) << "reports go to the home folder instead";
}

// An installed copy runs through a link in the user's program folder (VANTOREL_DIR): its
// configuration and its cache are the ones there, never those beside the installed file; a
// VANTOREL_DIR whose link is another program, or a relative one, leaves the own folder in use.
TEST(Run, ProgramFolderOfAnInstalledCopy)
{
    // The installed copy's own configuration asks for the old message style; the configuration in
    // the user's folder does not.
    KestInstall installed("[SNES]\nEXT=.smc\nOldFormat=Y\n");
    TempDir user;
    const auto folder = user.path / "UTILS" / "KestTools" / "KestSNES";
    std::filesystem::create_directories(folder);
    WriteAll(folder / "KestInfo.cfg", "[SNES]\nEXT=.smc\n");
    TempDir other;
    const auto otherFolder = other.path / "UTILS" / "KestTools" / "KestSNES";
    std::filesystem::create_directories(otherFolder);
    // In the other program folder the link points to another executable, so that folder must not
    // be taken as this program's.
    std::filesystem::create_symlink("/bin/true", otherFolder / "KestSNES");
    WriteAll(otherFolder / "KestInfo.cfg", "[SNES]\nEXT=.smc\n");
    struct {
        std::string dir;
        bool usesUserFolder;
        bool startInUserFolder = false;
    } cases[] = {
        {user.path.string(), true},
        {other.path.string(), false},
        {".", false, true}, // relative: would name the user's folder only by chance of where it starts
    };
    // an empty cache of the user's; the installed folder has none
    WriteAll(folder / "KestSNES.db", std::string("KEST\0\0\0\7", 8));
    // Each run starts through this link in the user's program folder, not through the installed
    // file.
    std::filesystem::create_symlink(installed.exe, folder / "KestSNES");
    for (auto &c : cases) {
        SCOPED_TRACE(c.dir);
        TempDir work;
        // For the relative case the run starts in the user's folder, so "." names the folder that
        // holds the link, and yet the program's own folder must stay in use.
        auto r = RunKest(folder / "KestSNES", {"list"}, c.startInUserFolder ? user.path : work.path, "\n\n",
                         {"VANTOREL_DIR=" + c.dir});
        EXPECT_TRUE(Has(r.out, "Stats: 14 entries")) << r.out;
        // the installed configuration asks for the old message style, the user's does not
        EXPECT_EQ(Has(r.out, "[KestWindows Style Msgs"), !c.usesUserFolder) << r.out;
        // Only the user's folder holds a cache, so finding it shows which folder supplied the
        // configuration and the cache.
        EXPECT_EQ(Has(r.out, "Found KestSNES.db"), c.usesUserFolder) << r.out;
        EXPECT_EQ(Has(r.out, "Unable to open KestSNES.db"), !c.usesUserFolder) << r.out;
    }
}

} // namespace
