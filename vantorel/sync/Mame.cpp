/*
 * Imports a MAME set list, in XML or in the parenthesised text form, into the mame and mame_files
 * tables, and then rebuilds the MAME platform's catalog rows from it. ImportMameList checks the
 * file's first bytes to pick a reader, clears both tables, and fills them through one TListWriter
 * inside a single LocalDB transaction, so a failed import leaves the old list. SyncMAME7z runs two
 * steps. MarkPresent sets ex and size for each set whose archive is in ROMs7z/MAME. BuildCatalog
 * then turns the present parents into games_7z titles and their sets into games members in
 * GamesDB, in the id order the import gave. Every loop checks StopFlag.
 */
#include "sync/Mame.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "sync/CmpText.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

namespace {
// The platform value written into every title and member row that BuildCatalog inserts.
constexpr int kMame = PlatformMAME;

// Attribute texts as read; size becomes a number only when RomSize binds it.
struct TRom {
    QString name, size, crc;
};

// One set as either reader builds it; bios and device come from "yes" attributes, or from a
// "resource" block in the text form.
struct TSet {
    QString name, cloneof, romof, description, year, manufacturer;
    bool bios = false, device = false;
    QVector<TRom> roms;
};

// A missing item reads as empty text (never NULL: the sync compares cloneof with '').
QString Txt(QStringView s)
{
    // The literal gives a non-null empty QString, whatever kind of empty view came in.
    return s.isEmpty() ? QStringLiteral("") : s.toString();
}

bool Yes(QStringView s)
{
    // An exact, case-sensitive match: "YES" or "1" counts as false.
    return s == QLatin1String("yes");
}

// The size column takes a number; a size that is missing or not a number is stored as NULL.
QVariant RomSize(const QString &s)
{
    bool ok = false;
    // Blanks around the number are cut first: " 8192 " binds 8192, while "" or "abc" bind NULL.
    const qint64 n = s.trimmed().toLongLong(&ok);
    return ok ? QVariant(n) : QVariant();
}

QString PlaceText(qint64 line, qint64 column, const QString &what)
{
    return QCoreApplication::translate("Mame", "Ошибка в строке %1, столбце %2: %3").arg(line).arg(column).arg(what);
}

// Writes the sets of one import with statements prepared once.
class TListWriter {
public:
    // Both statements are prepared once on LocalDB and reused for every set and rom of the import.
    TListWriter()
        : set_(LocalDB, QStringLiteral("INSERT INTO mame(id,name,cloneof,romof,description,year,manufacturer,bios,device)"
                                       "VALUES(?,?,?,?,?,?,?,?,?)")),
          rom_(LocalDB, QStringLiteral("INSERT INTO mame_files(id_name,file,size,crc,test)VALUES(?,?,?,?,?)"))
    {
    }
    // ids start at 1 and rise by one per set, so they follow file order. Each rom row carries its
    // set's id in id_name. Its test column is the file name followed by the crc text, so rom
    // "a.bin" with crc "1a2b3c4d" gets "a.bin1a2b3c4d".
    int write(const TSet &s)
    {
        ++id_;
        set_.Exec({id_, s.name, s.cloneof, s.romof, s.description, s.year, s.manufacturer, s.bios ? 1 : 0,
                   s.device ? 1 : 0});
        for (const TRom &r : s.roms)
            rom_.Exec({id_, r.name, RomSize(r.size), r.crc, r.name + r.crc});
        return id_;
    }
    // Equals the number of sets written, because ids have no gaps.
    int count() const { return id_; }

private:
    TSQLitePrepared set_, rom_;
    int id_ = 0;
};

// Both element names are accepted as a set, so lists using either one import the same way.
bool IsSetElement(QStringView n)
{
    return n == QLatin1String("game") || n == QLatin1String("machine");
}

// Called with the reader on a set's start element; it returns at that element's end. current is
// set before the children are read, so an error inside the set can name it. readElementText with
// SkipChildElements ignores any markup nested in description, year or manufacturer.
void ReadXmlSet(QXmlStreamReader &xml, TSet &s, QString &current)
{
    const QXmlStreamAttributes a = xml.attributes();
    s.name = Txt(a.value(QLatin1String("name")));
    current = s.name;
    s.cloneof = Txt(a.value(QLatin1String("cloneof")));
    s.romof = Txt(a.value(QLatin1String("romof")));
    s.bios = Yes(a.value(QLatin1String("isbios")));
    s.device = Yes(a.value(QLatin1String("isdevice")));
    while (xml.readNextStartElement()) {
        const QStringView n = xml.name();
        if (n == QLatin1String("rom")) {
            const QXmlStreamAttributes r = xml.attributes();
            s.roms.push_back({Txt(r.value(QLatin1String("name"))), Txt(r.value(QLatin1String("size"))),
                              Txt(r.value(QLatin1String("crc")))});
            xml.skipCurrentElement();
        } else if (n == QLatin1String("description")) {
            s.description = Txt(xml.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (n == QLatin1String("year")) {
            s.year = Txt(xml.readElementText(QXmlStreamReader::SkipChildElements));
        } else if (n == QLatin1String("manufacturer")) {
            s.manufacturer = Txt(xml.readElementText(QXmlStreamReader::SkipChildElements));
        } else {
            xml.skipCurrentElement();
        }
    }
}

void ImportXml(QFile &file, TListWriter &out, const std::function<void(int)> &afterSet, QString &current)
{
    QXmlStreamReader xml(&file);
    // This first call enters the root element, whatever its name; the loop then walks the root's
    // children.
    if (xml.readNextStartElement()) {
        while (!StopFlag && xml.readNextStartElement()) {
            if (!IsSetElement(xml.name())) {
                xml.skipCurrentElement();
                continue;
            }
            TSet s;
            ReadXmlSet(xml, s, current);
            // A malformed set is not written; the error is reported after the loop.
            if (xml.hasError())
                break;
            const int id = out.write(s);
            if (afterSet)
                afterSet(id);
        }
    }
    // When stopped without an error, the sets written so far are left for the caller to commit.
    if (StopFlag && !xml.hasError())
        return;
    // When no root element was entered, the reader is not on an end element, so a file with no
    // element at all raises "no list".
    if (!xml.hasError() && xml.tokenType() != QXmlStreamReader::EndElement)
        xml.raiseError(QCoreApplication::translate("Mame", "в файле нет списка"));
    else if (!xml.hasError()) {
        // Whatever follows the root element must be well formed too.
        while (!xml.atEnd())
            xml.readNext();
    }
    // The message carries the reader's line and column, so the rollback comes with a position.
    if (xml.hasError())
        throw EVantorel(PlaceText(xml.lineNumber(), xml.columnNumber(), xml.errorString()));
}

void ImportText(QFile &file, TListWriter &out, const std::function<void(int)> &afterSet, QString &current)
{
    TCmpTextReader r(&file);
    TCmpBlock b;
    bool any = false;
    // any is set for every block read, not only for set blocks.
    while (!StopFlag && r.readNext(b)) {
        any = true;
        // "resource" blocks are the BIOS sets of this form.
        const bool resource = b.kind == QLatin1String("resource");
        // Blocks of any other kind are skipped without an error.
        if (!IsSetElement(b.kind) && !resource)
            continue;
        TSet s;
        s.name = Txt(b.value(QLatin1String("name")));
        current = s.name;
        s.cloneof = Txt(b.value(QLatin1String("cloneof")));
        s.romof = Txt(b.value(QLatin1String("romof")));
        s.description = Txt(b.value(QLatin1String("description")));
        s.year = Txt(b.value(QLatin1String("year")));
        s.manufacturer = Txt(b.value(QLatin1String("manufacturer")));
        s.bios = resource || Yes(b.value(QLatin1String("isbios")));
        s.device = Yes(b.value(QLatin1String("isdevice")));
        // Only the direct children of kind "rom" become roms.
        for (const TCmpBlock &c : b.children)
            if (c.kind == QLatin1String("rom"))
                s.roms.push_back({Txt(c.value(QLatin1String("name"))), Txt(c.value(QLatin1String("size"))),
                                  Txt(c.value(QLatin1String("crc")))});
        const int id = out.write(s);
        if (afterSet)
            afterSet(id);
    }
    if (r.hasError())
        throw EVantorel(PlaceText(r.lineNumber(), r.columnNumber(), r.errorString()));
    // An empty file is no list: the previous one stays.
    if (!any && !StopFlag)
        throw EVantorel(PlaceText(1, 1, QCoreApplication::translate("Mame", "в файле нет списка")));
}

// True when the file starts (after a byte-order mark and blanks) with "<".
bool LooksLikeXml(QFile &file)
{
    // peek leaves the read position at the file's start, so whichever reader is chosen reads the
    // file from its first byte. If only blanks fill the first 4096 bytes, the text form is chosen.
    const QByteArray head = file.peek(4096);
    // Skips a UTF-8 byte-order mark.
    qsizetype i = head.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    while (i < head.size() && (head[i] == ' ' || head[i] == '\t' || head[i] == '\r' || head[i] == '\n'))
        ++i;
    return i < head.size() && head[i] == '<';
}
} // namespace

int ImportMameList(const QString &path, const std::function<void(int id)> &afterSet, QString &current)
{
    // Cleared so that an error raised before the first set shows no stale name.
    current.clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EVantorel(QCoreApplication::translate("Mame", "Не удалось открыть файл \"%1\". %2")
                            .arg(QDir::toNativeSeparators(path), file.errorString()));
    const bool xml = LooksLikeXml(file);
    int sets = 0;
    // The old list goes in the same transaction as the new one: a file that fails half-way
    // leaves the previous list.
    LocalDB.BeginTransaction();
    try {
        // The deletes share the transaction with the inserts, so a rollback restores both tables.
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM mame"));
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM mame_files"));
        {
            // The writer's scope closes before Commit, so its prepared statements are gone by the
            // time Commit runs.
            TListWriter out;
            if (xml)
                ImportXml(file, out, afterSet, current);
            else
                ImportText(file, out, afterSet, current);
            sets = out.count();
        }
        LocalDB.Commit();
    } catch (...) {
        // Rolls back only when a transaction is still open; the exception is rethrown either way.
        if (LocalDB.InTransaction())
            LocalDB.Rollback();
        throw;
    }
    return sets;
}

namespace {
QString Percent(int done, int n)
{
    // The qint64 product avoids overflow, and n = 0 gives 0. For example, 37 of 120 gives 3700 /
    // 120 = 30, using integer division.
    return QString::number(n == 0 ? 0 : qint64(done) * 100 / n);
}


struct TMember {
    QString description, name;
    qint64 size = 0;
};


// Step 1: ex and size of every set from the archives present. False when stopped.
bool MarkPresent(const TMameProgress &progress)
{
    const QString dir = AppDir + QStringLiteral("ROMs7z/MAME/");
    const int N = CountFiles(dir + QStringLiteral("*.*"), QString());
    const QFileInfoList files =
        QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name | QDir::IgnoreCase);
    if (progress)
        progress(1, 0, N);
    RunInTransaction(LocalDB, [&] {
        LocalDB.ExecSQL(QStringLiteral("UPDATE mame SET ex = 0, size = 0"));
        TSQLitePrepared mark(LocalDB, QStringLiteral("UPDATE mame SET ex = 1,size = ? WHERE LOWER(name) = ?"));
        TStatusTick tick;
        int done = 0;
        for (const QFileInfo &f : files) {
            if (StopFlag)
                break;
            const QString S = StripExt(f.fileName(), QString());
            // tick.due only limits how often the status text is shown; progress is reported for
            // every file.
            if (tick.due())
                ShowStatus(QCoreApplication::translate("Mame", "Синхронизация MAME (шаг1): %1% \r\n%2").arg(Percent(done, N), S));
            if (progress)
                progress(1, done, N);
            // A file that matches no set changes nothing; every set matching the name is marked.
            mark.Exec({f.size(), LowerAZ(S)});
            ++done;
        }
        if (progress)
            progress(1, done, N);
    });
    return !StopFlag;
}

// Step 2: one title per present parent, one member per listed set.
int BuildCatalog(const TMameSyncOptions &o, const TMameProgress &progress)
{
    // Appended to both queries, so excluded sets are neither titles nor members.
    const QString X = o.noBiosDevice ? QStringLiteral(" AND bios = 0 AND device = 0") : QString();
    TSQLiteTable parents = LocalDB.GetTable(
        QStringLiteral("SELECT description,year,manufacturer,size,name FROM mame WHERE ex = 1 AND cloneof = ''") + X
        + QStringLiteral(" ORDER BY id"));
    // The sets of every parent at once, in the order each parent lists them (itself first,
    // then its clones in file order): one query in place of one per parent.
    QHash<QString, QVector<TMember>> byParent;
    {
        // In merged mode the sets are taken whether present or not; otherwise only present sets
        // are. ORDER BY cloneof <> '' puts sets without a parent before clones, and id keeps file
        // order within each group.
        TSQLiteTable sets = LocalDB.GetTable(QStringLiteral("SELECT description,name,size,cloneof FROM mame WHERE")
                                             + (o.merged ? QStringLiteral(" 1") : QStringLiteral(" ex = 1")) + X
                                             + QStringLiteral(" ORDER BY cloneof <> '', id"));
        for (; !sets.Eof(); sets.Next()) {
            const QString cloneof = sets.FieldAsString(3);
            const QString name = sets.FieldAsString(1);
            // The key is a parent's own name, or a clone's cloneof. A group whose key names no
            // present parent is never read.
            byParent[cloneof.isEmpty() ? name : cloneof].push_back(
                {sets.FieldAsString(0), name, sets.FieldAsInteger(2)});
        }
    }
    const int count = parents.Count();
    if (progress)
        progress(2, 0, count);
    int rows = 0;
    RunInTransaction(GamesDB, [&] {
        // The old rows go inside the transaction: a failure keeps them.
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE platform = 23"));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE platform = 23"));
        // New title ids continue above the largest id left after the delete; an empty table gives
        // 0, so the first title gets 1.
        qint64 id = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"), 0);
        TSQLitePrepared member(GamesDB, QStringLiteral("INSERT INTO games(id_z7,name,platform,info,size)VALUES(?,?,?,?,?)"));
        TSQLitePrepared title(GamesDB,
                              QStringLiteral("INSERT INTO games_7z(id,name,platform,year,publisher,size)VALUES(?,?,?,?,?,?)"));
        TStatusTick tick;
        int done = 0;
        for (; !parents.Eof() && !StopFlag; parents.Next()) {
            // Raised before the members are inserted, so the members' id_z7 and the title's id are
            // the same value.
            ++id;
            if (progress)
                progress(2, done, count);
            qint64 sum = 0;
            for (const TMember &m : byParent.value(parents.FieldAsString(4))) {
                if (StopFlag)
                    break;
                if (tick.due())
                    ShowStatus(QCoreApplication::translate("Mame", "Синхронизация MAME (шаг2): %1% \r\n%2").arg(Percent(done, count), m.description));
                // info holds the set name twice, separated by "|". For example, "pacman" gives
                // "pacman|pacman".
                member.Exec({id, Txt(m.description), kMame, m.name + QLatin1Char('|') + m.name, m.size});
                sum += m.size;
                ++rows;
            }
            // The title is written after its members, even when a stop cut the member loop short;
            // its size is then the sum reached so far.
            title.Exec({id, Txt(parents.FieldAsString(0)), kMame, Txt(parents.FieldAsString(1)),
                        Txt(parents.FieldAsString(2)), sum});
            ++done;
        }
        if (progress)
            progress(2, done, count);
    });
    return rows;
}
} // namespace

// Only exceptions derived from std::exception are caught here; they are logged and 0 is returned.
int SyncMAME7z(const TMameSyncOptions &options, const TMameProgress &progress)
{
    try {
        if (!MarkPresent(progress))
            return 0;
        return BuildCatalog(options, progress);
    } catch (const std::exception &e) {
        LogError(QStringLiteral("SyncMAME7z: \r\n") + QString::fromUtf8(e.what()));
        return 0;
    }
}
