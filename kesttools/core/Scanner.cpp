// The folder walk, the dispatch by file ending and the plain-file reader.
#include "core/Scanner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <future>
#include <strings.h>
#include <system_error>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/ByteSource.h"
#include "core/Config.h"
#include "core/Constants.h"
#include "core/ImageBuffer.h"
#include "core/Messages.h"
#include "core/ParallelCrc.h"
#include "core/RunOptions.h"
#include "core/ScannerInternal.h"

namespace kest {

bool InsideArchive = false;
std::string ArchiveExtension;
bool CompressionCheckArmed = false;

namespace {

const char *const kNestedArchiveExtensions = ".zip.rar.7z.gz.lha.lz.lzh.arc.bz2.lzma.lzx.pak.tar.zoo.sit.arj.sfx.z.ace";
constexpr size_t kMaxExtensionLength = 32;

bool HasMarkerFile()
{
    struct stat st {};
    return ::stat("_noscan.Kest", &st) == 0 || ::stat((std::string("_noscan.") + kProductName).c_str(), &st) == 0;
}

std::string LowerExtension(const std::string &name)
{
    const size_t dot = name.rfind('.');
    if (dot == std::string::npos || name.size() - dot >= kMaxExtensionLength)
        return "";
    std::string ext = name.substr(dot);
    for (auto &c : ext)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return ext;
}

// `preRead`: the whole file is already in the image buffer (read ahead).
void ReadPlainFile(const std::string &name, uint64_t size, bool preRead = false)
{
    if (!Config.allExtensions && !ExtensionListMatches(Config.extList, name))
        return;
    ArchiveExtension = LowerExtension(name);
    if (size < kMinImageSize || size > kMaxImageSize) {
        // Not an image whatever it holds; the pipeline only reports the size.
        ProcessImage(static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX)), name, 0);
        return;
    }
    if (!preRead) {
        if (!GrowImageBuffer(static_cast<size_t>(size), name))
            return;
        FileSource file;
        if (!file.Open(name)) {
            PrintMessage("Cannot open %s [Error %d]\n", name.c_str(), errno);
            return;
        }
        ImageBuffer &buf = TheImageBuffer();
        buf.FillStart();
        // A file that shrank since the folder was read is not passed on half read.
        if (file.Size() < size || !file.ReadAt(0, buf.Data(), static_cast<size_t>(size))) {
            PrintMessage("Error reading %s ... skipping\n", name.c_str());
            return;
        }
        file.Close();
    }
    if (Config.delay > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(Config.delay));
    ProcessImage(static_cast<size_t>(size), name, 0);
}

// Reads the next plain image of the walk on a second thread into a spare buffer while the
// current one is worked on (two image buffers in flight at most). The walk takes the bytes
// over only when the file is still the one that was read: same file, size and change times;
// otherwise it reads the file itself, with the messages of a one-thread run.
class ReadAhead {
public:
    ~ReadAhead() { Drop(); }

    // Starts reading `path` when a plain-file reader would take it in whole.
    void Start(std::size_t index, const std::string &path)
    {
        Drop();
        if (EndsWithNoCase(path, ".zip") || EndsWithNoCase(path, ".gz") || EndsWithNoCase(path, ".7z") ||
            !IsImageName(path))
            return;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return;
        struct stat st {};
        // small images are read faster than a thread is started
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kFrom) ||
            st.st_size > static_cast<off_t>(kMaxImageSize)) {
            ::close(fd);
            return;
        }
        try {
            result_ = std::async(std::launch::async, [fd, size = static_cast<std::size_t>(st.st_size)] {
                const bool ok = ReadWhole(Spare(), fd, size);
                ::close(fd);
                return ok;
            });
        } catch (const std::system_error &) {
            ::close(fd); // no thread to be had: the walk reads the file itself
            return;
        }
        index_ = index;
        stat_ = st;
    }

    // True when the file of entry `index`, now as `st` says, was read ahead unchanged; its
    // bytes are then in the image buffer.
    bool Take(std::size_t index, const struct stat &st)
    {
        if (!result_.valid())
            return false;
        const bool ok = result_.get();
        if (!ok || index != index_ || st.st_dev != stat_.st_dev || st.st_ino != stat_.st_ino ||
            st.st_size != stat_.st_size || st.st_mtim.tv_sec != stat_.st_mtim.tv_sec ||
            st.st_mtim.tv_nsec != stat_.st_mtim.tv_nsec || st.st_ctim.tv_sec != stat_.st_ctim.tv_sec ||
            st.st_ctim.tv_nsec != stat_.st_ctim.tv_nsec)
            return false;
        TheImageBuffer().Swap(Spare());
        return true;
    }

    // Waits for a read in flight and forgets it.
    void Drop()
    {
        if (result_.valid())
            result_.get();
    }

private:
    static constexpr std::size_t kFrom = 256 * 1024;

    static ImageBuffer &Spare()
    {
        static ImageBuffer spare;
        return spare;
    }

    static bool ReadWhole(ImageBuffer &buf, int fd, std::size_t size)
    {
        if (!buf.Grow(size))
            return false;
        buf.FillStart();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, buf.Data() + done, size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    std::future<bool> result_;
    std::size_t index_ = 0;
    struct stat stat_ {};
};

} // namespace

bool IsRenameRun() { return Options.renameCmd && !Options.listCmd; }
bool IsListOrScanRun() { return Options.listCmd || Options.scanCmd; }

bool EndsWithNoCase(const std::string &name, const char *ending)
{
    const size_t n = std::strlen(ending);
    return name.size() >= n && strcasecmp(name.c_str() + name.size() - n, ending) == 0;
}

bool IsImageName(const std::string &name)
{
    return Config.allExtensions || ExtensionListMatches(Config.extList, name);
}

bool IsNestedArchiveName(const std::string &name) { return ExtensionListMatches(kNestedArchiveExtensions, name); }

bool GrowImageBuffer(size_t size, const std::string &nameForMessage)
{
    if (TheImageBuffer().Grow(size))
        return true;
    PrintMessage("Oops. No memory! (Needed %lu bytes) Skipping File...\n", static_cast<unsigned long>(size));
    PrintMessage("[File Too Large: %s]\n", nameForMessage.c_str());
    return false;
}

bool ObtainImageBuffers()
{
    const bool image = TheImageBuffer().Grow(ImageBuffer::kStartSize);
    const bool work = TheWorkBuffer().Grow(ImageBuffer::kStartSize);
    return image && work;
}

void ReleaseImageBuffers()
{
    TheImageBuffer().Release();
    TheWorkBuffer().Release();
}

void DispatchFile(const std::string &name, uint64_t size)
{
    InsideArchive = false;
    if (EndsWithNoCase(name, ".zip"))
        ReadZipArchive(name);
    else if (EndsWithNoCase(name, ".gz"))
        ReadGzipFile(name);
    else if (EndsWithNoCase(name, ".7z"))
        ReadSevenZipArchive(name);
    else
        ReadPlainFile(name, size);
}

void ScanFolder(const std::string &folder)
{
    // The entries are listed before any is processed: files the run itself creates or
    // renames here (targets, parked "{Kest}" names, joined .fig files) are never met again
    // in the same pass. The order stays the enumeration order.
    std::vector<std::string> names;
    int listError = 0;
    {
        DIR *dir = ::opendir(folder.c_str());
        if (!dir) {
            PrintMessage("[Error scanning item. Error # %d\n", errno);
            return;
        }
        for (;;) {
            errno = 0;
            const dirent *entry = ::readdir(dir);
            if (!entry) {
                listError = errno;
                break;
            }
            const std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        ::closedir(dir);
    }
    const bool descend = Options.listDirs || Options.scanDirs;
    const bool readAhead = WorkThreads() > 1 && !SecondPassMode;
    ReadAhead ahead;
    for (std::size_t index = 0; index < names.size(); ++index) {
        const std::string &name = names[index];
        if (StopRequested)
            break;
        const std::string path = folder == "." ? name : folder + "/" + name;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0)
            continue; // gone since the listing (moved by the run or by someone else)
        if (S_ISLNK(st.st_mode)) {
            // Linked files are read; linked folders are not entered (they can loop).
            if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
                continue;
        }
        if (S_ISDIR(st.st_mode)) {
            if (!descend)
                continue;
            ahead.Drop(); // the walk below uses the spare buffer too
            const std::string shown = folder + "/" + name;
            PrintMessage("Scanning %s/*%s\n", shown.c_str(), Config.extList.c_str());
            const int back = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (back < 0)
                continue;
            if (::chdir(path.c_str()) == 0) {
                if (!HasMarkerFile())
                    ScanFolder(".");
                else
                    PrintMessage("Skipping %s (_noscan.* found)\n", shown.c_str());
                if (::fchdir(back) != 0)
                    PrintMessage("[Error scanning item. Error # %d\n", errno);
            }
            ::close(back);
            continue;
        }
        if (!S_ISREG(st.st_mode))
            continue;
        // the file read ahead for this entry replaces the image buffer before the next
        // read ahead reuses the spare one
        const bool preRead = readAhead && ahead.Take(index, st);
        if (readAhead && index + 1 < names.size())
            ahead.Start(index + 1, folder == "." ? names[index + 1] : folder + "/" + names[index + 1]);
        CompressionCheckArmed = true;
        if (preRead) {
            InsideArchive = false;
            ReadPlainFile(path, static_cast<uint64_t>(st.st_size), true);
        } else if (SecondPassMode) {
            if (name.rfind("{Kest}", 0) == 0)
                DispatchFile(path, static_cast<uint64_t>(st.st_size));
        } else {
            DispatchFile(path, static_cast<uint64_t>(st.st_size));
        }
    }
    // as before: what was listed is processed, then the folder ends with the error
    if (listError != 0 && !StopRequested)
        PrintMessage("[Error scanning item. Error # %d\n", listError);
}

} // namespace kest
