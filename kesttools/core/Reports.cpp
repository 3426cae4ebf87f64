#include "core/Reports.h"

#include "core/Config.h"
#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/PresentState.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"

#include <cstdio>
#include <cstring>

namespace kest {

namespace {
std::string Stem(const char *suffix) { return std::string(kPlatformCode) + suffix; }
} // namespace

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
    FILE *f = OpenReportFile(Stem("Miss"), "w");
    if (!f)
        return;
    std::fprintf(f, " %s", head);
    for (int i = 0; i < KnownList.size(); ++i) {
        if (haveCount[static_cast<std::size_t>(i)] != 0)
            continue;
        int p = MatchPattern(i);
        if (p >= 0 && Config.table[p].listed == 0)
            continue;
        std::fprintf(f, "%s\n", KnownList.name(i));
    }
    std::fclose(f);
}

void WritePresentReport()
{
    int present = 0;
    for (unsigned char c : haveCount)
        present += c > 0;
    if (present == 0)
        return;
    FILE *f = OpenReportFile(Stem("Have"), "w");
    if (!f)
        return;
    char head[600];
    if (Options.oldFormat)
        std::snprintf(head, sizeof head, "You have %d of %d known %s (%s) %s\n\n", present, KnownList.size(), kLongName,
                      kVersion, kImageWord);
    else
        std::snprintf(head, sizeof head, "You have %d of %d known %s %s (V%s)\n\n", present, KnownList.size(), kLongName,
                      kImageWord, kVersion);
    PrintMessage("%s", head);
    std::fprintf(f, " %s", head);
    FILE *global = nullptr, *local = nullptr;
    int dupes = 0;
    for (int i = 0; i < KnownList.size(); ++i) {
        std::size_t k = static_cast<std::size_t>(i);
        if (haveCount[k] > 0)
            std::fprintf(f, "%s\n", KnownList.name(i));
        if (haveCount[k] >= 2) {
            ++dupes;
            if (!global)
                global = OpenReportFile(Stem("DupesG"), "w");
            if (global)
                std::fprintf(global, "%s [%ld copies]\n", KnownList.name(i), long(haveCount[k]));
        }
        if (sessionCount[k] >= 2) {
            if (!local) {
                PrintMessage("Multiple copies of the following were found (this session):\n");
                local = OpenReportFile(Stem("DupesL"), "a");
            }
            PrintMessage("%s [%ld copies]\n", KnownList.name(i), long(sessionCount[k]));
            if (local)
                std::fprintf(local, "%s [%ld copies]\n", KnownList.name(i), long(sessionCount[k]));
        }
    }
    std::fclose(f);
    if (global)
        std::fclose(global);
    if (local)
        std::fclose(local);
    SavePresentState();
    if (dupes > 0)
        PrintMessage("%d duplicates in total were found (previous + this session)\n", dupes);
}

void RunAuditReports() {}
void WriteScanRecord(uint32_t, const std::string &) {}
void CloseScanLog() {}
void WriteChangeEntry(const std::string &, const std::string &) {}

} // namespace kest
