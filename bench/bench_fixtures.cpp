// Writes synthetic images (and a DAT that lists them) for the scanner benchmarks.
// Usage: bench_fixtures <random|packable> <dir> <count> <seed> <dat-file or ->
// Sizes cycle through 0.5, 1, 2 and 4 MB (plus 1.5 and 3 MB for variety).
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "core/KnownImageList.h"

int main(int argc, char **argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: %s <random|packable> <dir> <count> <seed> <dat|->\n", argv[0]);
        return 2;
    }
    const std::string kind = argv[1], dir = argv[2], datPath = argv[5];
    const int count = std::atoi(argv[3]);
    std::mt19937_64 gen(std::strtoull(argv[4], nullptr, 10));
    static const size_t kSizes[] = {524288, 1048576, 1572864, 2097152, 3145728, 4194304};

    FILE *dat = nullptr;
    if (datPath != "-") {
        dat = std::fopen(datPath.c_str(), "w");
        if (!dat)
            return 1;
        std::fprintf(dat, "clrmamepro (\n\tname \"bench\"\n)\n\n");
    }
    std::vector<uint8_t> image;
    for (int i = 0; i < count; ++i) {
        image.resize(kSizes[static_cast<size_t>(i) % (sizeof kSizes / sizeof kSizes[0])]);
        for (size_t off = 0; off < image.size(); off += 8) {
            const uint64_t v = gen();
            for (int k = 0; k < 8; ++k)
                image[off + k] = static_cast<uint8_t>(v >> (8 * k));
        }
        if (kind == "packable") {
            // About half of the 4 KB blocks are a short repeated pattern, as in real images.
            for (size_t off = 0; off < image.size(); off += 4096)
                if (image[off] & 1)
                    for (size_t k = 0; k < 4096; ++k)
                        image[off + k] = static_cast<uint8_t>(image[off + 1] + (k % 16));
        }
        char name[64];
        std::snprintf(name, sizeof name, "image_%05d.smc", i);
        const std::string path = dir + "/" + name;
        FILE *out = std::fopen(path.c_str(), "wb");
        if (!out || std::fwrite(image.data(), 1, image.size(), out) != image.size() || std::fclose(out) != 0)
            return 1;
        if (dat) {
            const uint32_t crc = kest::ComputeChecksums(image.data(), image.size());
            std::fprintf(dat, "game (\n\tname \"Bench Image %05d (U)\"\n\trom ( name \"%s\" size %zu crc %08X sha1 ",
                         i, name, image.size(), crc);
            for (uint32_t w : kest::Current.sha1)
                std::fprintf(dat, "%08X", w);
            std::fprintf(dat, " )\n)\n\n");
        }
    }
    if (dat && std::fclose(dat) != 0)
        return 1;
    return 0;
}
