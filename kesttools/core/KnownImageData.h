#pragma once
#include <cstdint>

// The compiled-in known-image list, generated from a DAT file at build time.
namespace kest::builtin {
extern const int kCount;
extern const char *const kNames[];
extern const uint32_t kCrcs[];
extern const uint32_t kSha1s[][5];
} // namespace kest::builtin
