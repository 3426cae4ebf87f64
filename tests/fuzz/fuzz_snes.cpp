// Arbitrary bytes as a SNES image: analysis, copier-header removal, the de-interleave attempt,
// the checksums and the alternate block orders. Byte 0 picks the image size (sizes the
// analysis treats specially, or the input's own), byte 1 bit 0 hands in an archive CRC-32;
// the rest is repeated to fill the image, so short inputs still reach the header areas at
// 0x7FB0, 0xFFB0 and 0x40FFB0. Any access past the image's end is caught.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <sanitizer/asan_interface.h>

#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "snes/SnesImage.h"

namespace {

// Sizes up to 1 MB (and the input's own, 0) for most values of byte 0; the large ones, whose
// every run hashes megabytes, for the top sixteen values only.
constexpr std::size_t kSmallSizes[] = {
    0, 3072, 8192, 8704, 33280, 33792, 65536, 98304, 131072, 131584, 196608, 0x8000 * 5 + 17, 262144,
    262656, 393216, 393728, 524288, 524800, 1048576, 1049088, 1052809,
};
constexpr std::size_t kLargeSizes[] = {
    1179648, 1277952, 1310720, 1572864, 1605632, 1606144, 1703936, 2097152, 2097664, 2105344, 3142080,
    3145728, 4194816, 5242880, 5243392, 8388608,
};
static_assert(std::size(kLargeSizes) == 16);

constexpr std::size_t kLargest = 8388608;

// The program reads every image into one process-wide buffer; so does this target (a fresh
// allocation of megabytes per run costs more than the run). The bytes past the image are
// poisoned, so that a read or write past its end is still caught.
struct Buffer {
    std::unique_ptr<uint8_t[]> bytes{new uint8_t[kLargest]};
    void Limit(std::size_t size)
    {
        ASAN_UNPOISON_MEMORY_REGION(bytes.get(), kLargest);
        ASAN_POISON_MEMORY_REGION(bytes.get() + size, kLargest - size);
    }
};

std::size_t ImageSize(uint8_t pick)
{
    if (pick >= 0xF0)
        return kLargeSizes[(pick - 0xF0u) % std::size(kLargeSizes)];
    return kSmallSizes[pick % std::size(kSmallSizes)];
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    static std::string messages;
    messages.clear();
    kest::MessageCapture = &messages;

    const uint8_t *pattern = data + 2;
    const std::size_t patternLength = size - 2;
    std::size_t imageSize = ImageSize(data[0]);
    if (imageSize == 0)
        imageSize = patternLength;
    if (imageSize == 0 || imageSize > kLargest)
        return 0;
    static Buffer imageBuffer, workBuffer;
    imageBuffer.Limit(imageSize);
    workBuffer.Limit(imageSize);
    uint8_t *const image = imageBuffer.bytes.get();
    uint8_t *const work = workBuffer.bytes.get();
    if (patternLength == 0) {
        std::fill_n(image, imageSize, 0);
    } else {
        // repeated by doubling what is filled, so that a short pattern costs a few copies
        std::size_t filled = std::min(patternLength, imageSize);
        std::copy_n(pattern, filled, image);
        while (filled < imageSize) {
            const std::size_t n = std::min(filled, imageSize - filled);
            std::copy_n(image, n, image + filled);
            filled += n;
        }
    }

    const uint32_t givenCrc = (data[1] & 1) ? 0x12345678u : 0;
    kest::SnesImageInfo &info = kest::SnesInfo;
    info.Clear("fuzz.smc", imageSize, givenCrc);
    std::size_t normalisedSize = imageSize;
    if (!kest::NormaliseImage(info, image, normalisedSize, work, imageSize))
        return 0;
    if (normalisedSize > imageSize) {
        std::fprintf(stderr, "normalised image grew from %zu to %zu bytes\n", imageSize, normalisedSize);
        std::abort();
    }
    kest::Base85Text(kest::HeaderCrc(info, image, normalisedSize));
    int entry = -1;
    const int layout = kest::TryAlternateLayouts(info, image, normalisedSize, work, imageSize, &entry);
    if (layout > 0 && (entry < 0 || entry >= kest::KnownList.size())) {
        std::fprintf(stderr, "layout %d names entry %d of %d\n", layout, entry, kest::KnownList.size());
        std::abort();
    }
    return 0;
}
