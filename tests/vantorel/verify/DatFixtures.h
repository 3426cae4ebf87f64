/*
 * Builds DAT inputs for tests: a small Dat table of games and roms is written either as ClrMamePro
 * text or as Logiqx XML. Each rom's size and zlib CRC-32 are computed from its bytes. A rom's
 * status decides what is written: "nodump" gives a size with no crc, and any other non-empty
 * status is added as a flag beside the crc. The 7z writer without stored CRCs is re-exported into
 * this namespace.
 */
#pragma once
// DAT files in both published forms written from a small table, and a 7z whose directory
// stores no CRC-32 (some writers make them; 7zz always stores one).
#include "../sync/SevenZipWithoutCrc.h"

#include <QByteArray>
#include <QString>
#include <vector>
#include <zlib.h>

namespace datfix {

inline quint32 Crc(const QByteArray &data)
{
    // Starting zlib's crc32 from 0 gives the plain CRC-32 of the bytes, which is the value DAT
    // files record.
    return quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
}

struct Rom {
    QString name;
    QByteArray data;
    QString status; // "", "baddump", "nodump"
};
struct Game {
    QString name;
    QString cloneof;
    std::vector<Rom> roms;
};
struct Dat {
    QString name, version;
    std::vector<Game> games;
};

inline QString Hex(quint32 crc)
{
    // Always eight hex digits, zero-padded and lower case; for example 0x1a2b becomes "00001a2b".
    // The text form upper-cases it and the XML form keeps it as is.
    return QStringLiteral("%1").arg(crc, 8, 16, QLatin1Char('0'));
}

// The text form: quoted values run to the next quote, so names carry no '"'.
inline QByteArray ClrMamePro(const Dat &d)
{
    QString s = QStringLiteral("clrmamepro (\n\tname \"%1\"\n\tversion %2\n)\n\n").arg(d.name, d.version);
    for (const Game &g : d.games) {
        s += QStringLiteral("game (\n\tname \"%1\"\n").arg(g.name);
        if (!g.cloneof.isEmpty())
            s += QStringLiteral("\tcloneof \"%1\"\n").arg(g.cloneof);
        for (const Rom &r : g.roms) {
            // A nodump rom is written with its size and flag only. Readers therefore see no crc to
            // match, and the matching in the verification test does not ask for that rom.
            if (r.status == QLatin1String("nodump"))
                s += QStringLiteral("\trom ( name \"%1\" size %2 flags nodump )\n").arg(r.name).arg(r.data.size());
            else
                s += QStringLiteral("\trom ( name \"%1\" size %2 crc %3%4 )\n")
                         .arg(r.name)
                         .arg(r.data.size())
                         .arg(Hex(Crc(r.data)).toUpper(),
                              r.status.isEmpty() ? QString() : QStringLiteral(" flags ") + r.status);
        }
        s += QStringLiteral(")\n\n");
    }
    return s.toUtf8();
}

inline QString Xml(QString s)
{
    // '&' is replaced first; if it came later, the '&' of the entities added by the other
    // replacements would be escaped a second time.
    return s.replace(QLatin1Char('&'), QStringLiteral("&amp;"))
        .replace(QLatin1Char('"'), QStringLiteral("&quot;"))
        .replace(QLatin1Char('\''), QStringLiteral("&apos;"))
        .replace(QLatin1Char('<'), QStringLiteral("&lt;"));
}

inline QByteArray Logiqx(const Dat &d)
{
    QString s = QStringLiteral("<?xml version=\"1.0\"?>\n<datafile>\n\t<header>\n\t\t<name>%1</name>\n"
                               "\t\t<version>%2</version>\n\t</header>\n")
                    .arg(Xml(d.name), Xml(d.version));
    for (const Game &g : d.games) {
        s += QStringLiteral("\t<game name=\"%1\"%2>\n")
                 .arg(Xml(g.name), g.cloneof.isEmpty() ? QString() : QStringLiteral(" cloneof=\"%1\"").arg(Xml(g.cloneof)));
        for (const Rom &r : g.roms) {
            if (r.status == QLatin1String("nodump"))
                s += QStringLiteral("\t\t<rom name=\"%1\" size=\"%2\" status=\"nodump\"/>\n").arg(Xml(r.name)).arg(r.data.size());
            else
                s += QStringLiteral("\t\t<rom name=\"%1\" size=\"%2\" crc=\"%3\"%4/>\n")
                         .arg(Xml(r.name))
                         .arg(r.data.size())
                         .arg(Hex(Crc(r.data)),
                              r.status.isEmpty() ? QString() : QStringLiteral(" status=\"%1\"").arg(r.status));
        }
        s += QStringLiteral("\t</game>\n");
    }
    s += QStringLiteral("</datafile>\n");
    return s.toUtf8();
}

using fixtures::SevenZipWithoutCrc;

} // namespace datfix
