#include "sync/MetaImport.h"
#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/ScrapText.h"
#include "shell/Platforms.h"
#include "sync/CmpText.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <vector>

namespace {
// A list's key word against a lower-case one, letter case aside.
bool Is(QByteArrayView key, QLatin1String word)
{
    return key.size() == word.size() && qstrnicmp(key.data(), word.data(), size_t(word.size())) == 0;
}

QByteArrayView TrimmedBytes(QByteArrayView v)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
    while (!v.isEmpty() && blank(v.front()))
        v = v.sliced(1);
    while (!v.isEmpty() && blank(v.back()))
        v.chop(1);
    return v;
}

bool ParseMetaCrc(QByteArrayView text, quint32 &crc)
{
    const QByteArrayView t = TrimmedBytes(text);
    if (t.size() != 8)
        return false;
    bool ok = false;
    crc = QByteArray::fromRawData(t.data(), t.size()).toUInt(&ok, 16);
    return ok;
}

QString MetaKey(const QString &name) { return name.trimmed().toLower(); }

// A value as stored: blanks around it cut, entities as the sites write them ("&amp;") decoded,
// in names and in the fields alike.
QString MetaText(QByteArrayView bytes)
{
    for (const char c : bytes)
        if (uchar(c) >= 0x80)
            return DecodeListText(bytes.toByteArray());
    return QString::fromLatin1(bytes); // plain ASCII, the common case: no copy of the bytes first
}

QString MetaValue(QByteArrayView bytes)
{
    const QString value = MetaText(bytes);
    return value.contains(QLatin1Char('&')) ? HTMLDecode(value).trimmed() : value.trimmed();
}

// Only the texts the import keeps are decoded; keys are compared as bytes.
void MetaGameOf(const TCmpRawBlock &b, TMetaGame &g)
{
    g = TMetaGame();
    g.line = b.line;
    QString comment, name;
    for (const TCmpRawBlock::Field &f : b.fields) {
        if (f.parent >= 0 || f.isBlock())
            continue;
        const QByteArrayView key = b.key(f);
        // the first value of a key counts, as for a block's value()
        QString *field = nullptr;
        if (Is(key, QLatin1String("comment")))
            field = &comment;
        else if (Is(key, QLatin1String("name")))
            field = &name;
        else if (Is(key, QLatin1String("releaseyear")))
            field = &g.year;
        else if (Is(key, QLatin1String("releasemonth")))
            field = &g.month;
        else if (Is(key, QLatin1String("publisher")))
            field = &g.publisher;
        else if (Is(key, QLatin1String("developer")))
            field = &g.developer;
        else if (Is(key, QLatin1String("genre")))
            field = &g.genre;
        else if (Is(key, QLatin1String("serial")))
            field = &g.serial;
        else if (Is(key, QLatin1String("crc")) && !g.crc) {
            quint32 crc = 0;
            if (ParseMetaCrc(b.value(f), crc))
                g.crc = crc;
        }
        if (field && field->isEmpty())
            *field = MetaValue(b.value(f));
    }
    // then the rom blocks' own fields (not those of blocks further in)
    for (size_t i = 0; i < b.fields.size(); ++i) {
        const TCmpRawBlock::Field &rom = b.fields[i];
        if (rom.parent >= 0 || !rom.isBlock() || !Is(b.key(rom), QLatin1String("rom")))
            continue;
        for (size_t j = i + 1; j < b.fields.size() && b.fields[j].parent >= int(i); ++j) {
            const TCmpRawBlock::Field &f = b.fields[j];
            if (f.parent != int(i) || f.isBlock())
                continue;
            const QByteArrayView key = b.key(f);
            if (Is(key, QLatin1String("crc"))) {
                quint32 crc = 0;
                if (!g.crc && ParseMetaCrc(b.value(f), crc))
                    g.crc = crc;
            } else if (Is(key, QLatin1String("serial")) && g.serial.isEmpty()) {
                g.serial = MetaText(b.value(f)).trimmed();
            }
        }
    }
    // Lists keyed by "comment" carry the DAT name there; the others in "name".
    g.name = comment.isEmpty() ? name : comment;
}

constexpr int kMetaFieldCount = 5;

QString *MetaFieldOf(TMetaGame &g, int i)
{
    QString *const f[kMetaFieldCount] = {&g.year, &g.month, &g.publisher, &g.developer, &g.genre};
    return f[i];
}
const QString &MetaFieldOf(const TMetaGame &g, int i) { return *MetaFieldOf(const_cast<TMetaGame &>(g), i); }

struct MetaImportStopped {};

// A meta_db row in memory during an import.
struct MetaImportRow {
    qint64 rowid = 0; // 0: new
    TMetaGame game;
    bool changed = false;
    int indexed = 0; // when it was last indexed by its keys (1, 2, ...)
};
} // namespace

QString MetaCleanYear(const QString &s)
{
    const QString y = s.trimmed();
    if (y.isEmpty() || y == QLatin1String("0") || y == QLatin1String("TBA") || y.contains(QLatin1Char('x'), Qt::CaseInsensitive))
        return QString();
    return y;
}

namespace {
QString MetaCleanName(const QString &s)
{
    const QString n = s.trimmed();
    return n == QLatin1String("???") ? QString() : n;
}
} // namespace

QString MetaPublisherText(const QString &publisher, const QString &developer)
{
    const QString p = MetaCleanName(publisher), d = MetaCleanName(developer);
    if (!p.isEmpty() && !d.isEmpty() && p.compare(d, Qt::CaseInsensitive) != 0)
        return p + QStringLiteral(" / ") + d;
    return p.isEmpty() ? d : p;
}

void ReadMetaLists(const QStringList &files, const std::function<void(const TMetaGame &)> &onGame,
                   const std::function<void(const QString &)> &show)
{
    for (const QString &path : files) {
        if (StopFlag)
            return;
        if (show)
            show(QFileInfo(path).fileName());
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось открыть файл \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
        TCmpTextReader reader(&file);
        TCmpRawBlock b;
        TMetaGame g;
        unsigned blocks = 0;
        while (!StopFlag && reader.readNextRaw(b)) {
            if (!Is(b.kind(), QLatin1String("game")) && !Is(b.kind(), QLatin1String("machine")))
                continue;
            MetaGameOf(b, g);
            onGame(g);
            if (show && (++blocks & 255) == 0)
                show(QFileInfo(path).fileName());
        }
        if (reader.hasError())
            throw EVantorel(QCoreApplication::translate("MetaImport", "%1: ошибка в строке %2, столбце %3: %4")
                                .arg(QDir::toNativeSeparators(path))
                                .arg(reader.lineNumber())
                                .arg(reader.columnNumber())
                                .arg(reader.errorString()));
        if (file.error() != QFileDevice::NoError)
            throw EVantorel(QCoreApplication::translate("MetaImport", "Не удалось прочитать файл \"%1\". %2")
                                .arg(QDir::toNativeSeparators(path), file.errorString()));
    }
}

void EnsureMetaTable()
{
    LocalDB.ExecSQL(QStringLiteral("CREATE TABLE IF NOT EXISTS meta_db (platform INTEGER, crc INTEGER, serial TEXT, name TEXT,"
                                   " year TEXT, month TEXT, publisher TEXT, developer TEXT, genre TEXT)"));
    // A platform's rows are read whole and matched in memory: the platform is the one key asked
    // for, and an index in insertion order costs a bulk import little.
    LocalDB.ExecSQL(QStringLiteral("CREATE INDEX IF NOT EXISTS ix_meta_db_platform ON meta_db (platform)"));
}

TMetaImport ImportMetadata(const QStringList &files, int P, const std::function<void(const QString &)> &show)
{
    if (SysCode(P).isEmpty())
        throw EVantorel(QCoreApplication::translate("MetaImport", "Нет платформы %1").arg(P));
    EnsureMetaTable();
    TMetaImport r;
    try {
    RunInTransaction(LocalDB, [&] {
        // The platform's rows in memory, found by hash: one lookup per game of the files.
        std::vector<MetaImportRow> rows;
        QHash<quint32, int> byCrc;
        QHash<QString, int> bySerial;
        // By name, the last row indexed with it. A game whose checksum no row has can only join a
        // row without one (a row with another checksum is a variant), so at first only those rows
        // are indexed by name: lists keyed by checksum then cost no name keys at all. A game with
        // no checksum may join any row; the map of every name is made when the first one comes.
        QHash<QString, int> byNameNoCrc, byName;
        bool allNames = false;
        int indexed = 0;
        auto index = [&](int i) {
            MetaImportRow &row = rows[size_t(i)];
            const TMetaGame &g = row.game;
            row.indexed = ++indexed;
            if (g.crc)
                byCrc.insert(*g.crc, i);
            if (!g.serial.isEmpty())
                bySerial.insert(g.serial, i);
            if (!g.name.isEmpty() && (!g.crc || allNames)) {
                const QString key = MetaKey(g.name);
                if (!g.crc)
                    byNameNoCrc.insert(key, i);
                if (allNames)
                    byName.insert(key, i);
            }
        };
        auto named = [&](const TMetaGame &g) {
            if (g.crc && !allNames)
                return byNameNoCrc.value(MetaKey(g.name), -1);
            if (!allNames) {
                allNames = true;
                byName.reserve(qsizetype(rows.capacity()));
                for (int i = 0; i < int(rows.size()); ++i) {
                    const MetaImportRow &row = rows[size_t(i)];
                    if (row.game.name.isEmpty())
                        continue;
                    int &at = byName[MetaKey(row.game.name)];
                    if (at == 0 || rows[size_t(at - 1)].indexed < row.indexed)
                        at = i + 1; // one above the row while the map is made: 0 is no row yet
                }
                for (int &at : byName)
                    --at;
            }
            return byName.value(MetaKey(g.name), -1);
        };
        for (TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT rowid,crc,serial,name,year,month,publisher,developer,"
                                                              "genre FROM meta_db WHERE platform = ? ORDER BY rowid DESC"),
                                               {P});
             !t.Eof(); t.Next()) {
            MetaImportRow row;
            row.rowid = t.FieldAsInteger(0);
            if (!t.FieldIsNull(1))
                row.game.crc = quint32(t.FieldAsInteger(1));
            row.game.serial = t.FieldAsString(2);
            row.game.name = t.FieldAsString(3);
            for (int i = 0; i < kMetaFieldCount; ++i)
                *MetaFieldOf(row.game, i) = t.FieldAsString(4 + i);
            rows.push_back(std::move(row));
            index(int(rows.size()) - 1); // newest first, so the oldest row of a key wins
        }

        // Room for every game the largest list may hold (some 70 bytes a game), so the maps do
        // not grow step by step during the reading.
        qint64 largest = 0;
        for (const QString &f : files)
            largest = qMax(largest, QFileInfo(f).size());
        const qsizetype room = qsizetype(rows.size()) + qsizetype(qMin<qint64>(largest / 64, 4'000'000));
        rows.reserve(size_t(room));
        byCrc.reserve(room);
        ReadMetaLists(
            files,
            [&](const TMetaGame &g) {
                ++r.games;
                if ((g.name.isEmpty() && !g.crc && g.serial.isEmpty()) || !g.hasInfo())
                    return;
                ++r.withInfo;
                int at = -1;
                if (g.crc)
                    at = byCrc.value(*g.crc, -1);
                if (at < 0 && !g.serial.isEmpty())
                    at = bySerial.value(g.serial, -1);
                if (at < 0 && !g.name.isEmpty()) {
                    // the same name with another checksum is another game (a variant)
                    const int byItsName = named(g);
                    if (byItsName >= 0) {
                        const TMetaGame &h = rows[size_t(byItsName)].game;
                        if (!(g.crc && h.crc && *g.crc != *h.crc) && !(!g.serial.isEmpty() && !h.serial.isEmpty() && g.serial != h.serial))
                            at = byItsName;
                    }
                }
                if (at < 0) {
                    MetaImportRow row;
                    row.game = g;
                    row.changed = true;
                    rows.push_back(std::move(row));
                    index(int(rows.size()) - 1);
                    return;
                }
                MetaImportRow &row = rows[size_t(at)];
                TMetaGame &h = row.game;
                bool changed = false, keys = false;
                if (g.crc && !h.crc) {
                    h.crc = g.crc;
                    keys = true;
                }
                if (!g.serial.isEmpty() && h.serial.isEmpty()) {
                    h.serial = g.serial;
                    keys = true;
                }
                if (!g.name.isEmpty() && h.name != g.name) {
                    h.name = g.name;
                    keys = true;
                }
                changed = keys;
                for (int i = 0; i < kMetaFieldCount; ++i) {
                    const QString &v = MetaFieldOf(g, i);
                    if (!v.isEmpty() && *MetaFieldOf(h, i) != v) {
                        *MetaFieldOf(h, i) = v;
                        changed = true;
                    }
                }
                row.changed = row.changed || changed;
                if (keys)
                    index(at);
            },
            show);
        if (StopFlag)
            throw MetaImportStopped{};

        TSQLitePrepared insert(LocalDB, QStringLiteral("INSERT INTO meta_db(platform,crc,serial,name,year,month,publisher,"
                                                       "developer,genre)VALUES(?,?,?,?,?,?,?,?,?)"));
        TSQLitePrepared update(LocalDB, QStringLiteral("UPDATE meta_db SET crc = ?, serial = ?, name = ?, year = ?, month = ?,"
                                                       " publisher = ?, developer = ?, genre = ? WHERE rowid = ?"));
        auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
        QVariantList v;
        v.reserve(10);
        for (MetaImportRow &row : rows) {
            if (!row.changed)
                continue;
            TMetaGame &g = row.game;
            v.clear();
            if (row.rowid == 0)
                v << P;
            v << (g.crc ? QVariant(qint64(*g.crc)) : QVariant()) << orNull(g.serial) << orNull(g.name);
            for (int i = 0; i < kMetaFieldCount; ++i)
                v << orNull(*MetaFieldOf(g, i));
            if (row.rowid == 0) {
                insert.Exec(v);
                ++r.added;
            } else {
                update.Exec(v << row.rowid);
                ++r.completed;
            }
        }
    });
    } catch (const MetaImportStopped &) {
        r.added = r.completed = 0; // rolled back
    }
    return r;
}
