// Hostile 7z archives: the directory parse (plain and encoded headers) and every
// member's unpack. Each input runs twice: as it is, and with its two header CRCs made
// to match, so that mutations of the directory reach the parser behind the CRC check.
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>
#include <zlib.h>

#include "core/MemberName.h"
#include "core/SevenZipReader.h"

namespace {

void Exercise(const uint8_t *data, size_t size)
{
    kest::SevenZipReader archive;
    if (!archive.Open(std::make_unique<kest::MemorySource>(data, size)))
        return;
    for (const auto &m : archive.Members()) {
        kest::LastPathComponent(m.path);
        if (m.size > (4u << 20))
            continue;
        // Exactly the member's size, so that any write past it is caught.
        std::vector<uint8_t> out(m.size);
        archive.Extract(m.index, out.data(), out.size());
    }
}

uint64_t Le64(const uint8_t *p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

void PutCrc(uint8_t *at, const uint8_t *from, size_t n)
{
    const uint32_t crc = static_cast<uint32_t>(crc32(0, from, static_cast<uInt>(n)));
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(crc >> (8 * i));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Exercise(data, size);
    if (size < 32)
        return 0;
    std::vector<uint8_t> fixed(data, data + size);
    const uint64_t offset = Le64(&fixed[12]);
    const uint64_t length = Le64(&fixed[20]);
    if (offset <= size - 32 && length <= size - 32 - offset)
        PutCrc(&fixed[28], &fixed[32 + offset], static_cast<size_t>(length));
    PutCrc(&fixed[8], &fixed[12], 20);
    if (std::memcmp(fixed.data(), data, size) != 0)
        Exercise(fixed.data(), fixed.size());
    return 0;
}
