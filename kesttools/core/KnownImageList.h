#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kest {

struct DatEntry;

// The list of known images: names, CRC-32 and SHA-1 (five big-endian words) in list order
// (upper-cased name, end of name ranking above every character). Normally the compiled-in
// list; DatFile= in KestInfo.cfg or a test may put another in its place.
class KnownImageList {
public:
    int size() const { return count_; }
    const char *name(int i) const { return names_[i]; }
    uint32_t crc(int i) const { return crcs_[i]; }
    const uint32_t *sha1(int i) const { return sha1s_[i]; }

    // Points at arrays that outlive the list (the compiled-in data).
    void SetStatic(int count, const char *const *names, const uint32_t *crcs, const uint32_t (*sha1s)[5]);
    // Takes a copy of entries already in list order (see OrderKnownImages).
    void SetOwned(const std::vector<DatEntry> &entries);

    // First entry at or after `start` with this CRC-32, or -1; same answer as a linear search.
    int FindCrc(uint32_t crc, int start) const;
    // First entry with this SHA-1, or -1.
    int FindSha1(const uint32_t sha1[5]) const;

private:
    void BuildIndex();

    int count_ = 0;
    const char *const *names_ = nullptr;
    const uint32_t *crcs_ = nullptr;
    const uint32_t (*sha1s_)[5] = nullptr;
    // owned storage for lists not compiled in
    std::vector<std::string> ownNames_;
    std::vector<const char *> ownNamePtrs_;
    std::vector<uint32_t> ownCrcs_;
    std::vector<std::array<uint32_t, 5>> ownSha1s_;
    // open-addressing tables; the key (CRC-32, first SHA-1 word) sits in the slot so that a
    // miss costs one memory access; entry 0 = empty, otherwise entry index + 1
    struct Slot {
        uint32_t key;
        int32_t entry;
    };
    std::vector<Slot> crcSlots_;
    std::vector<Slot> shaSlots_;
    std::vector<int32_t> nextSameCrc_; // next entry with the same CRC-32, or -1
    uint32_t mask_ = 0;
};

// The active list.
extern KnownImageList KnownList;
// Puts the compiled-in list back in place (start of a run, tests).
void UseBuiltinList();
// Loads a DAT in place of the compiled-in list; false (and the list unchanged) on any error,
// with the reason in `error`.
bool UseDatFileList(const std::string &path, std::string &error);

// Per-entry counters of the run, one byte each (they stop at 255).
extern std::vector<unsigned char> haveCount;
extern std::vector<unsigned char> sessionCount;
// Sizes both counter arrays to the active list and clears them.
void ClearCounters();

// Checksums of the image being processed, overwritten per image.
struct ImageChecksums {
    uint32_t crc = 0;
    uint32_t sha1[5] = {0, 0, 0, 0, 0};
    uint16_t internalChecksum = 0; // SNES internal checksum
    uint32_t headerCrc = 0;        // SNES header CRC for the scan record
};
extern ImageChecksums Current;

// CRC-32 (as zlib) and SHA-1 of the bytes in one pass; stores both in Current, returns the CRC-32.
uint32_t ComputeChecksums(const unsigned char *bytes, std::size_t length);

// Entry whose SHA-1 (use SHA-1 set) or CRC-32 equals the current checksums; -1 when none.
int FindKnownImage();
// First entry at or after `start` with this CRC-32, or -1.
int FindByCrc(uint32_t crc, int start);

// The plain linear searches of the list, kept to check the indexes against and to measure them.
int FindKnownImageLinear();
int FindByCrcLinear(uint32_t crc, int start);

} // namespace kest
