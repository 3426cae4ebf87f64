// Hostile ZIP archives: the directory parse and every member's unpack.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/MemberName.h"
#include "core/ZipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    kest::ZipReader zip;
    if (!zip.Open(std::make_unique<kest::MemorySource>(data, size)))
        return 0;
    for (const auto &m : zip.Members()) {
        kest::ConvertMemberName(m.rawName, "fuzz.zip");
        if (m.size > (4u << 20))
            continue;
        // Exactly the member's size, so that any write past it is caught.
        std::vector<uint8_t> out(m.size);
        zip.Extract(m.index, out.data(), out.size());
    }
    return 0;
}
