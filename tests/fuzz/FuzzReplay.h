#pragma once
// The replay program's table of fuzz targets: name and entry, ended by a null name.
#include <cstddef>
#include <cstdint>

struct FuzzEntry {
    using Run = int (*)(const uint8_t *data, size_t size);
    const char *name;
    Run run;
};

extern const FuzzEntry kFuzzEntries[];
