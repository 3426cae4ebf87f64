/*
 * Gets an image's size and CRC-32 from a gzip file without decompressing it, and decompresses a
 * gzip file into a caller's buffer through zlib. The two calls are independent. The trailer values
 * describe only the file's last gzip member, and its size is taken modulo 2^32.
 */
#include "core/GzipReader.h"

#include <zlib.h>

#include "core/ByteSource.h"

namespace kest {

GzipReader::Probe GzipReader::ReadTrailer(const std::string &path)
{
    // Zeroed first, so any failed probe leaves both values at 0.
    crc_ = size_ = 0;
    FileSource file;
    if (!file.Open(path))
        return Probe::CannotOpen;
    uint8_t magic[2];
    if (!file.ReadAt(0, magic, 2) || magic[0] != 0x1F || magic[1] != 0x8B)
        return Probe::NotGzip;
    uint8_t trailer[8];
    // The last 8 bytes hold the CRC-32 and then the size, both little-endian; size bytes 00 00 01
    // 00 give 65536.
    if (file.Size() < 8 || !file.ReadAt(file.Size() - 8, trailer, 8))
        return Probe::NotGzip;
    auto le32 = [](const uint8_t *p) {
        return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
               (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
    };
    crc_ = le32(trailer);
    size_ = le32(trailer + 4);
    return Probe::Gzip;
}

GzipReader::Result GzipReader::Read(const std::string &path, uint8_t *dest, size_t size)
{
    gzFile gz = gzopen(path.c_str(), "rb");
    if (!gz)
        return Result::OpenError;
    size_t done = 0;
    // With size 0 the loop never runs, so this flag alone makes the result a read error.
    bool failed = size == 0; // nothing to read counts as a failed read
    while (done < size) {
        // gzread takes an unsigned count, so each call asks for at most 1 GiB; a 3 GiB read takes
        // three calls.
        const unsigned step = static_cast<unsigned>(size - done < (1u << 30) ? size - done : (1u << 30));
        const int got = gzread(gz, dest + done, step);
        // An early end (0) or an error (-1) fails the whole read; any data beyond size is never
        // read.
        if (got <= 0) {
            failed = true;
            break;
        }
        done += static_cast<size_t>(got);
    }
    gzclose(gz);
    return failed ? Result::ReadError : Result::Ok;
}

} // namespace kest
