/*
 * Brings an image into its plain console form and finds known images among re-arrangements of its
 * 32 KB blocks. NormaliseImage runs the analysis, strips a copier header in place, builds the
 * block index, tries the de-interleave the analysis chose, then derives the internal checksum and
 * CRC-32. TryAlternateLayouts composes converter-table orders over three base orders. Both keep
 * info.index matching the bytes after every re-arrangement, so each candidate's CRC-32 comes from
 * block CRCs, and only a known CRC-32 leads to building the arrangement in `work` and hashing it.
 * Adopted results become the current checksums, and converted copies go to new files in the
 * current folder.
 */
#include "core/ByteSource.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/RunOptions.h"
#include "snes/SnesAnalyse.h"
#include "snes/SnesBlocks.h"
#include "snes/SnesHeader.h"
#include "snes/SnesImage.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

namespace kest {

namespace {

// False whenever the image is shorter than the text, so short images never read past their end.
bool StartsWith(const uint8_t *bytes, std::size_t size, const char *text)
{
    std::size_t n = std::strlen(text);
    return size >= n && std::memcmp(bytes, text, n) == 0;
}

// Sum of the first `first` bytes plus `factor` times the sum of the rest, kept to 16 bits.
uint16_t MirrorSum(const SnesBlockIndex &index, uint32_t total, std::size_t first, uint32_t factor)
{
    // When the image is no longer than `first`, the head is the whole total and the rest is 0.
    // Example: head 0x1234, rest 0x10, factor 4 gives 0x1234 + 0x40 = 0x1274; the unsigned sum
    // wraps and the cast keeps the low 16 bits.
    uint32_t head = index.size <= first ? total : IndexSumFirst(index, first);
    uint32_t rest = total - head;
    return static_cast<uint16_t>(head + factor * rest);
}

// Picks a sum by case: a plain 16-bit byte sum when no internal header was found; for large
// images, a weighting chosen by the header's ROM-size byte and the size class; for satellite
// images, the sum without the header's first bytes.
uint16_t InternalChecksum(const SnesImageInfo &info, const uint8_t *bytes, std::size_t size)
{
    const SnesBlockIndex &index = info.index;
    const uint32_t total = IndexSumFirst(index, size);
    if (info.hasWholeCrc)
        return static_cast<uint16_t>(total);
    const SnesBytes img{bytes, size};
    // With no header the base is 0, so the ROM-size byte is read from offset 0x27 of the image.
    const std::size_t base = info.headerOffset == kNoHeader ? 0 : std::size_t(info.headerOffset);
    const uint8_t romSize = img.At(base + hdr::kRomSize);
    const int cls = info.sizeClass;
    if (size > 1309696 && (romSize > 0x0B || cls >= 10) && !StartsWith(bytes, size, "BANDAI")) {
        // Example: ROM-size byte 0x0C and class 24 count the first 0x200000 bytes once and the
        // rest twice. A pair not listed here falls through to the checksum-pair test below.
        switch (romSize) {
        case 0x0B:
            if (cls == 16)
                return static_cast<uint16_t>(total);
            if (cls == 10)
                return MirrorSum(index, total, 0x100000, 4);
            if (cls == 12)
                return MirrorSum(index, total, 0x100000, 2);
            break;
        case 0x0C:
            if (cls == 16 || cls == 32)
                return static_cast<uint16_t>(total);
            if (cls == 20)
                return MirrorSum(index, total, 0x200000, 4);
            if (cls == 24)
                return MirrorSum(index, total, 0x200000, 2);
            if (cls == 28)
                return MirrorSum(index, total, 0x300000, 2);
            break;
        case 0x0D:
            if (cls == 40)
                return MirrorSum(index, total, 0x400000, 1);
            if (cls == 48)
                return MirrorSum(index, total, 0x400000, 2);
            break;
        default:
            break;
        }
        // a header whose checksum words do not pair up is not worth a checksum
        if (info.headerChecksum != 0 && unsigned(info.headerChecksum) + info.headerComplement != 0xFFFF)
            return 0;
        return static_cast<uint16_t>(total);
    }
    // The base < size test keeps `size - base` from wrapping; at most 48 bytes from the header
    // base are taken out of the sum.
    if (info.satellite && base < size) {
        const std::size_t skip = std::min<std::size_t>(48, size - base);
        return static_cast<uint16_t>(total - ByteSum(bytes + base, skip));
    }
    return static_cast<uint16_t>(total);
}

void SetCurrentChecksums(uint32_t crc, const uint32_t sha1[5])
{
    Current.crc = crc;
    std::memcpy(Current.sha1, sha1, sizeof Current.sha1);
}

// Whether `index` describes these bytes.
bool IndexFits(const SnesBlockIndex &index, const uint8_t *bytes, std::size_t size)
{
    // Matches on the buffer address and size only, so an index taken before the size changed, or
    // from another buffer, does not fit and callers rebuild it.
    return index.valid && index.data == bytes && index.size == size;
}

// The kind recorded by the analysis, adopted only when the result is a known image.
void DeinterleaveAttempt(SnesImageInfo &info, uint8_t *bytes, std::size_t size, uint8_t *work,
                         std::size_t workCapacity, uint32_t sha1[5], bool writeFiles)
{
    BlockNo src[kSnesMaxBlocks];
    // Leaves the image untouched when `work` is too small or the kind has no block order for this
    // size.
    if (workCapacity < size || !KindOrder(info.interleaveKind, size, src))
        return;
    // Only whole 32 KB blocks take part in the order; tail bytes are not re-arranged.
    const std::size_t blocks = size / kSnesBlock;
    // the CRC-32 of the arrangement follows from the block CRCs; only a known CRC-32 is worth
    // building and hashing, as every known image carries both checksums of the same bytes
    const uint32_t crc = OrderCrc(info.index, src, blocks);
    if (FindByCrc(crc, 0) < 0)
        return;
    // The arrangement is built in `work`, so a rejected candidate leaves `bytes` exactly as it
    // came.
    ApplyOrder(bytes, work, size, src, blocks);
    uint32_t digest[5];
    Sha1Words(work, size, digest);
    // With CRC-32 identification a known CRC-32 is enough; only with SHA-1 identification must the
    // digest be in the list too.
    if (Options.useSha1 && KnownList.FindSha1(digest) < 0)
        return;
    std::memcpy(bytes, work, size);
    // The index is re-ordered together with the bytes so that later IndexCrc and IndexSumFirst
    // calls describe the de-interleaved form.
    ReorderBlockIndex(info.index, src, blocks);
    std::memcpy(sha1, digest, sizeof digest);
    // Re-analysis makes the header offset, size class and flags describe the adopted arrangement
    // rather than the interleaved one.
    AnalyseImageImpl(bytes, size, info, false);
    if (writeFiles)
        SaveConverted(info, bytes, size, ".deint.smc");
}

} // namespace

bool NormaliseImage(SnesImageInfo &info, uint8_t *bytes, std::size_t &size, uint8_t *work,
                    std::size_t workCapacity)
{
    // an image counted from an archive directory brings its CRC-32; its bytes are not to be
    // trusted for converted files
    const bool crcGiven = info.crc != 0;
    const bool writeFiles = Options.convert && !crcGiven;
    info.size = size;
    // On a failed analysis the internal checksum is the plain byte sum of the bytes as read,
    // copier header included, and no CRC-32 is set.
    if (!AnalyseImageImpl(bytes, size, info, false)) {
        info.internalChecksum = static_cast<uint16_t>(ByteSum(bytes, size));
        Current.internalChecksum = info.internalChecksum;
        return false;
    }
    if (info.headerLength > 0) {
        // The header length is clamped to the size so a short image cannot make `size - h` wrap.
        const std::size_t h = std::min<std::size_t>(info.headerLength, size);
        std::memmove(bytes, bytes + h, size - h);
        size -= h;
        info.size = size;
        // The header offset is kept relative to the new start, and the header length is zeroed so
        // the header is not stripped twice.
        if (info.headerOffset != kNoHeader)
            info.headerOffset -= int64_t(h);
        info.headerLength = 0;
        // The header-less copy is written for non-interleaved images, and for one interleaved case
        // picked by its exact size and first byte.
        if (writeFiles && (!info.interleaved || (size == 3142080 && bytes[0] == 0x78)))
            SaveConverted(info, bytes, size, ".noheader.smc");
    }
    uint32_t sha1[5] = {};
    // The index is built after the header removal so it describes the normalised bytes; the SHA-1
    // is hashed in the same pass only when no CRC-32 was handed in.
    BuildBlockIndex(info.index, bytes, size, crcGiven ? nullptr : sha1);
    if (info.interleaved)
        DeinterleaveAttempt(info, bytes, size, work, workCapacity, sha1, writeFiles);
    // Images under 32 KB leave internalChecksum as it was.
    if (size > 32767)
        info.internalChecksum = InternalChecksum(info, bytes, size);
    // Taken from the index, so it reflects an adopted de-interleave without hashing the bytes
    // again.
    const uint32_t crc = IndexCrc(info.index);
    if (info.hasWholeCrc)
        info.wholeCrc = crc;
    // A CRC-32 handed in is kept, and the current checksums are left alone.
    if (!crcGiven) {
        info.crc = crc;
        SetCurrentChecksums(crc, sha1);
    }
    Current.internalChecksum = info.internalChecksum;
    return true;
}

int TryAlternateLayouts(SnesImageInfo &info, uint8_t *bytes, std::size_t size, uint8_t *work,
                        std::size_t workCapacity, int *knownEntry, bool leaveLastArrangement)
{
    // These early returns give -1 before `knownEntry` is written, and nothing in `bytes` changes.
    if (size == 0 || size % 65536 != 0 || workCapacity < size)
        return -1;
    if (!IndexFits(info.index, bytes, size))
        BuildBlockIndex(info.index, bytes, size, nullptr);
    const std::size_t blocks = size / kSnesBlock;
    BlockNo base[kSnesMaxBlocks];
    BlockNo entry[kSnesMaxBlocks];
    BlockNo order[kSnesMaxBlocks];
    // Pass 0 starts from the identity order: block j stays block j.
    for (std::size_t j = 0; j < blocks; ++j)
        base[j] = static_cast<BlockNo>(j);
    for (int pass = 0; pass <= 2; ++pass) {
        // passes 1 and 2 start from the kind A and kind B forms of the image as it came
        if (pass == 1 && !KindOrder(InterleaveKind::A, size, base))
            break;
        if (pass == 2 && !KindOrder(InterleaveKind::B, size, base))
            break;
        for (int e = 1; e <= kConverterEntries; ++e) {
            if (!ConverterOrder(e, size, entry))
                continue;
            // Composes the entry's order over the pass's base. Example: entry[0] = 3 and base[3] =
            // 5 put original block 5 first.
            for (std::size_t j = 0; j < blocks; ++j)
                order[j] = base[entry[j]];
            // identification is by SHA-1 here whatever the setting; a known SHA-1 implies its
            // entry's CRC-32, so an unknown CRC-32 rules the arrangement out without building it
            const uint32_t crc = OrderCrc(info.index, order, blocks);
            if (FindByCrc(crc, 0) < 0)
                continue;
            ApplyOrder(bytes, work, size, order, blocks);
            uint32_t digest[5];
            Sha1Words(work, size, digest);
            const int known = KnownList.FindSha1(digest);
            if (known < 0)
                continue;
            std::memcpy(bytes, work, size);
            ReorderBlockIndex(info.index, order, blocks);
            // Overwrites info.crc even when a CRC-32 was handed in, since the bytes are now a
            // different arrangement.
            info.crc = crc;
            SetCurrentChecksums(crc, digest);
            AnalyseImageImpl(bytes, size, info, false);
            if (info.hasWholeCrc)
                info.wholeCrc = crc;
            if (Options.convert) {
                // convertPass is set only around the save so the file name gets ".01.smc" or
                // ".02.smc" in passes 1 and 2, and none in pass 0.
                info.convertPass = pass;
                SaveConverted(info, bytes, size, ".deint.smc");
                info.convertPass = 0;
            }
            if (knownEntry)
                *knownEntry = known;
            return e;
        }
    }
    // nothing matched: the image is left in its pass-2 arrangement
    if (leaveLastArrangement && KindOrder(InterleaveKind::B, size, base)) {
        ApplyOrderInPlace(bytes, base, blocks, work);
        ReorderBlockIndex(info.index, base, blocks);
    }
    if (knownEntry)
        *knownEntry = -1;
    return -1;
}

// A BANDAI SFC image, or a small image that failed analysis, gets the whole-image CRC-32, as does
// one with no header offset; a found header gets a CRC-32 over 40 bytes: the 38 bytes from the
// header base, then the country and version bytes again. Bytes past the end read as 0xDD.
uint32_t HeaderCrc(const SnesImageInfo &info, const uint8_t *bytes, std::size_t size)
{
    auto whole = [&] {
        // Reuses the index CRC when the index describes these bytes, otherwise hashes them with
        // zlib.
        if (IndexFits(info.index, bytes, size))
            return IndexCrc(info.index);
        return static_cast<uint32_t>(crc32_z(0, bytes, size));
    };
    if (StartsWith(bytes, size, "BANDAI SFC") || (size < 1310720 && !info.valid))
        return whole();
    if (info.hasWholeCrc)
        return info.wholeCrc;
    if (info.headerOffset == kNoHeader)
        return whole();
    const SnesBytes img{bytes, size};
    const std::size_t base = std::size_t(info.headerOffset);
    uint8_t fields[40];
    for (std::size_t i = 0; i < 38; ++i)
        fields[i] = img.At(base + i);
    fields[38] = img.At(base + hdr::kCountry);
    fields[39] = img.At(base + hdr::kVersion);
    return static_cast<uint32_t>(crc32_z(0, fields, sizeof fields));
}

std::string Base85Text(uint32_t value)
{
    static const char kDigits[] =
        "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ,.<>?;':[]{}-_=+)(^%$#!";
    static_assert(sizeof kDigits == 86, "85 digits");
    std::string text = "00000";
    // The loop stops once the value reaches 0, leaving the higher positions as the '0' digit.
    // Example: 85 gives "00010". Since 85 to the fifth exceeds every 32-bit value, five digits
    // always suffice.
    for (int pos = 4; pos >= 0 && value != 0; --pos) {
        text[std::size_t(pos)] = kDigits[value % 85];
        value /= 85;
    }
    return text;
}

std::string ConvertedFileName(const SnesImageInfo &info, const char *suffix)
{
    // only the last path component: converted files go into the current folder, whatever
    // folders an archive member's name carries
    std::string name = info.name;
    // Both '/' and '\\' count as separators, then everything from the last dot on is dropped.
    // Example: "dir/Game.v1.smc" with ".deint.smc" in pass 2 gives "Game.v1.deint.smc.02.smc".
    std::size_t slash = name.find_last_of("/\\");
    if (slash != std::string::npos)
        name.erase(0, slash + 1);
    std::size_t dot = name.rfind('.');
    if (dot != std::string::npos)
        name.erase(dot);
    name += suffix;
    if (info.convertPass == 1)
        name += ".01.smc";
    else if (info.convertPass == 2)
        name += ".02.smc";
    return name;
}

bool SaveConverted(const SnesImageInfo &info, const uint8_t *bytes, std::size_t size, const char *suffix)
{
    const std::string name = ConvertedFileName(info, suffix);
    // Created, never replaced: a file or a link already at the name is left alone.
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteAll(fd, bytes, size);
        // A failed close also counts as a failed write.
        ok = (::close(fd) == 0) && ok;
        if (!ok)
            ::unlink(name.c_str()); // ours, made above: no half-written image left behind
    }
    // Reported for every failure, including a name that already exists.
    if (!ok)
        PrintMessage("Converted File Save Error for %s\n", name.c_str());
    return ok;
}

} // namespace kest
