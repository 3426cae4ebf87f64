#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kest {

// A gzip file read through zlib's gz functions; the size and CRC-32 come from
// the file's last eight bytes.
class GzipReader {
public:
    // Larger stored sizes are not images and are passed over.
    static constexpr uint32_t kMaxSize = 0x4010000;

    enum class Probe { Gzip, NotGzip, CannotOpen };
    enum class Result { Ok, OpenError, ReadError };

    Probe ReadTrailer(const std::string &path);
    uint32_t StoredCrc() const { return crc_; }
    uint32_t StoredSize() const { return size_; }

    // Unpacks exactly `size` bytes into dest; fewer is a read error.
    Result Read(const std::string &path, uint8_t *dest, size_t size);

private:
    uint32_t crc_ = 0;
    uint32_t size_ = 0;
};

} // namespace kest
