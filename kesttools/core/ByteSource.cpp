/*
 * Reads exact byte ranges either from an open regular file, through pread, or from a memory block
 * held by pointer, and also provides a write loop for descriptors. Both ReadAt versions check the
 * range against a size fixed in advance (at Open for files), and they fail rather than return
 * fewer bytes. A FileSource must be opened before reading, and Close returns it to the empty
 * state.
 */
#include "core/ByteSource.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kest {

FileSource::~FileSource() { Close(); }

bool FileSource::Open(const std::string &path)
{
    // Any earlier descriptor is released first, so reopening the same object does not leak one.
    Close();
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd_ < 0)
        return false;
    struct stat st {};
    // Only regular files are accepted, so st_size is the real byte count that every later range
    // check relies on.
    if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
        Close();
        return false;
    }
    size_ = static_cast<uint64_t>(st.st_size);
    return true;
}

void FileSource::Close()
{
    // After Close, IsOpen is false and the size is 0, so ReadAt fails; calling it twice, as the
    // destructor may, is harmless.
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    size_ = 0;
}

bool WriteAll(int fd, const void *bytes, size_t n)
{
    const auto *at = static_cast<const uint8_t *>(bytes);
    // write may put fewer bytes than asked, so the loop moves past what was written; a return of 0
    // counts as an error so the loop cannot spin forever.
    while (n > 0) {
        const ssize_t put = ::write(fd, at, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        at += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool FileSource::ReadAt(uint64_t offset, void *dest, size_t n)
{
    // Written as n > size_ - offset so that offset + n cannot overflow; with size 100, offset 90
    // and n 10 passes, while n 11 fails.
    if (fd_ < 0 || offset > size_ || n > size_ - offset)
        return false;
    auto *out = static_cast<uint8_t *>(dest);
    while (n > 0) {
        // pread leaves the descriptor's position alone, so reads need no seek and may come in any
        // order.
        ssize_t got = ::pread(fd_, out, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false; // error, or the file shrank while we read it
        out += got;
        offset += static_cast<uint64_t>(got);
        n -= static_cast<size_t>(got);
    }
    return true;
}

bool MemorySource::ReadAt(uint64_t offset, void *dest, size_t n)
{
    if (offset > size_ || n > size_ - offset)
        return false;
    // The copy is skipped when n is 0, so a null block of size 0 never reaches memcpy.
    if (n)
        std::memcpy(dest, data_ + offset, n);
    return true;
}

} // namespace kest
