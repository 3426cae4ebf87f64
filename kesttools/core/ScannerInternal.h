#pragma once
// Shared by the scanner's translation units only.
#include <cstddef>
#include <cstdint>
#include <string>

namespace kest {

// Rename runs proper: list sets the rename command too, but it renames nothing.
bool IsRenameRun();
// list and scan runs unpack every image member at once.
bool IsListOrScanRun();

// Grows the image buffer, printing the out-of-memory and too-large messages on failure.
bool GrowImageBuffer(std::size_t size, const std::string &nameForMessage);

bool EndsWithNoCase(const std::string &name, const char *ending);
bool IsImageName(const std::string &name);
bool IsNestedArchiveName(const std::string &name);

void ReadZipArchive(const std::string &name);
void ReadSevenZipArchive(const std::string &name);
void ReadGzipFile(const std::string &name);

// The armed state of the compression check.
extern bool CompressionCheckArmed;

} // namespace kest
