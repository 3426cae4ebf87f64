/*
 * Extracts catalog titles from their archives and drives the 7-Zip command-line program.
 * ExtractAllToFolder checks every path length first and records which folders the extraction will
 * newly create. It then extracts everything. Where the catalog lists every member, it deletes what
 * the catalog does not name and removes the new folders left empty. The kept list it builds then
 * drives two optional steps: moving a lone entry up beside dest, or spreading files into numbered
 * subfolders of o.n each. ExtractRom serves one game, reusing a copy already in target as a cache
 * and otherwise extracting only the matching members. The remaining helpers locate a title's
 * archive, pick a first-letter folder, build and run 7zz command lines, and scale 64-bit progress
 * to an int bar.
 */
#include "archive/Extract.h"
#include "archive/Archive.h"
#include "catalog/Catalog.h"
#include "nes/NesHeader.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Busy.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>

#include <cstring>


namespace {

// Longest full path accepted for any extracted member; the whole archive is checked against it
// before anything is written.
const int kMaxPath = 260;

// Platforms whose catalog leaves members out: DOS keeps only some extensions, MAME
// records sets rather than files, a disc game is a folder of files.
constexpr int kMame = 23;
constexpr int kDos = 24;

// Parses a title id, allowing surrounding whitespace: " 42 " gives 42, while "4x" throws
// EVantorel. Because the result is spliced into SQL as a number, only digits reach the statements.
qint64 TitleId(const QString &id)
{
    bool ok = false;
    const qint64 n = id.trimmed().toLongLong(&ok);
    if (!ok)
        throw EVantorel(QStringLiteral("'%1' is not a valid integer value").arg(id));
    return n;
}

// Removes what an archive member put under root: a folder with its content when
// folder is set, else a plain file (a folder of that name stays). Nothing outside
// root is touched, whatever links the path runs through.
void RemoveMember(const QString &root, const QString &packedName, bool folder)
{
    // An empty component list leaves nothing to remove under root.
    const QStringList parts = SafeArchivePath(packedName);
    if (parts.isEmpty())
        return;
    const QString path = root + QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // Both root and the member's parent are resolved through any links. The parent must equal root
    // or start with root plus '/', so root "/a/b" does not admit "/a/bc". When either path cannot
    // be resolved, for example a missing parent, nothing is removed.
    const QString rootCanon = QFileInfo(root).canonicalFilePath();
    const QString parentCanon = QFileInfo(QFileInfo(path).path()).canonicalFilePath();
    if (rootCanon.isEmpty() || parentCanon.isEmpty()
        || !(parentCanon == rootCanon || parentCanon.startsWith(rootCanon + QLatin1Char('/'))))
        return;
    // The target is rebuilt on the canonical parent, so only its last component can still be a
    // link; such a link is removed as a file and never followed.
    const QString target = parentCanon + QLatin1Char('/') + parts.last();
    const QFileInfo fi(target);
    if (fi.isSymLink() || fi.isFile())
        QFile::remove(target);
    else if (folder && fi.isDir())
        QDir(target).removeRecursively();
}

// True when the folder holds no file, only (possibly nested) empty folders.
bool OnlyEmptyFolders(const QString &dir)
{
    // Hidden and system entries count as content. A link, even one to a folder, also counts as
    // content, so the caller never removes recursively through it.
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        const QFileInfo fi = it.fileInfo();
        if (!fi.isDir() || fi.isSymLink())
            return false;
    }
    return true;
}

// Text for members the archive reader skipped; the callers log it rather than show it.
QString SkippedText(const QString &archive, const QString &dest, const QStringList &skipped)
{
    return QCoreApplication::translate("Extract", "Из архива %1 не извлечены файлы, которые оказались бы вне папки %2 или не являются "
                                                  "обычными файлами: %3")
        .arg(archive, dest, skipped.join(QStringLiteral(", ")));
}

} // namespace

bool ExtractAllToFolder(const QString &archive, const QString &dest, const TCFG &o, int platform,
                        const std::function<TMemberMap()> &members)
{
    bool result = false;
    // result is set only at the very end of the body, so every early return leaves it false.
    Guard("ExtractAllToFolder", [&] {
        if (!QFileInfo::exists(archive)) {
            ShowMsg(archive, QCoreApplication::translate("Extract", "Файл не найден"), MB_ICONERROR);
            return;
        }
        const QString d = NoSlash(dest);
        const QString base = QFileInfo(archive).completeBaseName();
        TArchive arc(archive);
        arc.OnProgress = ArchiveProgress;
        arc.ListFiles();

        // Checked for every item first, so a too long name leaves dest untouched.
        for (int i = 0; i < arc.ItemCount(); ++i) {
            // Example: dest "C:/G" (4 characters) plus '/' plus a 256-character member name gives
            // 261, which is over 260, so extraction stops before anything is written.
            const QString full = d + QLatin1Char('/') + arc.Items(i).PackedName;
            if (full.size() > kMaxPath) {
                ShowMsg(QCoreApplication::translate("Extract", "Превышена длинаа имени файла: \r\n%1\r\n%2, не более 260").arg(full).arg(full.size()),
                        QCoreApplication::translate("Extract", "Превышена длина %1").arg(base), MB_ICONERROR);
                return;
            }
        }

        // Only platforms whose catalog names every file are pruned; for the others nothing
        // extracted is deleted.
        const bool filter = platform > 0 && CatalogListsEveryMember(platform);
        // folders the archive's paths will make, so those the filter empties can go again
        QStringList made;
        QSet<QString> seen;
        // Each ancestor folder of an item, and the item itself when it is a directory, is looked
        // at once through seen. Only folders missing now go into made, so folders that existed
        // beforehand are never removed later. Example: "a/b/c.nes" has depth 2 and yields d/a and
        // d/a/b.
        for (int i = 0; filter && i < arc.ItemCount(); ++i) {
            const QStringList parts = SafeArchivePath(arc.Items(i).PackedName);
            const int depth = arc.Items(i).Directory ? int(parts.size()) : int(parts.size()) - 1;
            for (int k = 1; k <= depth; ++k) {
                const QString dir = d + QLatin1Char('/') + parts.mid(0, k).join(QLatin1Char('/'));
                if (!seen.contains(dir)) {
                    seen.insert(dir);
                    if (!QFileInfo::exists(dir))
                        made << dir;
                }
            }
        }

        arc.ExtractAll(d);
        if (!arc.Skipped().isEmpty())
            LogError(QStringLiteral("ExtractAllToFolder: ") + SkippedText(archive, d, arc.Skipped()));

        QStringList kept;
        if (filter) {
            // The member supplier is called only when filtering. A null function gives an empty
            // map, and then every member is removed.
            const TMemberMap rows = members ? members() : TMemberMap();
            // With option 4 on platform 1, a catalog row must also hold a mapper number that
            // EverdriveSupported accepts. Text that toInt cannot parse drops the member.
            const bool n8 = platform == 1 && o.opt(4);
            // StopFlag ends the pruning midway; members not yet checked stay on disk but are not
            // counted as kept.
            for (int i = 0; i < arc.ItemCount() && !StopFlag; ++i) {
                const TArchiveItem &it = arc.Items(i);
                // Members are looked up by MemberName of their packed path, which matches the key
                // form of the catalog map.
                const QString name = MemberName(it.PackedName);
                const auto row = rows.constFind(name);
                bool keep = row != rows.constEnd();
                if (keep && n8) {
                    bool ok = false;
                    const int mapper = row.value().toInt(&ok);
                    keep = ok && EverdriveSupported(mapper);
                }
                if (keep)
                    kept << name;
                else
                    RemoveMember(d, it.PackedName, false);
            }
            // deepest first; rmdir leaves any folder that still holds something
            std::sort(made.begin(), made.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });
            // Sorting by length puts "d/a/b" before "d/a", so a folder is emptied before its
            // parent is tried.
            for (const QString &dir : made)
                QDir().rmdir(dir);
        } else if (platform > 0) {
            // the game is everything in the archive: its top-level entries are what is kept
            for (int i = 0; i < arc.ItemCount(); ++i) {
                // Each top-level name is taken once: "Game/disc1.bin" and "Game/disc2.bin" yield
                // just "Game".
                const QStringList parts = SafeArchivePath(arc.Items(i).PackedName);
                if (!parts.isEmpty() && !kept.contains(parts.first()))
                    kept << parts.first();
            }
        } else {
            // Without a platform, every file item is kept by its full packed path; directory items
            // are not.
            for (int i = 0; i < arc.ItemCount(); ++i)
                if (!arc.Items(i).Directory)
                    kept << arc.Items(i).PackedName;
        }

        // A lone kept entry with options 1 and 2 is moved up one level beside d. A nonzero
        // RenameNoReplace result is read as an errno value and aborts with EVantorel. d itself
        // goes only when it holds nothing but empty folders.
        if (kept.size() == 1 && o.opt(1) && o.opt(2)) {
            const QString from = d + QLatin1Char('/') + kept[0];
            // Example: d "/x/Game" with the kept entry "Game.nes" gives to = "/x/Game.nes".
            const QString to = QFileInfo(d).path() + QLatin1Char('/') + QFileInfo(from).fileName();
            if (QFileInfo::exists(from)) {
                if (const int err = RenameNoReplace(from, to))
                    throw EVantorel(QCoreApplication::translate("Extract", "Не удалось переместить %1 в %2: %3").arg(from, to, QString::fromLocal8Bit(strerror(err))));
                // the archive-named folder goes; anything the user had put there stays
                if (OnlyEmptyFolders(d))
                    QDir(d).removeRecursively();
            }
        }

        // An o.n below 1 counts as 1, keeping the modulo and division below defined.
        const int n = qMax(1, o.n);
        // Splitting needs option 0 and more than n+1 kept entries. It runs only where kept holds
        // file paths (filtered or no platform), never top-level folders. Example: n=2 and 5 files
        // go to folders 1, 1, 2, 2, 3.
        if (o.opt(0) && kept.size() > n + 1 && (filter || platform == 0)) {
            int moved = 0;
            QString folder;
            for (const QString &name : kept) {
                if (StopFlag)
                    break;
                const QString file = d + QLatin1Char('/') + name;
                // Entries that are no longer plain files are skipped and do not advance moved, so
                // every folder gets exactly n files except the last.
                if (!QFileInfo(file).isFile())
                    continue;
                if (moved % n == 0) {
                    const QString k = QString::number(moved / n + 1);
                    // With option 2 a folder is named by its number alone, otherwise "<archive
                    // base> - <number>", e.g. "Pack - 2".
                    folder = o.opt(2) ? d + QLatin1Char('/') + k : d + QLatin1Char('/') + base + QStringLiteral(" - ") + k;
                    if (!QDir().mkpath(folder))
                        throw EVantorel(QCoreApplication::translate("Extract", "Не удалось создать папку %1").arg(folder));
                }
                const QString to = folder + QLatin1Char('/') + QFileInfo(file).fileName();
                if (const int err = RenameNoReplace(file, to))
                    throw EVantorel(QCoreApplication::translate("Extract", "Не удалось переместить %1 в %2: %3").arg(file, to, QString::fromLocal8Bit(strerror(err))));
                ++moved;
            }
        }
        result = true;
    });
    return result;
}

bool ExtractAllToFolder(const QString &archive, const QString &dest, const QString &titleId, const TCFG &o,
                        int platform)
{
    // The catalog rows are read through QueryMembers only when the filter actually asks for them.
    return ExtractAllToFolder(archive, dest, o, platform,
                              [&] { return QueryMembers(platform, titleId, CurrentFileFilter()); });
}

TMemberMap QueryMembers(int platform, const QString &titleId, const QString &filter)
{
    // With SQLite's start index 0, SUBSTR returns INSTR-1 characters, which is the text before the
    // first '|': "4|x" gives "4". Info without any '|' gives an empty string. The filter text is
    // appended verbatim.
    const QString sql = QStringLiteral("SELECT name,SUBSTR(info,0,INSTR(info,'|')) FROM games WHERE platform = ")
        + QString::number(platform) + QStringLiteral(" AND id_z7 = ") + QString::number(TitleId(titleId)) + filter
        + QStringLiteral(" ORDER BY name");
    TSQLiteTable t = GamesDB.GetTable(sql);
    TMemberMap m;
    for (; !t.Eof(); t.Next())
        m.insert(t.FieldAsString(0), t.FieldAsString(1));
    return m;
}

QString ExtractRom(const QString &caption, int platform, const TListRec &rec, const QString &target, bool busy)
{
    QString out;
    std::optional<TBusy> busyMode;
    const bool ok = Guard("ExtractRom", [&] {
        const QString f = NoSlash(target);
        const QString cached = f + QLatin1Char('/') + caption;
        // A cache hit returns at once, without opening the archive or entering busy mode.
        if (!caption.isEmpty() && QFileInfo::exists(cached)) {
            out = cached;
            return;
        }
        const QString code = SysCode(platform);
        ShowArchiveInfo(QCoreApplication::translate("TMainForm", "Извлечение [%1] %2").arg(code, caption));
        if (rec.b && busy)
            busyMode.emplace();
        // The title name comes from games_7z by the record's id; TitleId throws on an id that is
        // not numeric.
        TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z WHERE id = ")
                                          + QString::number(TitleId(rec.id)));
        const QString title = t.FieldAsString(0);
        if (!rec.b) {
            // For a non-archive title the path under ROMs is returned without checking that it
            // exists.
            out = AppDir + QStringLiteral("ROMs/") + code + QLatin1Char('/') + title + QLatin1Char('/') + caption;
        } else {
            const QString path = TitleArchive(platform, title);
            if (!QFileInfo::exists(path)) {
                ShowMsg(path, QCoreApplication::translate("Extract", "Файл не найден"), MB_ICONERROR);
            } else {
                TArchive arc(path);
                arc.OnProgress = ArchiveProgress;
                arc.ListFiles();
                const bool disc = IsDiscPlatform(platform);
                for (int i = 0; i < arc.ItemCount(); ++i) {
                    TArchiveItem &it = arc.Items(i);
                    // Disc platforms select every member whose path contains caption, which is a
                    // folder together with its content. Other platforms need a file whose packed
                    // name equals caption exactly.
                    it.Selected = disc ? it.PackedName.contains(caption) : !it.Directory && it.PackedName == caption;
                }
                try {
                    arc.ExtractSelected(f);
                } catch (...) {
                    // what came out before the failure must not pass for the whole game next time
                    if (!caption.isEmpty())
                        RemoveMember(f, caption, true);
                    throw;
                }
                if (!arc.Skipped().isEmpty())
                    LogError(QStringLiteral("ExtractRom: ") + SkippedText(path, f, arc.Skipped()));
                // nothing of that name in the archive: no path to hand on
                if (QFileInfo::exists(cached))
                    out = cached;
            }
        }
    });
    // Busy mode ends before returning, whether or not the body completed.
    busyMode.reset();
    if (!ok)
        out.clear();
    return out;
}

bool CatalogListsEveryMember(int platform)
{
    // Platform 0 and negative platforms are never treated as fully listed.
    return platform > 0 && platform != kDos && platform != kMame && !IsDiscPlatform(platform);
}

QString TitleArchive(int platform, const QString &title)
{
    const QString dir = AppDir + QStringLiteral("ROMs7z/") + SysCode(platform) + QLatin1Char('/');
    const QString file = title + QStringLiteral(".7z");
    // The exact spelling is tried first, so the folder is listed only on a miss; the first
    // case-insensitive match in name order wins.
    if (QFileInfo(dir + file).isFile())
        return dir + file;
    const QStringList names = QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : names)
        if (name.compare(file, Qt::CaseInsensitive) == 0)
            return dir + name;
    return dir + file;
}

QString AlphabetFolder(const QString &title)
{
    if (title.isEmpty())
        return QStringLiteral("#");
    // A surrogate pair is joined into one code point so that letters outside the BMP are tested
    // whole.
    const char32_t c = title.at(0).isHighSurrogate() && title.size() > 1
        ? QChar::surrogateToUcs4(title.at(0), title.at(1))
        : char32_t(title.at(0).unicode());
    if (!QChar::isLetter(c))
        return QStringLiteral("#");
    // Only ASCII a–z is upper-cased: "é" stays "é", and "1" gives "#".
    if (c >= U'a' && c <= U'z')
        return QString(QChar(char16_t(c - U'a' + U'A')));
    return QString::fromUcs4(&c, 1);
}

QString Default7zArgs()
{
    // Example: 8 ideal threads in a 64-bit build give "a -m0=lzma2 -t7z -mx9 -mmt8 -md=256m"; a
    // 32-bit build gets -md=64m.
    return QStringLiteral("a -m0=lzma2 -t7z -mx9 -mmt") + QString::number(qMax(1, QThread::idealThreadCount()))
        + (sizeof(void *) == 8 ? QStringLiteral(" -md=256m") : QStringLiteral(" -md=64m"));
}

QString SevenZipProgram()
{
    const QString own = AppDir + QStringLiteral("UTILS/7z/7zz");
    if (QFileInfo(own).isExecutable())
        return own;
    return QStandardPaths::findExecutable(QStringLiteral("7zz"));
}

QStringList SevenZipCreateArgs(const QString &switches, const QString &archive, const QString &sourcePattern)
{
    // the switch string is the user's own text; split like a command line, passed without a shell
    return QProcess::splitCommand(switches) << archive << sourcePattern;
}

int RunSevenZip(const QStringList &args, const QString &workDir, QString *output)
{
    const QString program = SevenZipProgram();
    if (program.isEmpty())
        throw EVantorel(QCoreApplication::translate("Extract", "Программа 7-Zip (7zz) не найдена ни в %1, ни в PATH").arg(AppDir + QStringLiteral("UTILS/7z/")));
    QProcess p;
    // Error output is merged into standard output, so failure text returned to callers includes
    // 7zz's error lines.
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (!workDir.isEmpty())
        p.setWorkingDirectory(workDir);
    p.start(program, args);
    // -1 is returned when the program has not started within 30 seconds; a crash also gives -1.
    if (!p.waitForStarted(30000))
        return -1;
    QByteArray out;
    // Output is drained while waiting, and the final readAll takes whatever arrived after exit;
    // the whole is decoded as UTF-8.
    WaitForProcess(p, [&] { out += p.readAll(); });
    out += p.readAll();
    if (output)
        *output = QString::fromUtf8(out);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

std::pair<int, int> ScaleArchiveProgress(qint64 value, qint64 maximum)
{
    // Both values are shifted right 8 bits until the maximum fits 0..65535, keeping their ratio.
    // Example: a maximum of 1,000,000 and a value of 500,000 give 3906 and 1953, returned as
    // {maximum, value}.
    while (maximum > 65535) {
        maximum >>= 8;
        value >>= 8;
    }
    return {int(maximum), int(value)};
}
