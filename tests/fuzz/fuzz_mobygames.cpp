// Hostile MobyGames pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>

#include "metadata/SrcMobyGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    MobyGamesTotal(page);
    MobyGamesListEntries(page);
    MobyGamesCompanies(page);
    MobyGamesCoverName(page);
    MobyGamesScreens(page);
    return 0;
}
