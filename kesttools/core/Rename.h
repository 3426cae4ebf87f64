#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace kest {

// Set when an in-place rename parked a file under a "{Kest}" name; the run then walks again.
extern bool SecondPassRequested;

// Identifies the image whose checksums are current (or whose CRC-32 `crc` came from an
// archive directory when not 0), counts it and, in rename and move runs, gives the file
// `name` its known name. True when the image was identified.
bool RenameStep(uint32_t crc, const std::string &name, std::size_t size);

// Clears the per-run state of the rename engine (folder-creation flag, second-pass request).
void ResetRenameState();

} // namespace kest
