// Hostile NES images: the iNES, UNIF and FDS header reads (from bytes and from a file) and
// everything the list makes of the info text: mapper column, size and mapper filters.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "FuzzSupport.h"
#include "Func.h"
#include "nes/NesHeader.h"

namespace {

// Prints which property broke and the offending text to stderr, then aborts, so the fuzzer records
// this input as a crash.
void Fail(const char *what, const QString &detail)
{
    std::fprintf(stderr, "NES info broken: %s: \"%s\"\n", what, detail.toUtf8().constData());
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray image(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString info = NesInfoBytes(image);
    QString fromFile;
    try {
        // The same bytes are read a second time from a scratch file. The result must match the
        // in-memory read exactly, and any throw while reading the file the harness just wrote
        // aborts.
        fromFile = NesInfo(QString::fromStdString(fuzz::InputFile(data, size, "image.nes")));
    } catch (const EVantorel &e) {
        Fail("scratch image unreadable", QString::fromUtf8(e.what()));
    }
    if (fromFile != info)
        Fail("file and bytes disagree", fromFile + QStringLiteral(" / ") + info);
    // An empty image must give empty info. It returns here because the field checks below require
    // at least three fields.
    if (size == 0) {
        if (!info.isEmpty())
            Fail("info for an empty image", info);
        return 0;
    }
    // Info is pipe-separated, with the mapper number first. That number must parse and lie in
    // 0..256.
    const QStringList fields = info.split(QLatin1Char('|'));
    if (fields.size() < 3)
        Fail("fewer than three fields", info);
    bool ok = false;
    const int mapper = fields[0].toInt(&ok);
    if (!ok || mapper < 0 || mapper > 256)
        Fail("mapper field", info);
    // For an input of at least 8 bytes starting with "NES", the mapper field must be exactly what
    // GetMapNum builds from header bytes 6 and 7.
    if (size >= 8 && image.startsWith("NES") && fields[0] != GetMapNum(quint8(data[6]), quint8(data[7])))
        Fail("iNES mapper", info);

    ReadUnif(image);
    const QString mapperText = MapperText(info);
    MapperTextUnsupported(mapperText);
    EverdriveSupported(mapper);
    // The size filters get this info, a fixed well-formed entry and the first half of this info.
    // The cut entry hands them a shortened field list, and fields 1 to 4 are asked for even when
    // the info has fewer.
    const QStringList infos{info, QStringLiteral("4|128|128"), info.left(info.size() / 2)};
    for (int field = 1; field <= 4; ++field)
        NesSizeList(infos, field);
    // fields.value gives an empty string for a missing field, so when the info has fewer than four
    // fields the mapper list gets an empty entry.
    NesMapperList(QStringList{fields[0], fields.value(1), fields.value(3)});
    return 0;
}
