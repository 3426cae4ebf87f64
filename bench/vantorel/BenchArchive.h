#pragma once
// Archives the benchmarks make with libarchive: 7z or zip, members given as name and bytes.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <archive.h>
#include <archive_entry.h>
#include <utility>
#include <vector>

namespace bench {

enum class Kind { SevenZip, StoredSevenZip, Zip };

using Members = std::vector<std::pair<QByteArray, QByteArray>>; // name (UTF-8), bytes

// False when the file cannot be made. StoredSevenZip: no compression, so that a floor measures
// reading and checking rather than decompression.
inline bool WriteArchive(const QString &path, const Members &members, Kind kind = Kind::SevenZip)
{
    struct archive *a = archive_write_new();
    if (kind == Kind::Zip)
        archive_write_set_format_zip(a);
    else
        archive_write_set_format_7zip(a);
    if (kind == Kind::StoredSevenZip)
        archive_write_set_options(a, "7zip:compression=store");
    if (archive_write_open_filename(a, QFile::encodeName(path).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const auto &[name, data] : members) {
        struct archive_entry *e = archive_entry_new();
        archive_entry_set_pathname_utf8(e, name.constData());
        archive_entry_set_filetype(e, AE_IFREG);
        archive_entry_set_perm(e, 0644);
        archive_entry_set_size(e, data.size());
        ok = ok && archive_write_header(a, e) == ARCHIVE_OK
             && archive_write_data(a, data.constData(), size_t(data.size())) == data.size();
        archive_entry_free(e);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

} // namespace bench
