// The scanner's side of the ZIP, 7z and gzip readers: which members are images, the
// archive rules (one image per renamed archive, no nested archives, emulator packages
// left alone) and the hand-over to the pipeline.
#include <string>

#include "core/Constants.h"
#include "core/GzipReader.h"
#include "core/ImageBuffer.h"
#include "core/KnownImageList.h"
#include "core/MemberName.h"
#include "core/Messages.h"
#include "core/RunOptions.h"
#include "core/Scanner.h"
#include "core/ScannerInternal.h"
#include "core/SevenZipReader.h"
#include "core/ZipReader.h"

namespace kest {

namespace {

// Counts of the first walk over an archive's members.
struct MemberTally {
    int images = 0;
    long firstImage = -1;
    bool emulatorPackage = false;
};

void NoteMember(MemberTally &tally, const std::string &name, size_t index, bool isImage)
{
    if (!Options.move && EndsWithNoCase(name, ".exe"))
        tally.emulatorPackage = true;
    if (isImage) {
        if (tally.firstImage < 0)
            tally.firstImage = static_cast<long>(index);
        ++tally.images;
    } else if (IsNestedArchiveName(name)) {
        PrintMessage("[Can't process compressed files inside : %s]\n", name.c_str());
    }
}

// After the first walk: true when a rename run may go on with the archive's one image.
bool RenameMayContinue(const MemberTally &tally, const std::string &archive)
{
    if (!IsRenameRun())
        return false;
    if (tally.images > 1 || tally.emulatorPackage) {
        if (tally.emulatorPackage && tally.images > 0)
            PrintMessage("Please don't rename emulator distros ... skipping %s\n", archive.c_str());
        if (tally.images > 1)
            PrintMessage("Multiple ROMS found in %s ... skipping\n", archive.c_str());
        return false;
    }
    if (tally.images == 0) {
        PrintMessage("NO %s %s found in %s\n", kLongName, kImageWord, archive.c_str());
        return false;
    }
    return true;
}

bool InImageRange(uint64_t size) { return size >= kMinImageSize && size <= kMaxImageSize; }

// Unpacks one member with `extract` and processes it; `beforeProcess` runs between the
// two (rename runs close the archive there, as the file is about to be renamed).
template <typename Extract, typename BeforeProcess>
void UnpackAndProcess(uint64_t size, const std::string &archive, const std::string &handedName,
                      Extract extract, BeforeProcess beforeProcess)
{
    if (!InImageRange(size)) {
        // Never an image; skip unpacking and let the pipeline report the size.
        InsideArchive = true;
        beforeProcess();
        ProcessImage(static_cast<size_t>(std::min<uint64_t>(size, SIZE_MAX)), handedName, 0);
        InsideArchive = false;
        return;
    }
    if (!GrowImageBuffer(static_cast<size_t>(size), archive))
        return;
    ImageBuffer &buf = TheImageBuffer();
    InsideArchive = true;
    buf.FillStart();
    if (!extract(buf.Data(), buf.Capacity())) {
        PrintMessage("Error reading %s ... skipping\n", archive.c_str());
        InsideArchive = false;
        return;
    }
    beforeProcess();
    ProcessImage(static_cast<size_t>(size), handedName, 0);
    InsideArchive = false;
}

} // namespace

void ReadZipArchive(const std::string &name)
{
    ZipReader zip;
    if (!zip.Open(name)) {
        PrintMessage("%s is not a ZIP file\n", name.c_str());
        return;
    }
    ArchiveExtension = ".zip";
    MemberTally tally;
    const auto members = zip.Members(); // a copy: the archive may be closed while we walk
    for (const auto &m : members) {
        if (m.rawName.empty() || m.crc == 0)
            continue;
        const bool image = IsImageName(m.rawName);
        NoteMember(tally, ConvertMemberName(m.rawName, name), m.index, image);
        if (image && IsListOrScanRun()) {
            UnpackAndProcess(
                m.size, name, ConvertMemberName(m.rawName, name),
                [&](uint8_t *dest, size_t room) { return zip.Extract(m.index, dest, room); }, [] {});
        }
    }
    zip.Close();
    if (!RenameMayContinue(tally, name))
        return;

    if (!zip.Open(name)) {
        PrintMessage("%s is not a ZIP file\n", name.c_str());
        return;
    }
    const ZipMember m = zip.Members()[static_cast<size_t>(tally.firstImage)];
    UnpackAndProcess(
        m.size, name, name, [&](uint8_t *dest, size_t room) { return zip.Extract(m.index, dest, room); },
        [&] { zip.Close(); });
}

void ReadSevenZipArchive(const std::string &name)
{
    SevenZipReader archive;
    if (!archive.Open(name)) {
        PrintMessage("%s is not a 7z file\n", name.c_str());
        return;
    }
    ArchiveExtension = ".7z";
    auto extractor = [&](size_t index) {
        return [&archive, index](uint8_t *dest, size_t room) {
            return archive.Extract(index, dest, room) == SevenZipReader::Result::Ok;
        };
    };
    // Counted from the directory alone: no byte of the member is unpacked.
    auto countFromDirectory = [&](const SevenZipMember &m, const std::string &handedName) {
        InsideArchive = true;
        ProcessImage(static_cast<size_t>(std::min<uint64_t>(m.size, SIZE_MAX)), handedName, m.crc);
        InsideArchive = false;
    };

    MemberTally tally;
    const auto members = archive.Members();
    for (const auto &m : members) {
        const std::string shown(LastPathComponent(m.path));
        if (shown.empty() || m.crc == 0)
            continue;
        const bool image = IsImageName(shown);
        NoteMember(tally, shown, m.index, image);
        if (!image)
            continue;
        const bool known = FindByCrc(m.crc, 0) >= 0;
        if (Options.listCmd) {
            if (known)
                countFromDirectory(m, shown);
            else
                UnpackAndProcess(m.size, name, shown, extractor(m.index), [] {});
        } else if (Options.scanCmd) {
            // a known image gets no record in scannew runs, so it need not be unpacked;
            // with deep it is recorded like any other
            if (Options.scanNewOnly && !Options.deep && known)
                continue;
            UnpackAndProcess(m.size, name, shown, extractor(m.index), [] {});
        }
    }
    if (!RenameMayContinue(tally, name)) {
        archive.Close();
        return;
    }
    const SevenZipMember m = members[static_cast<size_t>(tally.firstImage)];
    if (FindByCrc(m.crc, 0) >= 0) {
        archive.Close();
        countFromDirectory(m, name);
        return;
    }
    UnpackAndProcess(m.size, name, name, extractor(m.index), [&] { archive.Close(); });
}

void ReadGzipFile(const std::string &name)
{
    ArchiveExtension = ".gz";
    GzipReader gz;
    switch (gz.ReadTrailer(name)) {
    case GzipReader::Probe::CannotOpen:
        return;
    case GzipReader::Probe::NotGzip:
        PrintMessage("%s is not a GZ file\n", name.c_str());
        return;
    case GzipReader::Probe::Gzip:
        break;
    }
    const uint32_t size = gz.StoredSize();
    if (size > GzipReader::kMaxSize) {
        // no image is that large: a cut-off stream's trailer is whatever bytes it ends with
        PrintMessage("Error reading %s ... skipping\n", name.c_str());
        return;
    }
    if (!GrowImageBuffer(size, name))
        return;
    ImageBuffer &buf = TheImageBuffer();
    buf.FillStart();
    switch (gz.Read(name, buf.Data(), size)) {
    case GzipReader::Result::OpenError:
        PrintMessage("Error opening %s ... skipping\n", name.c_str());
        return;
    case GzipReader::Result::ReadError:
        PrintMessage("Error reading %s ... skipping\n", name.c_str());
        return;
    case GzipReader::Result::Ok:
        break;
    }
    InsideArchive = true;
    ProcessImage(size, name, 0);
    InsideArchive = false;
}

} // namespace kest
