/*
 * Brings the catalog in GamesDB in line with a platform's ROM folders. Sync7z records each .7z
 * archive under ROMs7z/<code>/ as a title in games_7z with member rows in games, and file rows in
 * games_files when that table exists. SyncDir does the same for folders under ROMs/<code>/ with
 * [7z] = 0. Each pass runs in InPass, reads an entry whole before writing it, and lets ReadEntry
 * log and skip an entry that fails. Once entries are added, the pass deletes titles whose archive
 * or folder is gone. Progress reports go through one static callback installed by SetSyncProgress,
 * and StopFlag is polled to end a loop early.
 */
#include "sync/Sync.h"
#include "archive/Archive.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "nes/NesHeader.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include "core/SevenZipReader.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringDecoder>

#include <memory>
#include <optional>

// Extensions a DOS member needs to be recorded: DosDirExts applies to folder titles and adds
// disc-image formats, Dos7zExts applies to archive items; other DOS items are left out of every
// row.
const QString DosDirExts = QStringLiteral(".exe.com.bat.cmd.nfo.txt.ini.cfg.cue.iso.mdf.mds.img.bin.nrg");
const QString Dos7zExts = QStringLiteral(".exe.com.bat.cmd.nfo.txt.ini");

namespace {
constexpr int kNES = PlatformNES;
constexpr int kC64 = PlatformC64;
constexpr int kDOS = PlatformDOS;

// The one progress callback shared by every pass, held in a function-local static; it stays empty
// until SetSyncProgress installs one.
TSyncProgress &ProgressSink()
{
    static TSyncProgress sink;
    return sink;
}

// With an empty sink, progress reports do nothing.
void Progress(int done, int count, const QString &entry)
{
    if (const TSyncProgress &p = ProgressSink())
        p(done, count, entry);
}


// Multiplies in 64 bits so done * 100 cannot overflow int, and truncates: done 3 of n 8 gives 300
// / 8 = "37"; n 0 gives "0" rather than dividing by zero.
QString Percent(int done, int n)
{
    return QString::number(n == 0 ? 0 : qint64(done) * 100 / n);
}

// Compares the whole name, so in an archive listing only a version.nfo at the top level matches,
// since a packed name like "docs/version.nfo" keeps its folder.
bool IsVersionNfo(const QString &name)
{
    return LowerAZ(name) == QLatin1String("version.nfo");
}

// Overwrites both columns, so an empty year or publisher from the nfo replaces what the row held.
void UpdateYearPublisher(qint64 id, const TVersionNfo &v)
{
    GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET year = ") + QuotedStr(v.year) + QStringLiteral(",publisher = ")
                    + QuotedStr(v.publisher) + QStringLiteral(" WHERE id = ") + QString::number(id));
}

// One pass on GamesDB (and the scratch table of LocalDB when used): committed when
// the body returns, rolled back when it raises, so a failed pass leaves the catalog as it was.
template <class F>
void InPass(bool withLocal, F &&body)
{
    GamesDB.BeginTransaction();
    // LocalDB joins the pass only when its scratch table temp is used (disc platforms in Sync7z).
    if (withLocal)
        LocalDB.BeginTransaction();
    try {
        body();
        if (withLocal) {
            // temp is emptied before its commit, so no scratch rows outlive the pass.
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp"));
            LocalDB.Commit();
        }
        GamesDB.Commit();
    } catch (...) {
        // Only transactions still open are rolled back: if GamesDB's commit is what failed,
        // LocalDB has already committed. The rethrow lets the caller see the failure.
        if (withLocal && LocalDB.InTransaction())
            LocalDB.Rollback();
        if (GamesDB.InTransaction())
            GamesDB.Rollback();
        throw;
    }
}

// Folder part of a packed name ("" at the archive's top level).
QString FolderPart(const QString &packed)
{
    // Takes the later of either separator: "a/b\\c.nes" cuts at index 3 and gives "a/b"; "c.nes"
    // has neither and gives "".
    const qsizetype cut = qMax(packed.lastIndexOf(QLatin1Char('/')), packed.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : packed.left(cut);
}

// Names of a folder's entries by their a–z lower-cased form (the catalog matches titles that way).
QHash<QString, QString> ByLowerName(const QStringList &names)
{
    // When two names lower to the same key, the later one wins; callers use the hash for presence
    // checks and to recover the real spelling.
    QHash<QString, QString> h;
    for (const QString &n : names)
        h.insert(LowerAZ(n), n);
    return h;
}
} // namespace

namespace {
// One archive as the catalog records it, read before anything of it is written.
struct TArchiveRead {
    struct Member {
        QString name;
        qint64 size = 0;
        QString info;
        std::optional<quint32> crc; // none: the archive's directory stores none
    };
    // Size of the archive file on disk (0 when QFileInfo cannot see it).
    qint64 size = 0;
    QVector<Member> members;                // not on disc platforms
    QVector<QPair<qint64, QString>> files;  // disc platforms: size and folder part of each file
    // Every file by its path inside the archive ('/' separated), when the member rows do not name
    // them one to one: a disc title's members are its game folders, and a member under a folder
    // loses the folder from its name.
    QVector<Member> paths;
    // Set when a top-level version.nfo was unpacked and parsed into nfo (C64 only).
    bool hasNfo = false;
    TVersionNfo nfo;
};

// A packed name with '/' between its parts.
QString ArchivePath(const QString &packed)
{
    QString s = packed;
    s.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return s;
}

// One item of an archive's directory.
struct TListedItem {
    QString packedName;
    bool directory = false;
    qint64 size = 0;
    std::optional<quint32> crc;
};

// Reads an archive's members (and on NES their headers, on C64 its version.nfo). Throws when the
// archive cannot be read; returns false when the stop flag ends the reading first.
bool ReadArchive(int P, const QString &path, const QString &temp, bool disc, TArchiveRead &out)
{
    out.size = QFileInfo(path).size();
    // The archive library unpacks; it is opened only when something must be unpacked, or when our
    // directory reader does not take the archive (its CRC-32 values then stay unknown).
    std::unique_ptr<TArchive> library;
    // Builds the library object and lists its items on first use only; later calls reuse it, so an
    // archive is listed by the library at most once.
    auto lib = [&]() -> TArchive & {
        if (!library) {
            library = std::make_unique<TArchive>(path);
            library->ListFiles();
        }
        return *library;
    };
    // The directory with its stored CRC-32 values: what the listing reads anyway, nothing unpacked.
    QVector<TListedItem> items;
    kest::SevenZipReader directory;
    // When the directory reader opens the archive, its items carry stored CRC-32 values; otherwise
    // the library's listing is used and every CRC stays unknown.
    if (directory.Open(QFile::encodeName(path).toStdString())) {
        items.reserve(qsizetype(directory.Members().size()));
        for (const kest::SevenZipMember &m : directory.Members())
            items.push_back({QString::fromStdString(m.path), m.folder, qint64(m.size),
                             m.hasCrc ? std::optional<quint32>(m.crc) : std::nullopt});
    } else {
        TArchive &arc = lib();
        for (int i = 0; i < arc.ItemCount(); ++i)
            items.push_back({arc.Items(i).PackedName, arc.Items(i).Directory, arc.Items(i).Size, std::nullopt});
    }
    // NES headers need the bytes, so every item is unpacked into temp up front; each unpacked file
    // is removed again once NesInfo has read it.
    if (P == kNES)
        lib().ExtractAll(temp);
    // True once any non-directory member lies inside a folder; it decides whether paths is kept.
    bool nested = false;
    for (const TListedItem &it : items) {
        // Stopping returns with out half-filled; Sync7z then breaks without writing anything of
        // this archive.
        if (StopFlag)
            return false;
        if (P == kDOS && !ExtInList(it.packedName, Dos7zExts))
            continue;
        // Unpacks only the matching item (selected, extracted, deselected), deletes any stale copy
        // first so an old file is never parsed, and removes the copy after parsing. The nfo still
        // goes on to be recorded as a member below.
        if (P == kC64 && IsVersionNfo(it.packedName)) {
            TArchive &arc = lib();
            for (int i = 0; i < arc.ItemCount(); ++i) {
                if (arc.Items(i).PackedName != it.packedName)
                    continue;
                // Unpacked under its packed name, whatever its letter case.
                const QString nfo = temp + it.packedName;
                arc.Items(i).Selected = true;
                QFile::remove(nfo);
                arc.ExtractSelected(temp);
                arc.Items(i).Selected = false;
                out.nfo = ReadVersionNfo(nfo);
                out.hasNfo = true;
                QFile::remove(nfo);
                break;
            }
        }
        if (!disc) {
            QString info = QStringLiteral("0");
            // Only NES files with bytes get header info; every other member keeps "0".
            if (!it.directory && it.size > 0 && P == kNES) {
                const QStringList parts = SafeArchivePath(it.packedName);
                const QString unpacked = temp + parts.join(QLatin1Char('/'));
                // An item extraction refused to write reads as an unrecognised image.
                info = (!parts.isEmpty() && QFileInfo::exists(unpacked)) ? NesInfo(unpacked) : QStringLiteral("256|0|0|");
                if (!parts.isEmpty())
                    QFile::remove(unpacked);
            }
            // Items of size 0 are never recorded as members; a directory item with a size is
            // recorded, without a CRC.
            if (it.size > 0) {
                out.members.push_back({MemberName(it.packedName), it.size, info, it.directory ? std::nullopt : it.crc});
                if (!it.directory) {
                    nested = nested || FolderPart(it.packedName).size() > 0;
                    out.paths.push_back({ArchivePath(it.packedName), it.size, QString(), it.crc});
                }
            }
        } else if (!it.directory) {
            // Disc titles record files, not members: Sync7z later sums these sizes per folder part
            // to form one member per game folder.
            out.files.push_back({it.size, MemberName(FolderPart(it.packedName))});
            // an empty file has no stream, so no stored CRC-32, yet its CRC-32 is known
            out.paths.push_back({ArchivePath(it.packedName), it.size, QString(),
                                 it.size == 0 ? std::optional<quint32>(0) : it.crc});
        }
    }
    // Paths are kept only when member names differ from file paths: always on disc platforms,
    // otherwise only if some file is nested. "game.nes" alone clears them, "a/game.nes" keeps
    // them.
    if (!disc && !nested)
        out.paths.clear();
    return true;
}

// Runs the reading of one entry: a failure there is that entry's alone. It is logged as
// "<routine>: <entry>: <message>" and the pass goes on without it.
template <class F>
bool ReadEntry(const char *routine, const QString &entry, F &&read)
{
    // Only std::exception is caught here; anything else escapes and rolls the whole pass back in
    // InPass. A true result says the read did not throw, not that it ran to the end.
    try {
        read();
        return true;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(routine) + QStringLiteral(": ") + entry + QStringLiteral(": ")
                 + QString::fromUtf8(e.what()));
        return false;
    }
}
} // namespace

int Sync7z(int P)
{
    int rows = 0;
    Guard("Sync7z", [&] {
        const QString C = SysCode(P);
        const QString dir = AppDir + QStringLiteral("ROMs7z/") + C + QLatin1Char('/');
        const QString temp = AppDir + QStringLiteral("TEMP/");
        const bool disc = IsDiscPlatform(P);
        // New ids continue from the highest id of games_7z across all platforms (0 when empty), so
        // SyncDir and Sync7z share one id space.
        qint64 nextId = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"), 0);
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.7z")},
                                                      QDir::Files | QDir::Hidden | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase);
        const int N = int(files.size());
        Progress(0, N, QString());
        int inserted = 0;
        // The scratch table of LocalDB takes part only on disc platforms.
        InPass(disc, [&] {
            // Archive titles already in the catalog, by their a-z lower-cased name: read once per pass.
            // A title without member rows (left by an older version's stopped pass) is read again
            // under its own id.
            QSet<QString> known;
            QHash<QString, qint64> orphans;
            {
                TSQLiteTable k = GamesDB.GetTable(
                    QStringLiteral("SELECT id,name,EXISTS(SELECT 1 FROM games WHERE id_z7 = games_7z.id) FROM games_7z "
                                   "WHERE platform = ")
                    + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
                // Titles with member rows go to known and are skipped this pass; a title without
                // members becomes an orphan, and for duplicate lowered names only the first id is
                // kept.
                for (; !k.Eof(); k.Next()) {
                    const QString lname = LowerAZ(k.FieldAsString(1));
                    if (k.FieldAsInteger(2) != 0)
                        known.insert(lname);
                    else if (!orphans.contains(lname))
                        orphans.insert(lname, k.FieldAsInteger(0));
                }
            }
            TSQLitePrepared insTitle(GamesDB, QStringLiteral("INSERT INTO games_7z(id,name,platform,size)VALUES(?,?,?,?)"));
            // A catalog whose games table could not gain the crc column works as before without it.
            const bool withCrc = GamesHaveCrc();
            TSQLitePrepared insMember(
                GamesDB, withCrc ? QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,crc)VALUES(?,?,?,?,?,?)")
                                 : QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info)VALUES(?,?,?,?,?)"));
            // Files of titles whose members are not their files one to one (see TArchiveRead::paths).
            const bool withFiles = GamesDB.TableExists(QStringLiteral("games_files"));
            std::optional<TSQLitePrepared> insFile;
            if (withFiles) {
                // rows left by titles removed elsewhere (maintenance, older versions) must not pass to a
                // new title that gets the same id
                GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_files WHERE platform = ? AND id_z7 NOT IN "
                                               "(SELECT id FROM games_7z WHERE platform = ?)"),
                                {P, P});
                insFile.emplace(GamesDB,
                                QStringLiteral("INSERT INTO games_files(id_z7,platform,name,size,crc)VALUES(?,?,?,?,?)"));
            }
            // The crc value is passed only when the column exists; it is stored as qint64, so CRCs
            // above 0x7FFFFFFF stay positive, and an unknown CRC becomes NULL.
            auto member = [&](const QVariantList &columns, const std::optional<quint32> &crc) {
                QVariantList v = columns;
                if (withCrc)
                    v << (crc ? QVariant(qint64(*crc)) : QVariant());
                insMember.Exec(v);
            };
            TStatusTick tick;
            int done = 0;
            QString last;
            for (const QString &file : files) {
                // Breaking still lets InPass commit, but only titles already written, each with
                // all its members.
                if (StopFlag)
                    break;
                // TStatusTick throttles the status text; Progress is called for every file.
                if (tick.due())
                    ShowStatus(QCoreApplication::translate("Sync", "Синхронизация %1: %2% %3").arg(C, Percent(done, N), file));
                Progress(done, N, file);
                ++done;
                last = file;
                const QString name = StripExt(file, QString());
                const QString lname = LowerAZ(name);
                if (known.contains(lname))
                    continue;
                // Marked before reading, so a second archive whose name differs only in a–z case
                // ("Game.7z" after "game.7z") is skipped in this pass.
                known.insert(lname);

                // Read the whole archive first: a title and its members are written together or not
                // at all, so neither a stop nor a damaged archive leaves a title without members.
                TArchiveRead arc;
                bool complete = true;
                if (!ReadEntry("Sync7z", file, [&] { complete = ReadArchive(P, dir + file, temp, disc, arc); }))
                    continue; // not recorded: tried again at the next pass
                if (!complete)
                    break;

                // An orphan is refilled under its existing id and keeps its title row as it is,
                // size included; any other title takes the next id.
                const qint64 id = orphans.value(lname, 0) > 0 ? orphans.value(lname) : ++nextId;
                if (!orphans.contains(lname))
                    insTitle.Exec({id, name, P, arc.size});
                if (arc.hasNfo)
                    UpdateYearPublisher(id, arc.nfo);
                if (withFiles) {
                    // An orphan's earlier file rows are cleared first so they are not doubled.
                    if (orphans.contains(lname))
                        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_files WHERE id_z7 = ?"), {id});
                    for (const TArchiveRead::Member &f : arc.paths)
                        insFile->Exec({id, P, f.name, f.size, f.crc ? QVariant(qint64(*f.crc)) : QVariant()});
                }
                if (!disc) {
                    for (const TArchiveRead::Member &m : arc.members) {
                        member({id, m.name, P, m.size, m.info}, m.crc);
                        ++inserted;
                    }
                } else {
                    // Per title: temp is emptied, filled with the title's files, then grouped by
                    // folder. Files of 100 and 50 bytes under "Doom" become one member "Doom" of
                    // 150 bytes.
                    LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp"));
                    for (const auto &[size, folder] : arc.files)
                        LocalDB.ExecSQL(QStringLiteral("INSERT INTO temp(size,file)VALUES(") + QString::number(size)
                                        + QLatin1Char(',') + QuotedStr(folder) + QLatin1Char(')'));
                    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT file,SUM(size) FROM temp GROUP BY file"));
                    for (; !t.Eof(); t.Next()) {
                        // a game folder of several files has no one CRC-32
                        member({id, t.FieldAsString(0), P, t.FieldAsInteger(1), QStringLiteral("0")}, std::nullopt);
                        ++inserted;
                    }
                }
            }
            Progress(done, N, QString());

            // Shows again the exact text the loop would have shown for the last file read, which
            // the tick may have held back.
            if (done > 0)
                ShowStatus(QCoreApplication::translate("Sync", "Синхронизация %1: %2% %3").arg(C, Percent(done - 1, N), last));

            // Titles whose archive is gone.
            const QHash<QString, QString> present = ByLowerName(files);
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id,name FROM games_7z WHERE platform = ")
                                              + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
            for (; !t.Eof() && !StopFlag; t.Next()) {
                // Archive names are compared as lowered "<title>.7z", so a change of letter case
                // alone keeps the title.
                if (present.contains(LowerAZ(t.FieldAsString(1) + QStringLiteral(".7z"))))
                    continue;
                const QString id = QString::number(t.FieldAsInteger(0));
                // The title, its members and its file rows go together; a stop ends this cleanup
                // early, and what was deleted so far is committed.
                GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE id = ") + id + QStringLiteral(" AND platform = ")
                                + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
                GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + id + QStringLiteral(" AND platform = ")
                                + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
                if (withFiles)
                    GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_files WHERE id_z7 = ") + id);
            }
        });
        rows = inserted;
    });
    return rows;
}

int SyncDir(int P)
{
    int rows = 0;
    Guard("SyncDir", [&] {
        const QString C = SysCode(P);
        const QString dir = AppDir + QStringLiteral("ROMs/") + C + QLatin1Char('/');
        const bool disc = IsDiscPlatform(P);
        // Takes ids from the same games_7z maximum as Sync7z.
        qint64 nextId = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"), 0);
        const int N = CountDirs(dir);
        Progress(0, N, QString());
        const QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
        int inserted = 0;
        InPass(false, [&] {
            TStatusTick tick;
            int done = 0;
            for (const QString &entry : entries) {
                if (StopFlag)
                    break;
                const QString titleDir = dir + entry;
                if (tick.due())
                    ShowStatus(QCoreApplication::translate("Sync", "Синхронизация %1: %2% %3").arg(C, Percent(done, N), entry));
                Progress(done, N, entry);
                ++done;
                // Plain files and empty folders have size 0 and are skipped; only folders with
                // content become titles.
                const qint64 size = QFileInfo(titleDir).isDir() ? DirSize(titleDir, true) : 0;
                if (size <= 0)
                    continue;
                qint64 id = 0;
                QSet<QString> knownMembers;
                {
                    // SQLite's LOWER against the LowerAZ form finds an existing folder title
                    // whatever its letter case.
                    TSQLiteTable found = GamesDB.GetTable(QStringLiteral("SELECT id FROM games_7z WHERE LOWER(name) = ")
                                                          + QuotedStr(LowerAZ(entry)) + QStringLiteral(" AND platform = ")
                                                          + QString::number(P) + QStringLiteral(" AND [7z] = 0"));
                    if (found.Count() > 0) {
                        id = found.FieldAsInteger(0);
                        // Members already recorded, lowered, so a re-scan adds only new files.
                        TSQLiteTable m = GamesDB.GetTable(QStringLiteral("SELECT LOWER(name) FROM games WHERE id_z7 = ")
                                                          + QString::number(id) + QStringLiteral(" AND platform = ")
                                                          + QString::number(P) + QStringLiteral(" AND [7z] = 0"));
                        for (; !m.Eof(); m.Next())
                            knownMembers.insert(m.FieldAsString(0));
                    }
                }
                // The new members are read first and written with their title, so a stop or an
                // unreadable file never leaves a new title without members.
                struct Member {
                    QString name;
                    qint64 size;
                    QString info;
                };
                QVector<Member> add;
                bool hasNfo = false, complete = true;
                TVersionNfo nfo;
                const bool read = ReadEntry("SyncDir", entry, [&] {
                    const QFileInfoList members = QDir(titleDir).entryInfoList(
                        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
                    for (const QFileInfo &m : members) {
                        // A stop marks the read incomplete; the check after the read then breaks
                        // before anything of this folder is written.
                        if (StopFlag) {
                            complete = false;
                            return;
                        }
                        const QString mname = m.fileName();
                        if (P == kDOS && !ExtInList(mname, DosDirExts))
                            continue;
                        if (knownMembers.contains(LowerAZ(mname)))
                            continue;
                        // A subfolder counts as one member with the total size of its contents.
                        const qint64 msize = m.isDir() ? DirSize(m.filePath(), true) : m.size();
                        QString info = QStringLiteral("0");
                        if (P == kNES && !m.isDir())
                            info = NesInfo(m.filePath());
                        if (P == kC64 && !m.isDir() && IsVersionNfo(mname)) {
                            nfo = ReadVersionNfo(m.filePath());
                            hasNfo = true;
                        }
                        // Members of size 0 are left out, and so is a later name that matches this
                        // one in a–z case.
                        if (msize > 0) {
                            add.push_back({mname, msize, info});
                            knownMembers.insert(LowerAZ(mname)); // a name differing only in a-z case is the same member
                        }
                    }
                });
                if (read && !complete)
                    break;
                if (read) {
                    // id 0 means no folder title matched, so the title row is written here with a
                    // fresh id.
                    if (id == 0) {
                        id = ++nextId;
                        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(")
                                        + QString::number(id) + QLatin1Char(',') + QuotedStr(entry) + QLatin1Char(',')
                                        + QString::number(P) + QLatin1Char(',') + QString::number(size)
                                        + QStringLiteral(",0)"));
                    }
                    if (id != 0 && hasNfo)
                        UpdateYearPublisher(id, nfo);
                    for (const Member &m : add) {
                        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,[7z])VALUES(")
                                        + QString::number(id) + QLatin1Char(',') + QuotedStr(m.name) + QLatin1Char(',')
                                        + QString::number(P) + QLatin1Char(',') + QString::number(m.size)
                                        + QLatin1Char(',') + QuotedStr(m.info) + QStringLiteral(",0)"));
                        ++inserted;
                    }
                }
            }
            Progress(done, N, QString());

            // Titles and members whose folder or file is gone.
            const QHash<QString, QString> present = ByLowerName(
                QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id,name FROM games_7z WHERE platform = ")
                                              + QString::number(P) + QStringLiteral(" AND [7z] = 0"));
            const int count = t.Count();
            Progress(0, count, QString());
            int pos = 0;
            // For a folder still present, each member row must name an existing entry of the
            // expected kind: a folder on disc platforms, a file otherwise. A NES member "game.nes"
            // that became a folder is deleted. A title whose folder is gone loses its title and
            // member rows.
            for (; !t.Eof() && !StopFlag; t.Next()) {
                Progress(pos++, count, QString());
                const QString id = QString::number(t.FieldAsInteger(0));
                const QString lname = LowerAZ(t.FieldAsString(1));
                if (present.contains(lname)) {
                    const QString folder = dir + present.value(lname) + QLatin1Char('/');
                    TSQLiteTable m = GamesDB.GetTable(QStringLiteral("SELECT id_z7,name FROM games WHERE id_z7 = ") + id
                                                      + QStringLiteral(" AND platform = ") + QString::number(P)
                                                      + QStringLiteral(" AND [7z] = 0"));
                    for (; !m.Eof(); m.Next()) {
                        const QString member = m.FieldAsString(1);
                        const QFileInfo fi(folder + member);
                        const bool ok = !member.isEmpty() && fi.exists() && (disc ? fi.isDir() : !fi.isDir());
                        if (!ok)
                            GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + id
                                            + QStringLiteral(" AND name = ") + QuotedStr(member)
                                            + QStringLiteral(" AND platform = ") + QString::number(P)
                                            + QStringLiteral(" AND [7z] = 0"));
                    }
                } else {
                    GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE id = ") + id
                                    + QStringLiteral(" AND platform = ") + QString::number(P)
                                    + QStringLiteral(" AND [7z] = 0"));
                    GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + id
                                    + QStringLiteral(" AND platform = ") + QString::number(P)
                                    + QStringLiteral(" AND [7z] = 0"));
                }
            }
            Progress(pos, count, QString());
        });
        rows = inserted;
    });
    return rows;
}

TSyncProgress SetSyncProgress(TSyncProgress p)
{
    // Installs p and returns the previous callback, so a caller can restore it afterwards; passing
    // an empty one turns reports off.
    std::swap(ProgressSink(), p);
    return p;
}

TVersionNfo ParseVersionNfo(const QStringList &lines)
{
    QString year, publisher, programmer;
    for (const QString &line : lines) {
        // The fixed offsets assume the label starts the line and is padded to 19 characters.
        // "Published:         1984 Ocean" gives year "1984" and publisher "Ocean". Later matching
        // lines overwrite earlier ones.
        if (line.contains(QLatin1String("Published:         "))) {
            year = line.mid(19, 4).trimmed();
            // Placeholder years are dropped so they are never written.
            if (year == QLatin1String("????") || year == QLatin1String("19??"))
                year.clear();
            publisher = line.mid(24).trimmed();
            if (LowerAZ(publisher) == QLatin1String("(unknown)"))
                publisher.clear();
        }
        if (line.contains(QLatin1String("Programmer:        "))) {
            programmer = line.mid(19).trimmed();
            if (LowerAZ(programmer) == QLatin1String("(unknown)"))
                programmer.clear();
        }
    }
    TVersionNfo v;
    v.year = year;
    // Both known: "Ocean / Smith"; only one: that one; neither: "".
    if (!publisher.isEmpty() && !programmer.isEmpty())
        v.publisher = publisher + QStringLiteral(" / ") + programmer;
    else
        v.publisher = (publisher + programmer).trimmed();
    return v;
}

TVersionNfo ReadVersionNfo(const QString &path)
{
    QFile f(path);
    // An unopened file raises EVantorel, which ReadEntry logs as that entry's failure.
    if (!f.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("Sync", "Не удалось открыть файл \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray data = f.readAll();
    // Stateless decoding flags any invalid UTF-8, and the whole file is then read as Latin-1
    // instead.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    // CRLF is replaced before lone CR, so every line-end convention splits into the same lines.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return ParseVersionNfo(text.split(QLatin1Char('\n')));
}

void DeleteItem(const TListRec &rec, const QString &caption, int platform, bool withFiles)
{
    Guard("DeleteItem", [&] {
        bool ok = false;
        // The id must parse as an integer before any row is touched.
        const qint64 id = rec.id.toLongLong(&ok);
        if (!ok)
            throw EVantorel(QCoreApplication::translate("Sync", "Номер записи «%1» не является целым числом").arg(rec.id));
        // Member rows, the title row and file rows of the id are deleted whatever the platform.
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + QString::number(id));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE id = ") + QString::number(id));
        if (GamesDB.TableExists(QStringLiteral("games_files")))
            GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_files WHERE id_z7 = ") + QString::number(id));
        if (!withFiles)
            return;
        // The caption is a catalog name: it must name an entry of the platform folder, nothing above it.
        if (caption.isEmpty() || caption.contains(QLatin1Char('/')) || caption == QLatin1String("..")
            || caption == QLatin1String("."))
            throw EVantorel(QCoreApplication::translate("Sync", "'%1' не является именем файла").arg(caption));
        const QString code = SysCode(platform);
        // A set rec.b takes the archive branch through TitleArchive; otherwise the folder under
        // ROMs/<code>/ is removed.
        if (rec.b) {
            const QString file = TitleArchive(platform, caption);
            ShowStatus(QCoreApplication::translate("Sync", "Удален архив: %1").arg(QDir::toNativeSeparators(file)));
            // A missing archive is not an error; one that exists but cannot be removed raises
            // EVantorel.
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw EVantorel(QCoreApplication::translate("Sync", "Не удалось удалить файл \"%1\"").arg(QDir::toNativeSeparators(file)));
        } else {
            const QString folder = AppDir + QStringLiteral("ROMs/") + code + QLatin1Char('/') + caption;
            ShowStatus(QCoreApplication::translate("Sync", "Удалена папка: %1").arg(QDir::toNativeSeparators(folder)));
            // The status names the folder even when it is absent; a missing folder is silently
            // skipped.
            if (QFileInfo(folder).isDir())
                FullRemoveDir(folder, true, false, true);
        }
    });
}
