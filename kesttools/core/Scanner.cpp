// The folder walk, the dispatch by file ending and the plain-file reader.
#include "core/Scanner.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "core/ByteSource.h"
#include "core/Config.h"
#include "core/Constants.h"
#include "core/ImageBuffer.h"
#include "core/Messages.h"
#include "core/ReadAhead.h"
#include "core/RunOptions.h"
#include "core/ScannerInternal.h"
#include "core/Threads.h"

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

// `preRead`: the file was read ahead and its bytes are in the image buffer already.
void ReadPlainFile(const std::string &name, uint64_t size, bool preRead)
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

void Dispatch(const std::string &name, uint64_t size, bool preRead)
{
    InsideArchive = false;
    if (EndsWithNoCase(name, ".zip"))
        ReadZipArchive(name);
    else if (EndsWithNoCase(name, ".gz"))
        ReadGzipFile(name);
    else if (EndsWithNoCase(name, ".7z"))
        ReadSevenZipArchive(name);
    else
        ReadPlainFile(name, size, preRead);
}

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
    TheSpareBuffer().Release();
}

void DispatchFile(const std::string &name, uint64_t size) { Dispatch(name, size, false); }

void ScanFolder(const std::string &folder)
{
    // The entries are listed before any is processed: files the run itself creates or
    // renames here (targets, parked "{Kest}" names, joined .fig files) are never met again
    // in the same pass. The order stays the enumeration order.
    std::vector<std::string> names;
    std::vector<unsigned char> types;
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
            if (name != "." && name != "..") {
                names.push_back(name);
                types.push_back(entry->d_type);
            }
        }
        ::closedir(dir);
    }
    const bool descend = Options.listDirs || Options.scanDirs;
    auto pathOf = [&](std::size_t i) { return folder == "." ? names[i] : folder + "/" + names[i]; };
    // While an image is worked on, the next image file of the walk is read on the helper
    // thread; the walk takes its bytes over only if the file is unchanged when it gets there.
    const bool readAhead = WorkThreads() > 1 && !SecondPassMode;
    ReadAhead ahead;
    // the next image file from entry `from` on, not past a folder the walk enters first
    auto nextImage = [&](std::size_t from) {
        for (std::size_t j = from; j < names.size(); ++j) {
            if (descend && types[j] == DT_DIR)
                break;
            if (IsReadAheadName(names[j]))
                return j;
        }
        return names.size();
    };
    auto readNext = [&](std::size_t from) {
        const std::size_t j = nextImage(from);
        if (j == names.size())
            return;
        const std::size_t k = nextImage(j + 1);
        ahead.Start(j, pathOf(j), k == names.size() ? std::string() : pathOf(k));
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string &name = names[i];
        if (StopRequested)
            break;
        const std::string path = pathOf(i);
        ahead.Settle(i, path);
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
            ahead.Drop(); // the folder's own walk reads ahead into the same spare buffer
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
        // the bytes read ahead for this entry go into the image buffer before the next read
        // ahead takes the spare one
        const bool preRead = ahead.Take(i, st);
        if (readAhead && !ahead.Ahead(i))
            readNext(i + 1);
        CompressionCheckArmed = true;
        if (SecondPassMode) {
            if (name.rfind("{Kest}", 0) == 0)
                Dispatch(path, static_cast<uint64_t>(st.st_size), false);
        } else {
            Dispatch(path, static_cast<uint64_t>(st.st_size), preRead);
        }
    }
    ahead.Drop();
    // as before: what was listed is processed, then the folder ends with the error
    if (listError != 0 && !StopRequested)
        PrintMessage("[Error scanning item. Error # %d\n", listError);
}

} // namespace kest
