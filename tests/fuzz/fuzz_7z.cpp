// Hostile 7z archives: the directory parse (plain and encoded headers) and every
// member's unpack.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/MemberName.h"
#include "core/SevenZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kest::SevenZipReader archive;
    if (!archive.Open(std::make_unique<kest::MemorySource>(data, size)))
        return 0;
    for (const auto &m : archive.Members()) {
        kest::LastPathComponent(m.path);
        if (m.size > (4u << 20))
            continue;
        std::vector<uint8_t> out(m.size);
        archive.Extract(m.index, out.data(), out.size());
    }
    return 0;
}
