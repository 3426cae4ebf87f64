/*
 * Finds the program's own folder and a home-folder fallback, checks for read-only media, and
 * writes report files so that they replace the old ones whole. ReplacementFile::Begin creates a
 * uniquely named temporary file beside the final name, optionally starting it as a copy of the old
 * file. Writers then use File(), and Commit flushes, syncs and renames the temporary file over the
 * final name; Abandon or the destructor removes it instead. BeginReportFile and OpenReportFile try
 * StartFolder first and the home folder second. RemoveStaleTemps clears temporary files left by
 * processes that no longer exist.
 */
#include "core/RunContext.h"

#include "core/Constants.h"
#include "core/Messages.h"

#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace kest {

// The launcher folder is used only when its program link and /proc/self/exe resolve to the same
// device and inode. Otherwise the folder is cut from readlink's result, which has no terminating
// null and so is copied by length. For example, "/opt/k/bin/tool" gives "/opt/k/bin/".
std::string ExecutableFolder()
{
    // An installed copy runs from a per-user program folder whose executables are links into the
    // read-only installation; the configuration and the cache belong beside the link. Vantorel's
    // launcher names that folder in VANTOREL_DIR; it counts only when its link there is this program.
    if (const char *home = std::getenv("VANTOREL_DIR"); home && *home == '/') {
        const std::string folder = std::string(home) + "/UTILS/KestTools/" + kProductName + "/";
        struct stat linked {}, self {};
        if (::stat((folder + kProductName).c_str(), &linked) == 0 && ::stat("/proc/self/exe", &self) == 0
            && linked.st_dev == self.st_dev && linked.st_ino == self.st_ino)
            return folder;
    }
    char path[PATH_MAX + 1];
    ssize_t n = readlink("/proc/self/exe", path, PATH_MAX);
    if (n <= 0)
        return "./";
    std::string p(path, static_cast<std::size_t>(n));
    std::size_t slash = p.rfind('/');
    return slash == std::string::npos ? "./" : p.substr(0, slash + 1);
}

namespace {
// HOME when it is set and non-empty, otherwise the password entry. An empty result means callers
// have no fallback folder.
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

namespace {

// Any ".txt" inside the stem suppresses the suffix: "SNESMiss" becomes "SNESMiss.txt", while
// "a.txt.bak" stays as it is.
std::string ReportName(const std::string &stem)
{
    return stem.find(".txt") == std::string::npos ? stem + ".txt" : stem;
}

std::string WithSlash(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

// Copies the current file into `out`; a missing file or a link gives an empty start.
bool CopyCurrent(const std::string &path, FILE *out)
{
    // O_NOFOLLOW makes a link at the final path fail with ELOOP. That case is treated like a
    // missing file, so the copy starts empty and the later rename replaces the link itself.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ELOOP;
    char buf[65536];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        if (std::fwrite(buf, 1, static_cast<size_t>(n), out) != static_cast<size_t>(n)) {
            ok = false;
            break;
        }
    }
    // errno is kept across close so that Begin can report the read or write error to its caller.
    const int saved = errno;
    ::close(fd);
    errno = saved;
    return ok;
}

// Temporary names carry the writer's process id: "<name>.kest<pid>-XXXXXX".
std::string TempPrefix(const std::string &finalPath) { return finalPath + ".kest"; }

// Removes the temporary files of runs that ended without finishing them (killed, power
// lost); those of a run still going are left alone.
void RemoveStaleTemps(const std::string &finalPath)
{
    const std::size_t slash = finalPath.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : finalPath.substr(0, slash + 1);
    // For "/r/SNESScan.txt", the folder is "/r/" and the prefix is "SNESScan.txt.kest".
    const std::string prefix = TempPrefix(finalPath.substr(slash == std::string::npos ? 0 : slash + 1));
    DIR *dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    while (const dirent *e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::size_t dash = name.find('-', prefix.size());
        // Accepts only prefix, at least one digit, '-', then exactly six characters (the XXXXXX
        // part). For example, "SNESScan.txt.kest4121-a1B2c3" passes.
        if (dash == std::string::npos || dash == prefix.size() || name.size() != dash + 7 ||
            name.find_first_not_of("0123456789", prefix.size()) != dash)
            continue;
        const long pid = std::strtol(name.c_str() + prefix.size(), nullptr, 10);
        // Signal 0 only tests whether the process exists. Only ESRCH counts as gone, so EPERM
        // (another user's live process) keeps the file; files of this process are never touched.
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH)
            ::unlink((folder + name).c_str());
    }
    ::closedir(dir);
}

} // namespace

bool ReplacementFile::Begin(const std::string &finalPath, bool append)
{
    // Reusing an object first drops any earlier temporary file that was never committed.
    Abandon();
    RemoveStaleTemps(finalPath);
    // The temporary file is made in the same folder so the rename in Commit stays on one file
    // system.
    std::string temp = TempPrefix(finalPath) + std::to_string(::getpid()) + "-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    // mkostemp makes 0600; a report gets the mode a newly created file would get
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    FILE *f = ::fdopen(fd, "w");
    if (!f) {
        const int saved = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    if (append && !CopyCurrent(finalPath, f)) {
        const int saved = errno;
        std::fclose(f);
        ::unlink(temp.c_str());
        errno = saved;
        return false;
    }
    file_ = f;
    path_ = finalPath;
    temp_ = temp;
    return true;
}

// The first error among ferror, flush, fsync, fclose and rename is kept. fclose runs even after an
// earlier error, and fsync before rename puts the data on disk before the new name points at it.
bool ReplacementFile::Commit()
{
    if (!file_)
        return false;
    int err = 0;
    if (std::ferror(file_) != 0)
        err = errno ? errno : EIO;
    if (!err && std::fflush(file_) != 0)
        err = errno;
    if (!err && ::fsync(::fileno(file_)) != 0)
        err = errno;
    if (std::fclose(file_) != 0 && !err)
        err = errno;
    // Cleared before the rename so that a later Abandon or the destructor does not close the
    // stream twice.
    file_ = nullptr;
    if (!err && std::rename(temp_.c_str(), path_.c_str()) != 0)
        err = errno;
    if (err) {
        ::unlink(temp_.c_str());
        temp_.clear();
        PrintMessage("Cannot write %s [Error %d]\n", path_.c_str(), err);
        return false;
    }
    temp_.clear();
    return true;
}

// Both members are cleared, so a second call does nothing.
void ReplacementFile::Abandon()
{
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}

bool BeginReportFile(ReplacementFile &file, const std::string &stem, bool append)
{
    const std::string name = ReportName(stem);
    if (file.Begin(WithSlash(StartFolder) + name, append))
        return true;
    // the home folder stands in for the root of drive C
    const std::string home = HomeFolder();
    if (home.empty())
        return false;
    const std::string fallback = WithSlash(home) + name;
    if (!file.Begin(fallback, append))
        return false;
    PrintMessage("Using default log: %s\n", fallback.c_str());
    return true;
}

// Unlike BeginReportFile, this opens the final name directly with the caller's mode, and the
// message is printed only when the fallback succeeded.
FILE *OpenReportFile(const std::string &stem, const char *mode)
{
    const std::string name = ReportName(stem);
    if (FILE *f = std::fopen((WithSlash(StartFolder) + name).c_str(), mode))
        return f;
    std::string home = HomeFolder();
    if (home.empty())
        return nullptr;
    std::string fallback = WithSlash(home) + name;
    FILE *f = std::fopen(fallback.c_str(), mode);
    if (f)
        PrintMessage("Using default log: %s\n", fallback.c_str());
    return f;
}

// Two checks: the read-only mount flag, then the file-system type. A failing statvfs or statfs
// counts as writable.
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
