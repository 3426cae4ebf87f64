// Stand-in for the rename engine: identifies and counts, moves nothing.
#include "core/KnownImageList.h"
#include "core/Rename.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"

namespace kest {

// Identifies by the archive CRC-32 or the current checksums only, trying no other layouts, and
// outside a second pass counts the image with both counters stopping at 255; no file is moved or
// logged.
bool RenameStep(uint32_t crc, const std::string &, std::size_t)
{
    int entry = crc != 0 ? FindByCrc(crc, 0) : FindKnownImage();
    if (entry < 0 || Options.convert)
        return entry >= 0;
    if (!SecondPassMode) {
        unsigned char &h = haveCount[static_cast<std::size_t>(entry)];
        unsigned char &s = sessionCount[static_cast<std::size_t>(entry)];
        if (h < 255) ++h;
        if (s < 255) ++s;
    }
    return true;
}

void ResetRenameState() { SecondPassRequested = false; }

} // namespace kest
