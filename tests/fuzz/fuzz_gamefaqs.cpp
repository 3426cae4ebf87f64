// Hostile GameFAQs pages through every page rule of the source: whatever a site sends, the rules
// only cut text (a crash, a sanitizer report or a hang is the finding).
#include <cstdint>

#include <QString>
#include <QStringList>

#include "Func.h"
#include "metadata/SrcGameFAQs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString page = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    GameFAQsListEntries(page);
    try {
        GameFAQsLastPage(page, QStringLiteral("snes"));
    } catch (const EVantorel &) {
        // a page link without its number is an error the routine reports
    }
    const QStringList releases = GameFAQsReleaseLines(page);
    const QString genre = GameFAQsGenre(page);
    GameFAQsValues(releases, genre);
    for (const QString &r : releases)
        GameFAQsCatalogRow(r, genre);
    return 0;
}
