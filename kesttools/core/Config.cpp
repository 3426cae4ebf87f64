/*
 * Reads the KestInfo.cfg text into the global Config (and a few switches into Options), then
 * answers questions against it: which pattern matches a known name, whether a file name has a
 * configured extension, and which folders to create under the rename folder. A load must come
 * before the matchers, since MatchPatternName gives -1 until Config.loaded is set. The pattern
 * table fills from slot 0 without gaps, and the first empty pattern ends every scan. Folders keep
 * their backslashes as written, and FolderLevels turns them into levels, refusing any "..".
 */
#include "core/Config.h"

#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

namespace kest {

namespace {

// Cuts the text at its first byte below 32 or above 127.
std::string CutAtControl(const std::string &s)
{
    // Keeps the prefix of bytes 32..127, so the first newline, carriage return or tab ends it:
    // "smc\r\n" becomes "smc".
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) >= 32 && static_cast<unsigned char>(s[i]) <= 127)
        ++i;
    return s.substr(0, i);
}

bool StartsWithNoCase(const char *line, const char *key)
{
    // Compares only strlen(key) bytes, ignoring case, so any text may follow: "delay=5" matches
    // "Delay=".
    return strncasecmp(line, key, std::strlen(key)) == 0;
}

// Splits a configured folder into its levels; false when a level would leave the rename folder.
bool FolderLevels(const std::string &folder, std::vector<std::string> &levels)
{
    levels.clear();
    std::string piece;
    // Judges one finished piece: ".." fails the whole split, while empty pieces from doubled
    // separators and "." are dropped; ".\Hacks//Mario\" gives the levels Hacks and Mario.
    auto flush = [&]() -> bool {
        if (piece == "..")
            return false;
        if (!piece.empty() && piece != ".")
            levels.push_back(piece);
        piece.clear();
        return true;
    };
    for (char ch : folder) {
        if (ch == '\\' || ch == '/') {
            if (!flush())
                return false;
        } else {
            piece += ch;
        }
    }
    // The last piece has no separator after it, so it is flushed here; an empty folder yields no
    // levels and true.
    return flush();
}

void ResetConfig()
{
    // Every slot is cleared, not just the first patternCount, because MatchPatternName stops at
    // the first empty pattern.
    for (PatternEntry &e : Config.table)
        e = PatternEntry();
    Config.extList.clear();
    Config.allExtensions = false;
    Config.delay = 0;
    Config.loaded = false;
    Config.patternCount = 0;
    Config.datFile.clear();
}

} // namespace

void LoadConfigurationFrom(const std::string &path)
{
    // Resetting first keeps a second load from mixing tables; if the file cannot be opened, Config
    // stays reset with loaded false, so LoadConfiguration tries again later.
    ResetConfig();
    FILE *f = std::fopen(path.c_str(), "r");
    if (!f) {
        PrintMessage("Cannot open %s\n", path.c_str());
        return;
    }
    const std::string &tag = Options.sectionTag;
    bool inSection = false;
    bool extFound = false;
    char line[512];
    while (Config.patternCount < kMaxPatterns && std::fgets(line, sizeof line, f)) {
        std::size_t len = std::strlen(line);
        // A line of 510 bytes or more, newline included, is refused as a whole.
        if (len >= 510) {
            PrintMessage("Line [%s] too long in .cfg file\n", line);
            // the rest of an over-long line is not a line of its own
            while (len > 0 && line[len - 1] != '\n' && std::fgets(line, sizeof line, f))
                len = std::strlen(line);
            continue;
        }
        // Skips blank and near-empty lines such as "\n", "\r\n" or one character and its newline.
        if (len <= 2)
            continue;

        bool handled = line[0] == '#';
        // The global keys are read anywhere in the file, inside the section or not; for OldFormat=
        // and UseSHA= only the first character of the value counts.
        if (!handled && StartsWithNoCase(line, "OldFormat=")) {
            char v = static_cast<char>(std::toupper(static_cast<unsigned char>(line[10])));
            // Any other letter leaves oldFormat as it was.
            if (v == 'Y') Options.oldFormat = 1;
            if (v == 'N') Options.oldFormat = 0;
            handled = true;
        } else if (!handled && StartsWithNoCase(line, "UseSHA=")) {
            // UseSHA= can only switch SHA-1 on; "N" leaves useSha1 as it was.
            if (std::toupper(static_cast<unsigned char>(line[7])) == 'Y')
                Options.useSha1 = 1;
            handled = true;
        } else if (!handled && StartsWithNoCase(line, "Delay=")) {
            if (std::isdigit(static_cast<unsigned char>(line[6]))) {
                // strtol stops at the first non-digit, so "Delay=20ms" gives 20; a value above
                // 1000, such as 5000, gives 0.
                long d = std::strtol(line + 6, nullptr, 10);
                Config.delay = d >= 0 && d <= 1000 ? static_cast<int>(d) : 0;
            }
            handled = true;
        } else if (!handled && StartsWithNoCase(line, "DatFile=")) {
            Config.datFile = CutAtControl(line + 8);
            handled = true;
        }

        // Every other line counts only inside the section opened by the tag line.
        if (!handled && inSection) {
            const char *close = std::strchr(line + 1, ']');
            // A bracketed line without a colon opens another section and ends this one; "[a]:x"
            // has a colon and stays a pattern line.
            if (line[0] == '[' && close && !std::strchr(line, ':')) {
                inSection = false;
            } else if (std::strncmp(line, "EXT=", 4) == 0) {
                std::string value = CutAtControl(line + 4);
                // A leading '*' selects every extension; otherwise a missing dot is added, so
                // "smc.sfc" becomes ".smc.sfc".
                if (!value.empty() && value[0] == '*') {
                    Config.allExtensions = true;
                    Config.extList = "*";
                } else {
                    Config.extList = (!value.empty() && value[0] == '.') ? value : "." + value;
                    if (Config.extList.size() > 511)
                        Config.extList.resize(511);
                }
                extFound = true;
            } else if (const char *colon = std::strchr(line, ':')) {
                PatternEntry &e = Config.table[Config.patternCount];
                // The pattern is the text before the first colon, with case and spaces as written.
                e.pattern.assign(line, static_cast<std::size_t>(colon - line));
                std::string target = CutAtControl(colon + 1);
                std::string folder = target;
                // The target reads folder[;extension[;N]]: "Hacks\Mario;sfc;N" gives folder
                // "Hacks\Mario\", extension "sfc" and listed 0.
                std::size_t semi = target.find(';');
                if (semi != std::string::npos) {
                    folder = target.substr(0, semi);
                    std::string ext = target.substr(semi + 1);
                    std::size_t semi2 = ext.find(';');
                    if (semi2 != std::string::npos) {
                        // Only a first letter N, in either case, after the second ';' keeps the
                        // pattern out of the missing report.
                        if (semi2 + 1 < ext.size() && std::toupper(static_cast<unsigned char>(ext[semi2 + 1])) == 'N')
                            e.listed = 0;
                        ext.resize(semi2);
                    }
                    // A refused extension leaves the entry's extension empty, so the file keeps
                    // its own.
                    if (ext.size() >= 6)
                        PrintMessage("Extensions in .cfg file must be < 6 chars\n");
                    else if (ext.find_first_of("/\\") != std::string::npos)
                        // the extension ends a file name; it must not lead into another folder
                        PrintMessage("Extension \"%s\" in .cfg file is not a file name extension, ignored\n",
                                     ext.c_str());
                    else
                        e.extension = ext;
                }
                std::vector<std::string> levels;
                // A refused folder is cleared, so the entry's folder becomes "\", the rename
                // folder itself.
                if (!FolderLevels(folder, levels)) {
                    // targets stay inside the rename folder whatever the file says
                    PrintMessage("Folder \"%s\" in .cfg file leaves the %s folder, ignored\n", folder.c_str(),
                                 kRenameFolder);
                    folder.clear();
                }
                // Ensures the trailing backslash even on an empty folder.
                if (folder.empty() || folder.back() != '\\')
                    folder += '\\';
                e.folder = folder;
                // The count rises only once the entry is complete; reaching the limit reports once
                // and stops reading.
                if (++Config.patternCount == kMaxPatterns) {
                    PrintMessage("Only %d patterns allowed!\n", kMaxPatterns);
                    break;
                }
            } else {
                // Line endings are stripped only for the message.
                std::string shown(line);
                while (!shown.empty() && (shown.back() == '\n' || shown.back() == '\r'))
                    shown.pop_back();
                PrintMessage("Cannot interpret \"%s\"\n", shown.c_str());
            }
        }
        // Tested after the line was handled, so the tag line itself is never read as section
        // content; the tag only has to be a prefix of the line.
        if (std::strncmp(line, tag.c_str(), tag.size()) == 0)
            inSection = true;
    }
    std::fclose(f);
    // Set even when no pattern was read, so LoadConfiguration will not read the file again in this
    // run.
    Config.loaded = true;
    if (!extFound) {
        PrintMessage("Can't find EXT= in .cfg file, defaulting to .bin\n");
        Config.extList = ".bin";
    }
}

void LoadConfiguration()
{
    if (Config.loaded)
        return;
    // ExeFolder is joined without adding a separator; its default "./" already ends in one.
    LoadConfigurationFrom(ExeFolder + kConfigFileName);
}

int MatchPatternName(const std::string &name)
{
    if (!Config.loaded)
        return -1;
    for (int i = 0; i < kMaxPatterns; ++i) {
        const std::string &p = Config.table[i].pattern;
        // The table has no gaps, so the first empty pattern ends the search.
        if (p.empty())
            break;
        // A '*' followed by letters matches on the first character: "*ABC" matches any name
        // beginning with a, b or c, in either case. A lone "*" goes on to the piece test and
        // matches every name.
        if (p[0] == '*' && p.size() > 1) {
            if (name.empty())
                continue;
            int first = std::toupper(static_cast<unsigned char>(name[0]));
            for (std::size_t k = 1; k < p.size(); ++k)
                if (std::toupper(static_cast<unsigned char>(p[k])) == first)
                    return i;
            continue;
        }
        // Otherwise every '*'-separated piece must occur somewhere in the name, case-sensitively
        // and in any order: "World*Mario" matches "Super Mario World", and an empty piece always
        // matches.
        bool all = true;
        std::size_t from = 0;
        while (true) {
            std::size_t star = p.find('*', from);
            std::string piece = p.substr(from, star == std::string::npos ? std::string::npos : star - from);
            if (name.find(piece) == std::string::npos) {
                all = false;
                break;
            }
            if (star == std::string::npos)
                break;
            from = star + 1;
        }
        if (all)
            return i;
    }
    return -1;
}

int MatchPattern(int entry)
{
    // An out-of-range entry gives -1 without touching KnownList.
    if (entry < 0 || entry >= KnownList.size())
        return -1;
    return MatchPatternName(KnownList.name(entry));
}

bool ExtensionListMatches(const std::string &list, const std::string &name)
{
    // Each piece runs from one dot to the next: ".smc.sfc" yields ".smc" and ".sfc", each compared
    // with the name's tail ignoring case. A list with no dot, such as "*", matches nothing here.
    std::size_t dot = list.find('.');
    while (dot != std::string::npos) {
        std::size_t nextDot = list.find('.', dot + 1);
        std::string piece = list.substr(dot, nextDot == std::string::npos ? std::string::npos : nextDot - dot);
        // A lone "." comes from a trailing or doubled dot, so ".smc." matches every name.
        if (piece == ".")
            return true;
        if (name.size() >= piece.size() &&
            strcasecmp(name.c_str() + (name.size() - piece.size()), piece.c_str()) == 0)
            return true;
        dot = nextDot;
    }
    return false;
}

std::string PatternFolderPath(const std::string &folder)
{
    std::vector<std::string> levels;
    if (!FolderLevels(folder, levels))
        return "";
    // Each level is followed by '/'; a refused folder or one with no levels gives "".
    std::string path;
    for (const std::string &l : levels)
        path += l + "/";
    return path;
}

bool CreatePatternFolders()
{
    // Folders are told apart by their exact text; one reached again under other text only meets
    // EEXIST, which counts as success.
    std::vector<std::string> done;
    int shown = 0;
    for (int i = 0; i < Config.patternCount; ++i) {
        const std::string &folder = Config.table[i].folder;
        std::vector<std::string> levels;
        // Refused folders, and folders with no levels (the rename folder itself), create nothing;
        // if no folder has levels, the rename folder is not made either.
        if (!FolderLevels(folder, levels) || levels.empty())
            continue;
        bool seen = false;
        for (const std::string &d : done)
            seen = seen || d == folder;
        if (seen)
            continue;
        done.push_back(folder);
        // The rename folder is made once, before the first pattern folder, and an existing one is
        // accepted.
        if (done.size() == 1 && mkdir(kRenameFolder, 0777) != 0 && errno != EEXIST) {
            PrintMessage("Error creating dir: '%s'\n", kRenameFolder);
            return false;
        }
        if (!Options.quiet)
            PrintMessage("Creating %-25s  %s", folder.c_str(), (shown++ % 2) ? "\n" : "");
        std::string path = kRenameFolder;
        // Levels are created parent first, since mkdir makes only the last component.
        for (const std::string &level : levels) {
            path += "/" + level;
            if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) {
                PrintMessage("Error creating dir: '%s'\n", path.c_str());
                return false;
            }
        }
    }
    // An odd count leaves the last line open, so it is closed here.
    if (!Options.quiet && shown % 2)
        PrintMessage("\n");
    return true;
}

} // namespace kest
