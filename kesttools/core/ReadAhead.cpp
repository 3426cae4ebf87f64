#include "core/ReadAhead.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "core/ImageBuffer.h"
#include "core/Scanner.h"
#include "core/ScannerInternal.h"
#include "core/Threads.h"

namespace kest {

std::function<void(const std::string &path)> ReadAheadSettled;

namespace {

// Smaller files are read faster than the hand-over to the helper takes.
constexpr std::size_t kReadAheadFrom = 256 * 1024;

HelperThread &Reader()
{
    static HelperThread reader;
    return reader;
}

bool SameFile(const struct stat &a, const struct stat &b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// Runs on the reader thread: reads the whole file into the spare buffer as the plain-file
// reader would read it into the image buffer. Silent: whatever goes wrong, the walk reads the
// file itself later and says what a one-thread run says.
bool ReadWhole(const std::string &path, struct stat &st)
{
    struct stat before {};
    // looked at before it is opened: opening a device or a pipe can block or have effects
    if (::stat(path.c_str(), &before) != 0 || !S_ISREG(before.st_mode) ||
        before.st_size < static_cast<off_t>(kReadAheadFrom) || before.st_size > static_cast<off_t>(kMaxImageSize))
        return false;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return false;
    bool ok = ::fstat(fd, &st) == 0 && SameFile(st, before);
    const std::size_t size = static_cast<std::size_t>(st.st_size);
    ImageBuffer &buf = TheSpareBuffer();
    // as large as the image buffer is at the start, so that whichever of the two holds an
    // image, the other keeps its size
    ok = ok && buf.Grow(std::max(size, ImageBuffer::kStartSize));
    if (ok) {
        buf.FillStart();
        std::size_t done = 0;
        while (done < size) {
            const ssize_t n = ::pread(fd, buf.Data() + done, size - done, static_cast<off_t>(done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<std::size_t>(n);
        }
        struct stat after {};
        // changed while it was read: the bytes may be of neither version
        ok = done == size && ::fstat(fd, &after) == 0 && SameFile(after, st);
    }
    ::close(fd);
    return ok;
}

// Asks for a regular file of image size to be brought into the page cache; costs no memory
// of ours and changes nothing the run sees.
void Hint(const std::string &path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < static_cast<off_t>(kReadAheadFrom) ||
        st.st_size > static_cast<off_t>(kMaxImageSize))
        return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return;
    struct stat now {};
    if (::fstat(fd, &now) == 0 && S_ISREG(now.st_mode))
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_WILLNEED);
    ::close(fd);
}

} // namespace

bool IsReadAheadName(const std::string &name)
{
    return IsImageName(name) && !EndsWithNoCase(name, ".zip") && !EndsWithNoCase(name, ".gz") &&
           !EndsWithNoCase(name, ".7z");
}

void ReadAhead::Start(std::size_t index, const std::string &path, const std::string &then)
{
    if (Ahead(index) || (pending_ && index_ == index))
        return;
    Drop();
    ok_ = false;
    if (!Reader().Post([this, path, then] {
            if (!then.empty())
                Hint(then);
            ok_ = ReadWhole(path, stat_);
        }))
        return; // no thread: the walk reads the file itself
    pending_ = true;
    index_ = index;
}

void ReadAhead::Settle(std::size_t index, const std::string &path)
{
    if (!pending_ || index_ != index)
        return;
    Reader().Wait();
    if (ReadAheadSettled)
        ReadAheadSettled(path);
}

bool ReadAhead::Take(std::size_t index, const struct stat &st)
{
    if (!pending_ || index_ != index)
        return false;
    Reader().Wait();
    pending_ = false;
    if (!ok_ || !SameFile(st, stat_))
        return false;
    TheImageBuffer().Swap(TheSpareBuffer());
    return true;
}

void ReadAhead::Drop()
{
    if (!pending_)
        return;
    Reader().Wait();
    pending_ = false;
}

} // namespace kest
