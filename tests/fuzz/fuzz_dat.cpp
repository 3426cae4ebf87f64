// Hostile DAT files, both formats (the first non-blank character picks one): the shared reader
// from memory and as a stream (the same games, the same error), then KestSNES's parse and the
// ordering into the known-image list, whose promises are checked on every kept entry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "DatReader.h"
#include "core/DatParser.h"

namespace {

void Fail(const char *what, const std::string &name)
{
    std::fprintf(stderr, "known-image list broken: %s: \"%s\"\n", what, name.c_str());
    std::abort();
}

// Each game as one line of text, and the error, so that two readings can be compared.
struct Reading {
    bool ok = false;
    std::string error;
    std::string games;
};

dat::Handlers Record(Reading &r)
{
    dat::Handlers h;
    h.onHeader = [&r](const dat::Header &header) { r.games += "H " + header.name + "|" + header.version + "\n"; };
    h.onGame = [&r](dat::Game &&g) {
        r.games += "G " + std::to_string(g.line) + " " + g.name + "|" + g.description + "|" + g.cloneof;
        for (const dat::Rom &rom : g.roms)
            r.games += " R " + rom.name + "|" + rom.crc.value_or("-") + "|" + rom.size.value_or("-") + "|" + rom.status;
        r.games += "\n";
    };
    return h;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    Reading whole, streamed;
    dat::Error e;
    whole.ok = dat::ReadDatText(text, "fuzz.dat", Record(whole), e);
    whole.error = whole.ok ? "" : e.Text();
    std::istringstream in(text);
    streamed.ok = dat::ReadDat(in, "fuzz.dat", Record(streamed), e);
    streamed.error = streamed.ok ? "" : e.Text();
    if (whole.ok != streamed.ok || whole.error != streamed.error || whole.games != streamed.games)
        Fail("a stream reads otherwise than the whole text", whole.error + " / " + streamed.error);

    std::vector<kest::DatEntry> entries;
    std::string error;
    std::vector<std::string> warnings;
    if (!kest::ParseDatText(text, "fuzz.dat", entries, error, warnings)) {
        if (!entries.empty())
            Fail("entries left after a syntax error", error);
        if (error.rfind("fuzz.dat:", 0) != 0)
            Fail("error without its place", error);
        return 0;
    }
    const std::vector<kest::DatEntry> known = kest::OrderKnownImages(entries, warnings);
    std::set<uint32_t> crcs;
    for (std::size_t i = 0; i < known.size(); ++i) {
        const std::string &name = known[i].name;
        if (name.empty() || name.size() > kest::kMaxKnownNameLength)
            Fail("name length", name);
        for (unsigned char ch : name)
            if (ch < 32 || ch >= 127 || ch == '/' || ch == '\\')
                Fail("name character", name);
        if (name == "." || name == "..")
            Fail("name is a folder", name);
        if (!crcs.insert(known[i].crc).second)
            Fail("crc repeats", name);
        if (i > 0 && kest::KnownNameLess(name, known[i - 1].name))
            Fail("out of order", name);
    }
    return 0;
}
