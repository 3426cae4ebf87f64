/*
 * Holds the active known-image list and two open-addressing indexes over it, one keyed by CRC-32
 * and one by SHA-1. SetStatic or SetOwned installs a list, and both rebuild the indexes through
 * BuildIndex. FindCrc follows a chain of entries sharing a CRC-32, in list order; the SHA-1 index
 * keeps only the first entry of each digest. ComputeChecksums fills Current, and FindKnownImage
 * looks Current up in whichever index Options.useSha1 selects.
 */
#include "core/KnownImageList.h"

#include "core/Crc32.h"
#include "core/DatParser.h"
#include "core/RunOptions.h"
#include "core/KnownImageData.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

namespace kest {

namespace {
// Spreads the key's high bits into the low bits before masking, so keys that differ only high up
// still land in different slots.
inline uint32_t Mix(uint32_t x)
{
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    return x;
}
} // namespace

void KnownImageList::SetStatic(int count, const char *const *names, const uint32_t *crcs, const uint32_t (*sha1s)[5])
{
    ownNames_.clear();
    ownNamePtrs_.clear();
    ownCrcs_.clear();
    ownSha1s_.clear();
    count_ = count;
    names_ = names;
    crcs_ = crcs;
    sha1s_ = sha1s;
    BuildIndex();
}

void KnownImageList::SetOwned(const std::vector<DatEntry> &entries)
{
    ownNames_.clear();
    ownNamePtrs_.clear();
    ownCrcs_.clear();
    ownSha1s_.clear();
    for (const DatEntry &e : entries) {
        ownNames_.push_back(e.name);
        ownCrcs_.push_back(e.crc);
        ownSha1s_.push_back({e.sha1[0], e.sha1[1], e.sha1[2], e.sha1[3], e.sha1[4]});
    }
    // Pointers are taken only after every name is pushed, because growing ownNames_ can move the
    // strings and change their c_str() pointers.
    for (const std::string &n : ownNames_)
        ownNamePtrs_.push_back(n.c_str());
    count_ = static_cast<int>(entries.size());
    names_ = ownNamePtrs_.data();
    crcs_ = ownCrcs_.data();
    sha1s_ = reinterpret_cast<const uint32_t(*)[5]>(ownSha1s_.data());
    BuildIndex();
}

void KnownImageList::BuildIndex()
{
    // The table size is the first power of two at least twice the count, minimum 16. The load
    // stays at or below one half, so every probe loop meets an empty slot; e.g. 3000 entries give
    // 8192 slots and mask 0x1FFF.
    std::size_t cap = 16;
    while (cap < static_cast<std::size_t>(count_) * 2)
        cap <<= 1;
    mask_ = static_cast<uint32_t>(cap - 1);
    crcSlots_.assign(cap, Slot{0, 0});
    shaSlots_.assign(cap, Slot{0, 0});
    nextSameCrc_.assign(static_cast<std::size_t>(count_), -1);
    // backwards, so that each slot ends up holding the first entry of its CRC-32 and the
    // chain runs upwards through the later ones
    for (int i = count_ - 1; i >= 0; --i) {
        uint32_t s = Mix(crcs_[i]) & mask_;
        while (crcSlots_[s].entry != 0 && crcSlots_[s].key != crcs_[i])
            s = (s + 1) & mask_;
        if (crcSlots_[s].entry != 0)
            nextSameCrc_[i] = crcSlots_[s].entry - 1;
        crcSlots_[s] = Slot{crcs_[i], i + 1};
    }
    for (int i = 0; i < count_; ++i) {
        // The slot is placed by the first and last words but stores only the first word as key;
        // the full digest is compared on each hit.
        uint32_t s = Mix(sha1s_[i][0] ^ sha1s_[i][4]) & mask_;
        bool repeated = false;
        while (shaSlots_[s].entry != 0) {
            if (std::memcmp(sha1s_[shaSlots_[s].entry - 1], sha1s_[i], sizeof(uint32_t) * 5) == 0) {
                repeated = true; // the first one is what a search from entry 0 finds
                break;
            }
            s = (s + 1) & mask_;
        }
        if (!repeated)
            shaSlots_[s] = Slot{sha1s_[i][0], i + 1};
    }
}

int KnownImageList::FindCrc(uint32_t crc, int start) const
{
    // This also covers a list never installed, whose slot tables are still empty.
    if (count_ == 0)
        return -1;
    uint32_t s = Mix(crc) & mask_;
    while (crcSlots_[s].entry != 0) {
        if (crcSlots_[s].key == crc) {
            int idx = crcSlots_[s].entry - 1;
            // Skips chain entries before start; with chain 2→5→9, start 6 yields 9 and start 10
            // yields -1.
            while (idx != -1 && idx < start)
                idx = nextSameCrc_[idx];
            return idx;
        }
        s = (s + 1) & mask_;
    }
    return -1;
}

int KnownImageList::FindSha1(const uint32_t sha1[5]) const
{
    if (count_ == 0)
        return -1;
    uint32_t s = Mix(sha1[0] ^ sha1[4]) & mask_;
    while (shaSlots_[s].entry != 0) {
        // The key is only one word, so a full five-word compare confirms the match; a mismatch
        // keeps probing.
        if (shaSlots_[s].key == sha1[0]) {
            int idx = shaSlots_[s].entry - 1;
            if (std::memcmp(sha1s_[idx], sha1, sizeof(uint32_t) * 5) == 0)
                return idx;
        }
        s = (s + 1) & mask_;
    }
    return -1;
}

void UseBuiltinList()
{
    KnownList.SetStatic(builtin::kCount, builtin::kNames, builtin::kCrcs, builtin::kSha1s);
}

bool UseDatFileList(const std::string &path, std::string &error)
{
    std::vector<DatEntry> entries;
    std::vector<std::string> warnings;
    if (!ParseDatFile(path, entries, error, warnings))
        return false;
    // SetOwned expects list order, and indexes and counters are by list position.
    entries = OrderKnownImages(std::move(entries), warnings);
    if (entries.empty()) {
        error = path + ": no usable entries";
        return false;
    }
    KnownList.SetOwned(entries);
    return true;
}

void ClearCounters()
{
    haveCount.assign(static_cast<std::size_t>(KnownList.size()), 0);
    sessionCount.assign(static_cast<std::size_t>(KnownList.size()), 0);
}

uint32_t ComputeChecksums(const unsigned char *bytes, std::size_t length)
{
    // One digest context is created on first use and reset by DigestInit on every call.
    static std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr);
    uint32_t crc = 0;
    // both sums over the same cache-sized chunk, so the bytes are read from memory once
    constexpr std::size_t kChunk = 64 * 1024;
    for (std::size_t off = 0; off < length; off += kChunk) {
        std::size_t n = std::min(kChunk, length - off);
        crc = Crc32(crc, bytes + off, n);
        EVP_DigestUpdate(ctx.get(), bytes + off, n);
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int digestLen = 0;
    EVP_DigestFinal_ex(ctx.get(), digest, &digestLen);
    Current.crc = static_cast<uint32_t>(crc);
    // Digest bytes are packed big-endian into five words, the form the list stores.
    for (int k = 0; k < 5; ++k)
        Current.sha1[k] = (uint32_t(digest[4 * k]) << 24) | (uint32_t(digest[4 * k + 1]) << 16) |
                          (uint32_t(digest[4 * k + 2]) << 8) | uint32_t(digest[4 * k + 3]);
    return Current.crc;
}

int FindKnownImage()
{
    return Options.useSha1 ? KnownList.FindSha1(Current.sha1) : KnownList.FindCrc(Current.crc, 0);
}

int FindByCrc(uint32_t crc, int start)
{
    return KnownList.FindCrc(crc, start < 0 ? 0 : start);
}

int FindKnownImageLinear()
{
    for (int i = 0; i < KnownList.size(); ++i) {
        if (Options.useSha1) {
            const uint32_t *s = KnownList.sha1(i);
            if (s[0] == Current.sha1[0] && s[1] == Current.sha1[1] && s[2] == Current.sha1[2] &&
                s[3] == Current.sha1[3] && s[4] == Current.sha1[4])
                return i;
        } else if (KnownList.crc(i) == Current.crc) {
            return i;
        }
    }
    return -1;
}

int FindByCrcLinear(uint32_t crc, int start)
{
    for (int i = start < 0 ? 0 : start; i < KnownList.size(); ++i)
        if (KnownList.crc(i) == crc)
            return i;
    return -1;
}

} // namespace kest
