#pragma once
#include <atomic>
#include <cstdio>
#include <string>

namespace kest {

// Set by SIGINT/SIGTERM; the folder walk tests it before every entry.
extern std::atomic<bool> StopRequested;

// The single message sink: formats into a 2000-byte buffer, copies to "SNESMsgs.txt" when
// logmsgs is set, and writes to standard output unless quiet. A failed write ends the program
// with exit code 1.
void PrintMessage(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Writes "I/O error, Ending KestSNES [Error: %d]" to standard output and exits with code 1.
[[noreturn]] void IoErrorExit(int err);

// Prints the given lines and exits with code 2 (memory, duplicate names exhausted).
[[noreturn]] void FatalExit();

// Installs the SIGINT/SIGTERM handler that prints "Aborting after current file..." and sets
// StopRequested.
void InstallBreakHandler();

// Closes "SNESMsgs.txt" when it was opened (end of run).
void CloseMessageLog();

// Tests: when set, PrintMessage appends here instead of writing to standard output (the
// message log still gets its copy).
extern std::string *MessageCapture;

} // namespace kest
