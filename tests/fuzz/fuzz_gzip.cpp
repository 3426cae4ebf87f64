// Hostile gzip files, read through a file as the scanner does.
#include <cstdint>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include "core/GzipReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const int fd = memfd_create("fuzz.gz", 0);
    if (fd < 0 || ftruncate(fd, 0) != 0 || pwrite(fd, data, size, 0) != static_cast<ssize_t>(size))
        return 0;
    const std::string path = "/proc/self/fd/" + std::to_string(fd);
    kest::GzipReader gz;
    if (gz.ReadTrailer(path) != kest::GzipReader::Probe::Gzip)
        return 0;
    // The scanner's limit, lowered so that a run stays fast.
    if (gz.StoredSize() > (4u << 20))
        return 0;
    std::vector<uint8_t> out(gz.StoredSize());
    gz.Read(path, out.data(), out.size());
    return 0;
}
