#pragma once
#include <cstdint>
#include <string>

namespace kest {

// End of a rename, move, list or convert run, in this order.
void WriteMissingReport();
void WritePresentReport();

// The audit command: reports 1, 2 and 5 as selected.
void RunAuditReports();

// Scan runs: one record per image into "SNESScan.txt" (kept open for the run).
void WriteScanRecord(uint32_t headerCrc, const std::string &name);
void CloseScanLog();

// changes...: one line per identified image into "SNESLog.txt".
void WriteChangeEntry(const std::string &currentName, const std::string &newName);

} // namespace kest
