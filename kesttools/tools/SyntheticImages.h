#pragma once
// Synthetic Super Nintendo images made from parameters. The project's own known-image DAT
// (tools/KestTest.dat) lists the plain form of every image of SyntheticImageSet(), so tests can
// build an image, put it in a folder and expect the compiled-in list to know it.
// Regenerate the DAT with: kestmktestdat > kesttools/tools/KestTest.dat
#include <cstdint>
#include <string>
#include <vector>

namespace kest::synthetic {

struct ImageSpec {
    std::string knownName;   // name the list gives it
    std::string title;       // internal title, up to 21 characters
    uint32_t size = 0x20000; // bytes, a multiple of 32 KB
    bool hiRom = false;      // header at 0xFFB0 (map mode 0x21) instead of 0x7FB0 (0x20)
    uint8_t country = 1;
    uint32_t seed = 1;       // fill pattern
};

// Plain image: no copier header, blocks in console order, a valid internal header and checksum.
inline std::vector<uint8_t> MakeImage(const ImageSpec &s)
{
    std::vector<uint8_t> img(s.size);
    uint32_t x = s.seed * 2654435761u + 0x9E3779B9u;
    for (auto &b : img) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x >> 24);
    }
    const std::size_t base = s.hiRom ? 0xFFB0 : 0x7FB0;
    if (img.size() < base + 0x50)
        return img;
    uint8_t *h = img.data() + base;
    for (int i = 0; i < 21; ++i)
        h[0x10 + i] = i < static_cast<int>(s.title.size()) ? static_cast<uint8_t>(s.title[i]) : ' ';
    h[0x25] = s.hiRom ? 0x21 : 0x20;
    h[0x26] = 0x00;
    int code = 0;
    while ((1024u << code) < s.size)
        ++code;
    h[0x27] = static_cast<uint8_t>(code);
    h[0x28] = 0x00;
    h[0x29] = s.country;
    h[0x2A] = 0x33;
    h[0x2B] = 0x00;
    h[0x4C] = 0x00; // reset vector 0x8000
    h[0x4D] = 0x80;
    // checksum and complement always add up to 0x1FE, so sum with them in that state
    h[0x2C] = 0xFF; h[0x2D] = 0xFF; h[0x2E] = 0x00; h[0x2F] = 0x00;
    uint32_t sum = 0;
    for (uint8_t b : img)
        sum += b;
    uint16_t cs = static_cast<uint16_t>(sum);
    uint16_t cc = static_cast<uint16_t>(~cs);
    h[0x2C] = static_cast<uint8_t>(cc);
    h[0x2D] = static_cast<uint8_t>(cc >> 8);
    h[0x2E] = static_cast<uint8_t>(cs);
    h[0x2F] = static_cast<uint8_t>(cs >> 8);
    return img;
}

// The images the default list knows. Names cover every statistics tag and the list order
// ("Name [a1]" before "Name").
inline std::vector<ImageSpec> SyntheticImageSet()
{
    return {
        {"Kest Test Game (U) [!]", "KEST TEST GAME", 0x20000, false, 1, 1},
        {"Kest Test Game (U) [a1]", "KEST TEST GAME", 0x20000, false, 1, 2},
        {"Kest Test Game (U) [b1]", "KEST TEST GAME", 0x20000, false, 1, 3},
        {"Kest Test Game (U) [o1]", "KEST TEST GAME", 0x28000, false, 1, 4},
        {"Kest Test Game (U) [h1]", "KEST TEST GAME", 0x20000, false, 1, 5},
        {"Kest Test Game (U) [t1]", "KEST TEST GAME", 0x20000, false, 1, 6},
        {"Kest Test Game (U) [T+Fre]", "KEST TEST GAME", 0x20000, false, 1, 7},
        {"Kest Test Game (U)", "KEST TEST GAME", 0x20000, false, 1, 8},
        {"Kest Test Game (J)", "KEST TEST GAME", 0x20000, false, 0, 9},
        {"Kest Mario Land (Mario Hack)", "KEST MARIO LAND", 0x40000, false, 1, 10},
        {"Kest HiROM Quest (U) [!]", "KEST HIROM QUEST", 0x40000, true, 1, 11},
        {"Kest HiROM Quest (E)", "KEST HIROM QUEST", 0x40000, true, 2, 12},
        {"0 Kest Numbered Game (U)", "KEST NUMBERED", 0x20000, false, 1, 13},
        {"Zelda Kest Tribute (U)", "ZELDA KEST", 0x80000, false, 1, 14},
    };
}

} // namespace kest::synthetic
