/*
 * Loads and saves which known images are present. LoadPresentState clears the counters and then
 * marks entries from the binary cache beside the executable. When NODB is set, or the cache is
 * missing or has another header, it marks them from the names in the Have report instead.
 * SavePresentState writes the CRC-32 of every present entry back to the cache. Both use KnownList
 * positions and CRCs, so the active list must be in place first.
 */
#include "core/PresentState.h"

#include "core/Constants.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_map>

namespace kest {

namespace {

// Marks present the names of SNESHave.txt, read in list order from the previous match on.
void LoadFromHaveReport()
{
    FILE *f = OpenReportFile(std::string(kPlatformCode) + "Have", "r");
    if (!f)
        return;
    std::unordered_map<std::string_view, int> byName;
    byName.reserve(static_cast<std::size_t>(KnownList.size()) * 2);
    // Filled from the end, so a repeated name keeps its lowest index. The views point into the
    // list's name storage, which must not change while the map is used.
    for (int i = KnownList.size() - 1; i >= 0; --i)
        byName[KnownList.name(i)] = i;
    // Only matches at or after the previous one count; with names at list positions 10 then 4, the
    // second is ignored.
    int previous = 0;
    char line[200];
    while (std::fgets(line, sizeof line, f)) {
        unsigned char first = static_cast<unsigned char>(line[0]);
        std::size_t len = std::strlen(line);
        // Skips lines starting with a space, control or non-ASCII byte, and lines with at most one
        // character before the line end.
        if (first <= ' ' || first >= 127 || len <= 2)
            continue;
        // The last character read is taken to be the line feed.
        line[--len] = '\0'; // the line end
        if (len > 0 && line[len - 1] == '\r')
            line[--len] = '\0'; // a report saved by an editor with CR LF line ends
        auto it = byName.find(std::string_view(line, len));
        // names are unique, so the first match from `previous` on is this entry or none
        if (it != byName.end() && it->second >= previous) {
            haveCount[static_cast<std::size_t>(it->second)] = 1;
            previous = it->second;
        }
    }
    std::fclose(f);
}

} // namespace

void LoadPresentState()
{
    ClearCounters();
    if (Options.noDb) {
        PrintMessage("NODB specified, ignoring %s\n", kCacheFileName);
        LoadFromHaveReport();
        return;
    }
    FILE *f = std::fopen((ExeFolder + kCacheFileName).c_str(), "rb");
    if (!f) {
        PrintMessage("Unable to open %s\n", kCacheFileName);
        LoadFromHaveReport();
        return;
    }
    unsigned char head[8];
    // The header must be 8 bytes beginning "KEST" and ending with 7, as SavePresentState writes
    // it; bytes 4 to 6 are not checked.
    if (std::fread(head, 1, 8, f) != 8 || std::memcmp(head, "KEST", 4) != 0 || head[7] != 7) {
        std::fclose(f);
        LoadFromHaveReport();
        return;
    }
    int previous = -1;
    unsigned char rec[4];
    while (std::fread(rec, 1, 4, f) == 4) {
        uint32_t crc = (uint32_t(rec[0]) << 24) | (uint32_t(rec[1]) << 16) | (uint32_t(rec[2]) << 8) | rec[3];
        // Records follow list order, so the search starts after the previous match. For entries 3
        // and 8 sharing a CRC-32, two consecutive records mark both. Only when nothing follows
        // does it search again from the start.
        int idx = FindByCrc(crc, previous + 1);
        if (idx < 0)
            idx = FindByCrc(crc, 0);
        if (idx >= 0) {
            haveCount[static_cast<std::size_t>(idx)] = 1;
            previous = idx;
        }
    }
    std::fclose(f);
    PrintMessage("Found %s.db, Ignoring %s\n", kProductName, (std::string(kPlatformCode) + "Have").c_str());
}

void SavePresentState()
{
    bool any = false;
    for (unsigned char c : haveCount)
        any = any || c > 0;
    // With nothing present, the existing cache is left as it is.
    if (!any)
        return;
    if (Options.noDb) {
        PrintMessage("NODB specified, %s was not updated\n", kCacheFileName);
        return;
    }
    ReplacementFile cache;
    if (!cache.Begin(ExeFolder + kCacheFileName, false))
        return; // a cache that cannot be written is simply not written
    // The header the loader checks is followed by one big-endian four-byte CRC-32 per present
    // entry, in list order.
    std::string data("KEST\0\0\0\7", 8);
    for (int i = 0; i < KnownList.size(); ++i) {
        if (haveCount[static_cast<std::size_t>(i)] == 0)
            continue;
        uint32_t crc = KnownList.crc(i);
        char rec[4] = {char(crc >> 24), char(crc >> 16), char(crc >> 8), char(crc)};
        data.append(rec, 4);
    }
    std::fwrite(data.data(), 1, data.size(), cache.File());
    // replaced only when complete, so a full disc leaves the previous cache
    cache.Commit();
}

void PrintListStatistics()
{
    int redumps = 0, bad = 0, hacks = 0, trainers = 0, translations = 0;
    for (int i = 0; i < KnownList.size(); ++i) {
        const char *n = KnownList.name(i);
        // Tags are found by substring, so one name can add to several totals, but to each total at
        // most once.
        if (std::strstr(n, "[!]")) ++redumps;
        if (std::strstr(n, "[b") || std::strstr(n, "[o")) ++bad;
        if (std::strstr(n, "[h") || std::strstr(n, "Hack)")) ++hacks;
        if (std::strstr(n, "[t")) ++trainers;
        if (std::strstr(n, "[T")) ++translations;
    }
    PrintMessage("\nStats: %d entries, %d redumps, %d bad/overdumps\n       %d hacks, %d trainers, %d translations\n",
                 KnownList.size(), redumps, bad, hacks, trainers, translations);
}

} // namespace kest
