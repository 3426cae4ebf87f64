// Cost of the SNES normalisation and the alternate-layout search for images the list does not
// know, against the floor every identification pays: one CRC-32 + SHA-1 pass over the image
// (ComputeChecksums). Also measures the search done the plain way (every arrangement built and
// hashed) to show what the block-CRC shortcut saves. All three run in the same process on the
// same images.
// Usage: snes_normalise [dat-file]   (without one, a generated 21344-entry list)
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/RunOptions.h"
#include "snes/SnesBlocks.h"
#include "snes/SnesImage.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

std::vector<uint8_t> RandomImage(std::size_t size, std::mt19937 &rng)
{
    std::vector<uint8_t> b(size);
    for (std::size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t v = rng();
        std::memcpy(b.data() + i, &v, 4);
    }
    return b;
}

// The search as first described: every arrangement built in the work buffer and hashed.
int PlainAlternateSearch(uint8_t *bytes, std::size_t size, uint8_t *work)
{
    if (size == 0 || size % 65536)
        return -1;
    static kest::BlockNo base[kest::kSnesMaxBlocks], entry[kest::kSnesMaxBlocks], order[kest::kSnesMaxBlocks];
    const std::size_t n = size / kest::kSnesBlock;
    for (std::size_t j = 0; j < n; ++j)
        base[j] = kest::BlockNo(j);
    for (int pass = 0; pass <= 2; ++pass) {
        if (pass == 1 && !kest::KindOrder(kest::InterleaveKind::A, size, base))
            break;
        if (pass == 2 && !kest::KindOrder(kest::InterleaveKind::B, size, base))
            break;
        for (int e = 1; e <= kest::kConverterEntries; ++e) {
            if (!kest::ConverterOrder(e, size, entry))
                continue;
            for (std::size_t j = 0; j < n; ++j)
                order[j] = base[entry[j]];
            kest::ApplyOrder(bytes, work, size, order, n);
            kest::ComputeChecksums(work, size);
            if (kest::KnownList.FindSha1(kest::Current.sha1) >= 0)
                return e;
        }
    }
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    std::mt19937 rng(20261214);
    if (argc > 1) {
        std::string error;
        if (!kest::UseDatFileList(argv[1], error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
    } else {
        std::vector<kest::DatEntry> list(21344);
        for (std::size_t i = 0; i < list.size(); ++i) {
            list[i].name = "Generated " + std::to_string(i);
            list[i].crc = rng();
            for (auto &w : list[i].sha1)
                w = rng();
        }
        std::vector<std::string> warnings;
        kest::KnownList.SetOwned(kest::OrderKnownImages(list, warnings));
    }
    std::printf("list: %d entries\n", kest::KnownList.size());

    // 0.5 to 4 MB, plain and with a copier header; nothing the list knows
    std::vector<std::vector<uint8_t>> images;
    for (std::size_t size : {0x80000u, 0x100000u, 0x200000u, 0x300000u, 0x400000u})
        for (std::size_t header : {0u, 512u})
            images.push_back(RandomImage(size + header, rng));
    std::size_t setBytes = 0;
    for (auto &img : images)
        setBytes += img.size();

    const std::size_t cap = 0x4020000;
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[cap]), work(new uint8_t[cap]);
    auto info = std::make_unique<kest::SnesImageInfo>();
    long sink = 0;

    auto measure = [&](const char *what, auto &&perImage) {
        std::size_t bytes = 0;
        double elapsed = 0;
        auto t0 = Clock::now();
        do {
            for (auto &img : images) {
                std::memcpy(buffer.get(), img.data(), img.size());
                bytes += img.size();
                perImage(img.size());
            }
            elapsed = Seconds(t0);
        } while (elapsed < 2.0);
        // the copy into the buffer is the same in every measurement; leave it in (it stands for
        // the read the scanner does)
        const double rate = double(bytes) / elapsed / 1e6;
        std::printf("%-44s %8.1f MB/s\n", what, rate);
        return rate;
    };

    const double floorRate = measure("floor: copy + CRC-32 + SHA-1 (one pass)", [&](std::size_t size) {
        sink += kest::ComputeChecksums(buffer.get(), size);
    });
    const double ours = measure("normalise + lookup + alternate layouts", [&](std::size_t size) {
        std::size_t s = size;
        info->Clear("bench.smc", s, 0);
        kest::NormaliseImage(*info, buffer.get(), s, work.get(), cap);
        if (kest::FindKnownImage() < 0)
            sink += kest::TryAlternateLayouts(*info, buffer.get(), s, work.get(), cap);
    });
    const double plain = measure("same, every arrangement built and hashed", [&](std::size_t size) {
        std::size_t s = size;
        info->Clear("bench.smc", s, 0);
        kest::NormaliseImage(*info, buffer.get(), s, work.get(), cap);
        if (kest::FindKnownImage() < 0)
            sink += PlainAlternateSearch(buffer.get(), s, work.get());
    });
    std::printf("image set: %zu images, %.1f MB\n", images.size(), setBytes / 1e6);
    std::printf("ratio floor/ours: %.2f (1.00 = no cost beyond one checksum pass)\n", floorRate / ours);
    std::printf("speed-up over building every arrangement: %.1fx\n", ours / plain);
    return sink == 42 ? 1 : 0;
}
