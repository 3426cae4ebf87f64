#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// One game of a DAT file: the game's name and the checksums of its image.
struct DatEntry {
    std::string name;
    uint32_t crc = 0;
    uint32_t sha1[5] = {0, 0, 0, 0, 0};
};

inline constexpr std::size_t kMaxKnownNameLength = 145;

// Parses a DAT in the clrmamepro text format or in Logiqx XML (chosen by its first
// non-blank character). On a syntax error returns false with "<file>:<line>: <reason>" in
// `error`. Games without a usable rom (no crc or no sha1) are reported in `warnings`.
bool ParseDatText(const std::string &text, const std::string &fileName, std::vector<DatEntry> &out,
                  std::string &error, std::vector<std::string> &warnings);
bool ParseDatFile(const std::string &path, std::vector<DatEntry> &out, std::string &error,
                  std::vector<std::string> &warnings);

// List order: names compared upper-cased, the end of a name ranking above every character
// ("Name [a1]" precedes "Name").
bool KnownNameLess(const std::string &a, const std::string &b);

// Sorts into list order, then drops (with a warning each) names longer than 145 characters or
// not plain printable ASCII, and entries whose CRC-32 or SHA-1 repeats an earlier one. A name
// that repeats with other checksums is kept, with a warning.
std::vector<DatEntry> OrderKnownImages(std::vector<DatEntry> entries, std::vector<std::string> &warnings);

} // namespace kest
