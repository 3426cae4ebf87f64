#pragma once

namespace kest {

// Clears the counters, then marks present what KestSNES.db (executable folder) lists, or,
// without a usable cache, what SNESHave.txt (start folder) lists.
void LoadPresentState();

// Writes KestSNES.db: "KEST", version 00 00 00 07, one big-endian CRC-32 per present entry
// in list order. Nothing with nodb (a message instead) or when nothing is present.
void SavePresentState();

// "\nStats: %d entries, ..." over the names of the active list.
void PrintListStatistics();

} // namespace kest
