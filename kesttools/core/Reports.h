#pragma once
#include <cstdint>
#include <string>

namespace kest {

// End of a rename, move, list or convert run, in this order.
void WriteMissingReport();
void WritePresentReport();

// The audit command: reports 1, 2 and 5 as selected.
void RunAuditReports();

// Scan runs: one record per image into "SNESScan.txt". The log is written under a
// temporary name for the run (a copy of the old log plus the new records) and replaces the
// old one whole at CloseScanLog.
void WriteScanRecord(uint32_t headerCrc, const std::string &name);
void CloseScanLog();

// changes...: one line per identified image into "SNESLog.txt", kept like the scan log
// until CloseChangeLog. `newName` is the name the file got (in list runs, the name it would
// get); it is logged as it is.
void WriteChangeEntry(const std::string &currentName, const std::string &newName);
void CloseChangeLog();

} // namespace kest
