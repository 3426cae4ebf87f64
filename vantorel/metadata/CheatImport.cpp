/*
 * Reads cheat files written as "cheatN_key = value" lines and writes them into gg_list and gg_code
 * of SecretsDB. ParseCheatFile groups the lines by cheat index and turns each group into either a
 * device code or an address:value memory code. CheatFileName splits a file's base name into
 * release, region and format. ImportCheatFiles applies both to every .cht file of a folder inside
 * one transaction, handing out new ids counted up from the tables' current maxima.
 */
#include "metadata/CheatImport.h"
#include "metadata/ScrapText.h"

#include "Func.h"
#include "catalog/Catalog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

namespace {

// The raw fields of one index as read; size holds the memory_search_size text.
struct TRawCheat {
    QString desc, code, address, value, size;
};

// A number as these files write it: decimal, or hexadecimal after "0x".
bool ReadNumber(const QString &text, quint64 &out)
{
    // Both bases go through toULongLong, so a sign, a fraction or trailing text fails, and out is
    // then 0.
    bool ok = false;
    const QString t = text.trimmed();
    if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        out = t.mid(2).toULongLong(&ok, 16);
    else
        out = t.toULongLong(&ok, 10);
    return ok;
}

// "address:value" in hexadecimal, the value as wide as the searched size (bits = 2^size);
// a part that is not a number is kept as written.
QString MemoryCode(const TRawCheat &c)
{
    // A missing or unreadable size reads as 0, which gives two digits just as the default 3 would.
    quint64 address = 0, value = 0, size = 3;
    ReadNumber(c.size, size);
    // The bit width is 2^size and each hex digit covers four bits: size 2 gives 1 digit, 4 gives
    // 4, 5 gives 8 and 6 gives 16.
    const int digits = size >= 2 && size <= 6 ? int((1u << size) / 4) : 2;
    // The address is padded to at least four uppercase hex digits. For example, address "0x1f" and
    // value "255" at size 4 give "001F:00FF".
    const QString a = ReadNumber(c.address, address) ? QStringLiteral("%1").arg(address, 4, 16, QLatin1Char('0')).toUpper()
                                                     : c.address.trimmed();
    const QString v = ReadNumber(c.value, value) ? QStringLiteral("%1").arg(value, digits, 16, QLatin1Char('0')).toUpper()
                                                 : c.value.trimmed();
    return a + QLatin1Char(':') + v;
}

// Bracketed parts that name a code device rather than a release.
bool NamesDevice(const QString &part)
{
    // Each device name is matched as a substring of the lowered part, so any letter case and any
    // surrounding words still count.
    static const char *const devices[] = {"game genie", "action replay", "gameshark", "game shark", "codebreaker",
                                          "code breaker", "xploder", "game buster", "goldfinger", "gold finger",
                                          "pro action", "raw"};
    const QString p = part.toLower();
    for (const char *d : devices)
        if (p.contains(QLatin1String(d)))
            return true;
    return false;
}

} // namespace

QString MemoryCheatFormat()
{
    return QStringLiteral("Память (адрес:значение)");
}

QVector<TCheat> ParseCheatFile(const QString &text, int *skipped)
{
    // The lazy value plus \s*$ trims trailing blanks; a "\r" left by CRLF line ends is whitespace,
    // so such files read the same.
    static const QRegularExpression line(
        QStringLiteral("^\\s*cheat(\\d+)_(desc|code|address|value|memory_search_size)\\s*=\\s*(.*?)\\s*$"));
    // The map orders cheats by numeric index, not by their order in the file; a key repeated for
    // one index keeps its last value.
    std::map<int, TRawCheat> byIndex;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        QString value = m.captured(3);
        // Only one pair of enclosing quotes is dropped: "\"Inf lives\"" becomes Inf lives, and a
        // lone quote stays.
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // An index past any number a cheat file holds names no cheat: read as 0 it would take
        // cheat 0's place.
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        if (!ok)
            continue;
        TRawCheat &c = byIndex[index];
        const QString key = m.captured(2);
        if (key == QLatin1String("desc"))
            c.desc = value.trimmed();
        else if (key == QLatin1String("code")) // several codes of one cheat are joined by "+"; the codes page breaks lines at "*"
            c.code = value.split(QLatin1Char('+'), Qt::SkipEmptyParts).join(QLatin1Char('*')).trimmed();
        else if (key == QLatin1String("address"))
            c.address = value;
        else if (key == QLatin1String("value"))
            c.value = value;
        else
            c.size = value;
    }
    QVector<TCheat> out;
    int left = 0;
    for (auto &[i, c] : byIndex) {
        TCheat cheat;
        // A cheat without a description is named from its index counted from 1, so cheat0 becomes
        // "Cheat 1"; qint64 keeps the largest int index from overflowing.
        cheat.desc = c.desc.isEmpty() ? QStringLiteral("Cheat %1").arg(qint64(i) + 1) : c.desc;
        // A device code wins over an address when an entry has both.
        if (!c.code.isEmpty()) {
            cheat.code = c.code;
        } else if (!c.address.trimmed().isEmpty()) {
            cheat.code = MemoryCode(c);
            cheat.memory = true;
        } else {
            ++left;
            continue;
        }
        out << cheat;
    }
    if (skipped)
        *skipped = left;
    return out;
}

TCheatFileName CheatFileName(const QString &baseName)
{
    TCheatFileName r;
    // ProperName's result is used when it is not empty; otherwise the trimmed base name is.
    r.name = ProperName(baseName).isEmpty() ? baseName.trimmed() : ProperName(baseName);
    static const QRegularExpression paren(QStringLiteral("\\((.*?)\\)"));
    QStringList rest;
    // Parts are read left to right. "X (USA) (Game Genie)" gives region USA and format Game Genie;
    // "X (Game Genie) (Europe)" gives region Europe; "X (USA) (Rev 1) (Action Replay)" gives
    // format "Rev 1, Action Replay".
    for (auto it = paren.globalMatch(baseName); it.hasNext();) {
        const QString part = it.next().captured(1).trimmed();
        if (part.isEmpty())
            continue;
        if (r.region.isEmpty() && !NamesDevice(part))
            r.region = part;
        else
            rest << part;
    }
    if (r.region.isEmpty())
        r.region = QStringLiteral("N/A");
    r.format = rest.isEmpty() ? QStringLiteral("CHT") : rest.join(QStringLiteral(", "));
    return r;
}

TCheatImport ImportCheatFiles(const QString &folder, int platform)
{
    TCheatImport result;
    const QDir dir(folder);
    // Thrown before the transaction opens, so there is nothing to roll back.
    if (!dir.exists())
        throw EVantorel(QCoreApplication::translate("CheatImport", "Папка не найдена: %1").arg(QDir::toNativeSeparators(folder)));
    // Only *.cht files are taken, ordered by name regardless of case.
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.cht")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    SecretsDB.BeginTransaction();
    try {
        // New ids count up from these maxima, read inside the transaction; they also mark where
        // this run's rows begin for the counts at the end.
        const qint64 firstList = SecretsDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM gg_list"));
        const qint64 firstCode = SecretsDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM gg_code"));
        qint64 listId = firstList, codeId = firstCode;
        // Releases met in this run: the next file of one (another device) adds to it.
        std::map<std::pair<QString, QString>, qint64> met;
        for (const QFileInfo &fi : files) {
            QFile f(fi.filePath());
            // An unreadable file is only listed by name.
            if (!f.open(QIODevice::ReadOnly)) {
                result.skipped << fi.fileName();
                continue;
            }
            int left = 0;
            // File text is read as UTF-8.
            const QVector<TCheat> cheats = ParseCheatFile(QString::fromUtf8(f.readAll()), &left);
            result.skippedCheats += left;
            const TCheatFileName n = CheatFileName(fi.completeBaseName());
            // A file with no usable cheat or no name adds no game, but its skipped entries were
            // already counted above.
            if (cheats.isEmpty() || n.name.isEmpty()) {
                result.skipped << fi.fileName();
                continue;
            }
            const auto key = std::make_pair(n.name, n.region);
            auto game = met.find(key);
            // Only the first file of a release in this run clears earlier rows and inserts the
            // list row; later files of the same release reuse its id through met, so their codes
            // join it.
            if (game == met.end()) {
                // A release imported in an earlier run: its earlier codes go.
                const TSQLiteTable old = SecretsDB.GetTable(
                    QStringLiteral("SELECT id FROM gg_list WHERE name = ? AND platform = ? AND region = ?"), {n.name, platform, n.region});
                for (TSQLiteTable t = old; !t.Eof(); t.Next()) {
                    // Codes are removed before their list row, and both deletions are limited to
                    // this platform.
                    SecretsDB.ExecSQL(QStringLiteral("DELETE FROM gg_code WHERE id_gg = ? AND platform = ?"), {t.FieldAsInteger(0), platform});
                    SecretsDB.ExecSQL(QStringLiteral("DELETE FROM gg_list WHERE id = ? AND platform = ?"), {t.FieldAsInteger(0), platform});
                }
                ++listId;
                SecretsDB.ExecSQL(QStringLiteral("INSERT INTO gg_list(id,name,platform,region,serial,crc)VALUES(?,?,?,?,'','')"),
                                  {listId, n.name, platform, n.region});
                game = met.emplace(key, listId).first;
            }
            for (const TCheat &c : cheats) {
                ++codeId;
                SecretsDB.ExecSQL(
                    QStringLiteral("INSERT INTO gg_code(id,id_gg,platform,name,format,hacker,info,code)VALUES(?,?,?,?,?,'','',?)"),
                    {codeId, game->second, platform, c.desc, c.memory ? MemoryCheatFormat() : n.format, c.code});
            }
        }
        // What the catalog now holds from this run, not what was meant to go in.
        result.games = int(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_list WHERE platform = ? AND id > ?"), 0,
                                              {platform, firstList}));
        result.codes = int(SecretsDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM gg_code WHERE platform = ? AND id > ?"), 0,
                                              {platform, firstCode}));
        SecretsDB.Commit();
    } catch (...) {
        // Any failure undoes every file's deletions and inserts, then passes the exception to the
        // caller.
        SecretsDB.Rollback();
        throw;
    }
    return result;
}
