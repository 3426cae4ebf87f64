#pragma once
// Runs the KestSNES executable as a child process and captures what it writes.
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrun {

struct RunResult {
    int exitCode = -1;
    std::string out; // standard output
    std::string err; // standard error
};

inline std::string ReadAll(const std::filesystem::path &p)
{
    // one read of the whole file: a byte-wise iterator is slow in the unoptimised test build
    std::ifstream in(p, std::ios::binary | std::ios::ate);
    if (!in)
        return {};
    std::string text(static_cast<std::size_t>(in.tellg()), '\0');
    in.seekg(0);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
}

inline void WriteAll(const std::filesystem::path &p, const std::string &text)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// A fresh folder under the system temp folder, removed with the object.
struct TempDir {
    std::filesystem::path path;
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "kestrun-XXXXXX").string();
        path = mkdtemp(tmpl.data());
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path, ec);
    }
    std::filesystem::path operator/(const std::string &n) const { return path / n; }
};

// A copy of the executable in its own folder, so each test chooses the KestInfo.cfg and
// KestSNES.db beside it.
struct KestInstall {
    TempDir dir;
    std::filesystem::path exe;
    explicit KestInstall(const std::string &config)
    {
        exe = dir / "KestSNES";
        // KEST_TEST_BIN runs the same tests against another build (an older one, say)
        const char *other = std::getenv("KEST_TEST_BIN");
        std::filesystem::copy_file(other && *other ? other : KEST_BIN, exe);
        if (!config.empty())
            WriteAll(dir / "KestInfo.cfg", config);
    }
};

// Runs `exe args...` in `cwd` with `input` on standard input. Output goes through files, so
// a child that writes much cannot block. `stdoutPath` replaces the captured standard output;
// `inChild` runs in the child just before the program starts (limits, say).
inline RunResult RunKest(const std::filesystem::path &exe, const std::vector<std::string> &args,
                         const std::filesystem::path &cwd, const std::string &input = "\n\n",
                         const std::vector<std::string> &env = {}, const char *stdoutPath = nullptr,
                         const std::function<void()> &inChild = {})
{
    TempDir io;
    WriteAll(io / "in", input);
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(cwd.c_str()) != 0)
            _exit(127);
        FILE *in = freopen((io / "in").c_str(), "r", stdin);
        FILE *out = freopen(stdoutPath ? stdoutPath : (io / "out").c_str(), "w", stdout);
        FILE *err = freopen((io / "err").c_str(), "w", stderr);
        if (!in || !out || !err)
            _exit(127);
        for (const std::string &e : env)
            putenv(const_cast<char *>(e.c_str()));
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (inChild)
            inChild();
        std::vector<char *> argv;
        std::string exeStr = exe.string();
        argv.push_back(exeStr.data());
        std::vector<std::string> copy = args;
        for (std::string &a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(exeStr.c_str(), argv.data());
        _exit(127);
    }
    RunResult r;
    int status = 0;
    waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadAll(io / "out");
    r.err = ReadAll(io / "err");
    return r;
}

} // namespace kestrun
