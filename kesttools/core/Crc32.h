#pragma once
// CRC-32 (the zip/zlib polynomial) through libdeflate, whose carry-less-multiply code runs
// about twice as fast as zlib's on the machines we measured.
#include <cstddef>
#include <cstdint>

#include <libdeflate.h>

namespace kest {

// Continues `crc` (0 to start) over `length` bytes, as zlib's crc32_z would.
inline uint32_t Crc32(uint32_t crc, const void *bytes, std::size_t length)
{
    return libdeflate_crc32(crc, bytes, length);
}

} // namespace kest
