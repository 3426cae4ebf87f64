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

// The list entry of the image just read, or -1: by the archive's CRC-32 when `crc` is not 0,
// otherwise by the current checksums and then the alternate SNES layouts.
int IdentifyImage(uint32_t crc, std::size_t size);

// Name part of a target: the Joliet, Dreamcast and XBOX length rules, then the separator.
std::string FormatTargetName(const std::string &knownName);
// The separator rule alone: spaces replaced by the separator character, or removed.
std::string ApplySeparator(std::string name);

// Moves without ever replacing a file: 0, or the errno of the failure (EEXIST when the
// target is taken). Across file systems the copy is verified before the source goes.
int MoveNoReplace(const std::string &from, const std::string &to);

// Moves `current` to `target`, counting up the last two characters of the target while the
// name is taken; exit code 2 when they are exhausted. Returns the errno of another failure
// (0 on success) and the name used in `target`.
int MoveToDuplicates(std::string &target, const std::string &current);

} // namespace kest
