// Hostile Emu-Russia pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>

#include "metadata/SrcEmuRussia.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    EmuRussiaListEntries(page, QStringLiteral("http://127.0.0.1:8080/ru/roms/nes/0-Z/full/"));
    EmuRussiaScreens(page, QStringLiteral("http://127.0.0.1:8080/gdb/nes/"));
    return 0;
}
