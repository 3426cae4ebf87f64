#pragma once
// Builders for archives and folders used by the reader and scanner tests.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace kesttest {

using Bytes = std::vector<uint8_t>;

// A fresh folder under the system temporary folder, removed on destruction.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::filesystem::path &Path() const { return path_; }
    std::filesystem::path operator/(const std::string &name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

Bytes RandomBytes(size_t n, uint32_t seed);
Bytes ReadAll(const std::filesystem::path &file);
void WriteAll(const std::filesystem::path &file, const Bytes &data);
uint32_t Crc32(const Bytes &data);

// Runs 7zz with the given arguments in `dir`; returns its exit code.
int Run7zz(const std::filesystem::path &dir, const std::string &args);

// A ZIP written by hand so that names and header fields can be anything.
struct ZipEntry {
    std::string name;  // raw bytes
    Bytes data;
    bool deflate = false;
    // Overrides for hostile archives (applied to the central directory).
    int64_t declaredSize = -1;
    int64_t declaredPacked = -1;
    int versionNeeded = 20;
    int method = -1;
    uint32_t crc = 0xFFFFFFFFu; // 0xFFFFFFFF: the real CRC
};
Bytes BuildZip(const std::vector<ZipEntry> &entries, const std::string &comment = "");
Bytes Deflate(const Bytes &data); // raw deflate

// A gzip file written through zlib.
void WriteGzip(const std::filesystem::path &file, const Bytes &data);

} // namespace kesttest
