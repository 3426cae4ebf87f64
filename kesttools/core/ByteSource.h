#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

// Writes all n bytes to fd, retrying short and interrupted writes; false on an error.
bool WriteAll(int fd, const void *bytes, size_t n);

// Random-access reads from an archive, either a file or bytes in memory (the
// fuzz targets and tests use the latter).
class ByteSource {
public:
    virtual ~ByteSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly n bytes at offset; false when they are not all there.
    virtual bool ReadAt(uint64_t offset, void *dest, size_t n) = 0;
};

class FileSource : public ByteSource {
public:
    FileSource() = default;
    ~FileSource() override;
    FileSource(const FileSource &) = delete;
    FileSource &operator=(const FileSource &) = delete;

    bool Open(const std::string &path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void *dest, size_t n) override;

private:
    int fd_ = -1;
    uint64_t size_ = 0;
};

class MemorySource : public ByteSource {
public:
    MemorySource(const uint8_t *data, size_t size) : data_(data), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void *dest, size_t n) override;

private:
    const uint8_t *data_;
    size_t size_;
};

} // namespace kest
