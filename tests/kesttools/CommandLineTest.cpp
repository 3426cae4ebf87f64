/*
 * Checks how ParseArguments turns whitespace-split command lines into RunOptions flags. A table of
 * lines gives the expected outcome for each line. The outcome has three parts: whether every word
 * was recognised, how many commands CountCommands reports, and a text summary of the flags set.
 * Summary prints flags in a fixed order so each expected value is a single string, and Split
 * builds the argument vector the parser receives. Two further tests check two things: parsing
 * stops at the first unknown word, and a second parse into the same RunOptions clears logMsgs
 * while setting the flags it names.
 */
#include "core/RunOptions.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

using kest::ParseArguments;
using kest::RunOptions;

// Splits on any run of whitespace through stream extraction, so a blank line gives an empty vector
// and no argument can itself be empty; the empty-argument case below therefore passes a literal
// vector instead.
std::vector<std::string> Split(const std::string &line)
{
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// One row of the recognition table: ok is the expected ParseResult::ok, commands the expected
// CountCommands value and check the expected Summary string.
struct Case {
    const char *line;
    bool ok;       // every argument recognised
    int commands;  // conflict + list + audit + scan + rename + version
    std::string check; // short description of the flags that must be set
};

// Flags summarised as text so one table covers every edge case.
std::string Summary(const RunOptions &o)
{
    std::string s;
    // add appends a name only when its flag is set and puts a single space before every name but
    // the first, so no flags gives an empty string and the call order below fixes the name order
    // in every expected string.
    auto add = [&](bool on, const char *n) {
        if (on)
            s += std::string(s.empty() ? "" : " ") + n;
    };
    add(o.renameCmd, "rename");
    add(o.move, "move");
    add(o.inPlace, "inplace");
    add(o.listCmd, "list");
    add(o.listDirs, "listdirs");
    add(o.scanCmd, "scan");
    add(o.scanNewOnly, "scannew");
    add(o.scanDirs, "scandirs");
    add(o.auditCmd, "audit");
    add(o.audit1, "a1");
    add(o.audit2, "a2");
    add(o.audit5, "a5");
    add(o.version, "version");
    add(o.convert, "convert");
    add(o.hiddenConvert, "hidden");
    add(o.dirs, "dirs");
    add(o.deep, "deep");
    add(o.quiet, "quiet");
    add(o.logMsgs, "logmsgs");
    add(o.noDb, "nodb");
    add(o.sepOn, "sep");
    // sepChar defaults to a space, so sepchar= appears only when a separator character was given,
    // e.g. sep_ gives sepchar=_ and sepn gives sepchar=n.
    if (o.sepChar != ' ')
        s += std::string(" sepchar=") + o.sepChar;
    add(o.sepRemove, "nosep");
    add(o.forceJoliet, "f63");
    add(o.forceDC, "fdc");
    add(o.forceXbox, "fxbox");
    add(o.logChanges, "changes");
    // logUnchanged and useSha1 are on by default, so their names are printed when they are off:
    // changesnew shows onlynew and CRC32 shows crc.
    add(!o.logUnchanged, "onlynew");
    add(o.reverseLog, "reverse");
    add(o.oldFormat, "old");
    add(!o.useSha1, "crc");
    // The default tag is [SNES]; "list config Foo" is expected to store [Foo], printed as
    // tag=[Foo].
    if (o.sectionTag != "[SNES]")
        s += " tag=" + o.sectionTag;
    add(o.conflict, "conflict");
    return s;
}

TEST(CommandLine, RecognitionRulesTable)
{
    // Rows cover near-miss words (lists and mo are rejected, audit5p sets no level while audit5P
    // sets a5), later words overriding earlier ones (CRC32 SHA-1, oldformat newformat, force63
    // forcexbox), implied commands (move, fixers, sepn), and clashing combinations that add
    // conflict and raise the expected count to 3.
    const Case cases[] = {
        {"rename", true, 1, "rename"},
        {"RENAME", true, 1, "rename"},
        {"move", true, 1, "rename move"},
        {"inplace", true, 1, "rename inplace"},
        {"list", true, 1, "list"},
        {"listd", true, 1, "list listdirs"},
        {"lists", false, 1, "list"},
        {"scan", true, 1, "scan"},
        {"scand", true, 1, "scan scandirs"},
        {"scannew", true, 1, "scan scannew"},
        {"scannewd", true, 1, "scan scannew scandirs"},
        {"sepn", true, 1, "scan sep sepchar=n"},
        {"audit", true, 1, "audit a1"},
        {"audit2", true, 1, "audit a2"},
        {"audit5p", true, 1, "audit"},
        {"audit5P", true, 1, "audit a5"},
        {"convert", true, 1, "list convert"},
        {"fixers", true, 1, "list convert hidden"},
        {"version", true, 1, "version"},
        {"q", true, 0, "quiet"},
        {"mo", false, 0, ""},
        {"list config", false, 1, "list"},
        {"list config Foo", true, 1, "list tag=[Foo]"},
        {"list changes-", true, 1, "list changes reverse"},
        {"list changesnew", true, 1, "list changes onlynew"},
        {"list changesnew-", true, 1, "list changes onlynew reverse"},
        {"rename dirs deep nodb logmsgs", true, 1, "rename dirs deep logmsgs nodb"},
        {"rename force63 forcexbox", true, 1, "rename fxbox"},
        {"rename forcexbox forceDC", true, 1, "rename fdc"},
        {"rename CRC32", true, 1, "rename crc"},
        {"rename CRC32 SHA-1", true, 1, "rename"},
        {"rename oldformat", true, 1, "rename old"},
        {"rename oldformat newformat", true, 1, "rename"},
        {"rename nosep", true, 1, "rename sep nosep"},
        {"rename sep_ nosep", true, 3, "rename sep sepchar=_ nosep conflict"},
        {"move inplace", true, 3, "rename move inplace conflict"},
        {"rename dirs inplace", true, 3, "rename inplace dirs conflict"},
        {"list scan", true, 2, "list scan"},
        {"bogus", false, 0, ""},
    };
    // Each row starts from a fresh RunOptions so flags cannot carry between rows, and SCOPED_TRACE
    // labels any failure with the row's command line.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        RunOptions o;
        kest::ParseResult r = ParseArguments(Split(c.line), o);
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(kest::CountCommands(o), c.commands);
        EXPECT_EQ(Summary(o), c.check);
    }
}

TEST(CommandLine, UnknownArgumentIsNamedAndStopsTheParse)
{
    RunOptions o;
    // rename comes after the unknown word, so renameCmd staying 0 shows that reading stopped at
    // mo, which badArgument names.
    kest::ParseResult r = ParseArguments({"mo", "rename"}, o);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.badArgument, "mo");
    EXPECT_EQ(o.renameCmd, 0) << "arguments after the unknown one are not read";

    RunOptions e;
    // config takes the following argument as a section name; when that argument is empty, config
    // itself is reported as bad and sectionTag keeps its default.
    r = ParseArguments({"list", "config", ""}, e);
    EXPECT_FALSE(r.ok) << "config followed by an empty argument is unknown";
    EXPECT_EQ(r.badArgument, "config");
    EXPECT_EQ(e.sectionTag, "[SNES]");
}

TEST(CommandLine, SecondParseResetsLogMessagesOnly)
{
    // One RunOptions is reused across two parses: logMsgs, set by the first parse, is expected
    // back at 0 after the second, while oldFormat follows the second command line.
    RunOptions o;
    ParseArguments({"list", "logmsgs"}, o);
    EXPECT_EQ(o.logMsgs, 1);
    o.oldFormat = 0; // as if the configuration said OldFormat=N
    ParseArguments({"list", "oldformat"}, o);
    EXPECT_EQ(o.oldFormat, 1) << "the command line wins over OldFormat=N";
    EXPECT_EQ(o.logMsgs, 0);
}

} // namespace
