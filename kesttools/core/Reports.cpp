/*
 * Writes the end-of-run reports from the have and session counters over the known list, prints the
 * audit listings, and keeps the scan and change logs. Each report goes to a ReplacementFile begun
 * with BeginReportFile and made visible only by Commit. The scan and change logs are opened on
 * their first record, stay open through the run and are committed by CloseScanLog and
 * CloseChangeLog. WritePresentReport also saves the present state.
 */
#include "core/Reports.h"

#include "core/Config.h"
#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/PresentState.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"
#include "snes/SnesImage.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace kest {

namespace {
std::string Stem(const char *suffix) { return std::string(kPlatformCode) + suffix; }
} // namespace

// Absent entries whose pattern has listed 0 leave both the count and the list: with 100 known, 10
// absent and 3 of those excluded, the head reads missing 7 of 97.
void WriteMissingReport()
{
    int missing = 0, excluded = 0;
    for (int i = 0; i < KnownList.size(); ++i) {
        if (haveCount[static_cast<std::size_t>(i)] != 0)
            continue;
        int p = MatchPattern(i);
        if (p >= 0 && Config.table[p].listed == 0)
            ++excluded;
        else
            ++missing;
    }
    char head[600];
    int listed = KnownList.size() - excluded;
    // Only the old format names the excluded count.
    if (Options.oldFormat) {
        char ex[40] = "";
        if (excluded > 0)
            std::snprintf(ex, sizeof ex, " (%d excluded)", excluded);
        std::snprintf(head, sizeof head, "You are missing %d of %d known %s (%s) %s%s\n\n", missing, listed, kLongName,
                      kVersion, kImageWord, ex);
    } else {
        std::snprintf(head, sizeof head, "You are missing %d of %d known %s %s (V%s)%s\n\n", missing, listed, kLongName,
                      kImageWord, kVersion, "");
    }
    PrintMessage("%s", head);
    ReplacementFile report;
    // The head is printed even when the report file cannot be begun.
    if (!BeginReportFile(report, Stem("Miss"), false))
        return;
    FILE *f = report.File();
    std::fprintf(f, " %s", head);
    for (int i = 0; i < KnownList.size(); ++i) {
        if (haveCount[static_cast<std::size_t>(i)] != 0)
            continue;
        int p = MatchPattern(i);
        if (p >= 0 && Config.table[p].listed == 0)
            continue;
        std::fprintf(f, "%s\n", KnownList.name(i));
    }
    report.Commit();
}

void WritePresentReport()
{
    int present = 0;
    for (unsigned char c : haveCount)
        present += c > 0;
    // With nothing present no report is written and the present state is not saved.
    if (present == 0)
        return;
    ReplacementFile have;
    if (!BeginReportFile(have, Stem("Have"), false))
        return;
    FILE *f = have.File();
    char head[600];
    if (Options.oldFormat)
        std::snprintf(head, sizeof head, "You have %d of %d known %s (%s) %s\n\n", present, KnownList.size(), kLongName,
                      kVersion, kImageWord);
    else
        std::snprintf(head, sizeof head, "You have %d of %d known %s %s (V%s)\n\n", present, KnownList.size(), kLongName,
                      kImageWord, kVersion);
    PrintMessage("%s", head);
    std::fprintf(f, " %s", head);
    // Reached only once the have report has been begun.
    SavePresentState();
    ReplacementFile global, local;
    bool localStarted = false;
    int dupes = 0;
    for (int i = 0; i < KnownList.size(); ++i) {
        std::size_t k = static_cast<std::size_t>(i);
        if (haveCount[k] > 0)
            std::fprintf(f, "%s\n", KnownList.name(i));
        // Duplicates over all runs come from haveCount and go to the global file, begun at the
        // first one. Duplicates of this session come from sessionCount and are printed even when
        // their file could not be begun.
        if (haveCount[k] >= 2) {
            ++dupes;
            if (dupes == 1)
                BeginReportFile(global, Stem("DupesG"), false);
            if (global.IsOpen())
                std::fprintf(global.File(), "%s [%ld copies]\n", KnownList.name(i), long(haveCount[k]));
        }
        if (sessionCount[k] >= 2) {
            if (!localStarted) {
                localStarted = true;
                PrintMessage("Multiple copies of the following were found (this session):\n");
                BeginReportFile(local, Stem("DupesL"), true);
            }
            PrintMessage("%s [%ld copies]\n", KnownList.name(i), long(sessionCount[k]));
            if (local.IsOpen())
                std::fprintf(local.File(), "%s [%ld copies]\n", KnownList.name(i), long(sessionCount[k]));
        }
    }
    have.Commit();
    if (global.IsOpen())
        global.Commit();
    if (local.IsOpen())
        local.Commit();
    // Counts entries with two or more copies, not the extra copies.
    if (dupes > 0)
        PrintMessage("%d duplicates in total were found (previous + this session)\n", dupes);
}

namespace {

// Kept open for the run under temporary names; they replace the old logs whole at the end.
ReplacementFile scanLog, changeLog;
// Each log is begun at most once until its Close function clears the flag, so a log that failed to
// open is not retried on every record.
bool scanLogTried = false, changeLogTried = false;

std::string LastComponent(const std::string &path)
{
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

// Audit 1 lists names over 60 characters with their length, the Joliet limit that FormatTargetName
// enforces. Audit 2 lists entries no pattern matches. Audit 5 counts matches per pattern, with X
// marking patterns left out of the missing report.
void RunAuditReports()
{
    if (Options.audit1) {
        PrintMessage("Joliet CD name length errors:\n");
        bool any = false;
        for (int i = 0; i < KnownList.size(); ++i) {
            std::size_t len = std::strlen(KnownList.name(i));
            if (len > 60) {
                PrintMessage("[%03d] %s\n", static_cast<int>(len), KnownList.name(i));
                any = true;
            }
        }
        PrintMessage(any ? "\n" : "No errors found\n");
    }
    if (Options.audit2) {
        PrintMessage("Unmatched listings in KestInfo.cfg\n");
        if (Config.patternCount == 0) {
            PrintMessage("KestInfo.cfg not found or no entries for %s\n", Options.sectionTag.c_str());
        } else {
            bool any = false;
            for (int i = 0; i < KnownList.size(); ++i) {
                if (MatchPattern(i) < 0) {
                    PrintMessage("%s\n", KnownList.name(i));
                    any = true;
                }
            }
            PrintMessage(any ? "\n" : "[None found]\n");
        }
    }
    if (Options.audit5) {
        std::vector<int> counts(static_cast<std::size_t>(kMaxPatterns), 0);
        int unmatched = 0;
        for (int i = 0; i < KnownList.size(); ++i) {
            int p = MatchPattern(i);
            if (p < 0)
                ++unmatched;
            else
                ++counts[static_cast<std::size_t>(p)];
        }
        PrintMessage("\n Exc Matches  Ext    Pattern\n\n");
        for (int p = 0; p < Config.patternCount; ++p) {
            const PatternEntry &e = Config.table[p];
            PrintMessage("  %s  %5d    %-6s %s\n", e.listed ? " " : "X", counts[static_cast<std::size_t>(p)],
                         e.extension.c_str(), e.pattern.c_str());
        }
        if (unmatched > 0)
            PrintMessage("\n%d Unmatched Entries (use audit2 to list)\n", unmatched);
    }
}

void WriteScanRecord(uint32_t headerCrc, const std::string &name)
{
    // With scan-new-only and no deep scan, images already known are not logged.
    if (Options.scanNewOnly && !Options.deep && FindKnownImage() >= 0)
        return;
    if (!scanLogTried) {
        scanLogTried = true;
        BeginReportFile(scanLog, Stem("Scan"), true);
    }
    if (!scanLog.IsOpen())
        return;
    // The record gives the Base85 header CRC, the internal checksum in 4 hex digits, the CRC-32 in
    // 8, then the last path component without its final extension, and ends with the five SHA-1
    // words.
    std::string text = LastComponent(name);
    std::size_t dot = text.rfind('.');
    if (dot != std::string::npos)
        text.resize(dot);
    char sha[64];
    std::snprintf(sha, sizeof sha, "|%08x %08x %08x %08x %08x", Current.sha1[0], Current.sha1[1], Current.sha1[2],
                  Current.sha1[3], Current.sha1[4]);
    std::fprintf(scanLog.File(), "\"%s%04lx %08lx %s%s\",\n", Base85Text(headerCrc).c_str(),
                 static_cast<unsigned long>(Current.internalChecksum), static_cast<unsigned long>(Current.crc),
                 text.c_str(), sha);
    // flushed per record, so a full disk shows at once; the log appears whole at the end
    std::fflush(scanLog.File());
}

void CloseScanLog()
{
    if (scanLog.IsOpen())
        scanLog.Commit();
    // Cleared so that a later record begins a new log.
    scanLogTried = false;
}

void CloseChangeLog()
{
    if (changeLog.IsOpen())
        changeLog.Commit();
    changeLogTried = false;
}

void WriteChangeEntry(const std::string &currentName, const std::string &newName)
{
    if (!Options.logChanges)
        return;
    const std::string newText = LastComponent(newName);
    std::string oldText = LastComponent(currentName);
    // Unless unchanged names are logged, a name left the same is skipped. So is a new name that
    // differs only by one extension listed in the config: old Game.smc and new Game are skipped
    // when .smc is in extList.
    if (!Options.logUnchanged) {
        if (oldText == newText)
            return;
        if (oldText.size() > newText.size() + 1 && oldText.compare(0, newText.size(), newText) == 0 &&
            oldText[newText.size()] == '.') {
            std::string ext = oldText.substr(newText.size());
            if (ext.find('.', 1) == std::string::npos && ExtensionListMatches(Config.extList, ext))
                return;
        }
    }
    // A parked file shows the name it had before the "{Kest}" prefix.
    std::string shownOld = oldText.rfind("{Kest}", 0) == 0 ? oldText.substr(6) : oldText;
    std::string oldLabel = "Old: \"" + shownOld + "\"";
    std::string newLabel = "New: \"" + newText + "\"";
    const std::string &first = Options.reverseLog ? oldLabel : newLabel;
    const std::string &second = Options.reverseLog ? newLabel : oldLabel;
    PrintMessage("%s  %s\n", first.c_str(), second.c_str());
    // The entry is printed to the console even when the log file cannot be begun.
    if (!changeLogTried) {
        changeLogTried = true;
        BeginReportFile(changeLog, Stem("Log"), true);
    }
    if (changeLog.IsOpen()) {
        std::fprintf(changeLog.File(), "%s  %s\n", first.c_str(), second.c_str());
        std::fflush(changeLog.File());
    }
}

} // namespace kest
