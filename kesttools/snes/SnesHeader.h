#pragma once
// The internal header tests: field validity sets, the plausibility tests and the lists of
// particular images whose headers the general rules misjudge.
#include <cstddef>
#include <cstdint>

namespace kest {

// Bytes of an image; a read past the end gives 0xDD, the value the readers fill the start of
// the image buffer with, so that small images give the same answers wherever they lie.
struct SnesBytes {
    const uint8_t *data;
    std::size_t size;

    uint8_t At(std::size_t off) const { return off < size ? data[off] : 0xDD; }
    uint16_t Word(std::size_t off) const { return uint16_t(At(off) | (At(off + 1) << 8)); }
    bool Equals(std::size_t off, const char *text, std::size_t n) const;
};

// Offsets from a header base.
namespace hdr {
inline constexpr std::size_t kCode = 0x00;
inline constexpr std::size_t kTitle = 0x10;
inline constexpr std::size_t kLastTitleByte = 0x24;
inline constexpr std::size_t kMapMode = 0x25;
inline constexpr std::size_t kCartType = 0x26;
inline constexpr std::size_t kRomSize = 0x27;
inline constexpr std::size_t kSramSize = 0x28;
inline constexpr std::size_t kCountry = 0x29;
inline constexpr std::size_t kLicensee = 0x2A;
inline constexpr std::size_t kVersion = 0x2B;
inline constexpr std::size_t kComplement = 0x2C;
inline constexpr std::size_t kChecksum = 0x2E;
inline constexpr std::size_t kReset = 0x4C;
} // namespace hdr

bool ValidMapMode(uint8_t v);
bool ValidCartType(uint8_t v);
bool ValidRomSize(uint8_t v);
bool ValidSramSize(uint8_t v);
bool ValidCountry(uint8_t v);

bool SpecialHiRomMatch(const SnesBytes &img, std::size_t base);
bool SpecialLoRomMatch(const SnesBytes &img, std::size_t base);
bool SatelliteSpecialMatch(const SnesBytes &img, std::size_t base);

bool StandardTest(const SnesBytes &img, std::size_t base);
bool SatelliteTest(const SnesBytes &img, std::size_t base);

} // namespace kest
