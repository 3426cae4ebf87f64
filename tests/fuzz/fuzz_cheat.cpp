// Hostile cheat files: the "cheatN_desc / cheatN_code" reader. A cheat the file holds must
// come out as it was written, whatever the lines around it say.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include <QRegularExpression>
#include <QString>

#include "metadata/CheatImport.h"

namespace {

void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "cheat file broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString rest = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    // A known cheat 0 ahead of the input: only a line of the input that names cheat 0 itself
    // may change it.
    const QString text = QStringLiteral("cheat0_desc = \"Known cheat\"\ncheat0_code = \"7E0DBE:09\"\n") + rest;
    const QVector<TCheat> cheats = ParseCheatFile(text);
    static const QRegularExpression namesZero(QStringLiteral("cheat0+_"));
    if (rest.contains(namesZero))
        return 0;
    if (cheats.isEmpty() || cheats.first().desc != QLatin1String("Known cheat")
        || cheats.first().code != QLatin1String("7E0DBE:09"))
        Fail("the known cheat was lost or changed", cheats.isEmpty() ? QString() : cheats.first().desc);
    return 0;
}
