/*
 * Manages the malloc'd blocks behind the three process-wide image buffers. Grow frees the old
 * block before allocating, so its contents do not survive a grow. Swap lets two buffers trade
 * blocks without copying.
 */
#include "core/ImageBuffer.h"

#include <cstdlib>
#include <cstring>
#include <utility>

namespace kest {

ImageBuffer::~ImageBuffer() { Release(); }

void ImageBuffer::Release()
{
    std::free(data_);
    data_ = nullptr;
    capacity_ = 0;
    allocated_ = 0;
}

void ImageBuffer::Swap(ImageBuffer &other)
{
    std::swap(data_, other.data_);
    std::swap(capacity_, other.capacity_);
    std::swap(allocated_, other.allocated_);
}

bool ImageBuffer::Allocate(size_t bytes)
{
    Release();
    data_ = static_cast<uint8_t *>(std::malloc(bytes));
    if (!data_)
        return false;
    allocated_ = bytes;
    return true;
}

bool ImageBuffer::Grow(size_t size)
{
    // Nothing is reallocated while the request fits the largest size granted so far; allocated_
    // stays kGrowMargin above capacity_.
    if (data_ && size <= capacity_)
        return true;
    // Guard against size_t overflow from absurd member sizes.
    if (size <= SIZE_MAX - kGrowMargin && Allocate(size + kGrowMargin)) {
        capacity_ = size;
        return true;
    }
    // After a failed grow, the buffer still gets a block of kStartSize if possible, but false is
    // returned.
    if (Allocate(kStartSize))
        capacity_ = kStartSize;
    return false;
}

void ImageBuffer::FillStart()
{
    if (data_)
        std::memset(data_, 0xDD, allocated_ < kFillSize ? allocated_ : kFillSize);
}

ImageBuffer &TheImageBuffer()
{
    static ImageBuffer buffer;
    return buffer;
}

ImageBuffer &TheWorkBuffer()
{
    static ImageBuffer buffer;
    return buffer;
}

ImageBuffer &TheSpareBuffer()
{
    static ImageBuffer buffer;
    return buffer;
}

} // namespace kest
