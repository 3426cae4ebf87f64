/*
 * Builds the inputs the archive reader tests use: self-removing scratch folders, seeded random
 * bytes, whole-file reads and writes, zlib CRC-32 and raw deflate, a shell call to 7zz, hand-laid
 * ZIP archives and gzip files. BuildZip writes each entry's local header and data in order while
 * collecting matching central-directory records in a second buffer. It then appends that directory
 * and the end record. Deflate and Crc32 feed it, and ZipEntry's overrides let any size, method,
 * version or CRC field be made false to build hostile archives.
 */
#include "ArchiveFixtures.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <stdexcept>
#include <unistd.h>
#include <zlib.h>

namespace kesttest {

TempDir::TempDir()
{
    // mkdtemp replaces the trailing XXXXXX in place, so the template is a mutable string and the
    // filled-in name becomes the folder's path.
    std::string templ = (std::filesystem::temp_directory_path() / "kesttest-XXXXXX").string();
    if (!mkdtemp(templ.data()))
        throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overload keeps a removal failure from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
}

Bytes RandomBytes(size_t n, uint32_t seed)
{
    // A fixed seed gives the same bytes on every run. Each byte is the low 8 bits of one generator
    // output.
    std::mt19937 gen(seed);
    Bytes b(n);
    for (auto &x : b)
        x = static_cast<uint8_t>(gen());
    return b;
}

Bytes ReadAll(const std::filesystem::path &file)
{
    // Opening at the end lets tellg give the file size. A file that cannot be opened yields empty
    // bytes, and the resize to gcount drops any bytes the read did not fill.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    Bytes data(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char *>(data.data()), static_cast<std::streamsize>(data.size()));
    data.resize(static_cast<std::size_t>(in.gcount()));
    return data;
}

void WriteAll(const std::filesystem::path &file, const Bytes &data)
{
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char *>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out)
        throw std::runtime_error("cannot write " + file.string());
}

uint32_t Crc32(const Bytes &data)
{
    // zlib's CRC-32 starting from 0, the value ZIP, gzip and 7z store for their members.
    return static_cast<uint32_t>(crc32(0, data.data(), static_cast<uInt>(data.size())));
}

int Run7zz(const std::filesystem::path &dir, const std::string &args)
{
    // Runs inside dir so that member names in the archive are relative to it. All output is
    // discarded, and a child that did not exit normally gives -1.
    const std::string cmd = "cd '" + dir.string() + "' && 7zz " + args + " >/dev/null 2>&1";
    const int rc = std::system(cmd.c_str());
    return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

Bytes Deflate(const Bytes &data)
{
    z_stream zs{};
    // Negative window bits select raw deflate, with no zlib header or trailer, which is the form
    // ZIP method 8 stores. Level 9, memory level 8.
    deflateInit2(&zs, 9, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is large enough for the whole stream in one Z_FINISH call. The buffer is then
    // cut to total_out.
    Bytes out(deflateBound(&zs, static_cast<uLong>(data.size())));
    zs.next_in = const_cast<Bytef *>(data.data());
    zs.avail_in = static_cast<uInt>(data.size());
    zs.next_out = out.data();
    zs.avail_out = static_cast<uInt>(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

namespace {
// Little-endian, as every ZIP header field is. Put32 writes the low half first.
void Put16(Bytes &b, uint32_t v)
{
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes &b, uint32_t v)
{
    Put16(b, v & 0xFFFF);
    Put16(b, v >> 16);
}
} // namespace

Bytes BuildZip(const std::vector<ZipEntry> &entries, const std::string &comment)
{
    Bytes out, central;
    for (const auto &e : entries) {
        const Bytes packed = e.deflate ? Deflate(e.data) : e.data;
        // The sentinel 0xFFFFFFFF means the real CRC of the unpacked data is used. Any other value
        // is written unchanged.
        const uint32_t crc = e.crc == 0xFFFFFFFFu ? Crc32(e.data) : e.crc;
        // Without an override the method follows the deflate flag, 8 or 0. An override such as 12
        // is written while the data stays as packed here.
        const uint32_t method = e.method >= 0 ? static_cast<uint32_t>(e.method) : (e.deflate ? 8 : 0);
        const uint32_t size = e.declaredSize >= 0 ? static_cast<uint32_t>(e.declaredSize)
                                                  : static_cast<uint32_t>(e.data.size());
        const uint32_t psize = e.declaredPacked >= 0 ? static_cast<uint32_t>(e.declaredPacked)
                                                     : static_cast<uint32_t>(packed.size());
        // The local header's offset is taken before writing it, for the last field of its central
        // record.
        const uint32_t offset = static_cast<uint32_t>(out.size());
        // Local header: signature, version needed, flags, method, time and date, CRC, packed size,
        // unpacked size, name length and extra length. That is 30 fixed bytes, followed by the
        // name and then the data.
        Put32(out, 0x04034b50);
        Put16(out, static_cast<uint32_t>(e.versionNeeded));
        Put16(out, 0);
        Put16(out, method);
        Put32(out, 0);
        Put32(out, crc);
        Put32(out, psize);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), packed.begin(), packed.end());

        // Central record: version made by 20, then the same fields as the local header. Comment
        // length, disk, internal and external attributes are zero, followed by the local header
        // offset and the name.
        Put32(central, 0x02014b50);
        Put16(central, 20);
        Put16(central, static_cast<uint32_t>(e.versionNeeded));
        Put16(central, 0);
        Put16(central, method);
        Put32(central, 0);
        Put32(central, crc);
        Put32(central, psize);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, 0);
        Put32(central, offset);
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    const uint32_t cdOffset = static_cast<uint32_t>(out.size());
    out.insert(out.end(), central.begin(), central.end());
    // End record: two disk numbers, the entry count twice, directory size, directory offset and
    // comment length. With no comment it is the final 22 bytes.
    Put32(out, 0x06054b50);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, cdOffset);
    Put16(out, static_cast<uint32_t>(comment.size()));
    out.insert(out.end(), comment.begin(), comment.end());
    return out;
}

void WriteGzip(const std::filesystem::path &file, const Bytes &data)
{
    // zlib writes the gzip header and a trailer holding the CRC-32 and the size of the data.
    gzFile gz = gzopen(file.c_str(), "wb");
    if (!gz)
        throw std::runtime_error("gzopen failed");
    gzwrite(gz, data.data(), static_cast<unsigned>(data.size()));
    gzclose(gz);
}

} // namespace kesttest
