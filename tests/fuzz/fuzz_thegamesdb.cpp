// Hostile TheGamesDB pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>

#include "metadata/SrcTheGamesDB.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString host = QStringLiteral("http://127.0.0.1:8080");
    TheGamesDBListEntries(page, host);
    TheGamesDBGreyItems(page);
    TheGamesDBFrontCover(page, host);
    return 0;
}
