#pragma once
#include <cstddef>
#include <cstdint>

namespace kest {

// The one byte buffer every image is read into. Growing frees the old block and
// allocates the requested size plus a margin; the usable capacity is the largest
// size asked for so far.
class ImageBuffer {
public:
    static constexpr size_t kStartSize = 0x4020000;
    static constexpr size_t kGrowMargin = 65536;
    static constexpr size_t kFillSize = 80000;

    ImageBuffer() = default;
    ~ImageBuffer();
    ImageBuffer(const ImageBuffer &) = delete;
    ImageBuffer &operator=(const ImageBuffer &) = delete;

    // Makes at least `size` bytes usable. On failure the buffer is re-allocated
    // at kStartSize and false is returned.
    bool Grow(size_t size);
    // Marks the start of the buffer so that bytes never read are recognisable.
    void FillStart();
    void Release();
    // Exchanges the blocks of two buffers (the walk takes over a file read ahead).
    void Swap(ImageBuffer &other);

    uint8_t *Data() { return data_; }
    const uint8_t *Data() const { return data_; }
    size_t Capacity() const { return capacity_; }
    size_t Allocated() const { return allocated_; }
    bool Valid() const { return data_ != nullptr; }

private:
    bool Allocate(size_t bytes);
    uint8_t *data_ = nullptr;
    size_t capacity_ = 0;
    size_t allocated_ = 0;
};

// The process-wide image buffer, and the work buffer for re-arranged copies.
ImageBuffer &TheImageBuffer();
ImageBuffer &TheWorkBuffer();
// The buffer the next file of the walk is read ahead into.
ImageBuffer &TheSpareBuffer();

} // namespace kest
