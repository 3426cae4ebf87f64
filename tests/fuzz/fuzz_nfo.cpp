// Hostile version.nfo files (any bytes, any line ends): the decode and the year and
// publisher lines.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QString>

#include "FuzzSupport.h"
#include "Func.h"
#include "sync/Sync.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "version.nfo broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    TVersionNfo v;
    try {
        v = ReadVersionNfo(QString::fromStdString(fuzz::InputFile(data, size, "version.nfo")));
    } catch (const EVantorel &e) {
        Fail("scratch file unreadable", QString::fromUtf8(e.what()));
    }
    // a year is cut from four columns of one line
    if (v.year.size() > 4 || v.year.contains(QLatin1Char('\n')))
        Fail("year", v.year);
    if (v.publisher.contains(QLatin1Char('\n')) || v.publisher != v.publisher.trimmed())
        Fail("publisher", v.publisher);
    return 0;
}
