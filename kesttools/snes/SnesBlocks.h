#pragma once
// Re-arrangements of whole 32 KB blocks. An order lists, for every output block j, the input
// block src[j] it is copied from; bytes after the last arranged block stay where they are.
#include "snes/SnesImage.h"

#include <cstddef>
#include <cstdint>

namespace kest {

using BlockNo = uint16_t;

inline constexpr int kConverterEntries = 14;

// The order of a kind A or kind B transform over the whole blocks of an image of `size` bytes;
// false when the kind does not apply (images above 8 MB, kind B below 64 KB).
bool KindOrder(InterleaveKind kind, std::size_t size, BlockNo *src);

// Whether converter-table entry `entry` (1 to 14) applies to an image of `size` bytes.
bool ConverterApplies(int entry, std::size_t size);
// Destination block d(k) of source block k for entry `entry` over `blocks` blocks.
std::size_t ConverterDestination(int entry, std::size_t k, std::size_t blocks);
// The order of entry `entry`; false when it does not apply to `size`.
bool ConverterOrder(int entry, std::size_t size, BlockNo *src);

// out = in re-arranged; `in` and `out` must not overlap.
void ApplyOrder(const uint8_t *in, uint8_t *out, std::size_t size, const BlockNo *src, std::size_t blocks);
// Re-arranges in place, one block at a time along the order's cycles; `temp` holds one block.
void ApplyOrderInPlace(uint8_t *bytes, const BlockNo *src, std::size_t blocks, uint8_t *temp);

// Kind A or B from `in` to `out` (whole blocks; the rest copied unchanged); false when the kind
// does not apply, and then `out` is untouched.
bool TransformBlocks(InterleaveKind kind, const uint8_t *in, uint8_t *out, std::size_t size);

// CRC-32, byte sums and (when `sha1` is given) SHA-1 of the image, block by block, in one pass.
void BuildBlockIndex(SnesBlockIndex &index, const uint8_t *bytes, std::size_t size, uint32_t *sha1);
// Permutes the index as ApplyOrder permutes the image.
void ReorderBlockIndex(SnesBlockIndex &index, const BlockNo *src, std::size_t blocks);
// CRC-32 of the image re-arranged by `src` over its first `blocks` blocks, from the index.
uint32_t OrderCrc(const SnesBlockIndex &index, const BlockNo *src, std::size_t blocks);
// CRC-32 of the image as indexed.
uint32_t IndexCrc(const SnesBlockIndex &index);
// Sum of the first `count` bytes as indexed (`count` a multiple of 32 KB, or at least the size).
uint32_t IndexSumFirst(const SnesBlockIndex &index, std::size_t count);

// SHA-1 of a byte range as five big-endian words.
void Sha1Words(const uint8_t *bytes, std::size_t size, uint32_t out[5]);
// 32-bit sum of byte values.
uint32_t ByteSum(const uint8_t *bytes, std::size_t size);

} // namespace kest
