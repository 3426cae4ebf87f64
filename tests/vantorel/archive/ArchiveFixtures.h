#pragma once
// Archives made at test time: with 7zz from real files, or with libarchive's
// writer when the member names must be ones no archiver would store.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <archive.h>
#include <archive_entry.h>
#include <ostream>
#include <vector>

inline void PrintTo(const QString &s, std::ostream *os) { *os << '"' << s.toStdString() << '"'; }

namespace fixtures {

inline void WriteFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(data);
}

// Packs the given paths (relative to workDir) into archive with 7zz; returns false on failure.
inline bool Make7z(const QString &archive, const QString &workDir, const QStringList &paths,
                   const QStringList &extra = {})
{
    QProcess p;
    p.setWorkingDirectory(workDir);
    p.start(QStringLiteral("7zz"), QStringList{QStringLiteral("a"), QStringLiteral("-bd"), QStringLiteral("-y")}
                                       + extra + QStringList{archive} + paths);
    return p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

struct RawEntry {
    QString path;
    QByteArray data;     // file contents
    QString linkTarget;  // non-empty: a symbolic link
    bool dir = false;
};

// format: "7zip" or "zip"
inline bool MakeRaw(const QString &archive, const std::vector<RawEntry> &entries, const char *format = "7zip")
{
    struct archive *a = archive_write_new();
    archive_write_set_format_by_name(a, format);
    if (archive_write_open_filename(a, QFile::encodeName(archive).constData()) != ARCHIVE_OK) {
        archive_write_free(a);
        return false;
    }
    bool ok = true;
    for (const RawEntry &e : entries) {
        struct archive_entry *en = archive_entry_new();
        archive_entry_set_pathname_utf8(en, e.path.toUtf8().constData());
        if (e.dir) {
            archive_entry_set_filetype(en, AE_IFDIR);
            archive_entry_set_perm(en, 0755);
        } else if (!e.linkTarget.isEmpty()) {
            archive_entry_set_filetype(en, AE_IFLNK);
            archive_entry_set_perm(en, 0777);
            archive_entry_set_symlink_utf8(en, e.linkTarget.toUtf8().constData());
        } else {
            archive_entry_set_filetype(en, AE_IFREG);
            archive_entry_set_perm(en, 0644);
            archive_entry_set_size(en, e.data.size());
        }
        ok = ok && archive_write_header(a, en) == ARCHIVE_OK;
        if (!e.dir && e.linkTarget.isEmpty() && !e.data.isEmpty())
            ok = ok && archive_write_data(a, e.data.constData(), size_t(e.data.size())) == e.data.size();
        archive_entry_free(en);
    }
    ok = archive_write_close(a) == ARCHIVE_OK && ok;
    archive_write_free(a);
    return ok;
}

} // namespace fixtures
