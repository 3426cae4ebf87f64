/*
 * Tests how SNES images are rearranged block by block and how checksums follow the blocks.
 * Interleave kinds A and B are checked against the fixture's KindA and KindB helpers, including
 * that B undoes A. Each converter-table entry is checked against Described, which restates its
 * destination formula, and against the sizes it accepts. The block index must give the same
 * CRC-32, SHA-1 and byte sums as direct computation, both before and after blocks are reordered.
 * The SHA-1 test changes KEST_THREADS in this process's environment, so it has to unset it when it
 * finishes.
 */
#include "snes_fixture.h"

#include "snes/SnesBlocks.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <string>
#include <memory>
#include <numeric>
#include <set>
#include <zlib.h>

namespace {

using namespace snesfx;
using kest::BlockNo;
using kest::InterleaveKind;

// Block ids as bytes so that a re-arrangement can be read back block by block.
Bytes Numbered(std::size_t blocks, std::size_t tail = 0)
{
    // The tail bytes come after the whole blocks, so a tail that is not moved with the blocks
    // shows up in the comparison.
    Bytes b(blocks * kBlock + tail);
    for (std::size_t k = 0; k < blocks; ++k) {
        // Each block is filled with the low byte of its number, and then its first byte is set to
        // the high byte. For example, block 258 starts with 1 and is 2 everywhere else, so every
        // block below 65536 is distinct.
        std::memset(b.data() + k * kBlock, int(k & 0xFF), kBlock);
        b[k * kBlock] = uint8_t(k >> 8);
    }
    // The tail is filled with 0xA0, 0xA1, and so on, which keeps each tail byte distinct from its
    // neighbours.
    for (std::size_t i = 0; i < tail; ++i)
        b[blocks * kBlock + i] = uint8_t(0xA0 + i);
    return b;
}

TEST(SnesBlockTransforms, KindsAsWrittenAndKindBUndoesKindA)
{
    // The counts cover a single block (too few for kind B), odd counts, and the top of the 8 MB
    // range. A tail of 512 adds a partial block.
    for (std::size_t blocks : {1u, 2u, 3u, 4u, 5u, 16u, 31u, 32u, 96u, 255u, 256u}) {
        for (std::size_t tail : {0u, 512u}) {
            SCOPED_TRACE(testing::Message() << blocks << " blocks, tail " << tail);
            const Bytes plain = Noise(blocks * kBlock + tail, uint32_t(blocks));
            Bytes a(plain.size()), back(plain.size());
            // With blocks of 0x8000 bytes, only 256 blocks plus the 512-byte tail goes past
            // 0x800000 (256 × 0x8000 is exactly 0x800000), and kind A must then refuse.
            if (plain.size() > 0x800000) {
                EXPECT_FALSE(kest::TransformBlocks(InterleaveKind::A, plain.data(), a.data(), plain.size()));
                continue;
            }
            ASSERT_TRUE(kest::TransformBlocks(InterleaveKind::A, plain.data(), a.data(), plain.size()));
            const Bytes expectA = KindA(plain);
            EXPECT_TRUE(a == expectA);
            // Kind B refuses a single block whether or not there is a tail, so the round trip is
            // only checked from two blocks up.
            if (blocks < 2) {
                EXPECT_FALSE(kest::TransformBlocks(InterleaveKind::B, a.data(), back.data(), a.size()));
                continue;
            }
            ASSERT_TRUE(kest::TransformBlocks(InterleaveKind::B, a.data(), back.data(), a.size()));
            EXPECT_TRUE(back == KindB(a));
            // Comparing with plain proves that B undoes A, tail included.
            EXPECT_TRUE(back == plain);
        }
    }
}

TEST(SnesBlockTransforms, OnlyUpToEightMegabytes)
{
    // KindOrder only writes into order, so one array serves every call here.
    BlockNo order[kest::kSnesMaxBlocks];
    EXPECT_TRUE(kest::KindOrder(InterleaveKind::A, 0x800000, order));
    EXPECT_TRUE(kest::KindOrder(InterleaveKind::B, 0x800000, order));
    // Sizes just past 0x800000, well past it (0xC00000) and a single block (0x8000) are all
    // rejected. The last one matches the two-block minimum for kind B.
    EXPECT_FALSE(kest::KindOrder(InterleaveKind::A, 0x800000 + 512, order));
    EXPECT_FALSE(kest::KindOrder(InterleaveKind::B, 0xC00000, order));
    EXPECT_FALSE(kest::KindOrder(InterleaveKind::B, 0x8000, order));
}

// The converter table's d(k) written out again from its description, to hold the code to it.
std::size_t Described(int entry, std::size_t k, std::size_t n)
{
    static const std::size_t e2[32] = {24, 16, 8,  0, 25, 17, 9,  1, 26, 18, 10, 2, 27, 19, 11, 3,
                                       28, 20, 12, 4, 29, 21, 13, 5, 30, 22, 14, 6, 31, 23, 15, 7};
    static const std::size_t e4[32] = {0, 1, 8,  9,  16, 17, 24, 25, 2, 3, 10, 11, 18, 19, 26, 27,
                                       4, 5, 12, 13, 20, 21, 28, 29, 6, 7, 14, 15, 22, 23, 30, 31};
    // The formulas work on block index k of n blocks. In most of them, odd and even blocks go to
    // different halves.
    const bool odd = k % 2 == 1;
    // Kind A sends odd k to the first half and even k to the second half. With n = 32, k = 5 goes
    // to 2 and k = 4 goes to 18.
    const auto kindA = [&] { return odd ? (k - 1) / 2 : n / 2 + k / 2; };
    // Kind B is the inverse of kind A: the first half goes to odd slots and the second half to
    // even slots. With n = 32, k = 2 goes to 5 and k = 18 goes to 4.
    const auto kindB = [&] { return k < n / 2 ? 2 * k + 1 : 2 * (k - n / 2); };
    switch (entry) {
    case 1: return odd ? k : (k < 32 ? k + 64 : k - 32);
    case 2: return e2[k];
    // This is kind A with the half fixed at 16, so it only makes sense for this entry's 32 blocks
    // (0x100000).
    case 3: return odd ? (k - 1) / 2 : 16 + k / 2;
    case 4: return k < 32 ? e4[k] : e4[k - 32] + 32;
    case 5: case 9: case 13: return kindA();
    case 6: return k < 16 ? 2 * k + 1 : 2 * (k - 16);
    case 7:
        // Entry 7 covers 192 blocks. Below 64, k = 0 goes to 65 and k = 1 goes to 129.
        if (k < 64)
            return odd ? 128 + k : 65 + k;
        if (!odd)
            return k - 64;
        return k < 128 ? k + 63 : k - 128;
    case 8: return odd ? (k - 1) / 2 : 64 + k / 2;
    case 10: case 14: return kindB();
    case 11: return k < 8 ? 2 * k + 1 : 2 * (k - 8);
    case 12:
        if (odd)
            return k < 32 ? k : (k <= 63 ? k - 33 : k - 32);
        return k < 32 ? k + 32 : (k <= 63 ? k + 33 : k);
    }
    // An entry with no case here maps every block to itself.
    return k;
}

std::size_t EntrySize(int entry)
{
    // Each size is what ConverterOrder must accept for that entry, and nothing else. For example,
    // entry 2 accepts only 0x100000, which is 32 blocks and matches the 32 slots of its table.
    switch (entry) {
    case 1: case 12: return 0x300000;
    case 2: case 3: case 6: return 0x100000;
    case 4: case 5: return 0x200000;
    case 7: return 0x600000;
    case 8: return 0x400000;
    case 11: return 0x80000;
    // Entries that are not listed here are expected to accept every size tried below.
    default: return 0; // any size
    }
}

TEST(SnesConverterTable, EveryEntryIsAPermutationAsDescribedForItsSizesOnly)
{
    BlockNo order[kest::kSnesMaxBlocks];
    // ConverterOrder must succeed exactly when the size is the entry's own size, or for any size
    // when the entry has none. For each accepted size, every destination is compared with
    // Described.
    for (int e = 1; e <= kest::kConverterEntries; ++e) {
        SCOPED_TRACE(e);
        const std::size_t own = EntrySize(e);
        for (std::size_t size : {0x80000u, 0x100000u, 0x200000u, 0x300000u, 0x400000u, 0x600000u, 0x10000u}) {
            const bool applies = own == 0 || own == size;
            // ASSERT stops the entry at the first size where the accept/reject answer is wrong,
            // since order would then be meaningless.
            ASSERT_EQ(kest::ConverterOrder(e, size, order), applies) << size;
            if (!applies)
                continue;
            const std::size_t n = size / kBlock;
            std::set<std::size_t> seen;
            for (std::size_t k = 0; k < n; ++k) {
                // ConverterDestination and order are checked against each other: order[d] == k
                // means output slot d holds source block k.
                const std::size_t d = kest::ConverterDestination(e, k, n);
                ASSERT_LT(d, n);
                seen.insert(d);
                EXPECT_EQ(d, Described(e, k, n)) << "k=" << k;
                EXPECT_EQ(order[d], k);
            }
            // n destinations that are all below n and all distinct make a permutation.
            EXPECT_EQ(seen.size(), n);
        }
    }
    // 0x310000 is 98 blocks, and entry 1 rejects it even though it is close to its own 0x300000.
    EXPECT_FALSE(kest::ConverterOrder(1, 0x300000 + 0x10000, order));
}

// Also on both sides of the size from which SHA-1 runs on the helper thread, with one thread
// and with two: the same checksums either way.
TEST(SnesBlockIndex, ArrangementChecksumsFollowFromBlockChecksums)
{
    // One index is reused across every size and thread count, so BuildBlockIndex must fully
    // replace what the previous size left in it.
    auto index = std::make_unique<kest::SnesBlockIndex>();
    for (const char *threads : {"1", "2"}) {
        // Both passes must give identical checksums. The third argument overwrites any
        // KEST_THREADS the test process inherited.
        ASSERT_EQ(setenv("KEST_THREADS", threads, 1), 0);
        // Sizes that are not a multiple of the block size leave a tail. For example, 40 × kBlock +
        // 300 gives 40 whole blocks and 300 trailing bytes.
        for (std::size_t size : {8 * kBlock - 1, 8 * kBlock, 8 * kBlock + 1, 40 * kBlock, 40 * kBlock + 300}) {
            SCOPED_TRACE(std::string(threads) + " thread(s), size " + std::to_string(size));
            const Bytes img = Noise(size, 3);
            const std::size_t blocks = size / kBlock;
            uint32_t sha[5];
            kest::BuildBlockIndex(*index, img.data(), img.size(), sha);
            EXPECT_EQ(kest::IndexCrc(*index), uint32_t(crc32(0, img.data(), uInt(img.size()))));
            uint32_t direct[5];
            kest::Sha1Words(img.data(), img.size(), direct);
            EXPECT_EQ(std::memcmp(sha, direct, sizeof sha), 0);
            // The byte sum is an unsigned 32-bit total that wraps modulo 2^32, checked both over
            // the whole image and over a prefix of 3 blocks.
            EXPECT_EQ(kest::IndexSumFirst(*index, img.size()), uint32_t(std::accumulate(img.begin(), img.end(), 0u)));
            EXPECT_EQ(kest::IndexSumFirst(*index, 3 * kBlock),
                      uint32_t(std::accumulate(img.begin(), img.begin() + 3 * kBlock, 0u)));

            BlockNo order[kest::kSnesMaxBlocks];
            ASSERT_TRUE(kest::KindOrder(InterleaveKind::A, img.size(), order));
            Bytes arranged(img.size());
            // Only the whole blocks take part in the rearrangement.
            kest::ApplyOrder(img.data(), arranged.data(), img.size(), order, blocks);
            // The test requires the CRC of the rearranged bytes to be derived from the index plus
            // the order, and to equal zlib's crc32 over those bytes.
            EXPECT_EQ(kest::OrderCrc(*index, order, blocks), uint32_t(crc32(0, arranged.data(), uInt(arranged.size()))));

            // in place, along the cycles, gives the same bytes; the index follows
            Bytes inPlace = img;
            Bytes temp(kBlock);
            // The one-block temp buffer lets the in-place version follow each cycle of the
            // permutation.
            kest::ApplyOrderInPlace(inPlace.data(), order, blocks, temp.data());
            EXPECT_TRUE(inPlace == arranged);
            // The index is reordered by the same order, so its CRC must now equal that of the
            // arranged bytes.
            kest::ReorderBlockIndex(*index, order, blocks);
            EXPECT_EQ(kest::IndexCrc(*index), uint32_t(crc32(0, arranged.data(), uInt(arranged.size()))));
        }
    }
    // This stops later tests in the same process from inheriting the last thread count.
    unsetenv("KEST_THREADS");
}

TEST(SnesBlockIndex, InPlaceArrangementOfEveryTableEntry)
{
    BlockNo order[kest::kSnesMaxBlocks];
    Bytes temp(kBlock);
    for (int e = 1; e <= kest::kConverterEntries; ++e) {
        // Entries without a size of their own are tried at 0x100000, which is 32 blocks.
        const std::size_t size = EntrySize(e) ? EntrySize(e) : 0x100000;
        const std::size_t n = size / kBlock;
        ASSERT_TRUE(kest::ConverterOrder(e, size, order));
        Bytes img = Numbered(n);
        kest::ApplyOrderInPlace(img.data(), order, n, temp.data());
        // The expected image comes from Described rather than from ConverterOrder, so the in-place
        // result is held to the formula on its own terms.
        const Bytes expect = Scatter(Numbered(n), n, [&](std::size_t k) { return Described(e, k, n); });
        EXPECT_TRUE(img == expect) << "entry " << e;
    }
}

TEST(SnesByteSum, MatchesAPlainLoopAtEveryAlignment)
{
    const Bytes img = Noise(1000, 9);
    // Starts of 1, 7 and 15 are misaligned, and lengths of 0, 31, 32 and 33 sit around 32. The
    // largest case (15 + 900) stays inside the 1000 bytes.
    for (std::size_t start : {0u, 1u, 7u, 15u})
        for (std::size_t len : {0u, 1u, 31u, 32u, 33u, 500u, 900u}) {
            uint32_t expect = 0;
            for (std::size_t i = 0; i < len; ++i)
                expect += img[start + i];
            EXPECT_EQ(kest::ByteSum(img.data() + start, len), expect);
        }
}

} // namespace
