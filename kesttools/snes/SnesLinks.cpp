// Stand-in until the core's list, options and message sink are on main.
#include "snes/SnesLinks.h"
#include "snes/SnesLinksLocal.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace kest::snes_link {

LocalState Local;

// Scans the list in order, so with duplicate CRC-32 values the lowest index wins; an empty list
// gives -1.
int FindCrc(uint32_t crc)
{
    for (std::size_t i = 0; i < Local.known.size(); ++i)
        if (Local.known[i].crc == crc)
            return static_cast<int>(i);
    return -1;
}

// Compares all 20 bytes of the five words, so the words must be held in the same byte order as the
// list stores them.
int FindSha1(const uint32_t sha1[5])
{
    for (std::size_t i = 0; i < Local.known.size(); ++i)
        if (std::memcmp(Local.known[i].sha1, sha1, 20) == 0)
            return static_cast<int>(i);
    return -1;
}

bool UseSha1() { return Local.useSha1; }
bool ConvertRun() { return Local.convert; }

void Print(const char *format, ...)
{
    // Output longer than 1999 characters is cut off by vsnprintf; the text then goes to the
    // capture string when one is set, otherwise to standard output.
    char buf[2000];
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(buf, sizeof buf, format, ap);
    va_end(ap);
    if (Local.capture)
        *Local.capture += buf;
    else
        std::fputs(buf, stdout);
}

void SetCurrent(uint32_t crc, const uint32_t sha1[5])
{
    Local.currentCrc = crc;
    std::memcpy(Local.currentSha1, sha1, 20);
}

void SetInternalChecksum(uint16_t sum) { Local.internalChecksum = sum; }

} // namespace kest::snes_link
