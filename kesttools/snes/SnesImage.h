#pragma once
// Super Nintendo image analysis and normalisation: copier headers, the internal header,
// interleaved block orders and the alternate layouts tried when an image is not known.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kest {

enum class InterleaveKind : uint8_t { None, A, B };

inline constexpr std::size_t kSnesBlock = 0x8000;        // one 32 KB block
inline constexpr std::size_t kSnesMaxBlocks = 2048;      // 64 MB of whole blocks
inline constexpr std::size_t kSnesTransformLimit = 0x800000; // kinds A and B: images up to 8 MB
inline constexpr int64_t kNoHeader = -1;

// CRC-32 and byte sum of every 32 KB block of the image in its current order (plus the
// bytes after the last whole block), so that the CRC-32 and sums of any re-arrangement of
// whole blocks follow without reading the image again.
struct SnesBlockIndex {
    const uint8_t *data = nullptr; // image the index was taken from
    std::size_t size = 0;
    std::size_t blocks = 0;
    uint32_t crc[kSnesMaxBlocks] = {};
    uint32_t sum[kSnesMaxBlocks] = {};
    uint32_t tailCrc = 0;
    uint32_t tailSum = 0;
    std::size_t tailLength = 0;
    bool valid = false;
};

// The analysis of one image. Cleared before every image.
struct SnesImageInfo {
    bool valid = false;
    uint32_t headerLength = 0;            // copier header: 0, 512 or 1024
    int sizeClass = 0;                    // nominal megabits
    int64_t headerOffset = kNoHeader;     // internal header base in the image
    bool interleaved = false;
    InterleaveKind interleaveKind = InterleaveKind::None;
    bool satellite = false;
    bool hasWholeCrc = false;             // no internal header was found
    uint32_t wholeCrc = 0;
    uint16_t headerChecksum = 0;
    uint16_t headerComplement = 0;
    uint16_t internalChecksum = 0;
    std::size_t size = 0;
    std::string name;
    uint32_t crc = 0;                     // handed in by an archive directory, or computed
    int convertPass = 0;                  // 1 or 2 while the alternate layouts run passes 1 and 2

    SnesBlockIndex index;

    // Starts a new image; keeps the storage of `name`.
    void Clear(const char *imageName, std::size_t imageSize, uint32_t givenCrc);
};

// The record of the image being processed (one per run).
extern SnesImageInfo SnesInfo;

// Size classification and header search over the bytes as read. Fills the analysis fields of
// `info` (not size, name or CRC). Result: info.valid. Prints the unrecognised-size error.
bool AnalyseImage(const uint8_t *bytes, std::size_t size, SnesImageInfo &info);

// Analysis, copier-header removal in place (size shrinks), the de-interleave attempt (adopted
// only when the de-interleaved form is a known image), the internal checksum, and, unless a
// CRC-32 was handed in (info.crc), the CRC-32 and SHA-1 of the normalised image as the current
// checksums. `work` must hold at least `size` bytes. Result: valid or not.
bool NormaliseImage(SnesImageInfo &info, uint8_t *bytes, std::size_t &size, uint8_t *work,
                    std::size_t workCapacity);

// Tries the fixed alternate block orders on an image the normal lookup did not know. Returns the
// number (1 to 14) of the first converter-table entry whose arrangement is a known image, with
// that arrangement in `bytes`, the current checksums set to it and `knownEntry` (when given) set
// to the list entry; or -1, with the pass-2 arrangement left in `bytes` (unless
// `leaveLastArrangement` is false: then the bytes are as they came, for a caller that is done
// with them).
int TryAlternateLayouts(SnesImageInfo &info, uint8_t *bytes, std::size_t size, uint8_t *work,
                        std::size_t workCapacity, int *knownEntry = nullptr, bool leaveLastArrangement = true);

// First field of a scan record.
uint32_t HeaderCrc(const SnesImageInfo &info, const uint8_t *bytes, std::size_t size);

// Five base-85 characters, most significant first.
std::string Base85Text(uint32_t value);

// Writes the image into the current folder under the image's name without its last extension,
// plus `suffix` (plus ".01.smc"/".02.smc" in passes 1 and 2). Prints
// "Converted File Save Error for %s" on failure.
bool SaveConverted(const SnesImageInfo &info, const uint8_t *bytes, std::size_t size, const char *suffix);

// The name SaveConverted writes to.
std::string ConvertedFileName(const SnesImageInfo &info, const char *suffix);

} // namespace kest
