#pragma once
// Super Nintendo images made from parameters for the analysis tests: internal headers at any
// base, copier headers, and block re-arrangements written out independently of the code
// under test.
#include "core/DatParser.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/RunOptions.h"
#include "snes/SnesImage.h"

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace snesfx {

using Bytes = std::vector<uint8_t>;

inline constexpr std::size_t kLo = 0x7FB0;
inline constexpr std::size_t kHi = 0xFFB0;
inline constexpr std::size_t kExHi = 0x40FFB0;
inline constexpr std::size_t kBlock = 0x8000;

// Pseudo-random filler, different per seed.
inline Bytes Noise(std::size_t size, uint32_t seed)
{
    Bytes b(size);
    uint64_t x = 0x9E3779B97F4A7C15ull * (seed + 1);
    // through a plain pointer: the unoptimised test build spent seconds in operator[] here
    uint8_t *out = b.data();
    for (uint8_t *end = out + size; out != end; ++out) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        *out = static_cast<uint8_t>(x >> 32);
    }
    return b;
}

inline Bytes Filled(std::size_t size, uint8_t value) { return Bytes(size, value); }

struct Header {
    std::string code = "01KEST";   // maker and game code, 6 characters
    std::string title = "KEST FIXTURE"; // written at 0x10, padded with blanks to 21; longer
                                        // titles run on into 0x24 and 0x25
    uint8_t mapMode = 0x20;
    uint8_t cartType = 0x00;
    uint8_t romSize = 0x0A;
    uint8_t sramSize = 0x00;
    uint8_t country = 0x01;
    uint8_t licensee = 0x33;
    uint8_t version = 0x00;
    uint16_t reset = 0x8000;
    uint16_t checksum = 0x1234;
    uint16_t complement = 0xEDCB;
};

inline void Put(Bytes &img, std::size_t off, uint8_t v)
{
    if (off < img.size())
        img[off] = v;
}

// Writes the header fields at `base`; a title longer than 21 characters overwrites the last
// title byte and the map mode, as in the images such titles come from.
inline void WriteHeader(Bytes &img, std::size_t base, const Header &h)
{
    for (std::size_t i = 0; i < 6; ++i)
        Put(img, base + i, i < h.code.size() ? uint8_t(h.code[i]) : ' ');
    for (std::size_t i = 0; i < 21; ++i)
        Put(img, base + 0x10 + i, i < h.title.size() ? uint8_t(h.title[i]) : ' ');
    Put(img, base + 0x25, h.mapMode);
    for (std::size_t i = 21; i < h.title.size(); ++i)
        Put(img, base + 0x10 + i, uint8_t(h.title[i]));
    Put(img, base + 0x26, h.cartType);
    Put(img, base + 0x27, h.romSize);
    Put(img, base + 0x28, h.sramSize);
    Put(img, base + 0x29, h.country);
    Put(img, base + 0x2A, h.licensee);
    Put(img, base + 0x2B, h.version);
    Put(img, base + 0x2C, uint8_t(h.complement));
    Put(img, base + 0x2D, uint8_t(h.complement >> 8));
    Put(img, base + 0x2E, uint8_t(h.checksum));
    Put(img, base + 0x2F, uint8_t(h.checksum >> 8));
    Put(img, base + 0x4C, uint8_t(h.reset));
    Put(img, base + 0x4D, uint8_t(h.reset >> 8));
}

inline Bytes MakeImage(std::size_t size, std::size_t base, const Header &h, uint32_t seed = 1)
{
    Bytes img = Noise(size, seed);
    WriteHeader(img, base, h);
    return img;
}

inline Header HiRomHeader()
{
    Header h;
    h.mapMode = 0x21;
    h.title = "KEST HIROM FIXTURE";
    return h;
}

// Satellite-broadcast header fields at `base` (title bytes without 0xFF, byte 0x24 zero).
inline void WriteSatelliteHeader(Bytes &img, std::size_t base, const char *title = "KEST SATELLITE")
{
    for (std::size_t i = 0; i < 0x50; ++i)
        Put(img, base + i, 0x00);
    Put(img, base + 0x20, 0x01);
    Put(img, base + 0x25, 0x20);
    Put(img, base + 0x2A, 0x33);
    Put(img, base + 0x4C, 0x00);
    Put(img, base + 0x4D, 0x80);
    for (std::size_t i = 0; i < 20 && title[i]; ++i)
        Put(img, base + 0x10 + i, uint8_t(title[i]));
}

inline Bytes WithCopierHeader(const Bytes &plain, std::size_t length = 512)
{
    Bytes out(length, 0x00);
    if (length >= 2) {
        out[0] = uint8_t(plain.size() / 8192);
        out[8] = 0xAA;
        out[9] = 0xBB;
    }
    out.insert(out.end(), plain.begin(), plain.end());
    return out;
}

// Moves source block k to destination block dest(k); bytes after the last whole block stay.
inline Bytes Scatter(const Bytes &in, std::size_t blocks, const std::function<std::size_t(std::size_t)> &dest)
{
    Bytes out = in;
    for (std::size_t k = 0; k < blocks; ++k)
        std::memcpy(out.data() + dest(k) * kBlock, in.data() + k * kBlock, kBlock);
    return out;
}

// The inverse of Scatter: output block k is input block dest(k).
inline Bytes Gather(const Bytes &in, std::size_t blocks, const std::function<std::size_t(std::size_t)> &dest)
{
    Bytes out = in;
    for (std::size_t k = 0; k < blocks; ++k)
        std::memcpy(out.data() + k * kBlock, in.data() + dest(k) * kBlock, kBlock);
    return out;
}

// Kind A as written: output block i is input 2i+1, output n/2+i is input 2i.
inline Bytes KindA(const Bytes &in)
{
    const std::size_t n = in.size() / kBlock, half = n / 2;
    Bytes out = in;
    for (std::size_t i = 0; i < half; ++i) {
        std::memcpy(out.data() + i * kBlock, in.data() + (2 * i + 1) * kBlock, kBlock);
        std::memcpy(out.data() + (half + i) * kBlock, in.data() + 2 * i * kBlock, kBlock);
    }
    return out;
}

// Kind B as written: output block 2i is input n/2+i, output 2i+1 is input i.
inline Bytes KindB(const Bytes &in)
{
    const std::size_t n = in.size() / kBlock, half = n / 2;
    Bytes out = in;
    for (std::size_t i = 0; i < half; ++i) {
        std::memcpy(out.data() + 2 * i * kBlock, in.data() + (half + i) * kBlock, kBlock);
        std::memcpy(out.data() + (2 * i + 1) * kBlock, in.data() + i * kBlock, kBlock);
    }
    return out;
}

inline uint16_t Sum16(const uint8_t *p, std::size_t n)
{
    uint32_t s = 0;
    for (std::size_t i = 0; i < n; ++i)
        s += p[i];
    return uint16_t(s);
}

// Puts a list of known images (name and plain bytes) in place of the compiled-in list and
// restores the compiled-in list and the options afterwards.
class KnownScope {
public:
    explicit KnownScope(const std::vector<std::pair<std::string, const Bytes *>> &images)
        : saved_(kest::Options)
    {
        std::vector<kest::DatEntry> entries;
        for (const auto &[name, bytes] : images) {
            kest::DatEntry e;
            e.name = name;
            kest::ComputeChecksums(bytes->data(), bytes->size());
            e.crc = kest::Current.crc;
            std::memcpy(e.sha1, kest::Current.sha1, sizeof e.sha1);
            entries.push_back(e);
        }
        std::vector<std::string> warnings;
        kest::KnownList.SetOwned(kest::OrderKnownImages(entries, warnings));
        kest::Current = {};
    }
    ~KnownScope()
    {
        kest::UseBuiltinList();
        kest::Options = saved_;
        kest::Current = {};
    }
    KnownScope(const KnownScope &) = delete;
    KnownScope &operator=(const KnownScope &) = delete;

private:
    kest::RunOptions saved_;
};

// Collects what PrintMessage writes while alive.
class CaptureMessages {
public:
    CaptureMessages() { kest::MessageCapture = &text; }
    ~CaptureMessages() { kest::MessageCapture = nullptr; }
    std::string text;
};

// Runs the normalisation as the scanner does: a fresh record, the bytes in a buffer with room.
struct Normalised {
    Bytes bytes;
    std::size_t size = 0;
    bool valid = false;
};

inline Normalised Normalise(kest::SnesImageInfo &info, const Bytes &image, const char *name = "fixture.smc")
{
    Normalised r;
    r.bytes = image;
    r.size = image.size();
    Bytes work(image.size() + kBlock);
    info.Clear(name, image.size(), 0);
    r.valid = kest::NormaliseImage(info, r.bytes.data(), r.size, work.data(), work.size());
    r.bytes.resize(r.size);
    return r;
}

} // namespace snesfx
