#include "FuzzSupport.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fuzz {

const std::string &ScratchDir()
{
    static const std::string dir = [] {
        // memory-backed when there is one: the settings writer syncs every file it writes
        std::error_code ec;
        const std::filesystem::path base =
            std::filesystem::is_directory("/dev/shm", ec) ? "/dev/shm" : std::filesystem::temp_directory_path();
        std::string pattern = (base / "kest-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data())) {
            std::perror("mkdtemp");
            std::abort();
        }
        static const std::string made = pattern;
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(made, ec);
        });
        return pattern + "/";
    }();
    return dir;
}

std::string InputFile(const uint8_t *data, size_t size, const char *name)
{
    const std::string path = ScratchDir() + name;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f || (size && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
        // A scratch file that cannot be written is a broken harness, not a finding.
        std::perror(path.c_str());
        std::abort();
    }
    return path;
}

} // namespace fuzz
