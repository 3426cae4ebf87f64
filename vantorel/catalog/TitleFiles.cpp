#include "catalog/TitleFiles.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/Platforms.h"

#include "core/Crc32.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>
#include <vector>

#include <sys/stat.h>

namespace {
bool Stopped(const std::atomic_bool *stop)
{
    return stop && stop->load();
}

std::optional<quint32> CrcOf(const TSQLiteTable &t, int col)
{
    if (t.FieldIsNull(col))
        return std::nullopt;
    return quint32(t.FieldAsInteger(col));
}

struct TCached {
    qint64 size = 0;
    qint64 mtime = 0;
    quint32 crc = 0;
};

// Modification time as the cache keeps it: nanoseconds since the epoch, so that a file rewritten
// within the same second (or millisecond) with the same size still counts as changed.
qint64 MTime(const QFileInfo &fi)
{
    struct stat st {};
    if (::stat(QFile::encodeName(fi.filePath()).constData(), &st) != 0)
        return fi.lastModified().toMSecsSinceEpoch() * 1000000;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// CRC-32 of a whole file; none when it cannot be read or the stop came first (large disc images
// take seconds, so the stop is looked at between blocks too).
std::optional<quint32> HashFile(const QString &path, std::vector<char> &buffer, const std::atomic_bool *stop)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    uint32_t crc = 0;
    for (;;) {
        if (Stopped(stop))
            return std::nullopt;
        const qint64 n = f.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return std::nullopt;
        if (n == 0)
            break;
        crc = kest::Crc32(crc, buffer.data(), size_t(n));
    }
    return quint32(crc);
}

// Files of an unpacked title, as the catalog lists its members (a member that is a folder gives
// every file under it). Names are relative to the title's folder.
std::vector<std::pair<QString, QFileInfo>> UnpackedFiles(const QString &titleDir, const QStringList &members)
{
    std::vector<std::pair<QString, QFileInfo>> out;
    for (const QString &m : members) {
        if (m.isEmpty() || m == QLatin1String(".") || m == QLatin1String("..") || m.contains(QLatin1Char('/')))
            continue;
        const QFileInfo fi(titleDir + m);
        if (fi.isFile()) {
            out.emplace_back(m, fi);
        } else if (fi.isDir() && !fi.isSymLink()) {
            const QDir top(fi.filePath());
            QDirIterator it(fi.filePath(), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QFileInfo f = it.nextFileInfo();
                out.emplace_back(m + QLatin1Char('/') + top.relativeFilePath(f.filePath()), f);
            }
        }
    }
    return out;
}
} // namespace

// After a stop the answer is incomplete (files not hashed have no CRC-32, later unpacked titles no
// files): the caller drops it. What was hashed before the stop is kept in the cache.
std::vector<TTitleFiles> PlatformTitleFiles(int platform, const QString &appDir, const std::atomic_bool *stop)
{
    std::vector<TTitleFiles> titles;
    QHash<qint64, size_t> byId;
    // Titles with their catalog members, in one query.
    {
        TSQLiteTable t = GamesDB.GetTable(
            QStringLiteral("SELECT t.id, t.name, t.[7z], g.name, g.size, g.crc FROM games_7z t"
                           " LEFT JOIN games g ON g.id_z7 = t.id AND g.platform = t.platform"
                           " WHERE t.platform = ? ORDER BY t.id, g.rowid"),
            {platform});
        for (; !t.Eof(); t.Next()) {
            const qint64 id = t.FieldAsInteger(0);
            auto found = byId.constFind(id);
            if (found == byId.constEnd()) {
                TTitleFiles title;
                title.id = id;
                title.name = t.FieldAsString(1);
                title.packed = t.FieldIsNull(2) || t.FieldAsInteger(2) != 0;
                found = byId.insert(id, titles.size());
                titles.push_back(std::move(title));
            }
            if (!t.FieldIsNull(3))
                titles[*found].files.push_back({t.FieldAsString(3), t.FieldAsInteger(4), CrcOf(t, 5)});
        }
    }

    // Titles whose files the catalog keeps apart (disc titles: their members are game folders).
    {
        TSQLiteTable t = GamesDB.GetTable(
            QStringLiteral("SELECT id_z7, name, size, crc FROM games_files WHERE platform = ? ORDER BY id_z7, rowid"),
            {platform});
        qint64 last = -1;
        for (; !t.Eof(); t.Next()) {
            const auto found = byId.constFind(t.FieldAsInteger(0));
            if (found == byId.constEnd() || !titles[*found].packed)
                continue;
            TTitleFiles &title = titles[*found];
            if (title.id != last)
                title.files.clear();
            last = title.id;
            title.files.push_back({t.FieldAsString(1), t.FieldAsInteger(2), CrcOf(t, 3)});
        }
    }

    // Unpacked titles: the catalog lists their members (names only); their files are hashed here,
    // once per size and modification time.
    const QString code = SysCode(platform);
    const QString root = QStringLiteral("ROMs/") + code + QLatin1Char('/');
    QHash<QString, TCached> cache;
    {
        TSQLiteTable t = GamesDB.GetTable(
            QStringLiteral("SELECT path, size, mtime, crc FROM files_crc WHERE path >= ? AND path < ?"),
            {root, QStringLiteral("ROMs/") + code + QLatin1Char('0')});
        for (; !t.Eof(); t.Next())
            cache.insert(t.FieldAsString(0), {t.FieldAsInteger(1), t.FieldAsInteger(2), quint32(t.FieldAsInteger(3))});
    }
    struct TFresh {
        QString path;
        qint64 size, mtime;
        quint32 crc;
    };
    std::vector<TFresh> fresh;
    std::vector<char> buffer;
    QSet<QString> seen;
    for (TTitleFiles &title : titles) {
        if (title.packed)
            continue;
        QStringList members;
        for (const TTitleFile &f : title.files)
            members << f.name;
        title.files.clear();
        if (Stopped(stop))
            continue;
        if (title.name.isEmpty() || title.name.contains(QLatin1Char('/')) || title.name == QLatin1String("..")
            || title.name == QLatin1String("."))
            continue;
        const QString titleRel = root + title.name + QLatin1Char('/');
        for (const auto &[name, fi] : UnpackedFiles(appDir + titleRel, members)) {
            TTitleFile file{name, fi.size(), std::nullopt};
            const QString rel = titleRel + name;
            const qint64 mtime = MTime(fi);
            seen.insert(rel);
            const auto hit = cache.constFind(rel);
            if (hit != cache.constEnd() && hit->size == file.size && hit->mtime == mtime) {
                file.crc = hit->crc;
            } else if (!Stopped(stop)) {
                if (buffer.empty())
                    buffer.resize(1 << 20);
                file.crc = HashFile(fi.filePath(), buffer, stop);
                if (file.crc)
                    fresh.push_back({rel, file.size, mtime, *file.crc});
            }
            title.files.push_back(std::move(file));
        }
    }
    // by path, whatever order the archive or the folder listing had
    for (TTitleFiles &title : titles)
        std::sort(title.files.begin(), title.files.end(),
                  [](const TTitleFile &a, const TTitleFile &b) { return a.name < b.name; });
    // Values of files the platform's titles no longer have go, unless a stop left some unvisited.
    QStringList gone;
    if (!Stopped(stop))
        for (auto it = cache.constBegin(); it != cache.constEnd(); ++it)
            if (!seen.contains(it.key()))
                gone << it.key();
    if (!fresh.empty() || !gone.isEmpty()) {
        RunInTransaction(GamesDB, [&] {
            TSQLitePrepared put(GamesDB,
                                QStringLiteral("INSERT OR REPLACE INTO files_crc(path,size,mtime,crc)VALUES(?,?,?,?)"));
            for (const TFresh &f : fresh)
                put.Exec({f.path, f.size, f.mtime, qint64(f.crc)});
            TSQLitePrepared drop(GamesDB, QStringLiteral("DELETE FROM files_crc WHERE path = ?"));
            for (const QString &path : gone)
                drop.Exec({path});
        });
    }
    return titles;
}
