#pragma once
// Reader of the reference lists of good dumps (DAT files) in both published forms: the
// clrmamepro text form ("game ( name ... rom ( ... ) )") and Logiqx XML ("<datafile>").
// The form is chosen by the first non-blank character ('<' for XML). The file is read as a
// stream: games are handed over one by one, never held all at once. Plain C++, no Qt: the
// auditor and the window program both link it.
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dat {

// What the list says of itself (the "clrmamepro ( ... )" block or <header>).
struct Header {
    std::string name;
    std::string description;
    std::string version;
};

// One file of a game. Checksums and size stay as written (hex text, decimal text) so that a
// caller can apply its own rules; ParseCrc32/ParseSize turn them into numbers.
struct Rom {
    std::string name;
    std::optional<std::string> size;
    std::optional<std::string> crc;
    std::optional<std::string> md5;
    std::optional<std::string> sha1;
    std::string serial;
    std::string status; // lower-cased: "" (good), "baddump", "nodump", "verified", ...
    int line = 0;       // where the rom starts
    int crcLine = 0;    // where its crc / sha1 value stands (0: absent)
    int sha1Line = 0;

    bool BadDump() const { return status == "baddump"; }
    bool NoDump() const { return status == "nodump"; }
};

struct Game {
    std::string name;
    std::string description;
    std::string cloneof;
    std::string romof;
    std::vector<Rom> roms;
    int line = 0; // where the game starts
};

// Raised by a handler to stop the reading with a reason tied to a line of the file; the
// reader reports it like its own syntax errors.
struct Fault {
    int line = 0;
    std::string reason;
};

struct Handlers {
    std::function<void(const Header &)> onHeader; // at most once, when the header block ends
    std::function<void(Game &&)> onGame;          // every "game" and "machine" block, in file order
};

// A reading that failed: the file name given, the line and the reason.
struct Error {
    std::string file;
    int line = 0;
    std::string reason;
    // "<file>:<line>: <reason>", or "<file>: <reason>" when no line applies.
    std::string Text() const;
};

// Each returns false with `error` filled when the list cannot be read; games handed over
// before the error have been handed over. `fileName` only names the list in errors.
bool ReadDat(std::istream &in, const std::string &fileName, const Handlers &handlers, Error &error);
bool ReadDatText(std::string_view text, const std::string &fileName, const Handlers &handlers, Error &error);
bool ReadDatFile(const std::string &path, const Handlers &handlers, Error &error);

// Convenience: the whole list in memory.
struct DatFile {
    Header header;
    std::vector<Game> games;
};
bool LoadDatFile(const std::string &path, DatFile &out, Error &error);

// Exactly 8 hex digits.
bool ParseCrc32(std::string_view text, uint32_t &crc);
// Exactly `digits` hex digits into big-endian 32-bit words (md5: 32 digits, 4 words; sha1: 40, 5).
bool ParseHexWords(std::string_view text, std::size_t digits, uint32_t *words);
// Decimal digits only, no sign, fits in 64 bits.
bool ParseSize(std::string_view text, uint64_t &size);

} // namespace dat
