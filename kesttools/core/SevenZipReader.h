#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ByteSource.h"

namespace kest {

struct SevenZipMember {
    std::string path;    // full path as stored, UTF-8
    uint64_t size = 0;   // unpacked
    uint32_t crc = 0;    // stored CRC-32, 0 when the directory holds none
    bool hasCrc = false;
    bool folder = false;
    size_t index = 0;
};

// Reads a 7z archive's directory (names, sizes, stored CRC-32s) without
// decoding any file data, and unpacks single members through liblzma.
class SevenZipReader {
public:
    enum class Result { Ok, ReadError, Unsupported, CrcMismatch };

    // Largest decoded directory and dictionary accepted from an archive.
    static constexpr uint64_t kMaxHeaderSize = 64u << 20;
    static constexpr uint64_t kMaxDictionary = 1u << 30;

    SevenZipReader();
    ~SevenZipReader();

    // false: not a 7z archive or its directory cannot be read.
    bool Open(const std::string &path);
    bool Open(std::unique_ptr<ByteSource> source);
    void Close();

    const std::vector<SevenZipMember> &Members() const { return members_; }

    // Unpacks member `index` into dest (at least the member's size) and checks
    // its stored CRC-32.
    Result Extract(size_t index, uint8_t *dest, size_t destSize);

    struct Folder;
    class FolderDecoder;

private:
    bool ReadArchive();

    std::unique_ptr<ByteSource> source_;
    std::vector<SevenZipMember> members_;
    std::vector<Folder> folders_;
    struct Location {
        int64_t folder = -1; // -1: no data (folder or empty file)
        uint64_t offset = 0; // within the folder's unpacked output
    };
    std::vector<Location> locations_;
    std::unique_ptr<FolderDecoder> decoder_;
};

} // namespace kest
