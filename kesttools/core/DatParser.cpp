#include "core/DatParser.h"

#include "DatReader.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <set>
#include <unordered_set>

namespace kest {

namespace {

// A game becomes an entry by KestSNES's rules: one image per game (the first rom), with both a
// CRC-32 and a SHA-1. A game without a name, or a checksum that is not one, stops the reading.
void AddGame(const dat::Game &g, const std::string &file, std::vector<DatEntry> &out, std::vector<std::string> &warnings)
{
    const std::string where = file + ":" + std::to_string(g.line) + ": ";
    if (g.name.empty())
        throw dat::Fault{g.line, "game without a name"};
    if (g.roms.empty()) {
        warnings.push_back(where + "game \"" + g.name + "\" has no rom, skipped");
        return;
    }
    if (g.roms.size() > 1)
        warnings.push_back(where + "game \"" + g.name + "\" has " + std::to_string(g.roms.size()) +
                           " roms, only the first is used");
    const dat::Rom &rom = g.roms.front();
    if (!rom.crc || !rom.sha1) {
        warnings.push_back(where + "game \"" + g.name + "\" lacks a crc or sha1, skipped");
        return;
    }
    // the later of the two values, as the file has them
    const int romLine = std::max(rom.crcLine, rom.sha1Line);
    DatEntry e;
    e.name = g.name;
    if (!dat::ParseCrc32(*rom.crc, e.crc))
        throw dat::Fault{romLine, "bad crc \"" + *rom.crc + "\""};
    if (!dat::ParseHexWords(*rom.sha1, 40, e.sha1))
        throw dat::Fault{romLine, "bad sha1 \"" + *rom.sha1 + "\""};
    out.push_back(std::move(e));
}

dat::Handlers Collect(const std::string &file, std::vector<DatEntry> &out, std::vector<std::string> &warnings)
{
    dat::Handlers h;
    h.onGame = [&out, &warnings, file](dat::Game &&g) { AddGame(g, file, out, warnings); };
    return h;
}

} // namespace

bool ParseDatText(const std::string &text, const std::string &fileName, std::vector<DatEntry> &out, std::string &error,
                  std::vector<std::string> &warnings)
{
    out.clear();
    dat::Error e;
    if (!dat::ReadDatText(text, fileName, Collect(fileName, out, warnings), e)) {
        error = e.Text();
        out.clear();
        return false;
    }
    return true;
}

bool ParseDatFile(const std::string &path, std::vector<DatEntry> &out, std::string &error,
                  std::vector<std::string> &warnings)
{
    out.clear();
    dat::Error e;
    if (!dat::ReadDatFile(path, Collect(path, out, warnings), e)) {
        error = e.Text();
        out.clear();
        return false;
    }
    return true;
}

bool KnownNameLess(const std::string &a, const std::string &b)
{
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(a[i])));
        unsigned char y = static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(b[i])));
        if (x != y)
            return x < y;
    }
    if (a.size() != b.size())
        return a.size() > b.size(); // the end of a name ranks above every character
    return a < b;                   // names equal but for case: a fixed order all the same
}

std::vector<DatEntry> OrderKnownImages(std::vector<DatEntry> entries, std::vector<std::string> &warnings)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const DatEntry &x, const DatEntry &y) { return KnownNameLess(x.name, y.name); });
    std::vector<DatEntry> kept;
    kept.reserve(entries.size());
    std::unordered_set<uint32_t> crcs;
    std::set<std::array<uint32_t, 5>> shas;
    std::unordered_set<std::string> names;
    for (DatEntry &e : entries) {
        if (e.name.size() > kMaxKnownNameLength) {
            warnings.push_back("name longer than 145 characters skipped: \"" + e.name + "\"");
            continue;
        }
        bool plain = !e.name.empty();
        for (unsigned char ch : e.name)
            plain = plain && ch >= 32 && ch < 127;
        if (!plain) {
            warnings.push_back("name not plain ASCII skipped: \"" + e.name + "\"");
            continue;
        }
        // a known name becomes a file name: it must stay one path component
        if (e.name.find_first_of("/\\") != std::string::npos || e.name == "." || e.name == "..") {
            warnings.push_back("name not usable as a file name skipped: \"" + e.name + "\"");
            continue;
        }
        std::array<uint32_t, 5> sha{e.sha1[0], e.sha1[1], e.sha1[2], e.sha1[3], e.sha1[4]};
        if (crcs.count(e.crc) || shas.count(sha)) {
            warnings.push_back("checksum repeats an earlier entry, dropped: \"" + e.name + "\"");
            continue;
        }
        // two different images under one name are both kept: the DAT knows both
        if (names.count(e.name))
            warnings.push_back("name repeats an earlier entry with other checksums, kept: \"" + e.name + "\"");
        crcs.insert(e.crc);
        shas.insert(sha);
        names.insert(e.name);
        kept.push_back(std::move(e));
    }
    return kept;
}

} // namespace kest
