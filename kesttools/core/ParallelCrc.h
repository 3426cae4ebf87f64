#pragma once
// CRC-32 on a second thread while the caller hashes the same bytes with SHA-1.
#include <cstddef>
#include <cstdint>

namespace kest {

// Threads the checksum pass and the walk may use: 1 when KEST_THREADS=1 is set or the
// machine has one core, otherwise 2.
int WorkThreads();

// Starts the CRC-32 of `bytes` on the helper thread; false (nothing started) when there is
// no helper, so the caller computes it itself. The bytes must stay put until WaitCrc.
bool StartCrc(const unsigned char *bytes, std::size_t length);
// The CRC-32 of the bytes given to the StartCrc that returned true.
uint32_t WaitCrc();

} // namespace kest
