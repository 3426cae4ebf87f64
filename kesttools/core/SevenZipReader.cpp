/*
 * Reads a 7z archive's directory and unpacks its members through liblzma, with zlib's crc32 for
 * every checksum. Open reads the 32-byte signature header, loads and checks the next header,
 * decodes it when it is stored encoded, and parses it into members_, locations_ and folders_.
 * Extract maps a member to a folder and an offset in that folder's output, and keeps one
 * FolderDecoder alive so that members read in order from a solid folder are decoded once. Parse
 * errors are thrown as Malformed from the Cursor and the Read* helpers and are caught only in
 * Open, which then closes the reader.
 */
#include "core/SevenZipReader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <lzma.h>
#include <zlib.h>

#include "core/MemberName.h"

namespace kest {

namespace {

// Byte tags of the 7z header; most sections begin with one, and their property lists end with
// kEnd.
enum PropertyId : uint8_t {
    kEnd = 0x00,
    kHeader = 0x01,
    kArchiveProperties = 0x02,
    kAdditionalStreamsInfo = 0x03,
    kMainStreamsInfo = 0x04,
    kFilesInfo = 0x05,
    kPackInfo = 0x06,
    kUnpackInfo = 0x07,
    kSubStreamsInfo = 0x08,
    kSize = 0x09,
    kCrc = 0x0A,
    kFolder = 0x0B,
    kCodersUnpackSize = 0x0C,
    kNumUnpackStream = 0x0D,
    kEmptyStream = 0x0E,
    kEmptyFile = 0x0F,
    kName = 0x11,
    kWinAttributes = 0x15,
    kEncodedHeader = 0x17,
};

// The signature header is the six-byte mark, then a CRC at offset 8 over bytes 12..31, the next
// header's offset (from the end of these 32 bytes) at 12, its size at 20 and its CRC at 28; the
// two bytes after the mark are not read.
constexpr uint8_t kSignature[6] = {'7', 'z', 0xBC, 0xAF, 0x27, 0x1C};
constexpr size_t kSignatureHeaderSize = 32;
constexpr uint32_t kDirectoryAttribute = 0x10;
// Caps the coders per folder and every stream index read from a folder, so that no count from the
// file can drive a large allocation.
constexpr int kMaxCoders = 32;
constexpr int kMaxHeaderNesting = 4;

// Thrown by every parsing step on bad input; Open turns it into a false return.
struct Malformed {};

uint32_t Le32(const uint8_t *p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint64_t Le64(const uint8_t *p) { return Le32(p) | (static_cast<uint64_t>(Le32(p + 4)) << 32); }

// zlib takes lengths as uInt, so the data is fed in chunks of at most 1 GiB; for n of zero the
// result is crc32's starting value.
uint32_t Crc(const uint8_t *p, size_t n)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    while (n > 0) {
        const uInt step = static_cast<uInt>(std::min<size_t>(n, 1u << 30));
        crc = crc32(crc, p, step);
        p += step;
        n -= step;
    }
    return static_cast<uint32_t>(crc);
}

// Bounds-checked cursor over directory bytes; any overrun throws Malformed.
class Cursor {
public:
    Cursor(const uint8_t *data, size_t size) : data_(data), size_(size) {}

    size_t Left() const { return size_ - pos_; }
    const uint8_t *Here() const { return data_ + pos_; }

    uint8_t Byte()
    {
        if (pos_ >= size_)
            throw Malformed{};
        return data_[pos_++];
    }
    void Skip(uint64_t n)
    {
        if (n > Left())
            throw Malformed{};
        pos_ += static_cast<size_t>(n);
    }
    uint32_t U32()
    {
        if (Left() < 4)
            throw Malformed{};
        const uint32_t v = Le32(data_ + pos_);
        pos_ += 4;
        return v;
    }
    // Leading one bits of the first byte count how many extra little-endian bytes follow, and the
    // first byte's remaining low bits become the top bits. For 0x85 then 0x34: bit 0x80 is set, so
    // 0x34 is read; bit 0x40 is clear, so the result is 0x34 | (0x05 << 8) = 0x534. A first byte
    // of 0xFF reads eight bytes and contributes no bits itself.
    uint64_t Number()
    {
        const uint8_t first = Byte();
        uint8_t mask = 0x80;
        uint64_t value = 0;
        for (int i = 0; i < 8; ++i) {
            if ((first & mask) == 0) {
                const uint64_t high = first & (mask - 1u);
                return value | (high << (8 * i));
            }
            value |= static_cast<uint64_t>(Byte()) << (8 * i);
            mask >>= 1;
        }
        return value;
    }
    // A byte count or item count that must fit in what is left after the number itself.
    uint64_t Length()
    {
        const uint64_t n = Number();
        if (n > Left())
            throw Malformed{};
        return n;
    }
    // A count that must not exceed `limit` (so that it cannot drive a huge allocation).
    uint64_t Count(uint64_t limit)
    {
        const uint64_t n = Number();
        if (n > limit)
            throw Malformed{};
        return n;
    }
    // Bits are taken most significant first; the size check comes before the vector is built, so n
    // is bounded by eight times the bytes left.
    std::vector<bool> Bits(uint64_t n)
    {
        if ((n + 7) / 8 > Left())
            throw Malformed{};
        std::vector<bool> bits(n);
        uint8_t byte = 0;
        for (uint64_t i = 0; i < n; ++i) {
            if (i % 8 == 0)
                byte = Byte();
            bits[i] = (byte & (0x80 >> (i % 8))) != 0;
        }
        return bits;
    }
    // A nonzero leading byte means every item is defined and no bit vector follows.
    std::vector<bool> DefinedBits(uint64_t n)
    {
        if (Byte() != 0)
            return std::vector<bool>(n, true);
        return Bits(n);
    }

private:
    const uint8_t *data_;
    size_t size_;
    size_t pos_ = 0;
};

// In and out counts stay 1 unless the coder's flags byte has 0x10.
struct Coder {
    std::vector<uint8_t> id;
    uint64_t numIn = 1;
    uint64_t numOut = 1;
    std::vector<uint8_t> props;
};

struct Digests {
    std::vector<bool> defined;
    std::vector<uint32_t> values;
};

// Reads one 32-bit CRC for each defined item only; undefined items get 0.
Digests ReadDigests(Cursor &c, uint64_t n)
{
    Digests d;
    d.defined = c.DefinedBits(n);
    d.values.assign(n, 0);
    for (uint64_t i = 0; i < n; ++i)
        if (d.defined[i])
            d.values[i] = c.U32();
    return d;
}

} // namespace

// A coder graph: bindPairs join a coder input to another coder's output, packedStreams are the
// inputs fed from the file, and mainOut is the one output left unbound, which is the folder's
// data.
struct SevenZipReader::Folder {
    std::vector<Coder> coders;
    std::vector<std::pair<uint64_t, uint64_t>> bindPairs; // in index, out index
    std::vector<uint64_t> packedStreams;                  // in indices fed by packed data
    std::vector<uint64_t> unpackSizes;                    // per out stream
    uint64_t mainOut = 0;
    bool crcDefined = false;
    uint32_t crc = 0;
    uint64_t numSubstreams = 1;
    // Where the packed stream feeding the chain lies in the file.
    bool packKnown = false;
    uint64_t packOffset = 0;
    uint64_t packSize = 0;

    // Size of the folder's main output; ReadFolder sizes unpackSizes to numOut, so after parsing
    // it is never read from an empty vector.
    uint64_t UnpackSize() const { return unpackSizes.empty() ? 0 : unpackSizes[mainOut]; }
};

namespace {

using Folder = SevenZipReader::Folder;

// subSizes, subHasCrc and subCrcs hold one entry per stream of the whole archive, folder after
// folder, in order.
struct StreamsInfo {
    uint64_t packPos = 0;
    std::vector<uint64_t> packSizes;
    std::vector<Folder> folders;
    bool haveSubstreams = false;
    std::vector<uint64_t> subSizes;
    std::vector<bool> subHasCrc;
    std::vector<uint32_t> subCrcs;
};

// Flags byte per coder: low nibble is the id length, 0x10 adds in and out counts, 0x20 adds
// properties, and 0x80 is refused. A plain one-coder folder gives numIn = numOut = 1, no bind
// pairs, one packed stream (input 0) and mainOut 0.
Folder ReadFolder(Cursor &c)
{
    Folder f;
    const uint64_t numCoders = c.Count(kMaxCoders);
    if (numCoders == 0)
        throw Malformed{};
    uint64_t numIn = 0, numOut = 0;
    for (uint64_t i = 0; i < numCoders; ++i) {
        const uint8_t flags = c.Byte();
        if (flags & 0x80)
            throw Malformed{};
        Coder coder;
        const size_t idSize = flags & 0x0F;
        if (idSize > 8 || idSize > c.Left())
            throw Malformed{};
        coder.id.assign(c.Here(), c.Here() + idSize);
        c.Skip(idSize);
        if (flags & 0x10) {
            coder.numIn = c.Count(kMaxCoders);
            coder.numOut = c.Count(kMaxCoders);
        }
        if (flags & 0x20) {
            const uint64_t n = c.Length();
            coder.props.assign(c.Here(), c.Here() + n);
            c.Skip(n);
        }
        numIn += coder.numIn;
        numOut += coder.numOut;
        f.coders.push_back(std::move(coder));
    }
    // numIn >= numOut guarantees at least one packed input, since numOut - 1 inputs are bound.
    if (numOut == 0 || numIn > kMaxCoders || numOut > kMaxCoders || numIn < numOut)
        throw Malformed{};
    std::vector<bool> outBound(numOut, false), inBound(numIn, false);
    for (uint64_t i = 0; i + 1 < numOut; ++i) {
        // Indices are capped to the vectors' range, and an input or output bound twice is refused.
        const uint64_t in = c.Count(numIn - 1);
        const uint64_t out = c.Count(numOut - 1);
        if (inBound[in] || outBound[out])
            throw Malformed{};
        inBound[in] = outBound[out] = true;
        f.bindPairs.emplace_back(in, out);
    }
    const uint64_t numPacked = numIn - (numOut - 1);
    // With one packed stream its index is implied: it is the unbound input, and the size check
    // below requires exactly one such input.
    if (numPacked == 1) {
        for (uint64_t i = 0; i < numIn; ++i)
            if (!inBound[i])
                f.packedStreams.push_back(i);
    } else {
        for (uint64_t i = 0; i < numPacked; ++i)
            f.packedStreams.push_back(c.Count(numIn - 1));
    }
    if (f.packedStreams.size() != numPacked)
        throw Malformed{};
    // numOut - 1 distinct outputs are bound, so exactly one index reaches this assignment.
    for (uint64_t i = 0; i < numOut; ++i)
        if (!outBound[i])
            f.mainOut = i;
    f.unpackSizes.assign(numOut, 0);
    return f;
}

// packPos is counted from the end of the signature header; the pack CRCs are read only to move
// past them.
void ReadPackInfo(Cursor &c, StreamsInfo &si)
{
    si.packPos = c.Number();
    const uint64_t n = c.Length();
    si.packSizes.assign(n, 0);
    for (;;) {
        const uint8_t id = c.Byte();
        if (id == kEnd)
            break;
        if (id == kSize) {
            for (auto &s : si.packSizes)
                s = c.Number();
        } else if (id == kCrc) {
            ReadDigests(c, n);
        } else {
            throw Malformed{};
        }
    }
}

// Folders come first, then the sizes of every output of every folder in the same order, then
// optional per-folder CRCs.
void ReadUnpackInfo(Cursor &c, StreamsInfo &si)
{
    if (c.Byte() != kFolder)
        throw Malformed{};
    const uint64_t n = c.Length();
    if (c.Byte() != 0) // folders kept in another stream: not written by any known tool
        throw Malformed{};
    si.folders.clear();
    si.folders.reserve(n);
    for (uint64_t i = 0; i < n; ++i)
        si.folders.push_back(ReadFolder(c));
    if (c.Byte() != kCodersUnpackSize)
        throw Malformed{};
    for (auto &f : si.folders)
        for (auto &s : f.unpackSizes)
            s = c.Number();
    for (;;) {
        const uint8_t id = c.Byte();
        if (id == kEnd)
            break;
        if (id != kCrc)
            throw Malformed{};
        Digests d = ReadDigests(c, n);
        for (uint64_t i = 0; i < n; ++i) {
            si.folders[i].crcDefined = d.defined[i];
            si.folders[i].crc = d.values[i];
        }
    }
}

// Each folder's member streams: sizes are listed for all but the last, which is the folder's size
// minus their sum. A 100-byte folder with 3 streams and listed sizes 30 and 50 yields 30, 50 and
// 20. A folder with 0 streams adds nothing.
void ReadSubStreamsInfo(Cursor &c, StreamsInfo &si)
{
    si.haveSubstreams = true;
    for (auto &f : si.folders)
        f.numSubstreams = 1;
    uint8_t id = c.Byte();
    if (id == kNumUnpackStream) {
        // Each listed size takes one byte at least, so the running total must fit in what is left.
        uint64_t extra = 0; // sizes that must follow, one byte at least each
        for (auto &f : si.folders) {
            f.numSubstreams = c.Length();
            if (f.numSubstreams > 1)
                extra += f.numSubstreams - 1;
            if (extra > c.Left())
                throw Malformed{};
        }
        id = c.Byte();
    }
    si.subSizes.clear();
    for (const auto &f : si.folders) {
        if (f.numSubstreams == 0)
            continue;
        if (f.numSubstreams > 1 && id != kSize)
            throw Malformed{};
        uint64_t sum = 0;
        for (uint64_t j = 1; j < f.numSubstreams; ++j) {
            const uint64_t s = c.Number();
            if (s > UINT64_MAX - sum)
                throw Malformed{};
            sum += s;
            si.subSizes.push_back(s);
        }
        if (sum > f.UnpackSize())
            throw Malformed{};
        si.subSizes.push_back(f.UnpackSize() - sum);
    }
    if (id == kSize)
        id = c.Byte();

    // CRCs are listed only for streams not already covered by a single-stream folder with its own
    // CRC.
    uint64_t unknown = 0;
    for (const auto &f : si.folders)
        if (!(f.numSubstreams == 1 && f.crcDefined))
            unknown += f.numSubstreams;
    Digests d;
    bool haveDigests = false;
    while (id != kEnd) {
        if (id != kCrc)
            throw Malformed{};
        d = ReadDigests(c, unknown);
        haveDigests = true;
        id = c.Byte();
    }
    si.subHasCrc.clear();
    si.subCrcs.clear();
    // k walks the listed digests in step with the folders that need them.
    size_t k = 0;
    for (const auto &f : si.folders) {
        if (f.numSubstreams == 1 && f.crcDefined) {
            si.subHasCrc.push_back(true);
            si.subCrcs.push_back(f.crc);
            continue;
        }
        for (uint64_t j = 0; j < f.numSubstreams; ++j, ++k) {
            si.subHasCrc.push_back(haveDigests && d.defined[k]);
            si.subCrcs.push_back(haveDigests ? d.values[k] : 0);
        }
    }
}

// Sections may come in any order until kEnd; without a substream section each folder is one stream
// of its whole size.
void ReadStreamsInfo(Cursor &c, StreamsInfo &si)
{
    for (;;) {
        const uint8_t id = c.Byte();
        if (id == kEnd)
            break;
        if (id == kPackInfo)
            ReadPackInfo(c, si);
        else if (id == kUnpackInfo)
            ReadUnpackInfo(c, si);
        else if (id == kSubStreamsInfo)
            ReadSubStreamsInfo(c, si);
        else
            throw Malformed{};
    }
    if (!si.haveSubstreams) {
        for (const auto &f : si.folders) {
            si.subSizes.push_back(f.UnpackSize());
            si.subHasCrc.push_back(f.crcDefined);
            si.subCrcs.push_back(f.crc);
        }
    }
    // Locate each folder's packed stream; a folder whose stream lies outside
    // the pack list keeps packKnown false and fails when unpacked.
    uint64_t streamIndex = 0;
    // Packed streams lie back to back from 32 + packPos, and each folder takes the next
    // packedStreams.size() of them. With packPos 0 and sizes {100, 200} over two one-stream
    // folders, folder 0 sits at 32 (100 bytes) and folder 1 at 132 (200 bytes). An overflowing sum
    // marks this and every later folder unknown.
    uint64_t offset = kSignatureHeaderSize;
    bool offsetValid = si.packPos <= UINT64_MAX - offset;
    offset += offsetValid ? si.packPos : 0;
    size_t sized = 0;
    for (auto &f : si.folders) {
        const uint64_t first = streamIndex;
        streamIndex += f.packedStreams.size();
        // Folders beyond the pack list keep packKnown false.
        if (streamIndex > si.packSizes.size())
            break;
        while (sized < first) {
            if (si.packSizes[sized] > UINT64_MAX - offset)
                offsetValid = false;
            else
                offset += si.packSizes[sized];
            ++sized;
        }
        f.packKnown = offsetValid;
        f.packOffset = offset;
        f.packSize = si.packSizes[first];
    }
}

// Builds the liblzma filter for one coder; false when the method is not one we decode.
bool MakeFilter(const Coder &coder, lzma_filter &filter, bool &isCopy)
{
    // 7z method ids mapped to liblzma filter ids; ARM64 is listed only when the liblzma headers
    // define it.
    static const struct {
        std::vector<uint8_t> id;
        lzma_vli filterId;
    } kMethods[] = {
        {{0x03, 0x01, 0x01}, LZMA_FILTER_LZMA1},
        {{0x21}, LZMA_FILTER_LZMA2},
        {{0x03}, LZMA_FILTER_DELTA},
        {{0x03, 0x03, 0x01, 0x03}, LZMA_FILTER_X86},
        {{0x03, 0x03, 0x02, 0x05}, LZMA_FILTER_POWERPC},
        {{0x03, 0x03, 0x04, 0x01}, LZMA_FILTER_IA64},
        {{0x03, 0x03, 0x05, 0x01}, LZMA_FILTER_ARM},
        {{0x03, 0x03, 0x07, 0x01}, LZMA_FILTER_ARMTHUMB},
        {{0x03, 0x03, 0x08, 0x05}, LZMA_FILTER_SPARC},
#ifdef LZMA_FILTER_ARM64
        {{0x0A}, LZMA_FILTER_ARM64},
#endif
    };
    // Method 0x00 is a plain copy and adds no filter to the chain.
    isCopy = coder.id.size() == 1 && coder.id[0] == 0x00;
    if (isCopy)
        return true;
    for (const auto &m : kMethods) {
        if (m.id != coder.id)
            continue;
        filter.id = m.filterId;
        filter.options = nullptr;
        // liblzma allocates filter.options here with the default allocator; callers release it
        // with free.
        return lzma_properties_decode(&filter, nullptr, coder.props.data(), coder.props.size()) == LZMA_OK;
    }
    return false;
}

} // namespace

// Decodes one folder front to back. A decoder is kept between members so that the
// members of a solid folder, read in order, are decoded once in all.
class SevenZipReader::FolderDecoder {
public:
    FolderDecoder() = default;
    ~FolderDecoder()
    {
        if (lzma_)
            lzma_end(&strm_);
    }
    FolderDecoder(const FolderDecoder &) = delete;
    FolderDecoder &operator=(const FolderDecoder &) = delete;

    // Prepares to read the folder's output up to `needEnd` bytes at least.
    Result Start(ByteSource &src, const Folder &f, size_t folderIndex, uint64_t needEnd);
    // Bytes [from, from + n) of the folder's output; `from` is at least Produced().
    Result Read(uint64_t from, uint8_t *dest, size_t n);

    // A kept decoder serves a member only in the same folder, not behind what it has produced, and
    // within what its dictionary allows.
    bool CanContinue(size_t folderIndex, uint64_t from, uint64_t end) const
    {
        return ok_ && folderIndex == folderIndex_ && from >= produced_ && end <= reachLimit_;
    }
    uint64_t Reach() const { return reach_; }

private:
    ByteSource *src_ = nullptr;
    const Folder *folder_ = nullptr;
    size_t folderIndex_ = 0;
    lzma_stream strm_ = LZMA_STREAM_INIT;
    bool lzma_ = false;
    bool ok_ = false;
    uint64_t packOffset_ = 0;
    uint64_t packLeft_ = 0;
    uint64_t produced_ = 0;
    uint64_t reach_ = 0;      // dictionary size chosen
    uint64_t reachLimit_ = 0; // output beyond this needs a larger dictionary
    std::vector<uint8_t> in_, scratch_;
};

namespace {
// Small dictionaries are taken at once at this size, so that a solid folder's early
// members do not each restart the decoder.
constexpr uint64_t kFirstReach = 16u << 20;
} // namespace

// Any earlier liblzma state is ended first, so one decoder object can be restarted for another
// folder or reach.
SevenZipReader::Result SevenZipReader::FolderDecoder::Start(ByteSource &src, const Folder &f, size_t folderIndex,
                                                              uint64_t needEnd)
{
    ok_ = false;
    if (lzma_) {
        lzma_end(&strm_);
        strm_ = LZMA_STREAM_INIT;
        lzma_ = false;
    }
    src_ = &src;
    folder_ = &f;
    folderIndex_ = folderIndex;
    produced_ = 0;
    if (needEnd > f.UnpackSize())
        return Result::ReadError;
    // Only chains of one-in one-out coders are decoded; anything else is reported as unsupported.
    for (const auto &coder : f.coders)
        if (coder.numIn != 1 || coder.numOut != 1)
            return Result::Unsupported;
    if (!f.packKnown)
        return Result::ReadError;

    // With one in and one out stream per coder, stream i belongs to coder i;
    // follow the chain from the folder's output back to the packed stream.
    std::vector<size_t> chain;
    // With one stream per coder, stream index equals coder index, so the walk follows bind pairs
    // from the main output toward the packed data and ends on the coder whose input is not bound.
    uint64_t coder = f.mainOut;
    for (;;) {
        if (chain.size() >= f.coders.size())
            return Result::ReadError; // a cycle
        chain.push_back(static_cast<size_t>(coder));
        auto bound = std::find_if(f.bindPairs.begin(), f.bindPairs.end(),
                                  [&](const auto &bp) { return bp.first == coder; });
        if (bound == f.bindPairs.end())
            break;
        coder = bound->second;
    }
    // The chain's last coder must read the folder's one packed stream.
    if (f.packedStreams.size() != 1 || f.packedStreams[0] != coder)
        return Result::ReadError;

    lzma_filter filters[LZMA_FILTERS_MAX + 1];
    size_t count = 0;
    auto freeFilters = [&] {
        for (size_t i = 0; i < count; ++i)
            std::free(filters[i].options);
    };
    // Dictionary sizing: with dict_size 64 MiB, a 40 MiB folder and needEnd 1 MiB, reach_ is 16
    // MiB, full is 40 MiB and dict is 16 MiB; as 16 < 40, reachLimit_ becomes 16 MiB, and a member
    // ending beyond it restarts the decoder.
    reach_ = std::max(needEnd, kFirstReach);
    reachLimit_ = UINT64_MAX;
    // The chain runs from the output toward the packed data, the order liblzma's raw decoder
    // takes, with the LZMA stage last.
    for (size_t index : chain) {
        lzma_filter filter{};
        bool isCopy = false;
        if (count == LZMA_FILTERS_MAX || !MakeFilter(f.coders[index], filter, isCopy)) {
            freeFilters();
            return Result::Unsupported;
        }
        if (isCopy)
            continue;
        if (filter.id == LZMA_FILTER_LZMA1 || filter.id == LZMA_FILTER_LZMA2) {
            // Distances never reach past what has been produced, so a dictionary as
            // large as the output wanted is always enough; a later member further
            // in restarts with a larger one.
            auto *opt = static_cast<lzma_options_lzma *>(filter.options);
            const uint64_t full = std::min<uint64_t>(opt->dict_size, f.UnpackSize());
            const uint64_t dict = std::max<uint64_t>(LZMA_DICT_SIZE_MIN, std::min(full, reach_));
            if (dict < full)
                reachLimit_ = std::min(reachLimit_, dict);
            // Frees this filter's own options as well, since it is not yet counted in filters.
            if (dict > SevenZipReader::kMaxDictionary) {
                std::free(filter.options);
                freeFilters();
                return Result::Unsupported;
            }
            opt->dict_size = static_cast<uint32_t>(dict);
            if (filter.id == LZMA_FILTER_LZMA1) {
                // 7z's LZMA streams have no end marker; tell the decoder their
                // size so that it ends and lets a branch filter flush its tail.
                const uint64_t size = f.unpackSizes[index];
                filter.id = LZMA_FILTER_LZMA1EXT;
                // The end-of-payload marker is still accepted if the stream carries one.
                opt->ext_flags = LZMA_LZMA1EXT_ALLOW_EOPM;
                opt->ext_size_low = static_cast<uint32_t>(size);
                opt->ext_size_high = static_cast<uint32_t>(size >> 32);
            }
        }
        filters[count++] = filter;
    }
    // liblzma's filter arrays end with an LZMA_VLI_UNKNOWN id.
    filters[count].id = LZMA_VLI_UNKNOWN;
    filters[count].options = nullptr;

    packOffset_ = f.packOffset;
    packLeft_ = f.packSize;
    // Only copy coders: Read takes bytes straight from the packed stream.
    if (count == 0) { // stored: read straight from the file
        freeFilters();
        ok_ = true;
        return Result::Ok;
    }
    const lzma_ret init = lzma_raw_decoder(&strm_, filters);
    freeFilters();
    // Set before the result check so that the destructor or the next Start ends the stream even
    // when init failed.
    lzma_ = true;
    if (init != LZMA_OK)
        return init == LZMA_OPTIONS_ERROR ? Result::Unsupported : Result::ReadError;
    // A packed range outside the file gives the decoder no input; decoding then fails instead of
    // reading past the end.
    if (packOffset_ > src.Size() || packLeft_ > src.Size() - packOffset_)
        packLeft_ = 0; // nothing to feed: the decoder reports the shortfall
    in_.resize(1 << 16);
    ok_ = true;
    return Result::Ok;
}

// Reads move forward only: output between produced_ and from goes to scratch_ and is dropped, and
// the rest lands in dest.
SevenZipReader::Result SevenZipReader::FolderDecoder::Read(uint64_t from, uint8_t *dest, size_t n)
{
    const Folder &f = *folder_;
    if (!ok_ || from < produced_ || from > f.UnpackSize() || n > f.UnpackSize() - from)
        return Result::ReadError;
    const uint64_t needEnd = from + n;
    if (!lzma_) {
        // A stored folder is read at packOffset + from each time, so the next member always
        // restarts Start.
        ok_ = false; // stored data: nothing to keep between reads
        if (f.packSize < needEnd || f.packOffset > UINT64_MAX - needEnd)
            return Result::ReadError;
        return src_->ReadAt(f.packOffset + from, dest, n) ? Result::Ok : Result::ReadError;
    }
    // The discard buffer is allocated only when output must be skipped.
    if (from > produced_ && scratch_.empty())
        scratch_.resize(1 << 16);
    Result result = Result::ReadError;
    // ok_ stays false until the request is met, so any failure leaves the decoder unusable for
    // CanContinue.
    ok_ = false;
    while (produced_ < needEnd) {
        if (strm_.avail_in == 0 && packLeft_ > 0) {
            const size_t take = static_cast<size_t>(std::min<uint64_t>(packLeft_, in_.size()));
            if (!src_->ReadAt(packOffset_, in_.data(), take))
                return Result::ReadError;
            packOffset_ += take;
            packLeft_ -= take;
            strm_.next_in = in_.data();
            strm_.avail_in = take;
        }
        size_t room;
        if (produced_ < from) {
            room = static_cast<size_t>(std::min<uint64_t>(from - produced_, scratch_.size()));
            strm_.next_out = scratch_.data();
        } else {
            room = static_cast<size_t>(needEnd - produced_);
            strm_.next_out = dest + (produced_ - from);
        }
        strm_.avail_out = room;
        // Once all packed input is consumed, LZMA_FINISH lets liblzma report a truncated stream.
        const lzma_action action = (packLeft_ == 0 && strm_.avail_in == 0) ? LZMA_FINISH : LZMA_RUN;
        const lzma_ret ret = lzma_code(&strm_, action);
        produced_ += room - strm_.avail_out;
        if (ret == LZMA_STREAM_END)
            break;
        if (ret != LZMA_OK) {
            if (ret == LZMA_OPTIONS_ERROR)
                result = Result::Unsupported;
            return result;
        }
    }
    // A stream that ended before needEnd is a read error.
    if (produced_ != needEnd)
        return result;
    ok_ = true;
    return Result::Ok;
}

namespace {

// Writes bytes [skip, skip + n) of a folder's unpacked output into dest.
SevenZipReader::Result DecodeFolder(ByteSource &src, const Folder &f, uint64_t skip, uint8_t *dest, size_t n)
{
    SevenZipReader::FolderDecoder decoder;
    const auto r = decoder.Start(src, f, 0, skip + n);
    return r == SevenZipReader::Result::Ok ? decoder.Read(skip, dest, n) : r;
}

} // namespace

SevenZipReader::SevenZipReader() = default;
SevenZipReader::~SevenZipReader() = default;

bool SevenZipReader::Open(const std::string &path)
{
    auto file = std::make_unique<FileSource>();
    if (!file->Open(path)) {
        Close();
        return false;
    }
    return Open(std::move(file));
}

// Any failure, including a thrown Malformed or bad_alloc, leaves the reader closed and empty.
bool SevenZipReader::Open(std::unique_ptr<ByteSource> source)
{
    Close();
    source_ = std::move(source);
    bool ok = false;
    try {
        ok = ReadArchive();
    } catch (const Malformed &) {
        ok = false;
    } catch (const std::bad_alloc &) {
        ok = false;
    }
    if (!ok)
        Close();
    return ok;
}

void SevenZipReader::Close()
{
    // The decoder is dropped first, as it points at source_ and at a folder in folders_.
    decoder_.reset();
    source_.reset();
    members_.clear();
    folders_.clear();
    locations_.clear();
}

bool SevenZipReader::ReadArchive()
{
    uint8_t sig[kSignatureHeaderSize];
    if (!source_->ReadAt(0, sig, sizeof sig) || std::memcmp(sig, kSignature, sizeof kSignature) != 0)
        return false;
    // The start header's CRC covers bytes 12..31.
    if (Crc(sig + 12, 20) != Le32(sig + 8))
        return false;
    const uint64_t nextOffset = Le64(sig + 12);
    const uint64_t nextSize = Le64(sig + 20);
    const uint32_t nextCrc = Le32(sig + 28);
    const uint64_t fileSize = source_->Size();
    // A next-header size of zero is an archive with no members.
    if (nextSize == 0)
        return true; // an empty archive
    // The 32-byte read succeeded, so fileSize - 32 cannot wrap; the size and offset must lie
    // inside the file.
    if (nextSize > kMaxHeaderSize || nextOffset > fileSize - kSignatureHeaderSize ||
        nextSize > fileSize - kSignatureHeaderSize - nextOffset)
        return false;
    std::vector<uint8_t> header(nextSize);
    if (!source_->ReadAt(kSignatureHeaderSize + nextOffset, header.data(), header.size()) ||
        Crc(header.data(), header.size()) != nextCrc)
        return false;

    // An encoded header is a streams section whose first folder unpacks to the real header; up to
    // kMaxHeaderNesting such layers are unwrapped, each size- and CRC-checked.
    for (int nesting = 0;; ++nesting) {
        Cursor c(header.data(), header.size());
        const uint8_t id = c.Byte();
        if (id == kHeader)
            break;
        if (id != kEncodedHeader || nesting == kMaxHeaderNesting)
            return false;
        StreamsInfo si;
        ReadStreamsInfo(c, si);
        if (si.folders.empty())
            return false;
        const Folder &f = si.folders[0];
        if (f.UnpackSize() > kMaxHeaderSize)
            return false;
        std::vector<uint8_t> decoded(f.UnpackSize());
        if (DecodeFolder(*source_, f, 0, decoded.data(), decoded.size()) != Result::Ok)
            return false;
        if (f.crcDefined && Crc(decoded.data(), decoded.size()) != f.crc)
            return false;
        header = std::move(decoded);
    }

    Cursor c(header.data(), header.size());
    c.Byte(); // kHeader
    uint8_t id = c.Byte();
    // Each archive property is a type byte and a size-prefixed body, skipped until a zero type.
    if (id == kArchiveProperties) {
        while (c.Byte() != 0)
            c.Skip(c.Number());
        id = c.Byte();
    }
    if (id == kAdditionalStreamsInfo) {
        // Parsed only to step over it; its contents are not used.
        StreamsInfo unused;
        ReadStreamsInfo(c, unused);
        id = c.Byte();
    }
    StreamsInfo si;
    if (id == kMainStreamsInfo) {
        ReadStreamsInfo(c, si);
        id = c.Byte();
    }

    // Stream k of the archive: which folder, and where in its output.
    std::vector<Location> streamLocations;
    streamLocations.reserve(si.subSizes.size());
    {
        size_t k = 0;
        for (size_t fi = 0; fi < si.folders.size(); ++fi) {
            uint64_t offset = 0;
            for (uint64_t j = 0; j < si.folders[fi].numSubstreams && k < si.subSizes.size(); ++j, ++k) {
                streamLocations.push_back({static_cast<int64_t>(fi), offset});
                offset += si.subSizes[k];
            }
        }
    }

    if (id == kFilesInfo) {
        // The file count is capped at the larger of the stream count and eight per byte left,
        // bounding the vectors built from it.
        const uint64_t numFiles = c.Count(std::max<uint64_t>(si.subSizes.size(), c.Left() * 8));
        std::vector<bool> emptyStream(numFiles, false), emptyFile, isDir(numFiles, false);
        std::vector<std::string> names;
        uint64_t numEmpty = 0;
        for (;;) {
            const uint8_t type = c.Byte();
            if (type == kEnd)
                break;
            const uint64_t size = c.Length();
            // Each property is parsed by its own cursor, so it cannot read past its declared size.
            Cursor p(c.Here(), static_cast<size_t>(size));
            c.Skip(size);
            switch (type) {
            case kEmptyStream:
                emptyStream = p.Bits(numFiles);
                numEmpty = static_cast<uint64_t>(std::count(emptyStream.begin(), emptyStream.end(), true));
                break;
            case kEmptyFile:
                // Empty-file bits cover only the members with empty streams, in their order.
                emptyFile = p.Bits(numEmpty);
                break;
            // Names must be inline (zero flag byte), UTF-16LE, each ending with a zero code unit.
            case kName: {
                if (p.Byte() != 0)
                    return false;
                std::vector<char16_t> text;
                names.clear();
                while (p.Left() >= 2 && names.size() < numFiles) {
                    const char16_t ch = static_cast<char16_t>(p.Here()[0] | (p.Here()[1] << 8));
                    p.Skip(2);
                    if (ch == 0) {
                        names.push_back(Utf16ToUtf8(text.data(), text.size()));
                        text.clear();
                    } else {
                        text.push_back(ch);
                    }
                }
                if (names.size() != numFiles)
                    return false;
                break;
            }
            case kWinAttributes: {
                // Attributes must be inline; each defined member has a 32-bit value whose 0x10 bit
                // marks a directory.
                std::vector<bool> defined = p.DefinedBits(numFiles);
                if (p.Byte() != 0)
                    return false;
                for (uint64_t i = 0; i < numFiles; ++i)
                    if (defined[i] && (p.U32() & kDirectoryAttribute))
                        isDir[i] = true;
                break;
            }
            default:
                break; // times, anti items, padding: not needed here
            }
        }
        id = c.Byte();
        // Every member either owns a stream or has a name of two bytes at
        // least, which keeps a lying count from building a huge list.
        if (numFiles - numEmpty > si.subSizes.size() || (numEmpty > 0 && names.size() != numFiles))
            return false;

        size_t stream = 0, empty = 0;
        members_.reserve(numFiles);
        locations_.reserve(numFiles);
        // Members with data take the next stream in order; members without one keep a default
        // Location and are folders unless marked as empty files.
        for (uint64_t i = 0; i < numFiles; ++i) {
            SevenZipMember m;
            if (i < names.size())
                m.path = std::move(names[i]);
            m.index = members_.size();
            Location loc;
            if (!emptyStream[i]) {
                if (stream >= si.subSizes.size())
                    return false;
                m.size = si.subSizes[stream];
                m.hasCrc = si.subHasCrc[stream];
                m.crc = m.hasCrc ? si.subCrcs[stream] : 0;
                loc = streamLocations[stream];
                m.folder = isDir[i];
                ++stream;
            } else {
                const bool isEmptyFile = empty < emptyFile.size() && emptyFile[empty];
                // An empty-stream member is a folder unless emptyFile marks it, and the directory
                // attribute makes it one either way.
                m.folder = !isEmptyFile || isDir[i];
                ++empty;
            }
            members_.push_back(std::move(m));
            locations_.push_back(loc);
        }
    }
    // The header must end exactly here; anything else fails the whole open.
    if (id != kEnd)
        return false;
    folders_ = std::move(si.folders);
    return true;
}

SevenZipReader::Result SevenZipReader::Extract(size_t index, uint8_t *dest, size_t destSize)
{
    // Fails when closed, out of range, or when the member does not fit in dest.
    if (!source_ || index >= members_.size())
        return Result::ReadError;
    const SevenZipMember &m = members_[index];
    if (m.size > destSize)
        return Result::ReadError;
    const Location &loc = locations_[index];
    if (loc.folder < 0)
        return m.size == 0 ? Result::Ok : Result::ReadError;
    const size_t folderIndex = static_cast<size_t>(loc.folder);
    const uint64_t end = loc.offset + m.size;
    Result r;
    try {
        if (!decoder_ || !decoder_->CanContinue(folderIndex, loc.offset, end)) {
            // The reach grows at least twofold on a restart: a decoder of reach 16 MiB asked for a
            // member ending at 20 MiB restarts with 32 MiB, capped below at the folder's size.
            const uint64_t reach = decoder_ && decoder_->Reach() < end ? std::max(end, 2 * decoder_->Reach()) : end;
            decoder_ = std::make_unique<FolderDecoder>();
            r = decoder_->Start(*source_, folders_[folderIndex], folderIndex, std::min(reach, folders_[folderIndex].UnpackSize()));
        } else {
            r = Result::Ok;
        }
        if (r == Result::Ok)
            r = decoder_->Read(loc.offset, dest, static_cast<size_t>(m.size));
    } catch (const std::bad_alloc &) {
        r = Result::ReadError;
    }
    // The member's own CRC is checked after decoding, even when the read came through a kept
    // decoder.
    if (r == Result::Ok && m.hasCrc && Crc(dest, static_cast<size_t>(m.size)) != m.crc)
        r = Result::CrcMismatch;
    return r;
}

} // namespace kest
