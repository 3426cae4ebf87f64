/*
 * Reads 7z, zip and rar archives through libarchive and unpacks them below a destination folder
 * without letting any member land outside it. ListFiles reads every header once into items_.
 * extract reads the archive a second time and matches each header to items_ by position, so
 * listing must come first, and more headers than listed is treated as a changed archive. Unsafe
 * paths and links are recorded in skipped_ rather than thrown. Regular files go to a temporary
 * name and are renamed into place, with progress reported through OnProgress as bytes written
 * against the chosen members' total.
 */
#include "archive/Archive.h"
#include "Func.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The deleter frees the reader on every way out of OpenReader, ListFiles and extract, throws
// included.
struct ArchiveCloser {
    void operator()(struct archive *a) const { archive_read_free(a); }
};
using ArchivePtr = std::unique_ptr<struct archive, ArchiveCloser>;

QString ArchiveError(struct archive *a)
{
    const char *e = archive_error_string(a);
    // Used when libarchive has no message for the failure.
    return e ? QString::fromLocal8Bit(e) : QCoreApplication::translate("Archive", "без подробностей");
}

// The reader is chosen by extension, as for the original archive library.
ArchivePtr OpenReader(const QString &fileName)
{
    // archive_read_new returns null when it cannot allocate.
    ArchivePtr a(archive_read_new());
    if (!a)
        throw EVantorel(QCoreApplication::translate("Archive", "Недостаточно памяти"));
    const QString ext = QFileInfo(fileName).suffix().toLower();
    if (ext == QLatin1String("zip")) {
        archive_read_support_format_zip(a.get());
    } else if (ext == QLatin1String("rar")) {
        archive_read_support_format_rar(a.get());
        archive_read_support_format_rar5(a.get());
    } else {
        // Any other extension, or none, enables only the 7z reader, so a zip renamed to .7z fails
        // to open.
        archive_read_support_format_7zip(a.get());
    }
    const QByteArray name = QFile::encodeName(fileName);
    // Opens with 64 KiB read blocks. The error text carries libarchive's own reason.
    if (archive_read_open_filename(a.get(), name.constData(), 64 * 1024) != ARCHIVE_OK)
        throw EVantorel(QCoreApplication::translate("Archive", "Не удалось открыть архив %1: файл повреждён или это не архив 7z, zip или rar (%2)")
                            .arg(fileName, ArchiveError(a.get())));
    return a;
}

QString EntryPath(struct archive_entry *e)
{
    // Prefers the UTF-8 path and falls back to the local 8-bit encoding. If the header has
    // neither, the result is empty.
    if (const char *u = archive_entry_pathname_utf8(e))
        return QString::fromUtf8(u);
    if (const char *p = archive_entry_pathname(e))
        return QString::fromLocal8Bit(p);
    return QString();
}

QString StripTrailingSeparators(QString s)
{
    // Keeps a lone separator: "dir/" becomes "dir", while "/" stays "/".
    while (s.size() > 1 && (s.endsWith(QLatin1Char('/')) || s.endsWith(QLatin1Char('\\'))))
        s.chop(1);
    return s;
}

QString SysError(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool Inside(const QString &canonical, const QString &root)
{
    // Appending '/' stops a sibling that shares the prefix from counting as inside: "/d2" is not
    // inside "/d".
    return canonical == root || canonical.startsWith(root + QLatin1Char('/'));
}

// Walks the parent folders of parts below root, creating the missing ones. A
// folder that is a link is followed only when it resolves inside root.
// Returns an empty string (and sets why) when the path cannot be used.
QString PrepareParents(const QString &root, const QStringList &parts, int count, QString &why)
{
    // count lets a file member stop before its last part and a folder member include it. With root
    // /d, parts [a,b,f] and count 2, this ensures /d/a and /d/a/b exist and returns "/d/a/b".
    QString cur = root;
    for (int i = 0; i < count; ++i) {
        const QString next = cur + QLatin1Char('/') + parts[i];
        const QByteArray enc = QFile::encodeName(next);
        struct stat st;
        // lstat sees a link as a link instead of following it. EEXIST is tolerated when the folder
        // appears between lstat and mkdir.
        if (::lstat(enc.constData(), &st) != 0) {
            if (::mkdir(enc.constData(), 0755) != 0 && errno != EEXIST) {
                why = QCoreApplication::translate("Archive", "не удалось создать папку %1: %2").arg(next, SysError(errno));
                return QString();
            }
        } else if (S_ISLNK(st.st_mode)) {
            // Even after a link is accepted, cur continues with the link's own path, not its
            // resolved target.
            const QString target = QFileInfo(next).canonicalFilePath();
            if (target.isEmpty() || !Inside(target, root) || !QFileInfo(target).isDir()) {
                why = QCoreApplication::translate("Archive", "папка %1 - ссылка за пределы папки назначения").arg(next);
                return QString();
            }
        } else if (!S_ISDIR(st.st_mode)) {
            // A file or other non-folder in the way refuses the whole member.
            why = QCoreApplication::translate("Archive", "%1 - не папка").arg(next);
            return QString();
        }
        cur = next;
    }
    return cur;
}

// Lexical resolution of a link target against the link's folder (parts below root).
bool LinkStaysInside(const QStringList &linkParts, const QString &target)
{
    // An absolute target or one with a drive letter always counts as leaving the root.
    if (target.isEmpty() || target.startsWith(QLatin1Char('/')) || target.startsWith(QLatin1Char('\\'))
        || (target.size() >= 2 && target[1] == QLatin1Char(':')))
        return false;
    // Resolution starts from the link's folder. For link a/b/l, target ../../x goes [a,b], [a],
    // [], [x] and passes. Target ../../../x meets ".." on an empty stack and fails.
    QStringList stack = linkParts.mid(0, linkParts.size() - 1);
    for (const QString &p : target.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String("..")) {
            if (stack.isEmpty())
                return false;
            stack.removeLast();
        } else {
            stack << p;
        }
    }
    return true;
}

QString ReadError(const QString &fileName, struct archive *a)
{
    // Used when header reading stops on anything other than end of archive.
    return QCoreApplication::translate("Archive", "Не удалось прочитать архив %1: архив повреждён (%2)").arg(fileName, ArchiveError(a));
}

QString LinkSkipped(const QString &name, const QString &target)
{
    return QCoreApplication::translate("Archive", "%1 (ссылка на %2)").arg(name, target);
}

} // namespace

QStringList SafeArchivePath(const QString &packedName)
{
    // An empty result doubles as refusal: empty names, absolute paths and drive-letter paths
    // return nothing.
    if (packedName.isEmpty() || packedName.startsWith(QLatin1Char('/')) || packedName.startsWith(QLatin1Char('\\')))
        return {};
    if (packedName.size() >= 2 && packedName[1] == QLatin1Char(':'))
        return {};
    QStringList parts;
    // Empty and "." components are dropped, so "a//./b\\c" gives [a,b,c]. Any ".." refuses the
    // whole name, even one that would stay inside.
    for (const QString &p : packedName.split(QRegularExpression(QStringLiteral("[/\\\\]")), Qt::SkipEmptyParts)) {
        if (p == QLatin1String("."))
            continue;
        if (p == QLatin1String(".."))
            return {};
        parts << p;
    }
    return parts;
}

QString MemberName(const QString &packedName)
{
    // Removes every separator rather than keeping the last component: "a/b\\c" becomes "abc".
    QString s = packedName;
    s.remove(QLatin1Char('\\'));
    s.remove(QLatin1Char('/'));
    return s;
}

TArchive::TArchive(QString fileName) : fileName_(std::move(fileName)) {}

void TArchive::ListFiles()
{
    // On a read error, items_ keeps the headers read so far but listed_ stays false, so extract
    // lists again.
    items_.clear();
    ArchivePtr a = OpenReader(fileName_);
    struct archive_entry *e = nullptr;
    int r;
    // Headers that come with ARCHIVE_WARN are still listed. The loop ends at the first other
    // result.
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        TArchiveItem it;
        it.PackedName = StripTrailingSeparators(EntryPath(e));
        it.Directory = archive_entry_filetype(e) == AE_IFDIR;
        // Size is 0 when the header has none, so extract's total then undercounts.
        it.Size = archive_entry_size_is_set(e) ? archive_entry_size(e) : 0;
        // A hard-link name is checked before the type, so a hard-link entry never takes the
        // symlink branch.
        if (const char *hard = archive_entry_hardlink_utf8(e)) {
            it.HardLink = true;
            it.LinkTarget = QString::fromUtf8(hard);
        } else if (archive_entry_filetype(e) == AE_IFLNK) {
            const char *target = archive_entry_symlink_utf8(e);
            it.LinkTarget = target ? QString::fromUtf8(target) : QString();
        }
        items_ << it;
    }
    if (r != ARCHIVE_EOF)
        throw EVantorel(ReadError(fileName_, a.get()));
    listed_ = true;
}

QStringList TArchive::EscapingMembers() const
{
    static const QRegularExpression onlyDots(QStringLiteral("^[./\\]*$"));
    QStringList out;
    for (const TArchiveItem &it : items_) {
        const QStringList parts = SafeArchivePath(it.PackedName);
        if (parts.isEmpty()) {
            // "." and the like name the destination itself: nothing lands anywhere
            if (!onlyDots.match(it.PackedName).hasMatch() || it.PackedName.contains(QLatin1String("..")))
                out << it.PackedName;
            continue;
        }
        // A hard link's target must itself be a safe archive path. A symlink's target is judged
        // lexically from the link's folder. Members with no link target pass.
        const bool linkOut = it.HardLink ? SafeArchivePath(it.LinkTarget).isEmpty()
                                         : !it.LinkTarget.isEmpty() && !LinkStaysInside(parts, it.LinkTarget);
        if (linkOut)
            out << LinkSkipped(it.PackedName, it.LinkTarget);
    }
    return out;
}

void TArchive::extract(const QString &dest, bool selectedOnly)
{
    // Header-to-item matching below depends on items_, so the archive is listed first when that
    // has not yet happened.
    if (!listed_)
        ListFiles();
    skipped_.clear();
    if (!QDir().mkpath(dest))
        throw EVantorel(QCoreApplication::translate("Archive", "Не удалось создать папку %1").arg(dest));
    // Resolving the destination once gives every later Inside check a fully resolved root to
    // compare against.
    const QString root = QFileInfo(dest).canonicalFilePath();
    if (root.isEmpty())
        throw EVantorel(QCoreApplication::translate("Archive", "Не удалось определить папку %1").arg(dest));

    qint64 total = 0;
    // Only chosen members count toward the total. The first callback reports 0 of that total.
    for (const TArchiveItem &it : items_)
        if (!selectedOnly || it.Selected)
            total += it.Size;
    qint64 done = 0;
    auto progress = [&] {
        if (OnProgress)
            OnProgress(done, total);
    };
    progress();

    ArchivePtr a = OpenReader(fileName_);
    struct archive_entry *e = nullptr;
    std::vector<char> buf;
    int index = -1;
    int r;
    while ((r = archive_read_next_header(a.get(), &e)) == ARCHIVE_OK || r == ARCHIVE_WARN) {
        // index advances for every header, skipped ones included, so it stays aligned with items_.
        ++index;
        if (index >= items_.size())
            throw EVantorel(QCoreApplication::translate("Archive", "Архив %1 изменился во время чтения").arg(fileName_));
        const TArchiveItem &it = items_[index];
        if (selectedOnly && !it.Selected)
            continue;
        const QString name = it.PackedName;
        const QStringList parts = SafeArchivePath(name);
        if (parts.isEmpty()) {
            // Unsafe names are recorded bare, with no reason attached.
            skipped_ << name;
            continue;
        }
        QString why;
        // Only the parents of the last part are prepared here; the member itself is handled by
        // type below.
        const QString parent = PrepareParents(root, parts, int(parts.size()) - 1, why);
        if (parent.isEmpty()) {
            skipped_ << name + QStringLiteral(" (") + why + QLatin1Char(')');
            continue;
        }
        const QString target = parent + QLatin1Char('/') + parts.last();
        const QByteArray enc = QFile::encodeName(target);
        const mode_t type = archive_entry_filetype(e);

        if (type == AE_IFDIR) {
            // A folder member prepares its full path, including itself.
            if (PrepareParents(root, parts, int(parts.size()), why).isEmpty())
                skipped_ << name + QStringLiteral(" (") + why + QLatin1Char(')');
            continue;
        }

        const char *hard = archive_entry_hardlink_utf8(e);
        if (type == AE_IFLNK || hard) {
            const QString linkTarget = QString::fromUtf8(type == AE_IFLNK ? archive_entry_symlink_utf8(e) : hard);
            // A hard link is written as a copy of an already extracted regular file inside root. A
            // hard link whose source has not yet been written at this point is skipped.
            if (hard) {
                // a hard link names another member of the archive
                const QStringList src = SafeArchivePath(linkTarget);
                const QString srcPath = root + QLatin1Char('/') + src.join(QLatin1Char('/'));
                const QString srcCanon = QFileInfo(srcPath).canonicalFilePath();
                if (src.isEmpty() || srcCanon.isEmpty() || !Inside(srcCanon, root) || !QFileInfo(srcCanon).isFile()) {
                    skipped_ << LinkSkipped(name, linkTarget);
                    continue;
                }
                ::unlink(enc.constData());
                if (!QFile::copy(srcCanon, target))
                    throw EVantorel(QCoreApplication::translate("Archive", "Не удалось записать %1").arg(target));
                continue;
            }
            if (!LinkStaysInside(parts, linkTarget)) {
                skipped_ << LinkSkipped(name, linkTarget);
                continue;
            }
            struct stat st;
            // An existing non-folder is replaced. If a folder is in the way, symlink then fails
            // and throws.
            if (::lstat(enc.constData(), &st) == 0 && !S_ISDIR(st.st_mode))
                ::unlink(enc.constData());
            if (::symlink(QFile::encodeName(linkTarget).constData(), enc.constData()) != 0)
                throw EVantorel(QCoreApplication::translate("Archive", "Не удалось создать ссылку %1: %2").arg(target, SysError(errno)));
            continue;
        }

        if (type != AE_IFREG) {
            // FIFOs, devices and other special entries are skipped, not created.
            skipped_ << QCoreApplication::translate("Archive", "%1 (не файл)").arg(name);
            continue;
        }

        struct stat st;
        // Unlike the skips above, a folder where the file should go stops the whole extraction.
        if (::lstat(enc.constData(), &st) == 0 && S_ISDIR(st.st_mode))
            throw EVantorel(QCoreApplication::translate("Archive", "Не удалось записать %1: есть папка с таким именем").arg(target));

        // Written beside the target and renamed over it at the end, so a damaged
        // archive never leaves a half file in place of a good one.
        QByteArray tmpl = QFile::encodeName(parent + QStringLiteral("/.~extract.XXXXXX"));
        // The temporary file sits in the target's own folder, so the later rename never crosses
        // filesystems.
        const int fd = ::mkstemp(tmpl.data());
        if (fd < 0)
            throw EVantorel(QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno)));
        bool ok = true;
        QString error;
        for (;;) {
            const void *block = nullptr;
            size_t size = 0;
            la_int64_t offset = 0;
            const int rr = archive_read_data_block(a.get(), &block, &size, &offset);
            if (rr == ARCHIVE_EOF)
                break;
            // A warning here is the reader's word that the data is not what was packed
            // (a 7z or zip CRC mismatch): such a member is never a file.
            if (rr == ARCHIVE_WARN) {
                ok = false;
                error = QCoreApplication::translate("Archive", "Файл %1 в архиве %2 повреждён: контрольная сумма не совпадает, файл не извлечён. "
                                       "Замените архив исправным (%3)")
                            .arg(name, fileName_, ArchiveError(a.get()));
                break;
            }
            if (rr != ARCHIVE_OK) {
                ok = false;
                error = QCoreApplication::translate("Archive", "Не удалось извлечь файл %1 из архива %2: архив повреждён (%3)")
                            .arg(name, fileName_, ArchiveError(a.get()));
                break;
            }
            // sparse blocks come with an offset past what was written
            if (::lseek(fd, offset, SEEK_SET) < 0) {
                ok = false;
                error = QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno));
                break;
            }
            const char *p = static_cast<const char *>(block);
            size_t left = size;
            // Retries partial writes and writes interrupted by EINTR until the whole block is out.
            while (left > 0) {
                const ssize_t w = ::write(fd, p, left);
                if (w < 0) {
                    if (errno == EINTR)
                        continue;
                    ok = false;
                    error = QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno));
                    break;
                }
                p += w;
                left -= size_t(w);
            }
            if (!ok)
                break;
            // Progress advances by block size after every block.
            done += qint64(size);
            progress();
        }
        // Truncates to the header's size, or to the current position when the header has none.
        // This gives a file ending in a hole its full length.
        if (ok && ::ftruncate(fd, archive_entry_size_is_set(e) ? archive_entry_size(e) : ::lseek(fd, 0, SEEK_CUR)) != 0) {
            ok = false;
            error = QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno));
        }
        const mode_t mode = archive_entry_perm(e) & 0777;
        ::fchmod(fd, (mode & 0111) ? 0755 : 0644);
        // A close error counts only when nothing failed earlier, so the first error is the one
        // reported.
        if (::close(fd) != 0 && ok) {
            ok = false;
            error = QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno));
        }
        // The rename replaces any older file at the target in one step.
        if (ok && ::rename(tmpl.constData(), enc.constData()) != 0) {
            ok = false;
            error = QCoreApplication::translate("Archive", "Не удалось записать %1: %2").arg(target, SysError(errno));
        }
        // The temporary file is removed and the error thrown. Members already written stay on
        // disk.
        if (!ok) {
            ::unlink(tmpl.constData());
            throw EVantorel(error);
        }
    }
    // A header loop that ended on an error, not at end of archive, throws after the members
    // already written.
    if (r != ARCHIVE_EOF)
        throw EVantorel(ReadError(fileName_, a.get()));
    // Sets done to total so the last callback always shows completion, even when sizes were
    // missing or blocks skipped ranges.
    done = total;
    progress();
}
