// Runs the fuzz target named first over every file of the folders given after it (seeds and
// regression inputs), in name order, as an ordinary test: a crash or sanitizer report fails it.
// A folder that does not exist is skipped; no input at all is a failure, so a moved folder does
// not pass quietly, and neither does an unknown target name.
#include "FuzzReplay.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <vector>

int main(int argc, char **argv)
{
    namespace fs = std::filesystem;
    FuzzEntry::Run target = nullptr;
    for (const FuzzEntry *e = kFuzzEntries; argc > 1 && e->name; ++e)
        if (std::string_view(e->name) == argv[1])
            target = e->run;
    if (!target) {
        std::fprintf(stderr, "usage: %s <target> <folder>...: no fuzz target named \"%s\" here\n", argv[0],
                     argc > 1 ? argv[1] : "");
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 2; i < argc; ++i) {
        std::error_code ec;
        if (!fs::is_directory(argv[i], ec))
            continue;
        for (const auto &entry : fs::directory_iterator(argv[i]))
            if (entry.is_regular_file())
                files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path &file : files) {
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!in.good() && !in.eof()) {
            std::fprintf(stderr, "cannot read %s\n", file.c_str());
            return 1;
        }
        std::printf("%s\n", file.c_str());
        std::fflush(stdout);
        // A copy of exactly the file's size, so that a read past its end is caught.
        std::vector<uint8_t> exact(bytes);
        target(exact.empty() ? nullptr : exact.data(), exact.size());
    }
    std::printf("%zu inputs\n", files.size());
    return files.empty() ? 1 : 0;
}
