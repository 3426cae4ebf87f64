#pragma once
// What the fuzz targets share: a scratch file for readers that take a path.
#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// Writes the input to `name` in a scratch folder of this process (removed at exit) and
// returns its path; the same path for the same name on every call.
std::string InputFile(const uint8_t *data, size_t size, const char *name);

// The scratch folder, with a trailing '/'.
const std::string &ScratchDir();

} // namespace fuzz
