// Russian text in the 8-bit code pages Russian sites serve, encoded by table here so that the
// tests do not lean on the converter they check.
#pragma once

#include <QByteArray>
#include <QString>

namespace cp {

// Windows-1251: "А".."я" are 0xC0..0xFF, "Ё" 0xA8, "ё" 0xB8; ASCII as it is.
inline QByteArray ToCp1251(const QString &s)
{
    QByteArray out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x410 && u <= 0x44F)
            out += char(0xC0 + (u - 0x410));
        else if (u == 0x401)
            out += char(0xA8);
        else if (u == 0x451)
            out += char(0xB8);
        else
            out += '?';
    }
    return out;
}

// KOI8-R, lower-case letters only (enough for a word or two).
inline QByteArray ToKoi8rLower(const QString &s)
{
    // "а".."я" in alphabet order
    static const unsigned char lower[32] = {0xC1, 0xC2, 0xD7, 0xC7, 0xC4, 0xC5, 0xD6, 0xDA, 0xC9, 0xCA, 0xCB,
                                            0xCC, 0xCD, 0xCE, 0xCF, 0xD0, 0xD2, 0xD3, 0xD4, 0xD5, 0xC6, 0xC8,
                                            0xC3, 0xDE, 0xDB, 0xDD, 0xDF, 0xD9, 0xD8, 0xDC, 0xC0, 0xD1};
    QByteArray out;
    for (const QChar c : s) {
        const ushort u = c.unicode();
        if (u < 0x80)
            out += char(u);
        else if (u >= 0x430 && u <= 0x44F)
            out += char(lower[u - 0x430]);
        else
            out += '?';
    }
    return out;
}

} // namespace cp
