#pragma once
#include <string>
#include <vector>

namespace kest {

// Process-wide switches of one run, set by the command line (and partly by KestInfo.cfg).
struct RunOptions {
    // commands
    int renameCmd = 0;   // rename, move, inplace; list after the second parse
    int move = 0;
    int inPlace = 0;
    int listCmd = 0;     // list, listd, convert, hidden convert word
    int listDirs = 0;
    int scanCmd = 0;
    int scanNewOnly = 0;
    int scanDirs = 0;
    int auditCmd = 0;
    int audit1 = 0;
    int audit2 = 0;
    int audit5 = 0;
    int version = 0;
    int convert = 0;
    int hiddenConvert = 0; // the hidden convert word: refused on read-only media like rename
    // options
    int dirs = 0;
    int deep = 0;
    int quiet = 0;
    int logMsgs = 0;
    int noDb = 0;
    int sepOn = 0;
    char sepChar = ' ';
    int sepRemove = 0;
    int forceJoliet = 0;
    int forceDC = 0;
    int forceXbox = 0;
    int logChanges = 0;
    int logUnchanged = 1;
    int reverseLog = 0;
    int oldFormat = 0;
    int useSha1 = 1;
    std::string sectionTag = "[SNES]";
    int conflict = 0;
};

// The one record every part of the auditor reads.
extern RunOptions Options;

struct ParseResult {
    bool ok = true;
    std::string badArgument; // the argument that no rule accepted
};

// Applies every recognition rule to each argument (argv[0] excluded) and runs the conflict
// checks afterwards. "logmsgs" is reset at the start of each parse; other flags accumulate,
// so a second parse after the configuration lets the command line win.
ParseResult ParseArguments(const std::vector<std::string> &args, RunOptions &opts);

// conflict + list + audit + scan + rename + version
int CountCommands(const RunOptions &opts);

} // namespace kest
