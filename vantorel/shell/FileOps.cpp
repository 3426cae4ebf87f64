/*
 * Wraps Linux file-system and process work in plain functions. Public operations such as
 * FullRemoveDir, CopyFolder, MoveFiles, Run and KillTask run their body inside Guard under their
 * own name, while the helpers in the anonymous namespaces throw EVantorel or return errno codes. A
 * folder copy goes from ListTree, which orders a tree parents first, to CopyTree, which writes
 * each file through CopyOneFile under a temporary name and renames it into place. MoveFiles
 * renames with RenameNoReplace and falls back to MoveAcross when the rename crosses file systems.
 * Process state is read from /proc, and Run records RunPid and RunWindow for the X11 side.
 */
#include "shell/FileOps.h"
#include "Func.h"
#include "catalog/SQLite.h"
#include "shell/Reporting.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProgressDialog>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::atomic<qint64> RunPid{0};
std::atomic<unsigned long> RunWindow{0};

// X11 side of Run (X11Window.cpp): waits for the window of pid; 0 without a display.
unsigned long WaitForProcessWindow(qint64 pid, int limitMs);

namespace {
// Path in the encoding that the file-system calls expect, the same one QFile uses for its own
// names.
QByteArray Native(const QString &path)
{
    return QFile::encodeName(path);
}

} // namespace

QString WithSlash(const QString &dir)
{
    // Adds one '/' only when missing: "a" becomes "a/", "a/" stays, and an empty dir becomes "/".
    return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/');
}

QString NoSlash(QString dir)
{
    // Strips every trailing '/' but keeps at least one character: "a//" becomes "a", and "/" stays
    // "/".
    while (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
        dir.chop(1);
    return dir;
}

namespace {

QString ErrnoText(int err)
{
    // The strerror text of err, decoded from the local 8-bit encoding.
    return QString::fromLocal8Bit(std::strerror(err));
}

bool LStat(const QString &path, struct stat &st)
{
    // Uses lstat, so a link is described itself and not what it points to; false when the path
    // cannot be stat'ed.
    return ::lstat(Native(path).constData(), &st) == 0;
}

// Owner read/write/search on a folder, so that its entries can be deleted.
void MakeWritable(const QString &path)
{
    struct stat st;
    // A link is left alone, because chmod would change its target; the other mode bits are kept
    // and only owner rwx is added.
    if (LStat(path, st) && !S_ISLNK(st.st_mode))
        ::chmod(Native(path).constData(), (st.st_mode & 07777) | S_IRWXU);
}

bool RemoveTree(const QString &dir, bool clearAttrs, bool stopAtFirst, bool removeRoot)
{
    // A folder that is a link goes as a link: what it points to, and all it holds, stays.
    // Emptying (no removeRoot) is asked of the content, wherever it lives.
    struct stat st;
    // The trailing slash is removed first because lstat on "link/" follows the link to the folder,
    // and the link test would then fail.
    if (removeRoot && LStat(NoSlash(dir), st) && S_ISLNK(st.st_mode))
        return ::unlink(Native(NoSlash(dir)).constData()) == 0;
    const QFileInfo fi(dir);
    // A missing path or a plain file gives false without touching anything.
    if (!fi.exists() || !fi.isDir())
        return false;
    // The folder itself is made writable first so that its entries can be unlinked; each
    // sub-folder gets the same treatment in its own call.
    if (clearAttrs)
        MakeWritable(dir);
    bool result = true;
    // Hidden and system entries are listed too, so the folder can end up empty; "." and ".." are
    // left out.
    const QFileInfoList entries = QDir(dir).entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QFileInfo &e : entries) {
        const QString path = e.absoluteFilePath();
        bool ok;
        if (e.isDir() && !e.isSymLink()) // a link to a folder goes, never what it points to
            ok = RemoveTree(path, clearAttrs, stopAtFirst, true);
        else
            ok = ::unlink(Native(path).constData()) == 0;
        // Overwritten for every entry, so only the last entry's outcome survives; with stopAtFirst
        // the first failure returns at once instead.
        result = ok;
        if (!ok && stopAtFirst)
            return false;
    }
    // With removeRoot, the rmdir result replaces everything before it, so any entry left behind
    // makes rmdir fail and the result false.
    if (removeRoot)
        result = ::rmdir(Native(NoSlash(dir)).constData()) == 0;
    return result;
}

QString Extension(const QString &name)
{
    // A dot counts only after the last '/': "a.b/c" has no extension, "a/c.tar.gz" gives ".gz",
    // and ".bashrc" is taken whole as the extension.
    const int slash = name.lastIndexOf(QLatin1Char('/'));
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot > slash ? name.mid(dot) : QString();
}

// Reads and writes go in pieces of up to 1 MiB (1 << 20 bytes), and progress is reported after
// each piece.
constexpr qint64 chunkSize = 1 << 20;

// Copies one file next to its final name and renames it into place, so that a
// cancelled or failed copy never leaves a partial file under that name.
// Returns false when cancelled.
bool CopyOneFile(const QString &src, const QString &dst, bool replace, const CopyCallbacks &cb, qint64 &done,
                 qint64 total)
{
    QFile in(src);
    if (!in.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось прочитать %1: %2").arg(src, in.errorString()));
    const QFileInfo dfi(dst);
    // The temporary file sits in the destination's folder, hidden behind a leading dot, so the
    // final rename stays on one file system. QTemporaryFile replaces XXXXXX with a unique suffix
    // and deletes the file on destruction, including when an exception leaves early.
    QTemporaryFile out(dfi.absolutePath() + QStringLiteral("/.") + dfi.fileName() + QStringLiteral(".XXXXXX"));
    if (!out.open())
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось записать %1: %2").arg(dst, out.errorString()));
    QByteArray buf;
    for (;;) {
        buf = in.read(chunkSize);
        // An empty read means either end of file or an error; error() tells the two apart.
        if (buf.isEmpty()) {
            if (in.error() != QFileDevice::NoError)
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось прочитать %1: %2").arg(src, in.errorString()));
            break;
        }
        if (out.write(buf) != buf.size())
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось записать %1: %2").arg(dst, out.errorString()));
        done += buf.size();
        // done is shared with the caller and counts bytes across the whole tree; a false from
        // progress returns false, and the temporary file goes away with out.
        if (cb.progress && !cb.progress(src, done, total))
            return false;
    }
    // The written size must equal the source size as it stands now, or the copy counts as failed.
    if (!out.flush() || out.size() != in.size())
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось записать %1: %2").arg(dst, out.errorString()));
    // Permissions and modification time are copied before close; their results are not checked.
    out.setPermissions(in.permissions());
    out.setFileTime(QFileInfo(src).lastModified(), QFileDevice::FileModificationTime);
    out.close();
    const QString tmp = out.fileName();
    int err = 0;
    // With replace, a plain rename swaps the old file in one step; otherwise RenameNoReplace fails
    // with EEXIST if dst has appeared in the meantime.
    if (replace)
        err = ::rename(Native(tmp).constData(), Native(dst).constData()) == 0 ? 0 : errno;
    else
        err = RenameNoReplace(tmp, dst);
    if (err)
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось создать %1: %2").arg(dst, ErrnoText(err)));
    // Auto-removal is switched off only after a successful rename, so the destructor does not try
    // to delete the name that is now gone; on a failed rename the throw above leaves the temporary
    // file to be deleted.
    out.setAutoRemove(false);
    return true;
}

// One entry of a listed tree: rel is relative to the listed root, and size is 0 for folders and
// links.
struct TreeEntry {
    QString rel;
    enum Kind { Dir, File, Link } kind;
    qint64 size;
};

QList<TreeEntry> ListTree(const QString &src)
{
    QList<TreeEntry> list;
    const QDir root(src);
    QDirIterator it(src, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories); // does not follow links to folders
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        // Names come out relative to the root, like "sub/file.txt", which CopyTree appends to both
        // the source and the destination folder.
        const QString rel = root.relativeFilePath(fi.absoluteFilePath());
        // Links are tested first because isDir and size follow a link; a link to a folder is
        // therefore kept as a Link.
        if (fi.isSymLink())
            list.append({rel, TreeEntry::Link, 0});
        else if (fi.isDir())
            list.append({rel, TreeEntry::Dir, 0});
        else
            list.append({rel, TreeEntry::File, fi.size()});
    }
    // Parents before children.
    std::stable_sort(list.begin(), list.end(), [](const TreeEntry &a, const TreeEntry &b) {
        // Sorted only by the number of '/'. stable_sort keeps the iterator's order within one
        // depth, so "a" (0 slashes) comes before "a/b" (1), which comes before "a/b/c" (2), and
        // every folder exists before its content is copied.
        return a.rel.count(QLatin1Char('/')) < b.rel.count(QLatin1Char('/'));
    });
    return list;
}

qint64 TreeBytes(const QList<TreeEntry> &list)
{
    // Links and folders add 0, so the total counts file bytes only.
    qint64 n = 0;
    for (const TreeEntry &e : list)
        n += e.size;
    return n;
}

// Moves one entry that cannot be renamed across file systems: copy, check, remove.
void MoveAcross(const QString &src, const QString &dst)
{
    const QFileInfo fi(src);
    // A real folder is copied whole into a hidden staging folder next to dst, named with this
    // process's pid, and is renamed to dst only once the byte count matches.
    if (fi.isDir() && !fi.isSymLink()) {
        const QString stage = QFileInfo(dst).absolutePath() + QStringLiteral("/.") + fi.fileName()
            + QStringLiteral(".moving-") + QString::number(QCoreApplication::applicationPid());
        // A leftover stage of that name is deleted first, so that CopyTree does not merge into it.
        if (QFileInfo::exists(stage))
            RemoveTree(stage, true, false, true);
        const qint64 want = TreeBytes(ListTree(src));
        // With no callbacks, CopyTree never replaces and never cancels; the check compares total
        // file bytes, not content.
        if (!CopyTree(src, stage, {}) || TreeBytes(ListTree(stage)) != want) {
            RemoveTree(stage, true, false, true);
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось скопировать %1 в %2").arg(src, dst));
        }
        // RenameNoReplace refuses an existing dst, so a folder that has appeared there is not
        // overwritten; on this failure the stage is deleted.
        if (const int err = RenameNoReplace(stage, dst)) {
            RemoveTree(stage, true, false, true);
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось переместить %1 в %2: %3").arg(src, dst, ErrnoText(err)));
        }
        // The source is removed only after dst holds the full copy; if the removal fails, both
        // copies stay.
        if (!RemoveTree(src, true, false, true))
            throw EVantorel(QCoreApplication::translate("FileOps", "%1 скопирован в %2, но удалить исходный файл не удалось").arg(src, dst));
        return;
    }
    if (fi.isSymLink()) {
        // A new link to the target is made at dst first, and the source link is unlinked only when
        // that worked.
        if (!QFile::link(fi.symLinkTarget(), dst) || ::unlink(Native(src).constData()) != 0)
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось переместить %1 в %2").arg(src, dst));
        return;
    }
    qint64 done = 0;
    // There are no callbacks, so this call cannot be cancelled and returns true or throws; replace
    // is false, so an existing dst makes the rename inside fail.
    CopyOneFile(src, dst, false, {}, done, fi.size());
    if (QFileInfo(dst).size() != fi.size())
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось скопировать %1 в %2: размеры не совпадают").arg(src, dst));
    if (::unlink(Native(src).constData()) != 0)
        throw EVantorel(QCoreApplication::translate("FileOps", "%1 скопирован в %2, но удалить исходный файл не удалось: %3")
                            .arg(src, dst, ErrnoText(errno)));
}

bool ProcessGone(qint64 pid)
{
    // A stat file that cannot be opened means the process no longer exists.
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return true;
    const QByteArray s = f.readAll();
    // The command name in parentheses may itself hold ')' or spaces, so the state letter is taken
    // two bytes after the last ')'; "Z" is a zombie, which has ended but has not yet been reaped.
    const int close = s.lastIndexOf(')');
    return close < 0 || s.mid(close + 2, 1) == "Z";
}

// The parent process id of every running process.
QHash<qint64, qint64> ParentPids()
{
    QHash<qint64, qint64> map;
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &p : pids) {
        bool ok = false;
        const qint64 pid = p.toLongLong(&ok);
        if (!ok)
            continue;
        QFile f(QStringLiteral("/proc/") + p + QStringLiteral("/stat"));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray s = f.readAll();
        const int close = s.lastIndexOf(')');
        // After the last ')' come the state and then the parent pid: for "...) S 1 ..." the fields
        // are "S", "1", and so on, and fields[1] is the parent.
        const QList<QByteArray> fields = s.mid(close + 2).split(' ');
        // The test close > 0 also skips a stat line that has no ')'.
        if (close > 0 && fields.size() > 1)
            map.insert(pid, fields[1].toLongLong());
    }
    return map;
}
} // namespace

// ---- names and lists ----

bool ExtInList(const QString &fileName, const QString &exts)
{
    // Only the last extension counts: "a.tar.gz" is checked as ".gz".
    const QString ext = Extension(fileName);
    // The extension is lower-cased with LowerAZ before the substring test, while exts is used as
    // given.
    return !ext.isEmpty() && exts.contains(LowerAZ(ext));
}

QString StripExt(const QString &name, const QString &suffix)
{
    const QString ext = Extension(name);
    // Removes exactly what Extension found: StripExt("a/b.txt", ".bak") gives "a/b.bak", and a
    // name without an extension just gets suffix appended.
    return name.left(name.size() - ext.size()) + suffix;
}

bool FullRemoveDir(const QString &dir, bool clearAttrs, bool stopAtFirst, bool removeRoot)
{
    bool result = false;
    // If Guard's body is left by an exception, result keeps its false default.
    Guard("FullRemoveDir", [&] { result = RemoveTree(dir, clearAttrs, stopAtFirst, removeRoot); });
    return result;
}

void ClearTemp()
{
    // removeRoot is false, so TEMP itself stays; clearAttrs lets write-protected entries go, and
    // stopAtFirst false keeps deleting past failures.
    Guard("ClearTemp", [&] { FullRemoveDir(AppDir + QStringLiteral("TEMP"), true, false, false); });
}

QStringList &Dir2List(QStringList &list, const QString &dir)
{
    Guard("Dir2List", [&] {
        QDirIterator it(dir, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        // StopFlag is checked before each entry, so a stop request ends the listing early, keeping
        // what was already appended.
        while (it.hasNext() && !StopFlag) {
            it.next();
            // Appends bare names, not paths, after any entries already in list.
            list.append(it.fileName());
        }
    });
    return list;
}

int CountDirs(const QString &dir)
{
    int n = 0;
    Guard("CountDirs", [&] {
        // Without QDir::Hidden: hidden folders are not seen.
        const QFileInfoList l = QDir(dir).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::NoSort);
        // QDir::Dirs lists links to folders too, and isDir follows them, so those links are
        // counted.
        for (const QFileInfo &fi : l)
            if (fi.isDir())
                ++n;
    });
    return n;
}

int CountFiles(const QString &pattern, const QString &exts)
{
    int n = 0;
    Guard("CountFiles", [&] {
        const int slash = pattern.lastIndexOf(QLatin1Char('/'));
        const QString dir = slash >= 0 ? pattern.left(slash + 1) : QStringLiteral("./");
        QString wild = pattern.mid(slash + 1);
        if (wild.isEmpty() || wild == QLatin1String("*.*"))
            wild = QStringLiteral("*"); // "*.*" means every file, with or without a dot
        const QFileInfoList l = QDir(dir).entryInfoList(QStringList{wild},
                                                        QDir::Files | QDir::Hidden | QDir::System, QDir::NoSort);
        for (const QFileInfo &fi : l)
            if (!fi.isDir() && (exts.isEmpty() || ExtInList(fi.fileName(), exts)))
                ++n;
    });
    return n;
}

qint64 DirSize(const QString &dir, bool recursive)
{
    qint64 total = 0;
    Guard("DirSize", [&] {
        const QFileInfoList l = QDir(WithSlash(dir)).entryInfoList(
            QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::NoSort);
        for (const QFileInfo &fi : l) {
            // A link to a folder is isDir but is never entered, and dot folders are skipped; dot
            // files directly in dir are still counted.
            if (fi.isDir()) {
                if (recursive && !fi.isSymLink() && !fi.fileName().startsWith(QLatin1Char('.')))
                    total += DirSize(fi.absoluteFilePath(), true);
            } else {
                // size() follows links, so a link to a file adds its target's size.
                total += fi.size();
            }
        }
    });
    return total;
}

// ---- copy and move ----

int RenameNoReplace(const QString &src, const QString &dst)
{
    const QByteArray s = Native(src), d = Native(dst);
    // renameat2 with RENAME_NOREPLACE makes the kernel refuse an existing dst in one step; EXDEV,
    // EEXIST and other errors go back to the caller.
    if (::renameat2(AT_FDCWD, s.constData(), AT_FDCWD, d.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    const int err = errno;
    // EINVAL, ENOSYS and ENOTSUP mean the flag or the call is not supported here, and only those
    // three lead to the fallback.
    if (err != EINVAL && err != ENOSYS && err != ENOTSUP)
        return err;
    // File systems without the flag: a hard link refuses an existing name.
    struct stat st;
    if (!LStat(src, st))
        return errno;
    if (!S_ISDIR(st.st_mode)) {
        // link refuses an existing dst with EEXIST, and unlink then removes the old name; EPERM
        // from link, as on a file system without hard links, is reported as ENOTSUP.
        if (::link(s.constData(), d.constData()) != 0)
            return errno == EPERM ? ENOTSUP : errno;
        ::unlink(s.constData());
        return 0;
    }
    struct stat dt;
    // Folders cannot be hard-linked, so dst is tested first and an existing one gives EEXIST
    // before rename is tried.
    if (LStat(dst, dt))
        return EEXIST;
    return ::rename(s.constData(), d.constData()) == 0 ? 0 : errno;
}

bool CopyTree(const QString &src, const QString &dstFolder, const CopyCallbacks &cb)
{
    const QFileInfo sfi(src);
    if (!sfi.isDir())
        throw EVantorel(QCoreApplication::translate("FileOps", "Папка не найдена: %1").arg(src));
    // The self-copy test uses the canonical source path: copying /a into /a or /a/b throws, while
    // /ab passes thanks to the appended '/'.
    const QString from = sfi.canonicalFilePath();
    const QString to = QFileInfo(NoSlash(dstFolder)).absoluteFilePath();
    if (to == from || to.startsWith(from + QLatin1Char('/')))
        throw EVantorel(QCoreApplication::translate("FileOps", "Нельзя скопировать %1 в саму себя").arg(src));
    // The whole tree is listed and totalled before anything is written, so total stays the same
    // for every progress call.
    const QList<TreeEntry> list = ListTree(from);
    const qint64 total = TreeBytes(list);
    qint64 done = 0;
    if (!QDir().mkpath(to))
        throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось создать %1").arg(to));
    for (const TreeEntry &e : list) {
        const QString s = from + QLatin1Char('/') + e.rel;
        const QString d = to + QLatin1Char('/') + e.rel;
        // progress gets the source path and the bytes done so far before each entry; false stops
        // at once and leaves what was already copied.
        if (cb.progress && !cb.progress(s, done, total))
            return false;
        struct stat st;
        // lstat on the destination, so an existing link counts as a non-folder even when it points
        // to a folder.
        const bool exists = LStat(d, st);
        switch (e.kind) {
        case TreeEntry::Dir:
            if (exists && !S_ISDIR(st.st_mode))
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось создать папку %1: есть файл с таким именем").arg(d));
            if (!exists && !QDir().mkdir(d))
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось создать %1").arg(d));
            break;
        case TreeEntry::Link:
        case TreeEntry::File: {
            if (exists && S_ISDIR(st.st_mode))
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось скопировать %1: %2 — папка").arg(s, d));
            // Without confirmReplace, or when it answers false, the existing file is kept, and its
            // source bytes still count as done so progress can reach the total.
            if (exists && !(cb.confirmReplace && cb.confirmReplace(d))) {
                done += e.size; // kept as it is
                break;
            }
            if (e.kind == TreeEntry::Link) {
                // An existing file or link at d is unlinked first because QFile::link does not
                // overwrite.
                if (exists)
                    ::unlink(Native(d).constData());
                if (!QFile::link(QFileInfo(s).symLinkTarget(), d))
                    throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось создать ссылку %1").arg(d));
            } else if (!CopyOneFile(s, d, exists, cb, done, total)) {
                return false;
            }
            break;
        }
        }
    }
    // A final call with an empty file name reports the finished total; its answer is ignored.
    if (cb.progress)
        cb.progress(QString(), done, total);
    return true;
}

bool CopyFolder(const QString &src, const QString &dst)
{
    bool ok = false;
    Guard("CopyFolder", [&] {
        // NoSlash first, so "x/photos/" yields the name "photos" rather than an empty one, and the
        // copy goes to dst/photos.
        const QString name = QFileInfo(NoSlash(src)).fileName();
        const QString target = WithSlash(dst) + name;
        CopyCallbacks cb;
        // Asked through ShowMsg for each existing file; only Yes replaces it.
        cb.confirmReplace = [](const QString &path) {
            return ShowMsg(QCoreApplication::translate("FileOps", "Файл уже существует:\r\n%1\r\nЗаменить его?").arg(path),
                           QCoreApplication::translate("FileOps", "Копирование"), MB_YESNO | MB_ICONQUESTION) == ID_YES;
        };
        // The progress dialog needs a QApplication and the window thread; anywhere else CopyTree
        // runs with only the replace question.
        const bool window = qobject_cast<QApplication *>(QCoreApplication::instance()) && OnWindowThread();
        if (!window) {
            ok = CopyTree(src, target, cb);
            return;
        }
        // The range 0 to 1000 gives tenths of a percent. The dialog appears only after 500 ms, and
        // with auto close and reset off it stays until this scope ends.
        QProgressDialog dlg(QString(), QCoreApplication::translate("FileOps", "Отмена"), 0, 1000, QApplication::activeWindow());
        dlg.setWindowTitle(QCoreApplication::translate("FileOps", "Копирование"));
        dlg.setWindowModality(Qt::WindowModal);
        dlg.setMinimumDuration(500);
        dlg.setAutoClose(false);
        dlg.setAutoReset(false);
        cb.progress = [&dlg](const QString &file, qint64 done, qint64 total) {
            if (!file.isEmpty())
                dlg.setLabelText(QFileInfo(file).fileName());
            // Scales done to the 0 to 1000 range: 512 MiB done of 2048 MiB gives 250, and a tree
            // with no file bytes stays at 0.
            dlg.setValue(total > 0 ? int(done * 1000 / total) : 0);
            // processEvents lets the Cancel button and the window respond while the copy runs on
            // this same thread.
            QCoreApplication::processEvents();
            return !dlg.wasCanceled();
        };
        ok = CopyTree(src, target, cb);
    });
    return ok;
}

bool MoveFiles(const QString &src, const QString &dst, const QString &exts)
{
    bool ok = false;
    Guard("MoveFiles", [&] {
        const QString s = WithSlash(src), d = WithSlash(dst);
        if (!QFileInfo(s).isDir())
            throw EVantorel(QCoreApplication::translate("FileOps", "Папка не найдена: %1").arg(src));
        // Deleting "the target of the same name" first would delete the file itself.
        const QString srcReal = QFileInfo(s).canonicalFilePath();
        const QString dstReal = QFileInfo(d).canonicalFilePath();
        // A dst that cannot be resolved has an empty canonical path and never matches; a folder
        // moved onto itself returns true at once.
        if (!dstReal.isEmpty() && dstReal == srcReal) {
            ok = true;
            return;
        }
        // All names are collected before anything moves, so the listing is not disturbed by
        // entries leaving src.
        QStringList names;
        QDirIterator it(s, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        while (it.hasNext()) {
            it.next();
            names.append(it.fileName());
        }
        QStringList errors;
        for (const QString &name : names) {
            // A stop ends the loop; the result then depends only on the errors gathered so far.
            if (StopFlag)
                break;
            if (!exts.isEmpty() && !ExtInList(name, exts))
                continue;
            const QString from = s + name, to = d + name;
            // Built from the canonical source so that it matches dstReal when dst lies inside src:
            // for src /a and dst /a/b/c, the entry /a/b is skipped.
            const QString entryReal = srcReal + QLatin1Char('/') + name;
            if (!dstReal.isEmpty() && (dstReal == entryReal || dstReal.startsWith(entryReal + QLatin1Char('/'))))
                continue; // the target folder itself, or a folder holding it: it cannot move into itself
            struct stat st;
            // Only a non-folder at the target is deleted; an existing folder there is left in
            // place, and the rename below reports it as an error.
            if (LStat(to, st) && !S_ISDIR(st.st_mode) && ::unlink(Native(to).constData()) != 0) {
                errors << QCoreApplication::translate("FileOps", "Не удалось удалить %1: %2").arg(to, ErrnoText(errno));
                continue;
            }
            const int err = RenameNoReplace(from, to);
            // EXDEV means different file systems, handled by copy then delete; an exception from
            // that becomes one more error line, so the remaining entries are still tried.
            if (err == EXDEV) {
                try {
                    MoveAcross(from, to);
                } catch (const EVantorel &e) {
                    errors << QString::fromUtf8(e.what());
                }
            } else if (err) {
                errors << QCoreApplication::translate("FileOps", "Не удалось переместить %1 в %2: %3").arg(from, to, ErrnoText(err));
            }
        }
        // All failures are joined into one message, one per line, and thrown, so ok stays false.
        if (!errors.isEmpty())
            throw EVantorel(errors.join(QStringLiteral("\r\n")));
        ok = true;
    });
    return ok;
}

// ---- processes ----

void Run(const QString &program, const QString &args)
{
    Guard("Run", [&] {
        const QFileInfo fi(program);
        // A missing program is only shown in a box; no exception is raised.
        if (!fi.exists()) {
            ShowMsg(QStringLiteral("\"") + program + QStringLiteral("\""), QCoreApplication::translate("FileOps", "Файл не найден"),
                    MB_ICONERROR);
            return;
        }
        QProcess p;
        p.setProgram(fi.absoluteFilePath());
        // splitCommand splits the argument text with shell-like quoting, so a quoted "b c" stays
        // one argument.
        p.setArguments(QProcess::splitCommand(args));
        p.setWorkingDirectory(fi.absolutePath());
        qint64 pid = 0;
        // Detached: own session, nobody waits for it.
        if (!p.startDetached(&pid))
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось запустить %1: %2").arg(program, p.errorString()));
        // RunWindow is cleared right after RunPid, so it stays 0 during the wait of up to 15 s and
        // then holds the found window, or 0.
        RunPid = pid;
        RunWindow = 0;
        RunWindow = WaitForProcessWindow(pid, 15000);
    });
}

void WaitForProcess(QProcess &p, const std::function<void()> &between)
{
    // On the window thread it polls every 100 ms and handles pending events between polls;
    // elsewhere each poll blocks for up to 1 s.
    const bool window = QCoreApplication::instance() && OnWindowThread();
    while (p.state() != QProcess::NotRunning) {
        if (p.waitForFinished(window ? 100 : 1000))
            break;
        if (between)
            between();
        if (window)
            QCoreApplication::processEvents();
    }
}

int ShellExecute_AndWait(const QString &verb, const QString &file, const QString &params, const QString &folder,
                         int show, bool wait)
{
    int code = -1;
    Guard("ShellExecute_AndWait", [&] {
        QString path = file.trimmed();
        // One pair of surrounding double quotes is removed, so a quoted path containing spaces is
        // found as a file.
        if (path.size() >= 2 && path.startsWith(QLatin1Char('"')) && path.endsWith(QLatin1Char('"')))
            path = path.mid(1, path.size() - 2);
        const QFileInfo fi(path);
        if (!fi.exists())
            throw EVantorel(QCoreApplication::translate("FileOps", "Файл не найден: %1").arg(path));
        // Folders and non-executable files are opened with the desktop's program and return 0.
        if (!fi.isExecutable() || fi.isDir()) {
            // A document: the desktop's program for it; there is nothing to wait for.
            if (!QDesktopServices::openUrl(QUrl::fromLocalFile(fi.absoluteFilePath())))
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось открыть %1").arg(path));
            code = 0;
            return;
        }
        QProcess p;
        p.setProgram(fi.absoluteFilePath());
        p.setArguments(QProcess::splitCommand(params));
        p.setWorkingDirectory(folder.isEmpty() ? fi.absolutePath() : folder);
        // Nobody reads the output; it must not fill a pipe and stall the program.
        p.setStandardOutputFile(QProcess::nullDevice());
        p.setStandardErrorFile(QProcess::nullDevice());
        // Input comes from the null device as well, so the child reads end of file instead of this
        // program's input.
        p.setStandardInputFile(QProcess::nullDevice());
        // Without wait, a detached process is started and 0 is returned; its exit is never seen.
        if (!wait) {
            if (!p.startDetached())
                throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось запустить %1: %2").arg(path, p.errorString()));
            code = 0;
            return;
        }
        p.start();
        // -1 waits for the start without a time limit.
        if (!p.waitForStarted(-1))
            throw EVantorel(QCoreApplication::translate("FileOps", "Не удалось запустить %1: %2").arg(path, p.errorString()));
        WaitForProcess(p);
        // A crash or a kill throws, so code stays -1; a normal exit returns the process's own exit
        // code.
        if (p.exitStatus() != QProcess::NormalExit)
            throw EVantorel(QCoreApplication::translate("FileOps", "%1 завершился аварийно").arg(path));
        code = p.exitCode();
    });
    return code;
}

bool KillTask(const QString &name)
{
    bool result = false;
    Guard("KillTask", [&] {
        const QString want = LowerAZ(name);
        const qint64 self = QCoreApplication::applicationPid();
        const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
        for (const QString &p : pids) {
            bool isPid = false;
            const qint64 pid = p.toLongLong(&isPid);
            // This program's own pid is skipped, so it never kills itself.
            if (!isPid || pid == self)
                continue;
            // /proc/<pid>/exe is a link to the executable; for a process that has gone, or one
            // that cannot be inspected, it reads as empty.
            QString exe = QFile::symLinkTarget(QStringLiteral("/proc/") + p + QStringLiteral("/exe"));
            if (exe.isEmpty())
                continue; // gone, or not ours to look at
            // A replaced executable shows " (deleted)" after its path; those 10 characters are
            // dropped so it still matches.
            if (exe.endsWith(QLatin1String(" (deleted)")))
                exe.chop(10);
            const QString base = QFileInfo(exe).fileName();
            // Either the full path or the bare file name must equal name after LowerAZ.
            if (LowerAZ(exe) != want && LowerAZ(base) != want)
                continue;
            // Every match is killed, and result takes each kill's outcome in turn, so it ends as
            // the last one's.
            result = ::kill(pid_t(pid), SIGKILL) == 0;
        }
    });
    return result;
}

// Used by X11Window.cpp while waiting for a window.
bool ProcessHasEnded(qint64 pid)
{
    return ProcessGone(pid);
}

QList<qint64> ProcessFamily(qint64 pid)
{
    // One snapshot of all parent links is taken, and the family then grows breadth-first from it.
    const QHash<qint64, qint64> parents = ParentPids();
    QList<qint64> family{pid};
    // family grows while it is walked: each member's children are appended and later checked for
    // children of their own, and contains prevents duplicates. For 10 with children 11 and 12, and
    // 12 with child 13, it gives 10, then 11 and 12 in hash order, then 13.
    for (int i = 0; i < family.size(); ++i)
        for (auto it = parents.cbegin(); it != parents.cend(); ++it)
            if (it.value() == family[i] && !family.contains(it.key()))
                family.append(it.key());
    return family;
}
