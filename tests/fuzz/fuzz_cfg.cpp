// Hostile KestInfo.cfg files: the reader takes a path, so each input goes to a scratch file.
// Every pattern read must keep its folder inside the rename folder and its extension a name.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "FuzzSupport.h"
#include "core/Config.h"
#include "core/Messages.h"

namespace {

// Aborts instead of returning, so the fuzzer records the input as a crash, with the broken rule
// and its text on stderr.
void Fail(const char *what, const std::string &text)
{
    std::fprintf(stderr, "configuration broken: %s: \"%s\"\n", what, text.c_str());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Static so the address handed to MessageCapture stays valid after this call returns, and
    // cleared so one input's messages do not pile onto the next.
    static std::string messages;
    messages.clear();
    kest::MessageCapture = &messages;
    kest::LoadConfigurationFrom(fuzz::InputFile(data, size, "KestInfo.cfg"));
    const kest::Configuration &c = kest::Config;
    // Whatever the file holds, a read must leave the configuration loaded with a non-empty
    // extension list.
    if (!c.loaded || c.extList.empty())
        Fail("no extension list after a read", c.extList);
    if (c.patternCount < 0 || c.patternCount > kest::kMaxPatterns)
        Fail("pattern count", std::to_string(c.patternCount));
    for (int i = 0; i < c.patternCount; ++i) {
        const kest::PatternEntry &e = c.table[i];
        if (e.folder.empty() || e.folder.back() != '\\')
            Fail("folder without its closing backslash", e.folder);
        if (e.extension.size() > 5 || e.extension.find_first_of("/\\") != std::string::npos)
            Fail("extension", e.extension);
        const std::string path = kest::PatternFolderPath(e.folder);
        if (path.find('\\') != std::string::npos || (!path.empty() && path[0] == '/'))
            Fail("folder path", path);
        // Flags ".." only as a whole path part: "a/../b" fails at 2, with '/' on both sides, while
        // "a..b" passes, its match at 1 following 'a'.
        for (std::size_t at = 0; (at = path.find("..", at)) != std::string::npos; at += 2)
            if ((at == 0 || path[at - 1] == '/') && (at + 2 == path.size() || path[at + 2] == '/'))
                Fail("folder leaves the rename folder", path);
        // Results are unused; these calls run on each read pattern only to catch crashes.
        kest::MatchPatternName(e.pattern);
        kest::ExtensionListMatches(c.extList, "x." + e.extension);
    }
    // A fixed name runs even when no pattern was read.
    kest::MatchPatternName("Kest Test Game (U) [!]");
    kest::ExtensionListMatches(c.extList, "Kest Test Game (U) [!].sfc");
    return 0;
}
