// Hostile DAT files, both formats (the first non-blank character picks one): the parse, then
// the ordering into the known-image list, whose promises are checked on every kept entry.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "core/DatParser.h"

namespace {

void Fail(const char *what, const std::string &name)
{
    std::fprintf(stderr, "known-image list broken: %s: \"%s\"\n", what, name.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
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
