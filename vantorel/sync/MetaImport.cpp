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
bool ParseMetaCrc(const QString &text, quint32 &crc)
{
    const QStringView t = QStringView(text).trimmed();
    if (t.size() != 8)
        return false;
    bool ok = false;
    crc = t.toUInt(&ok, 16);
    return ok;
}

QString MetaKey(const QString &name) { return name.trimmed().toLower(); }

bool Is(const QString &key, QLatin1String word) { return key.compare(word, Qt::CaseInsensitive) == 0; }

// A value as stored: blanks around it cut, entities as the sites write them ("&amp;") decoded,
// in names and in the fields alike.
QString MetaValue(const QString &value)
{
    return value.contains(QLatin1Char('&')) ? HTMLDecode(value).trimmed() : value.trimmed();
}

TMetaGame MetaGameOf(const TCmpBlock &b)
{
    TMetaGame g;
    g.line = b.line;
    QString comment, name;
    for (const auto &[key, value] : b.fields) {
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
            if (ParseMetaCrc(value, crc))
                g.crc = crc;
        }
        if (field && field->isEmpty())
            *field = MetaValue(value);
    }
    for (const TCmpBlock &rom : b.children) {
        if (!Is(rom.kind, QLatin1String("rom")))
            continue;
        for (const auto &[key, value] : rom.fields) {
            if (Is(key, QLatin1String("crc")) && !g.crc) {
                quint32 crc = 0;
                if (ParseMetaCrc(value, crc))
                    g.crc = crc;
            } else if (Is(key, QLatin1String("serial")) && g.serial.isEmpty()) {
                g.serial = value.trimmed();
            }
        }
    }
    // Lists keyed by "comment" carry the DAT name there; the others in "name".
    g.name = comment.isEmpty() ? name : comment;
    return g;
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
        TCmpBlock b;
        unsigned blocks = 0;
        while (!StopFlag && reader.readNext(b)) {
            if (b.kind.compare(QLatin1String("game"), Qt::CaseInsensitive) != 0
                && b.kind.compare(QLatin1String("machine"), Qt::CaseInsensitive) != 0)
                continue;
            onGame(MetaGameOf(b));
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
        QHash<QString, int> bySerial, byName;
        auto index = [&](int i) {
            const TMetaGame &g = rows[size_t(i)].game;
            if (g.crc)
                byCrc.insert(*g.crc, i);
            if (!g.serial.isEmpty())
                bySerial.insert(g.serial, i);
            if (!g.name.isEmpty())
                byName.insert(MetaKey(g.name), i);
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
        byName.reserve(room);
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
                    const int named = byName.value(MetaKey(g.name), -1);
                    if (named >= 0) {
                        const TMetaGame &h = rows[size_t(named)].game;
                        if (!(g.crc && h.crc && *g.crc != *h.crc) && !(!g.serial.isEmpty() && !h.serial.isEmpty() && g.serial != h.serial))
                            at = named;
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
        for (MetaImportRow &row : rows) {
            if (!row.changed)
                continue;
            TMetaGame &g = row.game;
            QVariantList v{g.crc ? QVariant(qint64(*g.crc)) : QVariant(), orNull(g.serial), orNull(g.name)};
            for (int i = 0; i < kMetaFieldCount; ++i)
                v << orNull(*MetaFieldOf(g, i));
            if (row.rowid == 0) {
                v.prepend(P);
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
