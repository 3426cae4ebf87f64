#include "metadata/CheatImport.h"
#include "metadata/ScrapText.h"

#include "Func.h"
#include "catalog/Catalog.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <map>

QVector<TCheat> ParseCheatFile(const QString &text)
{
    static const QRegularExpression line(QStringLiteral("^\\s*cheat(\\d+)_(desc|code)\\s*=\\s*(.*?)\\s*$"));
    std::map<int, TCheat> byIndex;
    for (const QString &l : text.split(QLatin1Char('\n'))) {
        const auto m = line.match(l);
        if (!m.hasMatch())
            continue;
        QString value = m.captured(3);
        if (value.size() >= 2 && value.startsWith(QLatin1Char('"')) && value.endsWith(QLatin1Char('"')))
            value = value.mid(1, value.size() - 2);
        // An index past any number a cheat file holds names no cheat: read as 0 it would take
        // cheat 0's place.
        bool ok = false;
        const int index = m.captured(1).toInt(&ok);
        if (!ok)
            continue;
        TCheat &c = byIndex[index];
        if (m.captured(2) == QLatin1String("desc"))
            c.desc = value.trimmed();
        else // several codes of one cheat are joined by "+"; the codes page breaks lines at "*"
            c.code = value.split(QLatin1Char('+'), Qt::SkipEmptyParts).join(QLatin1Char('*')).trimmed();
    }
    QVector<TCheat> out;
    for (auto &[i, c] : byIndex)
        if (!c.code.isEmpty()) {
            if (c.desc.isEmpty())
                c.desc = QStringLiteral("Cheat %1").arg(qint64(i) + 1);
            out << c;
        }
    return out;
}

TCheatImport ImportCheatFiles(const QString &folder, int platform)
{
    TCheatImport result;
    const QDir dir(folder);
    if (!dir.exists())
        throw EVantorel(QStringLiteral("Папка не найдена: ") + QDir::toNativeSeparators(folder));
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.cht")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    SecretsDB.BeginTransaction();
    try {
        qint64 listId = SecretsDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM gg_list"));
        qint64 codeId = SecretsDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM gg_code"));
        for (const QFileInfo &fi : files) {
            QFile f(fi.filePath());
            if (!f.open(QIODevice::ReadOnly)) {
                result.skipped << fi.fileName();
                continue;
            }
            const QVector<TCheat> cheats = ParseCheatFile(QString::fromUtf8(f.readAll()));
            const QString base = fi.completeBaseName();
            const QString name = ProperName(base).isEmpty() ? base.trimmed() : ProperName(base);
            static const QRegularExpression paren(QStringLiteral("\\((.*?)\\)"));
            const auto rm = paren.match(base);
            const QString region = rm.hasMatch() ? rm.captured(1).trimmed() : QStringLiteral("N/A");
            if (cheats.isEmpty() || name.isEmpty()) {
                result.skipped << fi.fileName();
                continue;
            }
            // The same game imported again: its earlier codes go.
            const TSQLiteTable old = SecretsDB.GetTable(
                QStringLiteral("SELECT id FROM gg_list WHERE name = ? AND platform = ? AND region = ?"), {name, platform, region});
            for (TSQLiteTable t = old; !t.Eof(); t.Next()) {
                SecretsDB.ExecSQL(QStringLiteral("DELETE FROM gg_code WHERE id_gg = ? AND platform = ?"), {t.FieldAsInteger(0), platform});
                SecretsDB.ExecSQL(QStringLiteral("DELETE FROM gg_list WHERE id = ? AND platform = ?"), {t.FieldAsInteger(0), platform});
            }
            ++listId;
            SecretsDB.ExecSQL(QStringLiteral("INSERT INTO gg_list(id,name,platform,region,serial,crc)VALUES(?,?,?,?,'','')"),
                              {listId, name, platform, region});
            for (const TCheat &c : cheats) {
                ++codeId;
                SecretsDB.ExecSQL(
                    QStringLiteral("INSERT INTO gg_code(id,id_gg,platform,name,format,hacker,info,code)VALUES(?,?,?,?,?,'','',?)"),
                    {codeId, listId, platform, c.desc, QStringLiteral("CHT"), c.code});
                ++result.codes;
            }
            ++result.games;
        }
        SecretsDB.Commit();
    } catch (...) {
        SecretsDB.Rollback();
        throw;
    }
    return result;
}
