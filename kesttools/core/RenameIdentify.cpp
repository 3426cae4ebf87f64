// Identification of one image for the rename engine.
#include "core/ImageBuffer.h"
#include "core/KnownImageList.h"
#include "core/Rename.h"
#include "snes/SnesImage.h"

namespace kest {

int IdentifyImage(uint32_t crc, std::size_t size)
{
    // counted from an archive directory: the CRC-32 is all there is
    if (crc != 0)
        return FindByCrc(crc, 0);
    int entry = FindKnownImage();
    if (entry >= 0)
        return entry;
    ImageBuffer &image = TheImageBuffer();
    ImageBuffer &work = TheWorkBuffer();
    if (!image.Valid() || !work.Valid() || size > image.Capacity())
        return -1;
    int known = -1;
    // an image no layout makes known is not looked at again: its bytes need no re-arranging
    if (TryAlternateLayouts(SnesInfo, image.Data(), size, work.Data(), work.Capacity(), &known, false) > 0)
        return known;
    return -1;
}

} // namespace kest
