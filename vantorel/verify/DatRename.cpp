#include "verify/DatRename.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/Artwork.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <cstring>
#include <unistd.h>
#include <vector>

// The log, one step a line, fields apart by tabs (no name with a tab or line break is renamed):
//   PLATFORM <id> <code>
//   RENAME   <title id> <old name> <new name>      the archive <old>.7z is now <new>.7z
//   CLEANED  <title id> <DAT game> <new name>      the DAT's name could not be a file name as written
//   REFUSED  <title id> <old name> <new name> <why>
//   BACK     <title id> <old name> <new name>      a rename taken back at once (the catalog failed)
//   UNDONE   <title id> <old name> <new name>      undone by a later command
namespace {
QString DatArchivePath(const QString &dir, const QString &name)
{
    return dir + name + QStringLiteral(".7z");
}

bool DatLoggable(const QString &s)
{
    return !s.contains(QLatin1Char('\t')) && !s.contains(QLatin1Char('\n')) && !s.contains(QLatin1Char('\r'));
}

class TDatRenameLog {
public:
    explicit TDatRenameLog(const QString &path) : f_(path) {}
    bool open(QIODevice::OpenMode mode) { return f_.open(mode | QIODevice::Text); }
    // Every line reaches the disk before the next step: a crash loses no step taken.
    void line(const QStringList &fields)
    {
        f_.write((fields.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        f_.flush();
        ::fsync(f_.handle());
    }
    QString error() const { return f_.errorString(); }

private:
    QFile f_;
};

QString DatWhy(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

struct TDatStep {
    qint64 id;
    QString from, to;
    bool open = true;
};
} // namespace

QString DatArchiveName(const QString &datGame)
{
    QString s = SafeFileName(datGame);
    for (QChar &c : s)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            c = QLatin1Char(' ');
    // a name of dots alone is a folder, and a name past the file system's limit cannot be made
    if (s.trimmed().isEmpty() || s == QStringLiteral(".") || s == QStringLiteral("..")
        || QFile::encodeName(s + QStringLiteral(".7z")).size() > 255)
        return QString();
    return s;
}

TDatRenameResult RenameToDat(int platform, const QString &appDir)
{
    TDatRenameResult r;
    const QString code = SysCode(platform);
    const QString dir = appDir + QStringLiteral("ROMs7z/") + code + QLatin1Char('/');
    QDir().mkpath(appDir + QStringLiteral("LOG"));
    r.log = appDir + QStringLiteral("LOG/DatRename-") + code + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz")) + QStringLiteral(".log");
    TDatRenameLog log(r.log);
    if (!log.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        r.problems << QCoreApplication::translate("DatRename", "Журнал %1 не создан: %2").arg(r.log, log.error());
        r.log.clear();
        return r;
    }
    log.line({QStringLiteral("PLATFORM"), QString::number(platform), code});

    struct Row {
        qint64 id;
        QString name, game;
    };
    std::vector<Row> rows;
    {
        TSQLiteTable t = GamesDB.GetTable(
            QStringLiteral("SELECT t.id,t.name,d.dat_game FROM games_dat d JOIN games_7z t ON t.id = d.id_z7 "
                           "WHERE d.platform = ? AND d.state = ? AND t.[7z] = 1 ORDER BY t.name"),
            {platform, int(TDatState::VerifiedRenamed)});
        for (; !t.Eof(); t.Next())
            rows.push_back({t.FieldAsInteger(0), t.FieldAsString(1), t.FieldAsString(2)});
    }

    std::vector<TDatStep> done;
    // the log keeps the reason plain; the window's box says it in its own words
    auto refuse = [&](const Row &row, const QString &to, const QString &why, const QString &said) {
        ++r.refused;
        log.line({QStringLiteral("REFUSED"), QString::number(row.id), row.name, to, why});
        r.problems << QCoreApplication::translate("DatRename", "%1: не переименован в «%2»: %3").arg(row.name, to, said);
    };
    try {
        RunInTransaction(GamesDB, [&] {
            for (const Row &row : rows) {
                const QString to = DatArchiveName(row.game);
                if (to.isEmpty() || !DatLoggable(row.name) || !DatLoggable(to)) {
                    refuse(row, to.isEmpty() ? row.game : to, QStringLiteral("the name cannot be a file name"),
                           QCoreApplication::translate("DatRename", "такое имя файла невозможно"));
                    continue;
                }
                if (to == row.name)
                    continue;
                if (to != row.game) {
                    ++r.cleaned;
                    log.line({QStringLiteral("CLEANED"), QString::number(row.id), row.game, to});
                }
                const int err = RenameNoReplace(DatArchivePath(dir, row.name), DatArchivePath(dir, to));
                if (err != 0) {
                    if (err == EEXIST)
                        refuse(row, to, QStringLiteral("target exists"),
                               QCoreApplication::translate("DatRename", "файл с таким именем уже есть"));
                    else
                        refuse(row, to, DatWhy(err), DatWhy(err));
                    continue;
                }
                done.push_back({row.id, row.name, to});
                log.line({QStringLiteral("RENAME"), QString::number(row.id), row.name, to});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET name = ? WHERE id = ?"), {to, row.id});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_dat SET state = ? WHERE id_z7 = ?"),
                                {int(TDatState::Verified), row.id});
                ++r.renamed;
            }
        });
    } catch (const std::exception &e) {
        // the catalog is as it was: so must the files be
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            const int err = RenameNoReplace(DatArchivePath(dir, it->to), DatArchivePath(dir, it->from));
            if (err == 0)
                log.line({QStringLiteral("BACK"), QString::number(it->id), it->from, it->to});
            else
                r.problems << QCoreApplication::translate("DatRename", "%1 не возвращён к имени %2: %3")
                                  .arg(it->to, it->from, DatWhy(err));
        }
        r.renamed = 0;
        r.problems << QString::fromUtf8(e.what());
    }
    return r;
}

TDatRenameResult UndoDatRename(const QString &logFile, const QString &appDir)
{
    TDatRenameResult r;
    r.log = logFile;
    QFile in(logFile);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        r.problems << QCoreApplication::translate("DatRename", "Журнал %1 не прочитан: %2").arg(logFile, in.errorString());
        return r;
    }
    int platform = 0;
    std::vector<TDatStep> renames;
    int lineNo = 0;
    while (!in.atEnd()) {
        ++lineNo;
        QString line = QString::fromUtf8(in.readLine());
        if (line.endsWith(QLatin1Char('\n')))
            line.chop(1);
        const QStringList f = line.split(QLatin1Char('\t'));
        bool ok = true;
        if (f[0] == QStringLiteral("PLATFORM") && f.size() >= 2) {
            platform = f[1].toInt(&ok);
        } else if ((f[0] == QStringLiteral("RENAME") || f[0] == QStringLiteral("BACK") || f[0] == QStringLiteral("UNDONE"))
                   && f.size() == 4) {
            const qint64 id = f[1].toLongLong(&ok);
            if (f[0] == QStringLiteral("RENAME")) {
                renames.push_back({id, f[2], f[3]});
            } else {
                // taken back or undone: the latest rename still standing of that title and names
                for (auto it = renames.rbegin(); it != renames.rend(); ++it)
                    if (it->open && it->id == id && it->from == f[2] && it->to == f[3]) {
                        it->open = false;
                        break;
                    }
            }
        }
        if (!ok || (f[0] == QStringLiteral("RENAME") && f.size() != 4)) {
            r.problems << QCoreApplication::translate("DatRename", "%1, строка %2: непонятная запись").arg(logFile).arg(lineNo);
            return r;
        }
    }
    in.close();
    if (SysCode(platform).isEmpty()) {
        r.problems << QCoreApplication::translate("DatRename", "%1: это не журнал переименования по DAT").arg(logFile);
        return r;
    }
    const QString dir = appDir + QStringLiteral("ROMs7z/") + SysCode(platform) + QLatin1Char('/');
    TDatRenameLog log(logFile);
    if (!log.open(QIODevice::Append)) {
        r.problems << QCoreApplication::translate("DatRename", "Журнал %1 не открыт для записи: %2").arg(logFile, log.error());
        return r;
    }
    std::vector<TDatStep> undone;
    try {
        RunInTransaction(GamesDB, [&] {
            for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
                if (!it->open)
                    continue;
                const int err = RenameNoReplace(DatArchivePath(dir, it->to), DatArchivePath(dir, it->from));
                if (err != 0) {
                    ++r.refused;
                    r.problems << QCoreApplication::translate("DatRename", "%1 не возвращён к имени %2: %3")
                                      .arg(it->to, it->from,
                                           err == EEXIST ? QCoreApplication::translate("DatRename", "файл с таким именем уже есть")
                                                         : DatWhy(err));
                    continue;
                }
                undone.push_back(*it);
                log.line({QStringLiteral("UNDONE"), QString::number(it->id), it->from, it->to});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET name = ? WHERE id = ? AND name = ?"),
                                {it->from, it->id, it->to});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_dat SET state = ? WHERE id_z7 = ? AND state = ?"),
                                {int(TDatState::VerifiedRenamed), it->id, int(TDatState::Verified)});
                ++r.renamed;
            }
        });
    } catch (const std::exception &e) {
        for (auto it = undone.rbegin(); it != undone.rend(); ++it)
            if (RenameNoReplace(DatArchivePath(dir, it->from), DatArchivePath(dir, it->to)) == 0)
                log.line({QStringLiteral("RENAME"), QString::number(it->id), it->from, it->to});
        r.renamed = 0;
        r.problems << QString::fromUtf8(e.what());
    }
    return r;
}

QString LastDatRenameLog(int platform, const QString &appDir)
{
    const QStringList logs = QDir(appDir + QStringLiteral("LOG")).entryList(
        {QStringLiteral("DatRename-") + SysCode(platform) + QStringLiteral("-*.log")}, QDir::Files, QDir::Name);
    return logs.isEmpty() ? QString() : appDir + QStringLiteral("LOG/") + logs.last();
}
