#pragma once
// 7z archives written by hand, for what 7zz never makes.
#include <QByteArray>
#include <QString>
#include <zlib.h>

namespace fixtures {

inline void Put7zNumber(QByteArray &out, quint64 v)
{
    // the 7z form: a first byte whose leading one bits count the bytes that follow
    if (v < 0x80) {
        out.append(char(v));
    } else {
        Q_ASSERT(v < 0x4000);
        out.append(char(0x80 | (v >> 8)));
        out.append(char(v & 0xFF));
    }
}

inline void PutLe(QByteArray &out, quint64 v, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// A 7z of one stored file whose directory holds no CRC-32, as some writers make them (7zz always
// stores one, so it is written here by hand).
inline QByteArray SevenZipWithoutCrc(const QString &name, const QByteArray &data)
{
    QByteArray header;
    header.append(char(0x01)); // header
    header.append(char(0x04)); // main streams
    header.append(char(0x06)); // pack info: position 0, one stream of data.size() bytes
    Put7zNumber(header, 0);
    Put7zNumber(header, 1);
    header.append(char(0x09));
    Put7zNumber(header, quint64(data.size()));
    header.append(char(0x00));
    header.append(char(0x07)); // unpack info: one folder with the copy coder, no digest
    header.append(char(0x0B));
    Put7zNumber(header, 1);
    header.append(char(0x00));
    header.append(char(0x01)); // one coder
    header.append(char(0x01)); // one-byte id, simple, no properties
    header.append(char(0x00)); // copy
    header.append(char(0x0C));
    Put7zNumber(header, quint64(data.size()));
    header.append(char(0x00));
    header.append(char(0x00)); // end of streams: no substreams, so no CRC anywhere
    header.append(char(0x05)); // files
    Put7zNumber(header, 1);
    header.append(char(0x11)); // names
    QByteArray names;
    names.append(char(0x00));
    for (const QChar ch : name)
        PutLe(names, ch.unicode(), 2);
    PutLe(names, 0, 2);
    Put7zNumber(header, quint64(names.size()));
    header.append(names);
    header.append(char(0x00));
    header.append(char(0x00));

    QByteArray start;
    PutLe(start, quint64(data.size()), 8);   // next header offset (after the data)
    PutLe(start, quint64(header.size()), 8); // its size
    PutLe(start, crc32(0, reinterpret_cast<const Bytef *>(header.constData()), uInt(header.size())), 4);
    QByteArray out("7z\xBC\xAF\x27\x1C\x00\x04", 8);
    PutLe(out, crc32(0, reinterpret_cast<const Bytef *>(start.constData()), uInt(start.size())), 4);
    return out + start + data + header;
}

} // namespace fixtures
