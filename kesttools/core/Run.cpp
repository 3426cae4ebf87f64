/*
 * Drives one whole run of the auditor. RunKest calls RunSteps and then closes the scan, change and
 * message logs on every return path. RunSteps works through numbered steps: it resets the
 * process-wide state, parses the arguments and refuses unknown, missing or conflicting commands
 * with the help screen. It then records the start folder, loads the configuration, the known-image
 * list and the present state. After that it either runs the audit reports or walks the folder
 * tree, with an optional second pass. Rename-type runs end with the missing and present reports.
 * Options, Config, StartFolder, ExeFolder, StopRequested and the second-pass flags are shared with
 * the rest of the program.
 */
#include "core/Run.h"

#include "core/Config.h"
#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/PresentState.h"
#include "core/Rename.h"
#include "core/Reports.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"

#include <climits>
#include <cstdio>
#include <unistd.h>

namespace kest {

namespace {

// Reads up to the newline or end of input, so with standard input closed the help screen does not
// wait.
void WaitForEnter()
{
    // the whole line is taken, so a long answer does not run into the next pause
    int ch;
    while ((ch = std::fgetc(stdin)) != EOF && ch != '\n') {
    }
}

// Adds exactly one trailing slash, so "/data" gives "/data/" and "/" stays "/"; when getcwd fails
// (for example a path longer than PATH_MAX) the relative "./" is used instead.
std::string CurrentFolder()
{
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf))
        return "./";
    std::string s(buf);
    if (s.empty() || s.back() != '/')
        s += '/';
    return s;
}

// The second pass and the reports use paths relative to the current folder, so they are preceded
// by a return to StartFolder; a failing chdir is ignored.
void BackToStart()
{
    if (chdir(StartFolder.c_str()) != 0) {
        // the start folder vanished during the run; the reports already went where they could
    }
}

} // namespace

void PrintBanner(FILE *out)
{
    std::fprintf(out, "\n\n%s V%s: Super Nintendo image auditor, Vantorel project\n", kProductName, kVersion);
    std::fprintf(out, "News and updates come with each Vantorel release\n");
    std::fflush(out);
}

// Prints three pages to standard error, with two pauses in between; only the banner can go to
// standard output. The output file names are built from kPlatformCode plus a suffix and padded to
// 13 columns.
void ShowHelp(bool bannerToStdout)
{
    PrintBanner(bannerToStdout ? stdout : stderr);
    FILE *e = stderr;
    std::fprintf(e, "\nUsage: %s\t[rename|move|scan[d]|scannew[d]|list[d]|audit[1|2|5]%s\n",
                 (std::string(kProductName) + "        ").c_str(), "");
    std::fputs("       [changes[-]][changesnew[-]][quiet][dirs|inplace][sepX][config xxx]\n", e);
    std::fputs("       [deep][force[63|xbox|DC]][logmsgs][[old|new]format][CRC32|SHA-1]\n\n", e);
    std::fputs("Commands:\n\n", e);
    std::fputs("rename      = Rename images\n", e);
    std::fputs("move        = Move images (invalid with 'inplace')\n", e);
    std::fputs("scan        = Make detailed listing all files [w/dirs]\n", e);
    std::fputs("scannew     = Make detailed listing of unknown images [w/dirs]\n", e);
    std::fputs("list        = Lists images you have/need without renaming [w/dirs]\n", e);
    std::fputs("audit       = Various reports\n", e);
    std::fputs("convert     = Convert SNES interleave to non-interleave\n", e);
    std::fputs("\n\nUse only one of these commands and one or more of the following options\nPress ENTER to list options ", e);
    std::fflush(e);
    WaitForEnter();
    std::fputs("\nOptions:\n\n", e);
    std::fputs("inplace     = Renames images in same dir, not into 'xxxxRen' dir\n", e);
    std::fputs("changes     = Log rename/move operations (- reverses)\n", e);
    std::fputs("changesnew  = Log rename/move operations that change a filename\n", e);
    std::fputs("dirs        = Rename/move to dirs using Kestinfo.cfg info\n", e);
    std::fputs("quiet       = Suppress most non-error messages\n", e);
    std::fputs("sepX        = Replaces space in filenames with char X ('nosep' removes spaces)\n", e);
    std::fputs("deep        = Adds more detail to SCAN command\n", e);
    std::fprintf(e, "nodb        = Don't use or update %s.db file\n", kProductName);
    std::fputs("force63     = Force all filenames into Joliet CD format\n", e);
    std::fputs("forcexbox   = Force all filenames into XBOX FATX format\n", e);
    std::fputs("forceDC     = Force all filenames into Dreamcast format\n", e);
    std::fputs("logmsgs     = Log all msgs to file\n", e);
    std::fputs("oldformat   = Use old/new report format (KestWindows compatibility)\n", e);
    std::fputs("CRC32/SHA-1 = Use CRC-32 or SHA-1 detection method\n", e);
    std::fputs("config xxx  = Use section [xxx] from Kestinfo.cfg (cAsE counts)\n", e);
    std::fputs("\nPress ENTER to continue ", e);
    std::fflush(e);
    WaitForEnter();
    const std::string code = kPlatformCode;
    std::fputs("\nSeveral output files are created depending on selected options:\n\n", e);
    std::fprintf(e, "%-13s= database cache of scanned Images\n", kCacheFileName);
    std::fprintf(e, "%-13s= Images missing (if in rename/move/list mode)\n", (code + "Miss").c_str());
    std::fprintf(e, "%-13s= Images present (if in rename/move/list mode)\n", (code + "Have").c_str());
    std::fprintf(e, "%-13s= log of 'scan' and 'scannew'\n", (code + "Scan").c_str());
    std::fprintf(e, "%-13s= log of 'changes' and 'changesnew'\n", (code + "Log").c_str());
    std::fprintf(e, "%-13s= log of all program msgs\n", (code + "Msgs").c_str());
    std::fprintf(e, "%-13s= log of ZIP errors\n", "Kest_ZIP");
    std::fprintf(e, "%-13s= log of RAR errors\n", "Kest_RAR");
    std::fputs("\n", e);
    std::fflush(e);
}

namespace {

// Every command run says so when the list it identifies against is the synthetic one the
// tests use, since nothing in a real collection will then be found.
void NoteTestList(bool datLoaded)
{
#ifndef KEST_CUSTOM_DAT
    if (!datLoaded)
        PrintMessage("Known-image list: the built-in test list of %d synthetic images; give a DAT with "
                     "-DKEST_DAT=<file> when building, or DatFile=<file> in %s\n",
                     KnownList.size(), kConfigFileName);
#else
    (void)datLoaded;
#endif
}

// Returns kExitOk on every path, including refusals and failures; RunKest does the closing work
// afterwards.
int RunSteps(const std::vector<std::string> &args)
{
    // 1
    Options = RunOptions();
    // Resetting the options, configuration flag, known-image list, counters and stop flag first
    // means no flag from an earlier call in the same process carries over.
    Config.loaded = false;
    UseBuiltinList();
    ClearCounters();
    StopRequested = false;
    InstallBreakHandler();
    // This first parse only decides which command was asked for; the configuration is not loaded
    // yet.
    ParseResult parsed = ParseArguments(args, Options);
    // 2
    if (!parsed.ok) {
        PrintMessage("\nOption '%s' is unknown\n", parsed.badArgument.c_str());
        ShowHelp(true);
        PrintListStatistics();
        return kExitOk;
    }
    // 3
    int commands = CountCommands(Options);
    if (commands == 0) {
        ShowHelp(true);
        PrintListStatistics();
        return kExitOk;
    }
    // CountCommands adds conflict, which is 2, so any conflicting pair lands here even with one
    // command. For example, "dirs inplace" gives 2 + renameCmd 1 = 3.
    if (commands > 1) {
        ShowHelp(false);
        std::fputs("Cannot use more than one of 'scan', 'list' or 'rename'\n", stderr);
        std::fputs("and cannot mix 'sep' and 'nosep' or 'dirs' and 'inplace'\n", stderr);
        return kExitOk;
    }
    // 4
    PrintBanner(Options.version ? stdout : stderr);
    // Version counts as a command, and only then does the banner go to standard output before the
    // run stops.
    if (Options.version)
        return kExitOk;
    // Recorded before anything changes folder; report files and BackToStart rely on it.
    StartFolder = CurrentFolder();
    // Only the rename family and the hidden convert word write to the media. List, scan and audit
    // runs go on.
    if ((Options.renameCmd || Options.hiddenConvert) && IsReadOnlyMedia(StartFolder)) {
        PrintMessage("\nSorry, you can't run that command on Read-Only media!\n");
        return kExitOk;
    }
    // 5
    ExeFolder = ExecutableFolder();
    // 6
    LoadConfiguration();
    // An empty extension list is taken as the sign that no usable configuration was found.
    if (Config.extList.empty()) {
        PrintMessage("Valid Kestinfo.cfg in same folder as %s.exe is needed to run\n", kProductName);
        return kExitOk;
    }
    bool datLoaded = false;
    if (!Config.datFile.empty()) {
        // An absolute DatFile is used as given, and a relative one is taken from the executable's
        // folder. For example, "dats/a.dat" with ExeFolder "/opt/k/" gives "/opt/k/dats/a.dat".
        std::string path = Config.datFile[0] == '/' ? Config.datFile : ExeFolder + Config.datFile;
        std::string error;
        datLoaded = UseDatFileList(path, error);
        if (datLoaded)
            PrintMessage("Using known-image list %s\n", path.c_str());
        else
            PrintMessage("Cannot use DatFile %s (%s), using the built-in list\n", path.c_str(), error.c_str());
    }
    NoteTestList(datLoaded);
    // 7
    LoadPresentState();
    PrintListStatistics();
    // 8
    if (Options.auditCmd) {
        // Audit runs need neither image buffers nor a folder walk, so they finish here.
        RunAuditReports();
        BackToStart();
        return kExitOk;
    }
    // 9
    bool buffers = ObtainImageBuffers();
    // The second parse after the configuration lets the command line override it. Flags only
    // accumulate, so any value the configuration set stays unless an argument sets it again.
    ParseArguments(args, Options);
    // List runs go through the rename pipeline with renameCmd set, and IsRenameRun tells them
    // apart by listCmd. This happens after CountCommands, so it cannot trip the one-command check.
    if (Options.listCmd)
        Options.renameCmd = 1;
    ResetRenameState();
    // 10
    if (buffers) {
        PrintMessage("[%s Style Msgs, using %s%s]\n", Options.oldFormat ? "KestWindows" : "New",
                     Options.useSha1 ? "SHA-1" : "CRC-32", "");
        PrintMessage("Scanning ./*%s\n", Config.extList.c_str());
        ScanFolder(".");
        // The second pass dispatches only names starting with "{Kest}" (see ScanFolder), and it is
        // skipped once a stop was requested.
        if (SecondPassRequested && !StopRequested) {
            BackToStart();
            SecondPassMode = true;
            ScanFolder(".");
            SecondPassMode = false;
        }
    } else {
        PrintMessage("Failed to get memory buffers\n");
    }
    // 11
    ReleaseImageBuffers();
    // renameCmd also covers list, move, inplace and convert here, because of the second parse and
    // the list-to-rename step.
    if (Options.renameCmd) {
        BackToStart();
        WriteMissingReport();
        WritePresentReport();
    }
    BackToStart();
    return kExitOk;
}

} // namespace

// The logs are closed after RunSteps whichever way it returned, so the temporary logs kept for the
// run replace the old ones even on early exits.
int RunKest(const std::vector<std::string> &args)
{
    const int code = RunSteps(args);
    // 12, on every way out: the logs kept for the run replace the old ones
    CloseScanLog();
    CloseChangeLog();
    CloseMessageLog();
    return code;
}

} // namespace kest
