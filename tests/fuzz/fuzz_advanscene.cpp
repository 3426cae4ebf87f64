// Hostile AdvanScene pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>

#include "metadata/SrcAdvanScene.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    for (const int id : {4, 5, 16}) { // the platforms of the source, each with its own row layout
        AdvanSceneListRows(page, id);
        AdvanScenePageInfo(page, id);
    }
    AdvanSceneScreens(page);
    return 0;
}
