// Hostile answers of the update server: the Windows-1251 decode and the split into the offered
// version and its note. An offered version names a file in TEMP and a path on the server, so
// it must not lead anywhere else.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QByteArray>
#include <QString>

#include "update/VersionAnswer.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "version answer broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray raw(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString text = DecodeVersionAnswer(raw);
    const VersionOffer o = ParseVersionAnswer(text);
    if (o.kind == VersionOffer::NoAnswer)
        return 0;
    for (QChar c : o.version)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c.unicode() < 32 || c.unicode() == 127)
            Fail("offered version leaves its file name", o.version);
    return 0;
}
