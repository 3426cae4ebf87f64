#pragma once
#include <string>

namespace kest {

inline constexpr int kMaxPatterns = 512;

struct PatternEntry {
    std::string pattern;   // empty marks the end of the table
    std::string folder;    // as written in KestInfo.cfg (backslashes), always ends in '\'
    std::string extension; // at most 5 characters, no dot; empty keeps the file's own
    int listed = 1;        // 0 keeps matching names out of the missing report
};

struct Configuration {
    std::string extList;   // ".smc.sfc" or "*"; empty when no configuration was read
    bool allExtensions = false;
    int delay = 0;         // milliseconds after each plain file read
    bool loaded = false;
    int patternCount = 0;
    std::string datFile;   // DatFile= key: a DAT loaded in place of the compiled-in list
    PatternEntry table[kMaxPatterns];
};

extern Configuration Config;

// Reads ExeFolder + "KestInfo.cfg" into Config (OldFormat=/UseSHA= go into Options).
// Returns at once when already loaded in this run.
void LoadConfiguration();
// Same, from a given path; resets Config first (tests, and LoadConfiguration itself).
void LoadConfigurationFrom(const std::string &path);

// First pattern (0..511) matching the known name of list entry `entry`, or -1.
int MatchPattern(int entry);
// The same over a name.
int MatchPatternName(const std::string &name);

// True when `name` ends with one of the dotted extensions of `list` (case-insensitive);
// a piece that is "." alone matches every name.
bool ExtensionListMatches(const std::string &list, const std::string &name);

// Creates every pattern folder inside "SNESRen" (relative to the current folder), printing
// "Creating ..." unless quiet. False after "Error creating dir: '%s'\n".
bool CreatePatternFolders();

// A pattern folder as a relative path with '/' separators ("Hacks\Mario\" -> "Hacks/Mario/").
std::string PatternFolderPath(const std::string &folder);

} // namespace kest
