#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteSource.h"

namespace kest {

struct ZipMember {
    std::string rawName; // bytes as stored, encoding unknown
    uint64_t size = 0;   // unpacked
    uint64_t packedSize = 0;
    uint32_t crc = 0;
    uint16_t method = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t disk = 0;
    uint64_t localHeaderOffset = 0;
    size_t index = 0;
    bool folder = false; // name ends in a separator
};

// Reads a ZIP archive's central directory and unpacks stored and deflated
// members (raw inflate through zlib).
class ZipReader {
public:
    static constexpr size_t kInflateChunk = 32768;

    // false: the file is not a readable ZIP archive.
    bool Open(const std::string &path);
    bool Open(std::unique_ptr<ByteSource> source);
    void Close();

    const std::vector<ZipMember> &Members() const { return members_; }

    // Unpacks member `index` into dest, which holds at least the member's size.
    // Writes exactly that many bytes; data beyond the declared size is ignored.
    // false on an unsupported method, a failed read or data that ends early.
    bool Extract(size_t index, uint8_t *dest, size_t destSize);

private:
    bool ReadDirectory();
    std::unique_ptr<ByteSource> source_;
    std::vector<ZipMember> members_;
    uint16_t disk_ = 0;
};

} // namespace kest
