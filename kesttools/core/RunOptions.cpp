/*
 * Turns command-line words into RunOptions flags. Each argument is upper-cased and tested against
 * every rule by its length and a few character positions, not by its full spelling. Several rules
 * can therefore fire on one word, and any word that fits a rule's pattern is accepted.
 * ParseArguments stops at the first word no rule accepts and lets "config" take the word after it.
 * Afterwards it marks conflicting option pairs with conflict = 2, which CountCommands adds in, so
 * a conflict alone counts as more than one command.
 */
#include "core/RunOptions.h"

#include <cctype>

namespace kest {

namespace {

// Applies every rule to one argument; returns whether any rule held. `next` is the following
// argument or nullptr; `consumed` is set when rule 25 took it.
bool ApplyRules(const std::string &arg, const std::string *next, RunOptions &o, bool &consumed)
{
    const std::size_t L = arg.size();
    std::string u(arg);
    for (char &ch : u)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    // n-th character counted from 1, upper-cased; 0 past the end
    auto c = [&](std::size_t n) -> char { return n >= 1 && n <= L ? u[n - 1] : '\0'; };
    bool held = false;

    // For example, "CRC32" has 'C' first and '2' fifth; "SHA-1" has 'S' first and '1' fifth.
    if (L >= 4 && c(1) == 'C' && c(5) == '2') { o.useSha1 = 0; held = true; }
    if (L >= 4 && c(1) == 'S' && c(5) == '1') { o.useSha1 = 1; held = true; }
    // "oldformat" and "newformat" differ in their third letter, 'D' against 'W'.
    if (L >= 4 && c(1) == 'O' && c(3) == 'D') { o.oldFormat = 1; held = true; }
    if (L >= 4 && c(1) == 'N' && c(3) == 'W') { o.oldFormat = 0; held = true; }
    if (L == 7 && c(1) == 'L' && c(7) == 'S') { o.logMsgs = 1; held = true; }
    if (L == 7 && c(1) == 'V' && c(7) == 'N') { o.version = 1; held = true; }
    if ((L == 4 || L == 5) && c(1) == 'L') {
        o.listCmd = 1;
        if (L == 4) {
            held = true;
        } else if (c(5) == 'D') {
            o.listDirs = 1;
            held = true;
        }
        // "lists": the list command stays set but the argument is not recognised
    }
    if (L >= 3 && L <= 6 && c(1) == 'R' && c(3) == 'N') { o.renameCmd = 1; held = true; }
    if (c(1) == 'D' && (L == 4 || L == 6) && c(4) == 'S') { o.dirs = 1; held = true; }
    if (c(1) == 'D' && L == 4 && c(4) == 'P') { o.deep = 1; held = true; }
    // One word can set several flags here. "scan" sets only scanCmd; "scand" adds scanDirs;
    // "scannew" adds scanNewOnly with c(8) = '\0'; "scannewd" adds both.
    if (L >= 4 && c(1) == 'S' && c(4) == 'N') {
        o.scanCmd = 1;
        char folders = c(5);
        if (L > 4 && c(5) == 'N') {
            o.scanNewOnly = 1;
            folders = c(8);
        }
        if (folders == 'D')
            o.scanDirs = 1;
        held = true;
    }
    if (c(1) == 'Q') { o.quiet = 1; held = true; }
    // "audit" alone selects report 1, and "audit2" selects report 2. A seven-character word whose
    // seventh character, in its original case, is 'p' clears report 5.
    if (L >= 5 && L <= 7 && c(1) == 'A' && c(5) == 'T') {
        o.auditCmd = 1;
        if (L == 5) {
            o.audit1 = 1;
        } else {
            if (c(6) == '1') o.audit1 = 1;
            if (c(6) == '2') o.audit2 = 1;
            if (c(6) == '5') o.audit5 = 1;
            if (L == 7 && arg[6] == 'p') o.audit5 = 0;
        }
        held = true;
    }
    if (L == 4 && c(1) == 'N' && c(4) == 'B') { o.noDb = 1; held = true; }
    // sepChar is the fourth character of the original, un-upper-cased argument, so "sep_" gives
    // '_'.
    if (L == 4 && c(1) == 'S' && c(3) == 'P') { o.sepOn = 1; o.sepChar = arg[3]; held = true; }
    // Each force rule clears the other two, so the last force word on the line wins.
    if (L == 7 && c(1) == 'F' && c(7) == '3') { o.forceJoliet = 1; o.forceDC = 0; o.forceXbox = 0; held = true; }
    if (L == 7 && c(1) == 'F' && c(7) == 'C') { o.forceDC = 1; o.forceJoliet = 0; o.forceXbox = 0; held = true; }
    if (L == 9 && c(1) == 'F' && c(6) == 'X') { o.forceXbox = 1; o.forceJoliet = 0; o.forceDC = 0; held = true; }
    if (L == 5 && c(1) == 'N' && c(5) == 'P') { o.sepOn = 1; o.sepRemove = 1; held = true; }
    // "changes" logs all; "changes-" reverses; "changesnew" logs only changed names; "changesnew-"
    // does both.
    if (L >= 7 && c(1) == 'C' && c(7) == 'S') {
        o.logChanges = 1;
        if (L >= 8 && c(8) == 'N') {
            o.logUnchanged = 0;
            if (L == 11 && c(11) == '-') o.reverseLog = 1;
        } else if (L == 8 && c(8) == '-') {
            o.reverseLog = 1;
        }
        held = true;
    }
    if (L == 6 && c(1) == 'F' && c(6) == 'S') { o.listCmd = 1; o.convert = 1; o.hiddenConvert = 1; held = true; }
    if (L == 7 && c(1) == 'C' && c(7) == 'T') { o.listCmd = 1; o.convert = 1; held = true; }
    if (L >= 4 && c(1) == 'M' && c(2) == 'O') { o.move = 1; o.renameCmd = 1; held = true; }
    if (L == 7 && c(1) == 'I' && c(7) == 'E') { o.inPlace = 1; o.renameCmd = 1; held = true; }
    // The next word becomes the section tag, bracketed and cut to 63 characters: "config PAL"
    // gives "[PAL]". Without a non-empty next word, "config" is not accepted at all.
    if (L == 6 && c(1) == 'C' && c(6) == 'G' && next && !next->empty()) {
        std::string tag = "[" + *next + "]";
        if (tag.size() > 63)
            tag.resize(63);
        o.sectionTag = tag;
        consumed = true;
        held = true;
    }
    return held;
}

} // namespace

ParseResult ParseArguments(const std::vector<std::string> &args, RunOptions &opts)
{
    ParseResult result;
    // Only logmsgs is reset for each parse; all other flags keep what earlier parses set.
    opts.logMsgs = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string *next = i + 1 < args.size() ? &args[i + 1] : nullptr;
        bool consumed = false;
        if (!ApplyRules(args[i], next, opts, consumed)) {
            result.ok = false;
            result.badArgument = args[i];
            return result;
        }
        if (consumed)
            ++i;
    }
    // A separator character other than space together with nosep, dirs with inplace, or move with
    // inplace is marked as a conflict.
    if ((opts.sepChar != ' ' && opts.sepRemove) || (opts.dirs && opts.inPlace) || (opts.move && opts.inPlace))
        opts.conflict = 2;
    return result;
}

int CountCommands(const RunOptions &o)
{
    return o.conflict + o.listCmd + o.auditCmd + o.scanCmd + o.renameCmd + o.version;
}

} // namespace kest
