/*
 * Builds reference tables from the .7z archives under AppDir/ROMs7z/<code>/ and merges release
 * metadata into local_db. GetMerge writes each member path of a platform's archives to kestmerge.
 * GetZX parses ZX member names through ZxYearPublisher into one zx_temp row per archive.
 * ImportReleaseInfo first gathers the games of several metadata files in memory per name, then
 * inserts new local_db rows or fills the empty fields of existing ones. Each writer runs inside
 * one RunInTransaction, checks the shared StopFlag between archives or games, and reports progress
 * through the optional TAuxShow callback.
 */
#include "sync/AuxLists.h"
#include "Func.h"
#include "archive/Archive.h"
#include "catalog/Catalog.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "sync/CmpText.h"
#include "sync/MetaImport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <vector>

namespace {
// A member path without the extension of its last part ('/' and '\' both separate).
QString WithoutExt(const QString &path)
{
    // If there is no separator, sep is -1. The dot counts only when it lies after the last
    // separator: "a/b.nes" gives "a/b", while "x.y/readme" is returned unchanged.
    const qsizetype sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > sep ? path.left(dot) : path;
}

QString LastPart(const QString &path)
{
    // With no separator, sep is -1 and the whole path is returned.
    const qsizetype sep = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(sep + 1);
}

QStringList Archives7z(const QString &dir)
{
    // Hidden and system files are included. The case-insensitive name sort gives the same
    // processing order on every run.
    return QDir(dir).entryList({QStringLiteral("*.7z")}, QDir::Files | QDir::Hidden | QDir::System,
                               QDir::Name | QDir::IgnoreCase);
}


void Show(const TAuxShow &show, const QString &text)
{
    // With an empty callback, progress reporting is a no-op.
    if (show)
        show(text);
}
} // namespace

int GetMerge(int P, const TAuxShow &show)
{
    // An unknown platform throws before any database work.
    const QString C = SysCode(P);
    if (C.isEmpty())
        throw EVantorel(QCoreApplication::translate("AuxLists", "Нет платформы %1").arg(P));
    const QString dir = AppDir + QStringLiteral("ROMs7z/") + C + QLatin1Char('/');
    int rows = 0;
    RunInTransaction(LocalDB, [&] {
        // The platform's old rows are deleted inside the same transaction as the new inserts. When
        // StopFlag ends the loop, the lambda still returns normally with the rows inserted so far.
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM kestmerge WHERE platform = ?"), {P});
        TSQLitePrepared ins(LocalDB, QStringLiteral("INSERT INTO kestmerge(arc,file,platform)VALUES(?,?,?)"));
        for (const QString &file : Archives7z(dir)) {
            if (StopFlag)
                break;
            TArchive arc(dir + file);
            arc.ListFiles();
            const QString arcName = StripExt(file, QString());
            for (int i = 0; i < arc.ItemCount(); ++i) {
                const TArchiveItem &it = arc.Items(i);
                // Folder entries are skipped so that only file members get rows.
                if (it.Directory)
                    continue; // a folder entry is no image
                const QString member = WithoutExt(it.PackedName);
                // The progress text puts the platform code, archive file and member on three
                // CRLF-separated lines.
                Show(show, C + QStringLiteral("\r\n") + file + QStringLiteral("\r\n") + member);
                ins.Exec({arcName, member, P});
                ++rows;
            }
        }
    });
    return rows;
}

TZxInfo ZxYearPublisher(const QStringList &members)
{
    QSet<QString> years, publishers;
    for (const QString &m : members) {
        // Only names with at least two adjacent parenthesised groups are parsed.
        if (!m.contains(QLatin1String(")(")))
            continue;
        QString s = m;
        // Removing "(demo)" keeps a demo tag from shifting the fields. For example, "Game
        // (demo)(1985)(X)" becomes "Game (1985)(X)".
        s.remove(QLatin1String("(demo)"));
        s.replace(QLatin1String(")("), QLatin1String("|"));
        s.replace(QLatin1Char('('), QLatin1Char('|'));
        s.replace(QLatin1Char(')'), QLatin1Char('|'));
        // For example, "Game (1985)(Ocean)[a]" becomes "Game |1985|Ocean|[a]". That splits into
        // "Game ", "1985", "Ocean", "[a]", so f[1] is the year and f[2] the publisher.
        const QStringList f = s.split(QLatin1Char('|'));
        if (f.size() > 1)
            years.insert(f[1].trimmed());
        if (f.size() > 2)
            publishers.insert(f[2].trimmed());
    }
    TZxInfo info;
    // Sets collapse duplicates, so a value is used only when every parsed member agrees on it. Two
    // different years give no year.
    const QString y = years.size() == 1 ? *years.begin() : QString();
    // A decade ("198x", "19XX") or anything that is no number is no year.
    bool number = false;
    const int year = y.toInt(&number);
    // Values such as "198x" or "19XX" are rejected by the 'x' test and by the failed number
    // conversion. Any text longer than four characters is rejected as well.
    if (!y.isEmpty() && y.size() <= 4 && !y.contains(QLatin1Char('x'), Qt::CaseInsensitive) && number)
        info.year = year;
    const QString b = publishers.size() == 1 ? *publishers.begin() : QString();
    // A lone "-" is not taken as a publisher.
    if (!b.isEmpty() && b != QLatin1String("-"))
        info.publisher = b;
    return info;
}

int GetZX(const TAuxShow &show)
{
    const QString dir = AppDir + QStringLiteral("ROMs7z/") + SysCode(SysId(QStringLiteral("ZX"))) + QLatin1Char('/');
    int rows = 0;
    RunInTransaction(GamesDB, [&] {
        // Unlike kestmerge, zx_temp is emptied as a whole, not per platform.
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM zx_temp"));
        TSQLitePrepared ins(GamesDB, QStringLiteral("INSERT INTO zx_temp(name,year,publisher)VALUES(?,?,?)"));
        for (const QString &file : Archives7z(dir)) {
            if (StopFlag)
                break;
            Show(show, file);
            TArchive arc(dir + file);
            arc.ListFiles();
            QStringList names;
            for (int i = 0; i < arc.ItemCount(); ++i)
                if (!arc.Items(i).Directory)
                    names << LastPart(arc.Items(i).PackedName);
            const TZxInfo info = ZxYearPublisher(names);
            // An archive yielding neither a year nor a publisher gets no row and is not counted.
            if (info.year.isNull() && info.publisher.isNull())
                continue;
            ins.Exec({StripExt(file, QString()), info.year, info.publisher});
            ++rows;
        }
    });
    return rows;
}

namespace {
bool EmptyField(const TSQLiteTable &t, int col)
{
    // A NULL and an empty string both count as a missing value.
    return t.FieldIsNull(col) || t.FieldAsString(col).isEmpty();
}

QVariant OrNull(const QString &s)
{
    // An empty text becomes an SQL NULL instead of an empty string.
    return s.isEmpty() ? QVariant() : QVariant(s);
}

// One game of the lists as local_db takes it: what the first file that gives a field says.
struct TReleaseGame {
    QString name, year, publisher, developer;
};
} // namespace

// The metadata import's reading, with local_db, keyed by name alone, as the target.
TReleaseImport ImportReleaseInfo(const QStringList &files, int P, const TAuxShow &show)
{
    if (SysCode(P).isEmpty())
        throw EVantorel(QCoreApplication::translate("AuxLists", "Нет платформы %1").arg(P));
    TReleaseImport r;
    // The lists a platform is published in give a game's fields in separate files: they are
    // gathered per name before anything is written.
    std::vector<TReleaseGame> games;
    QHash<QString, int> byName;
    // r.games counts every block read. Blocks without a name, or with neither a cleaned year nor
    // publisher text, are dropped after that count.
    ReadMetaLists(files, [&](const TMetaGame &g) {
        ++r.games;
        const QString year = MetaCleanYear(g.year);
        if (g.name.isEmpty() || (year.isEmpty() && MetaPublisherText(g.publisher, g.developer).isEmpty()))
            return;
        ++r.withInfo;
        // The same LowerAZ key is compared against LOWER(name) in the later query. This keeps the
        // in-memory grouping and the row matching consistent.
        const QString key = LowerAZ(g.name);
        auto it = byName.constFind(key);
        if (it == byName.constEnd()) {
            // byName maps a key to its index in games, and the vector keeps the order in which
            // names were first seen.
            it = byName.insert(key, int(games.size()));
            games.push_back({g.name, {}, {}, {}});
        }
        TReleaseGame &t = games[size_t(*it)];
        // The first file that gives a year keeps it.
        if (t.year.isEmpty())
            t.year = year;
        // Publisher and developer are filled independently. For example, if file A gives only
        // publisher "P" and file B gives only developer "D", the game ends with P and D. A later
        // publisher never replaces an earlier one.
        if (t.publisher.isEmpty() && t.developer.isEmpty()) {
            t.publisher = g.publisher;
            t.developer = g.developer;
        } else if (t.developer.isEmpty()) {
            t.developer = g.developer;
        } else if (t.publisher.isEmpty()) {
            t.publisher = g.publisher;
        }
    });
    RunInTransaction(LocalDB, [&] {
        for (const TReleaseGame &g : games) {
            if (StopFlag)
                break;
            const QString &name = g.name;
            const QString publisher = MetaPublisherText(g.publisher, g.developer);
            Show(show, name);
            TSQLiteTable t = LocalDB.GetTable(
                QStringLiteral("SELECT rowid,year,publisher FROM local_db WHERE LOWER(name) = ? AND platform = ?"),
                {LowerAZ(name), P});
            // A name not yet in local_db for this platform is inserted, with NULL for an empty
            // year or publisher.
            if (t.Count() == 0) {
                LocalDB.ExecSQL(QStringLiteral("INSERT INTO local_db(name,platform,year,publisher)VALUES(?,?,?,?)"),
                                {name, P, OrNull(g.year), OrNull(publisher)});
                ++r.added;
                continue;
            }
            // Existing values are never overwritten; only empty columns are filled. r.completed
            // counts rows that got at least one field.
            const bool setYear = EmptyField(t, 1) && !g.year.isEmpty();
            const bool setPublisher = EmptyField(t, 2) && !publisher.isEmpty();
            if (!setYear && !setPublisher)
                continue;
            const qint64 row = t.FieldAsInteger(0);
            if (setYear)
                LocalDB.ExecSQL(QStringLiteral("UPDATE local_db SET year = ? WHERE rowid = ?"), {g.year, row});
            if (setPublisher)
                LocalDB.ExecSQL(QStringLiteral("UPDATE local_db SET publisher = ? WHERE rowid = ?"), {publisher, row});
            ++r.completed;
        }
    });
    return r;
}
