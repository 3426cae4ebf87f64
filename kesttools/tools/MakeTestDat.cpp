// Writes the project's own DAT (clrmamepro format) for the synthetic images to standard output.
#include "core/KnownImageList.h"
#include "tools/SyntheticImages.h"

#include <cstdio>
#include <zlib.h>

int main()
{
    std::printf("clrmamepro (\n\tname \"KestSNES synthetic test images\"\n\tdescription \"Images made by "
                "kesttools/tools/SyntheticImages.h\"\n\tversion \"1\"\n)\n\n");
    for (const auto &sample : kest::synthetic::SyntheticImageSet()) {
        std::vector<uint8_t> img = kest::synthetic::MakeImage(sample);
        // ComputeChecksums leaves its results in kest::Current, read just below. Each game's name,
        // description and rom name all come from knownName, with ".sfc" added to the rom name.
        kest::ComputeChecksums(img.data(), img.size());
        const auto &c = kest::Current;
        // The five SHA-1 words are printed as 8-digit uppercase hex and joined into one
        // 40-character value.
        std::printf("game (\n\tname \"%s\"\n\tdescription \"%s\"\n\trom ( name \"%s.sfc\" size %zu crc %08X sha1 "
                    "%08X%08X%08X%08X%08X )\n)\n\n",
                    sample.knownName.c_str(), sample.knownName.c_str(), sample.knownName.c_str(), img.size(), c.crc,
                    c.sha1[0], c.sha1[1], c.sha1[2], c.sha1[3], c.sha1[4]);
    }
    return 0;
}
