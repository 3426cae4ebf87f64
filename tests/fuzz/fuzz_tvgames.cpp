// Hostile TV-Games pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>

#include "metadata/SrcTVGames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    TVGamesListEntries(page);
    for (const bool wantYear : {false, true})
        for (const bool wantPublisher : {false, true})
            TVGamesPageBlocks(page, wantYear, wantPublisher);
    TVGamesScreens(page, QStringLiteral("images/nes/i/c/"));
    return 0;
}
