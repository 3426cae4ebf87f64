/*
 * Parses a ZIP archive held in a ByteSource. Open finds the end record near the end of the file
 * and reads every central directory entry into ZipMember records. Extract later reads a member's
 * local header to locate its data, then either copies stored bytes or raw-inflates deflated ones
 * with zlib. Members last until Close or the next Open, and both clear them. Only the 32-bit size
 * and offset fields are read.
 */
#include "core/ZipReader.h"

#include <algorithm>
#include <cstring>
#include <zlib.h>

namespace kest {
namespace {

// Fixed lengths of the end record, a central entry and a local header, each before its variable
// name, extra and comment fields; kFirstWindow is the first tail length searched.
constexpr size_t kEocdSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kFirstWindow = 2048;

// Little-endian readers; the caller must make sure that 2 or 4 bytes are readable at p.
uint16_t Le16(const uint8_t *p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace

bool ZipReader::Open(const std::string &path)
{
    auto file = std::make_unique<FileSource>();
    if (!file->Open(path)) {
        Close();
        return false;
    }
    return Open(std::move(file));
}

bool ZipReader::Open(std::unique_ptr<ByteSource> source)
{
    Close();
    source_ = std::move(source);
    if (!ReadDirectory()) {
        Close();
        return false;
    }
    return true;
}

void ZipReader::Close()
{
    source_.reset();
    members_.clear();
    disk_ = 0;
}

bool ZipReader::ReadDirectory()
{
    const uint64_t fileSize = source_->Size();
    if (fileSize < kEocdSize)
        return false;

    // Look for the end record in a growing window at the end of the file.
    std::vector<uint8_t> tail;
    uint64_t eocd = UINT64_MAX;
    uint64_t window = std::min<uint64_t>(kFirstWindow, fileSize);
    for (;;) {
        tail.resize(window);
        const uint64_t start = fileSize - window;
        if (!source_->ReadAt(start, tail.data(), tail.size()))
            return false;
        // Scans backward so the record nearest the end wins, starting where the whole 22-byte
        // record still fits: a 2048-byte window tries offsets 2026 down to 0.
        for (size_t i = tail.size() - kEocdSize + 1; i-- > 0;) {
            if (tail[i] == 'P' && tail[i + 1] == 'K' && tail[i + 2] == 5 && tail[i + 3] == 6) {
                eocd = start + i;
                break;
            }
        }
        // Stops on a hit or once the whole file has been searched; otherwise the window doubles
        // (2048, 4096, ...) up to fileSize.
        if (eocd != UINT64_MAX || window == fileSize)
            break;
        window = std::min<uint64_t>(window * 2, fileSize);
    }
    if (eocd == UINT64_MAX)
        return false;

    // tail starts at fileSize minus tail.size(), so this turns the absolute offset back into a
    // buffer position.
    const uint8_t *e = tail.data() + (eocd - (fileSize - tail.size()));
    disk_ = Le16(e + 4);
    const uint16_t cdDisk = Le16(e + 6);
    const uint16_t total = Le16(e + 10);
    const uint64_t cdSize = Le32(e + 12);
    const uint64_t cdOffset = Le32(e + 16);
    // The directory must be on this disk and lie wholly before the end record; the subtraction
    // form cannot overflow.
    if (cdDisk != disk_ || cdOffset > eocd || cdSize > eocd - cdOffset)
        return false;

    std::vector<uint8_t> cd(cdSize);
    if (!source_->ReadAt(cdOffset, cd.data(), cd.size()))
        return false;

    size_t pos = 0;
    // The reservation is capped by how many entries cdSize could hold, so a huge claimed count
    // reserves no more than the bytes allow.
    members_.reserve(std::min<size_t>(total, cdSize / kCentralSize));
    for (size_t n = 0; n < total; ++n) {
        // A short entry or a wrong signature fails the whole Open.
        if (cd.size() - pos < kCentralSize || Le32(&cd[pos]) != 0x02014b50)
            return false;
        const uint8_t *h = &cd[pos];
        const size_t nameLen = Le16(h + 28);
        const size_t extraLen = Le16(h + 30);
        const size_t commentLen = Le16(h + 32);
        const size_t entrySize = kCentralSize + nameLen + extraLen + commentLen;
        if (cd.size() - pos < entrySize)
            return false;
        ZipMember m;
        m.versionNeeded = Le16(h + 6);
        m.flags = Le16(h + 8);
        m.method = Le16(h + 10);
        m.crc = Le32(h + 16);
        m.packedSize = Le32(h + 20);
        m.size = Le32(h + 24);
        m.disk = Le16(h + 34);
        m.localHeaderOffset = Le32(h + 42);
        m.rawName.assign(reinterpret_cast<const char *>(h + kCentralSize), nameLen);
        // A slash or a backslash as the last byte marks a directory entry.
        m.folder = !m.rawName.empty() && (m.rawName.back() == '/' || m.rawName.back() == '\\');
        m.index = members_.size();
        members_.push_back(std::move(m));
        pos += entrySize;
    }
    return true;
}

bool ZipReader::Extract(size_t index, uint8_t *dest, size_t destSize)
{
    if (!source_ || index >= members_.size())
        return false;
    const ZipMember &m = members_[index];
    // Flag bit 0 marks encryption.
    if (m.size > destSize || (m.flags & 1) != 0) // encrypted members are not read
        return false;

    uint8_t local[kLocalSize];
    if (!source_->ReadAt(m.localHeaderOffset, local, sizeof local) || Le32(local) != 0x04034b50)
        return false;
    // The data start comes from the local header's own name and extra lengths, which may differ
    // from the central ones.
    const uint64_t dataStart = m.localHeaderOffset + kLocalSize + Le16(local + 26) + Le16(local + 28);
    const uint64_t fileSize = source_->Size();
    if (dataStart > fileSize || m.packedSize > fileSize - dataStart)
        return false;

    if (m.method == 0) {
        if (m.packedSize != m.size)
            return false;
        return source_->ReadAt(dataStart, dest, m.size);
    }
    // Only method 8 with version needed up to 20, from the archive's own disk, is inflated; stored
    // members were read above without the disk check.
    if (m.method != 8 || m.versionNeeded > 20 || m.disk != disk_)
        return false;

    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or trailer.
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK)
        return false;
    uint8_t chunk[kInflateChunk];
    uint64_t offset = dataStart;
    uint64_t packedLeft = m.packedSize;
    size_t produced = 0;
    bool ok = false;
    while (produced < m.size) {
        if (zs.avail_in == 0) {
            if (packedLeft == 0)
                break; // data ran out before the declared size
            const size_t n = static_cast<size_t>(std::min<uint64_t>(packedLeft, sizeof chunk));
            if (!source_->ReadAt(offset, chunk, n))
                break;
            offset += n;
            packedLeft -= n;
            zs.next_in = chunk;
            zs.avail_in = static_cast<uInt>(n);
        }
        // avail_out is 32-bit, so output is offered in pieces of at most UINT32_MAX bytes and
        // never past the declared size, which drops any surplus.
        const size_t room = std::min<size_t>(m.size - produced, UINT32_MAX);
        zs.next_out = dest + produced;
        zs.avail_out = static_cast<uInt>(room);
        const int rc = inflate(&zs, Z_NO_FLUSH);
        produced += room - zs.avail_out;
        // Stream end, or any error other than a lack of buffer, ends the loop; the produced count
        // alone decides the result.
        if (rc == Z_STREAM_END || (rc != Z_OK && rc != Z_BUF_ERROR))
            break;
        // A buffer error while input remains means no progress is possible, so the loop stops
        // instead of spinning.
        if (rc == Z_BUF_ERROR && zs.avail_in != 0)
            break;
    }
    ok = produced == m.size;
    inflateEnd(&zs);
    return ok;
}

} // namespace kest
