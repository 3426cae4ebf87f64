#include "verify/DatRename.h"

#include "Func.h"
#include "catalog/Catalog.h"
#include "metadata/ArtView.h"
#include "metadata/Artwork.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCoreApplication>
#include <algorithm>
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
//   PICTURE  <title id> <old file> <new file>      a picture of the title renamed before it, under
//                                                  IMAGES/<code>/ ("x.jpg" the cover, "SCR/x_<n>.jpg")
//   PICTURE-BACK, PICTURE-UNDONE                   as BACK and UNDONE, for a picture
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
    void setPath(const QString &path) { f_.setFileName(path); }

private:
    QFile f_;
};

QString DatWhy(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// Paths of a picture, relative to IMAGES/<code>/.
struct TDatPicture {
    QString from, to;
    bool open = true;
};

struct TDatStep {
    qint64 id;
    QString from, to;
    bool open = true;
    std::vector<TDatPicture> pictures; // moved with the archive, in the order they were moved
};

QString DatImageDir(const QString &appDir, const QString &code)
{
    return appDir + QStringLiteral("IMAGES/") + code + QLatin1Char('/');
}

// The title's pictures as the window finds them: the cover <name>.jpg and the screenshots
// SCR/<name>_<n>.jpg, the name cleaned as in every picture name.
QStringList DatPictures(const QString &imageDir, const QString &title)
{
    QStringList out;
    const QString cover = SafeFileName(title) + QStringLiteral(".jpg");
    if (QFileInfo::exists(imageDir + cover))
        out << cover;
    const QStringList shots = QDir(imageDir + QStringLiteral("SCR")).entryList(QDir::Files, QDir::Name);
    for (const QString &f : shots)
        if (f.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive) && ScreenshotNumber(f, title) >= 0)
            out << QStringLiteral("SCR/") + f;
    return out;
}

// The name a picture of title `from` takes under title `to`: only the title part changes.
QString DatPictureFor(const QString &picture, const QString &from, const QString &to)
{
    const bool shot = picture.startsWith(QLatin1String("SCR/"));
    const QString file = shot ? picture.mid(4) : picture;
    return (shot ? QStringLiteral("SCR/") : QString()) + SafeFileName(to) + file.mid(SafeFileName(from).size());
}

// A picture path read back from a log stays inside IMAGES/<code>/: a file there or in SCR/.
bool DatPicturePathOk(const QString &picture)
{
    const QString file = picture.startsWith(QLatin1String("SCR/")) ? picture.mid(4) : picture;
    return !file.isEmpty() && !file.contains(QLatin1Char('/')) && file != QStringLiteral(".") && file != QStringLiteral("..");
}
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
    const QString stem = appDir + QStringLiteral("LOG/DatRename-") + code + QLatin1Char('-')
        + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmsszzz"));
    // A second run in the same millisecond (a rename right after an undo) takes the next free
    // name; "_02" sorts after ".log", so the newest log stays last by name.
    r.log = stem + QStringLiteral(".log");
    TDatRenameLog log(r.log);
    bool opened = log.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    for (int n = 2; !opened && n <= 99 && QFileInfo::exists(r.log); ++n) {
        r.log = stem + QStringLiteral("_%1.log").arg(n, 2, 10, QLatin1Char('0'));
        log.setPath(r.log);
        opened = log.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!opened) {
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

    const QString images = DatImageDir(appDir, code);
    std::vector<TDatStep> done;
    // the log keeps the reason plain; the window's box says it in its own words
    auto refuse = [&](const Row &row, const QString &to, const QString &why, const QString &said) {
        ++r.refused;
        log.line({QStringLiteral("REFUSED"), QString::number(row.id), row.name, to, why});
        r.problems << QCoreApplication::translate("DatRename", "%1: не переименован в «%2»: %3").arg(row.name, to, said);
    };
    // A title's pictures first, then its archive: each back under the old name, logged.
    auto putBack = [&](const TDatStep &step) {
        for (auto p = step.pictures.rbegin(); p != step.pictures.rend(); ++p) {
            const int err = RenameNoReplace(images + p->to, images + p->from);
            if (err == 0)
                log.line({QStringLiteral("PICTURE-BACK"), QString::number(step.id), p->from, p->to});
            else
                r.problems << QCoreApplication::translate("DatRename", "Картинка %1 не возвращена к имени %2: %3")
                                  .arg(p->to, p->from, DatWhy(err));
        }
        const int err = RenameNoReplace(DatArchivePath(dir, step.to), DatArchivePath(dir, step.from));
        if (err == 0)
            log.line({QStringLiteral("BACK"), QString::number(step.id), step.from, step.to});
        else
            r.problems << QCoreApplication::translate("DatRename", "%1 не возвращён к имени %2: %3")
                              .arg(step.to, step.from, DatWhy(err));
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
                if (to != row.game)
                    log.line({QStringLiteral("CLEANED"), QString::number(row.id), row.game, to});
                // The pictures go with the title. Those of the new name belong to nobody in view
                // or to someone else: a title with pictures of its own is not mixed with them.
                QStringList pictures;
                if (SafeFileName(row.name) != SafeFileName(to)) {
                    pictures = DatPictures(images, row.name);
                    if (!pictures.isEmpty() && !DatPictures(images, to).isEmpty()) {
                        refuse(row, to, QStringLiteral("pictures of the new name exist"),
                               QCoreApplication::translate("DatRename", "картинки с таким именем уже есть"));
                        continue;
                    }
                    if (!DatLoggable(pictures.join(QLatin1Char('/')))) {
                        refuse(row, to, QStringLiteral("a picture name cannot be logged"),
                               QCoreApplication::translate("DatRename", "имя картинки невозможно записать в журнал"));
                        continue;
                    }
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
                TDatStep step{row.id, row.name, to, true, {}};
                log.line({QStringLiteral("RENAME"), QString::number(row.id), row.name, to});
                int pictureErr = 0;
                for (const QString &p : pictures) {
                    const QString target = DatPictureFor(p, row.name, to);
                    pictureErr = RenameNoReplace(images + p, images + target);
                    if (pictureErr != 0)
                        break;
                    step.pictures.push_back({p, target});
                    log.line({QStringLiteral("PICTURE"), QString::number(row.id), p, target});
                }
                if (pictureErr != 0) {
                    // half a title is worse than none: the archive and the pictures moved go back
                    putBack(step);
                    if (pictureErr == EEXIST)
                        refuse(row, to, QStringLiteral("pictures of the new name exist"),
                               QCoreApplication::translate("DatRename", "картинки с таким именем уже есть"));
                    else
                        refuse(row, to, DatWhy(pictureErr), DatWhy(pictureErr));
                    continue;
                }
                done.push_back(step);
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET name = ? WHERE id = ?"), {to, row.id});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_dat SET state = ? WHERE id_z7 = ?"),
                                {int(TDatState::Verified), row.id});
                ++r.renamed;
                if (to != row.game) // counted once the title bears the cleaned name
                    ++r.cleaned;
            }
        });
    } catch (const std::exception &e) {
        // the catalog is as it was: so must the files be
        for (auto it = done.rbegin(); it != done.rend(); ++it)
            putBack(*it);
        r.renamed = 0;
        r.cleaned = 0;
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
            // an archive name from a log names a file of the platform's folder, never a path
            ok = ok && DatPicturePathOk(f[2]) && !f[2].startsWith(QLatin1String("SCR/")) && DatPicturePathOk(f[3])
                 && !f[3].startsWith(QLatin1String("SCR/"));
            if (f[0] == QStringLiteral("RENAME")) {
                renames.push_back({id, f[2], f[3], true, {}});
            } else {
                // taken back or undone: the latest rename still standing of that title and names
                for (auto it = renames.rbegin(); it != renames.rend(); ++it)
                    if (it->open && it->id == id && it->from == f[2] && it->to == f[3]) {
                        it->open = false;
                        break;
                    }
            }
        } else if (f[0].startsWith(QLatin1String("PICTURE")) && f.size() == 4) {
            const qint64 id = f[1].toLongLong(&ok);
            ok = ok && DatPicturePathOk(f[2]) && DatPicturePathOk(f[3]);
            // a picture follows the rename of its title
            auto step = std::find_if(renames.rbegin(), renames.rend(), [&](const TDatStep &s) { return s.id == id; });
            if (f[0] == QStringLiteral("PICTURE")) {
                ok = ok && step != renames.rend();
                if (ok)
                    step->pictures.push_back({f[2], f[3]});
            } else if (f[0] == QStringLiteral("PICTURE-BACK") || f[0] == QStringLiteral("PICTURE-UNDONE")) {
                bool closed = false;
                for (auto it = renames.rbegin(); it != renames.rend() && !closed; ++it)
                    for (TDatPicture &pic : it->pictures)
                        if (!closed && it->id == id && pic.open && pic.from == f[2] && pic.to == f[3]) {
                            pic.open = false;
                            closed = true;
                        }
            } else {
                ok = false;
            }
        }
        if (!ok || (f[0] == QStringLiteral("RENAME") && f.size() != 4)
            || (f[0].startsWith(QLatin1String("PICTURE")) && f.size() != 4)) {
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
    const QString images = DatImageDir(appDir, SysCode(platform));
    // pictures still under the new name go back once their archive is under the old one
    auto picturesBack = [&](TDatStep &step, std::vector<TDatPicture> *moved) {
        for (auto p = step.pictures.rbegin(); p != step.pictures.rend(); ++p) {
            if (!p->open)
                continue;
            const int err = RenameNoReplace(images + p->to, images + p->from);
            if (err != 0) {
                r.problems << QCoreApplication::translate("DatRename", "Картинка %1 не возвращена к имени %2: %3")
                                  .arg(p->to, p->from,
                                       err == EEXIST ? QCoreApplication::translate("DatRename", "файл с таким именем уже есть")
                                                     : DatWhy(err));
                continue;
            }
            p->open = false;
            log.line({QStringLiteral("PICTURE-UNDONE"), QString::number(step.id), p->from, p->to});
            if (moved)
                moved->insert(moved->begin(), *p);
        }
    };
    std::vector<TDatStep> undone;
    try {
        RunInTransaction(GamesDB, [&] {
            for (auto it = renames.rbegin(); it != renames.rend(); ++it) {
                if (!it->open) {
                    picturesBack(*it, nullptr);
                    continue;
                }
                const int err = RenameNoReplace(DatArchivePath(dir, it->to), DatArchivePath(dir, it->from));
                if (err != 0) {
                    // its pictures stay with it under the new name
                    ++r.refused;
                    r.problems << QCoreApplication::translate("DatRename", "%1 не возвращён к имени %2: %3")
                                      .arg(it->to, it->from,
                                           err == EEXIST ? QCoreApplication::translate("DatRename", "файл с таким именем уже есть")
                                                         : DatWhy(err));
                    continue;
                }
                it->open = false;
                undone.push_back({it->id, it->from, it->to, true, {}});
                log.line({QStringLiteral("UNDONE"), QString::number(it->id), it->from, it->to});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_7z SET name = ? WHERE id = ? AND name = ?"),
                                {it->from, it->id, it->to});
                GamesDB.ExecSQL(QStringLiteral("UPDATE games_dat SET state = ? WHERE id_z7 = ? AND state = ?"),
                                {int(TDatState::VerifiedRenamed), it->id, int(TDatState::Verified)});
                picturesBack(*it, &undone.back().pictures);
                ++r.renamed;
            }
        });
    } catch (const std::exception &e) {
        // the catalog still has the new names: the archives and their pictures return to them,
        // logged as renames again so that a later undo finds them
        for (auto it = undone.rbegin(); it != undone.rend(); ++it) {
            if (RenameNoReplace(DatArchivePath(dir, it->from), DatArchivePath(dir, it->to)) != 0)
                continue;
            log.line({QStringLiteral("RENAME"), QString::number(it->id), it->from, it->to});
            for (const TDatPicture &p : it->pictures)
                if (RenameNoReplace(images + p.from, images + p.to) == 0)
                    log.line({QStringLiteral("PICTURE"), QString::number(it->id), p.from, p.to});
        }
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
