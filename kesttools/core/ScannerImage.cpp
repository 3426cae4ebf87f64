// The per-image pipeline and the multi-part join.
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

#include "core/ByteSource.h"
#include "core/Config.h"
#include "core/Constants.h"
#include "core/ImageBuffer.h"
#include "core/KnownImageList.h"
#include "core/Messages.h"
#include "core/Rename.h"
#include "core/Reports.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"
#include "core/ScannerInternal.h"
#include "snes/SnesImage.h"

namespace kest {

namespace {

constexpr size_t kCopierHeader = 512;
constexpr size_t kPartUnit = 1024;

bool StartsWith(const uint8_t *bytes, size_t size, const char *text, size_t at = 0)
{
    const size_t n = std::strlen(text);
    return size >= at + n && std::memcmp(bytes + at, text, n) == 0;
}

// Where the part character of a multi-part name sits, or npos when the name is not a part.
size_t PartCharPosition(const std::string &name, bool &letterSet)
{
    letterSet = false;
    // Only the file's own name counts, not the folder it lies in.
    const size_t base = name.find_last_of('/') == std::string::npos ? 0 : name.find_last_of('/') + 1;
    const std::string file = name.substr(base);
    if (EndsWithNoCase(file, ".078")) {
        const size_t at = file.size() - 5;
        if (file.size() >= 5 && (file[at] == 'A' || file[at] == 'a') && file.size() >= 2 &&
            (file[0] == 's' || file[0] == 'S') && (file[1] == 's' || file[1] == 'S')) {
            letterSet = true;
            return base + at;
        }
        return std::string::npos;
    }
    if (file.size() >= 2 && file.compare(file.size() - 2, 2, ".1") == 0)
        return name.size() - 1;
    return std::string::npos;
}

bool WriteNewFile(const std::string &path, const uint8_t *bytes, size_t size)
{
    // Never replaces a file that is already there.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return errno == EEXIST;
    const bool written = WriteAll(fd, bytes, size);
    const bool ok = (::close(fd) == 0) && written;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

// Appends the further parts of a split image to the bytes in the image buffer.
// Returns the joined size (the size unchanged when nothing was appended).
size_t JoinParts(size_t size, const std::string &name)
{
    bool letterSet = false;
    const size_t at = PartCharPosition(name, letterSet);
    if (at == std::string::npos)
        return size;

    std::string part = name;
    std::vector<uint8_t> joined;
    bool first = true;
    for (;;) {
        FileSource file;
        if (!file.Open(part))
            break;
        if (first) {
            PrintMessage("Scanning Multipart file %s\n", part.c_str());
            first = false;
        } else if (file.Size() > kCopierHeader) {
            uint64_t from = 0, length = file.Size();
            if (length % kPartUnit == kCopierHeader) {
                from = kCopierHeader;
                length -= kCopierHeader;
            } else {
                length -= length % kPartUnit;
            }
            const size_t have = joined.empty() ? size : joined.size();
            if (length > kMaxImageSize - std::min<size_t>(have, kMaxImageSize))
                break; // no image is that large
            if (joined.empty())
                joined.assign(TheImageBuffer().Data(), TheImageBuffer().Data() + size);
            const size_t old = joined.size();
            joined.resize(old + static_cast<size_t>(length));
            if (!file.ReadAt(from, joined.data() + old, static_cast<size_t>(length))) {
                joined.resize(old);
                PrintMessage("Error reading %s ... skipping\n", part.c_str());
                break;
            }
        }
        if (part[at] == '\xFF')
            break;
        ++part[at];
    }
    if (joined.empty())
        return size;

    ImageBuffer &buf = TheImageBuffer();
    if (!GrowImageBuffer(joined.size(), name))
        return 0;
    std::memcpy(buf.Data(), joined.data(), joined.size());

    // The joined image is kept beside the parts as one file.
    std::string out = name.substr(0, name.rfind('.'));
    if (letterSet)
        out.pop_back();
    out += ".fig";
    if (!WriteNewFile(out, joined.data(), joined.size()))
        PrintMessage("Cannot write %s [Error %d]\n", out.c_str(), errno);
    return joined.size();
}

} // namespace

const char *CompressionSignature(const uint8_t *bytes, size_t size)
{
    if (size < 2)
        return nullptr;
    if (bytes[0] == 0x1F && bytes[1] == 0x8B)
        return "gz";
    if (!std::isalpha(bytes[1]))
        return nullptr;
    if (StartsWith(bytes, size, "PK") &&
        (StartsWith(bytes, size, "\x03\x04", 2) || StartsWith(bytes, size, "00", 2)))
        return "zip";
    if (StartsWith(bytes, size, "HLZW 3.0"))
        return "lzh";
    if (StartsWith(bytes, size, "7z"))
        return "7z";
    if (StartsWith(bytes, size, "RAR!"))
        return "rar";
    if (StartsWith(bytes, size, "BinHex 4.0", 34))
        return "hqx";
    if (StartsWith(bytes, size, "NES"))
        return "nes";
    return nullptr;
}

void ProcessImage(size_t size, const std::string &name, uint32_t crc)
{
    if (size < kMinImageSize || size > kMaxImageSize) {
        if (!Config.allExtensions)
            PrintMessage("Unrecognized image size %ld in %s\n", static_cast<long>(size), name.c_str());
        return;
    }
    ImageBuffer &buf = TheImageBuffer();
    if (IsListOrScanRun() && !InsideArchive && crc == 0) {
        size = JoinParts(size, name);
        if (size == 0)
            return;
    }

    SnesImageInfo &info = SnesInfo;
    info.Clear(name.c_str(), size, crc);
    if (crc == 0) {
        if (CompressionCheckArmed) {
            CompressionCheckArmed = false;
            if (const char *kind = CompressionSignature(buf.Data(), size))
                PrintMessage("File is compressed with wrong extension (%s appears to be a .%s)\n", name.c_str(),
                             kind);
        }
        // One analysis settles it: a second one over the same bytes cannot differ, so the
        // image flagged above is simply analysed as plain data here.
        ImageBuffer &work = TheWorkBuffer();
        const bool normalised = NormaliseImage(info, buf.Data(), size, work.Data(), work.Capacity());
        if (!normalised) {
            if (!Options.quiet)
                PrintMessage("NOT in %s Format --> %s\n", kLongName, name.c_str());
            return;
        }
        Current.headerCrc = HeaderCrc(info, buf.Data(), size);
    }
    // An image counted from an archive directory has no bytes here: nothing is analysed.
    CompressionCheckArmed = false;

    if (Options.renameCmd)
        RenameStep(crc, name, size);
    if (Options.scanCmd)
        WriteScanRecord(crc != 0 ? crc : Current.headerCrc, name);
}

} // namespace kest
