// Identification of one image for the rename engine.
#include "core/KnownImageList.h"
#include "core/Rename.h"

namespace kest {

int IdentifyImage(uint32_t crc, std::size_t)
{
    if (crc != 0)
        return FindByCrc(crc, 0);
    return FindKnownImage();
}

} // namespace kest
