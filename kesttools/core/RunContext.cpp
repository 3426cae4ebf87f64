#include "core/RunContext.h"

#include "core/Messages.h"

#include <climits>
#include <cstdlib>
#include <pwd.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kest {

std::string ExecutableFolder()
{
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return "./";
    std::string p(path, static_cast<std::size_t>(n));
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

namespace {
std::string HomeFolder()
{
    const char *home = std::getenv("HOME");
    if (home && *home)
        return home;
    if (const passwd *pw = getpwuid(getuid()))
        return pw->pw_dir ? pw->pw_dir : "";
    return "";
}
} // namespace

FILE *OpenReportFile(const std::string &stem, const char *mode)
{
    std::string name = stem;
    if (name.find(".txt") == std::string::npos)
        name += ".txt";
    std::string folder = StartFolder;
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    if (FILE *f = std::fopen((folder + name).c_str(), mode))
        return f;
    // the home folder stands in for the root of drive C
    std::string home = HomeFolder();
    if (home.empty())
        return nullptr;
    if (home.back() != '/')
        home += '/';
    std::string fallback = home + name;
    FILE *f = std::fopen(fallback.c_str(), mode);
    if (f)
        PrintMessage("Using default log: %s\n", fallback.c_str());
    return f;
}

bool IsReadOnlyMedia(const std::string &folder)
{
    struct statvfs vs;
    if (statvfs(folder.c_str(), &vs) == 0 && (vs.f_flag & ST_RDONLY))
        return true;
    struct statfs fs;
    if (statfs(folder.c_str(), &fs) == 0) {
        constexpr long kIso9660 = 0x9660;
        constexpr long kUdf = 0x15013346;
        if (static_cast<long>(fs.f_type) == kIso9660 || static_cast<long>(fs.f_type) == kUdf)
            return true;
    }
    return false;
}

} // namespace kest
