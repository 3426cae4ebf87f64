/*
 * Re-arranges an image's 32 KB blocks by fixed permutations, and hashes images block by block. A
 * permutation is first given as a destination d(k) (the kind A and B helpers and
 * ConverterDestination). KindOrder or ConverterOrder inverts it into an order src[], which
 * ApplyOrder or ApplyOrderInPlace then applies to the bytes. BuildBlockIndex records a CRC-32 and
 * a byte sum for each block and for the tail. ReorderBlockIndex and OrderCrc can then follow a
 * candidate order and give the re-arranged image's CRC without moving any bytes.
 */
#include "snes/SnesBlocks.h"

#include "core/Crc32.h"
#include "core/Threads.h"

#include <bitset>
#include <cstring>
#include <memory>
#include <openssl/evp.h>
#include <zlib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace kest {

namespace {

// One SHA-1 context for the whole run: no allocation per image.
class Sha1 {
public:
    Sha1() : ctx_(EVP_MD_CTX_new(), &EVP_MD_CTX_free) {}
    void Init() { EVP_DigestInit_ex(ctx_.get(), EVP_sha1(), nullptr); }
    void Update(const uint8_t *p, std::size_t n) { EVP_DigestUpdate(ctx_.get(), p, n); }
    void Final(uint32_t out[5])
    {
        unsigned char digest[EVP_MAX_MD_SIZE];
        unsigned int len = 0;
        EVP_DigestFinal_ex(ctx_.get(), digest, &len);
        // Packs the first 20 digest bytes into five big-endian words: bytes 0 to 3 make out[0],
        // with byte 0 as the top eight bits.
        for (int k = 0; k < 5; ++k)
            out[k] = (uint32_t(digest[4 * k]) << 24) | (uint32_t(digest[4 * k + 1]) << 16) |
                     (uint32_t(digest[4 * k + 2]) << 8) | uint32_t(digest[4 * k + 3]);
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx_;
};

Sha1 &TheSha1()
{
    // thread_local, so the helper thread in BuildBlockIndex and the calling thread each reuse
    // their own context and never share one mid-digest.
    static thread_local Sha1 sha;
    return sha;
}

uLong BlockCombineOp()
{
    // Built on the first call and kept: the zlib operator that appends one kSnesBlock-long CRC, so
    // OrderCrc and IndexCrc do not rebuild it for every block.
    static const uLong op = crc32_combine_gen(static_cast<z_off_t>(kSnesBlock));
    return op;
}

// Entry 2 of the converter table, given outright.
constexpr uint8_t kEntry2[32] = {24, 16, 8,  0, 25, 17, 9,  1, 26, 18, 10, 2, 27, 19, 11, 3,
                                 28, 20, 12, 4, 29, 21, 13, 5, 30, 22, 14, 6, 31, 23, 15, 7};
// Entry 4 over its first 32 blocks; the second 32 follow the same pattern plus 32.
constexpr uint8_t kEntry4[32] = {0, 1, 8,  9,  16, 17, 24, 25, 2, 3, 10, 11, 18, 19, 26, 27,
                                 4, 5, 12, 13, 20, 21, 28, 29, 6, 7, 14, 15, 22, 23, 30, 31};

constexpr std::size_t k512K = 0x80000;
constexpr std::size_t k1M = 0x100000;
constexpr std::size_t k2M = 0x200000;
constexpr std::size_t k3M = 0x300000;
constexpr std::size_t k4M = 0x400000;
constexpr std::size_t k6M = 0x600000;

bool KindApplies(InterleaveKind kind, std::size_t size)
{
    std::size_t blocks = size / kSnesBlock;
    if (size > kSnesTransformLimit || blocks == 0)
        return false;
    // A one-block image is refused for kind B but accepted for kind A, where its single block maps
    // to itself.
    return kind != InterleaveKind::B || blocks >= 2;
}

// Kind A as a destination: output block i is input 2i+1, output n/2+i is input 2i.
std::size_t KindADestination(std::size_t k, std::size_t n)
{
    // Example for n = 5: block 0 goes to 2, 1 to 0, 2 to 3 and 3 to 1, and block 4 stays, so the
    // order is src = {1, 3, 0, 2, 4}.
    std::size_t half = n / 2;
    if (k >= 2 * half)
        return k; // an odd last block stays
    return (k & 1) ? (k - 1) / 2 : half + k / 2;
}

// Kind B as a destination: output 2i is input n/2+i, output 2i+1 is input i.
std::size_t KindBDestination(std::size_t k, std::size_t n)
{
    // For even n this undoes kind A: with n = 4, block 0 goes to 1, 1 to 3, 2 to 0 and 3 to 2,
    // giving src = {2, 0, 3, 1}.
    std::size_t half = n / 2;
    if (k >= 2 * half)
        return k;
    return k < half ? 2 * k + 1 : 2 * (k - half);
}

} // namespace

bool KindOrder(InterleaveKind kind, std::size_t size, BlockNo *src)
{
    if (kind == InterleaveKind::None || !KindApplies(kind, size))
        return false;
    const std::size_t blocks = size / kSnesBlock;
    // Inverts the destination map by writing each source k into slot d(k), so src needs room for
    // size / kSnesBlock entries.
    for (std::size_t k = 0; k < blocks; ++k) {
        std::size_t d = kind == InterleaveKind::A ? KindADestination(k, blocks) : KindBDestination(k, blocks);
        src[d] = static_cast<BlockNo>(k);
    }
    return true;
}

bool ConverterApplies(int entry, std::size_t size)
{
    // Each fixed entry applies to one size only; with 32 KB blocks, 512K, 1M, 2M, 3M, 4M and 6M
    // are 16, 32, 64, 96, 128 and 192 blocks, and ConverterDestination's constants assume these
    // counts.
    switch (entry) {
    case 1:
    case 12:
        return size == k3M;
    case 2:
    case 3:
    case 6:
        return size == k1M;
    case 4:
    case 5:
        return size == k2M;
    case 7:
        return size == k6M;
    case 8:
        return size == k4M;
    case 9:
    case 13:
        return KindApplies(InterleaveKind::A, size);
    case 10:
    case 14:
        return KindApplies(InterleaveKind::B, size);
    case 11:
        return size == k512K;
    default:
        return false;
    }
}

std::size_t ConverterDestination(int entry, std::size_t k, std::size_t n)
{
    const bool odd = (k & 1) != 0;
    switch (entry) {
    case 1:
        if (odd)
            return k;
        // Entry 1: odd blocks stay, even blocks below 32 move up by 64, and the other even blocks
        // drop by 32; block 0 lands at 64 and block 32 at 0.
        return k < 32 ? k + 64 : k - 32;
    case 2:
        return kEntry2[k];
    case 3:
        return odd ? (k - 1) / 2 : 16 + k / 2;
    case 4:
        return k < 32 ? kEntry4[k] : kEntry4[k - 32] + 32;
    case 6:
        return k < 16 ? 2 * k + 1 : 2 * (k - 16);
    case 7:
        // Entry 7: block 0 goes to 65, block 1 to 129, block 64 to 0, block 65 to 128 and block
        // 129 to 1. The branches together hit each of the 192 targets once.
        if (k < 64)
            return odd ? 128 + k : 65 + k;
        if (!odd)
            return k - 64;
        return k < 128 ? k + 63 : k - 128;
    case 8:
        return odd ? (k - 1) / 2 : 64 + k / 2;
    case 11:
        return k < 8 ? 2 * k + 1 : 2 * (k - 8);
    case 12:
        // Entry 12: even blocks from 64 and odd blocks below 32 stay. Block 32 goes to 65, block
        // 33 to 0 and block 65 to 33.
        if (odd) {
            if (k < 32)
                return k;
            if (k < 64)
                return k - 33;
            return k - 32;
        }
        if (k < 32)
            return k + 32;
        if (k < 64)
            return k + 33;
        return k;
    case 5:
    case 9:
    case 13:
        return KindADestination(k, n);
    case 10:
    case 14:
        return KindBDestination(k, n);
    default:
        return k;
    }
}

bool ConverterOrder(int entry, std::size_t size, BlockNo *src)
{
    if (!ConverterApplies(entry, size))
        return false;
    std::size_t n = size / kSnesBlock;
    for (std::size_t k = 0; k < n; ++k)
        src[ConverterDestination(entry, k, n)] = static_cast<BlockNo>(k);
    return true;
}

void ApplyOrder(const uint8_t *in, uint8_t *out, std::size_t size, const BlockNo *src, std::size_t blocks)
{
    // Only the first `blocks` blocks are arranged; every byte from blocks * kSnesBlock on, a
    // partial last block included, is copied straight across.
    for (std::size_t j = 0; j < blocks; ++j)
        std::memcpy(out + j * kSnesBlock, in + std::size_t(src[j]) * kSnesBlock, kSnesBlock);
    std::size_t done = blocks * kSnesBlock;
    if (size > done)
        std::memcpy(out + done, in + done, size - done);
}

void ApplyOrderInPlace(uint8_t *bytes, const BlockNo *src, std::size_t blocks, uint8_t *temp)
{
    // Walks each cycle once: the cycle's first block is saved in temp, each position pulls from
    // src[cur], and temp closes the cycle. Example: src = {1, 2, 0} saves block 0, copies 1 into 0
    // and 2 into 1, then writes temp into 2. src must be a permutation of 0..blocks-1, and blocks
    // must be at most kSnesMaxBlocks.
    std::bitset<kSnesMaxBlocks> placed;
    for (std::size_t start = 0; start < blocks; ++start) {
        if (placed[start])
            continue;
        placed[start] = true;
        if (src[start] == start)
            continue;
        std::memcpy(temp, bytes + start * kSnesBlock, kSnesBlock);
        std::size_t cur = start;
        for (;;) {
            std::size_t from = src[cur];
            if (from == start) {
                std::memcpy(bytes + cur * kSnesBlock, temp, kSnesBlock);
                break;
            }
            std::memcpy(bytes + cur * kSnesBlock, bytes + from * kSnesBlock, kSnesBlock);
            placed[from] = true;
            cur = from;
        }
    }
}

bool TransformBlocks(InterleaveKind kind, const uint8_t *in, uint8_t *out, std::size_t size)
{
    BlockNo src[kSnesMaxBlocks];
    std::size_t blocks = size / kSnesBlock;
    if (!KindOrder(kind, size, src))
        return false;
    ApplyOrder(in, out, size, src, blocks);
    return true;
}

uint32_t ByteSum(const uint8_t *bytes, std::size_t size)
{
    uint64_t total = 0;
    std::size_t i = 0;
#if defined(__SSE2__)
    // _mm_sad_epu8 against zero adds each eight bytes into a 64-bit lane, so two registers take 32
    // bytes a round. The scalar loop finishes the rest, or does all of it without SSE2.
    const __m128i zero = _mm_setzero_si128();
    __m128i acc0 = zero, acc1 = zero;
    for (; i + 32 <= size; i += 32) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i));
        __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes + i + 16));
        acc0 = _mm_add_epi64(acc0, _mm_sad_epu8(a, zero));
        acc1 = _mm_add_epi64(acc1, _mm_sad_epu8(b, zero));
    }
    acc0 = _mm_add_epi64(acc0, acc1);
    uint64_t lanes[2];
    _mm_storeu_si128(reinterpret_cast<__m128i *>(lanes), acc0);
    total = lanes[0] + lanes[1];
#endif
    for (; i < size; ++i)
        total += bytes[i];
    // The total is kept modulo 2^32; one 32 KB block sums to at most 8,355,840.
    return static_cast<uint32_t>(total);
}

void Sha1Words(const uint8_t *bytes, std::size_t size, uint32_t out[5])
{
    Sha1 &sha = TheSha1();
    sha.Init();
    sha.Update(bytes, size);
    sha.Final(out);
}

void BuildBlockIndex(SnesBlockIndex &index, const uint8_t *bytes, std::size_t size, uint32_t *sha1)
{
    // SHA-1 costs several times what the CRC-32 and the sums cost together: from this size on
    // it runs on the helper thread over the same bytes while this thread does the rest.
    // Smaller images are done before a hand-over would be.
    constexpr std::size_t kApartFrom = 256 * 1024;
    static HelperThread hasher;
    // Post is evaluated last, so a job is queued only when the other conditions hold. If Post
    // returns false, the digest is computed on this thread.
    const bool apart = sha1 && size >= kApartFrom && WorkThreads() > 1 &&
                       hasher.Post([bytes, size, sha1] { Sha1Words(bytes, size, sha1); });
    Sha1 &sha = TheSha1();
    const bool here = sha1 && !apart;
    if (here)
        sha.Init();
    index.data = bytes;
    index.size = size;
    // The count is capped at kSnesMaxBlocks; any bytes past the capped blocks go into the tail
    // fields.
    index.blocks = std::min(size / kSnesBlock, kSnesMaxBlocks);
    // each block is read from memory once; the CRC, the sum and the digest take it from cache
    for (std::size_t b = 0; b < index.blocks; ++b) {
        const uint8_t *p = bytes + b * kSnesBlock;
        index.crc[b] = Crc32(0, p, kSnesBlock);
        index.sum[b] = ByteSum(p, kSnesBlock);
        if (here)
            sha.Update(p, kSnesBlock);
    }
    std::size_t done = index.blocks * kSnesBlock;
    index.tailLength = size - done;
    index.tailCrc = Crc32(0, bytes + done, index.tailLength);
    index.tailSum = ByteSum(bytes + done, index.tailLength);
    if (here) {
        sha.Update(bytes + done, index.tailLength);
        sha.Final(sha1);
    }
    // The helper reads `bytes` and writes `sha1`, so the wait must come before returning; after
    // it, the digest is complete on either path.
    if (apart)
        hasher.Wait();
    index.valid = true;
}

void ReorderBlockIndex(SnesBlockIndex &index, const BlockNo *src, std::size_t blocks)
{
    // Local arrays are used because writing in place would overwrite index.crc[src[j]] before
    // later j read it. The tail fields and index.data are unchanged.
    uint32_t crc[kSnesMaxBlocks];
    uint32_t sum[kSnesMaxBlocks];
    for (std::size_t j = 0; j < blocks; ++j) {
        crc[j] = index.crc[src[j]];
        sum[j] = index.sum[src[j]];
    }
    std::memcpy(index.crc, crc, blocks * sizeof(uint32_t));
    std::memcpy(index.sum, sum, blocks * sizeof(uint32_t));
}

uint32_t OrderCrc(const SnesBlockIndex &index, const BlockNo *src, std::size_t blocks)
{
    const uLong op = BlockCombineOp();
    uLong crc = 0;
    // Starts from 0, the CRC of no bytes, and appends block CRCs in the order src[j]; blocks from
    // `blocks` on keep their own place. With src as the identity, the result equals IndexCrc.
    for (std::size_t j = 0; j < index.blocks; ++j)
        crc = crc32_combine_op(crc, index.crc[j < blocks ? src[j] : j], op);
    // The tail is shorter than a block, so it is combined by its own length, not with the cached
    // operator.
    if (index.tailLength)
        crc = crc32_combine(crc, index.tailCrc, static_cast<z_off_t>(index.tailLength));
    return static_cast<uint32_t>(crc);
}

uint32_t IndexCrc(const SnesBlockIndex &index)
{
    const uLong op = BlockCombineOp();
    uLong crc = 0;
    for (std::size_t j = 0; j < index.blocks; ++j)
        crc = crc32_combine_op(crc, index.crc[j], op);
    if (index.tailLength)
        crc = crc32_combine(crc, index.tailCrc, static_cast<z_off_t>(index.tailLength));
    return static_cast<uint32_t>(crc);
}

uint32_t IndexSumFirst(const SnesBlockIndex &index, std::size_t count)
{
    uint32_t total = 0;
    // Only whole blocks count: count = 0x18000 sums blocks 0 to 2. The tail sum is added only once
    // count reaches the image size.
    std::size_t blocks = std::min(count / kSnesBlock, index.blocks);
    for (std::size_t j = 0; j < blocks; ++j)
        total += index.sum[j];
    if (count >= index.size)
        total += index.tailSum;
    return total;
}

} // namespace kest
