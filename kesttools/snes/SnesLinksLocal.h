#pragma once
// Stand-in state behind SnesLinks until the core's pieces are on main.
#include <cstdint>
#include <string>
#include <vector>

namespace kest::snes_link {

struct LocalKnown {
    std::string name;
    uint32_t crc = 0;
    uint32_t sha1[5] = {};
};

struct LocalState {
    std::vector<LocalKnown> known;
    bool useSha1 = true;
    bool convert = false;
    std::string *capture = nullptr;
    uint32_t currentCrc = 0;
    uint32_t currentSha1[5] = {};
    uint16_t internalChecksum = 0;
};

extern LocalState Local;

} // namespace kest::snes_link
