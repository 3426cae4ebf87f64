#include "sync/Sync.h"
#include "archive/Archive.h"
#include "catalog/Catalog.h"
#include "frmMain.h"
#include "nes/NesHeader.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"
#include "shell/Taskbar.h"

#include <QDir>
#include <QElapsedTimer>
#include <QSet>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProgressBar>
#include <QStringDecoder>

const QString DosDirExts = QStringLiteral(".exe.com.bat.cmd.nfo.txt.ini.cfg.cue.iso.mdf.mds.img.bin.nrg");
const QString Dos7zExts = QStringLiteral(".exe.com.bat.cmd.nfo.txt.ini");

namespace {
constexpr int kNES = 1;
constexpr int kC64 = 21;
constexpr int kDOS = 24;

void Bar2(qint64 pos, qint64 max)
{
    if (TMainForm *f = MainForm) {
        f->prbBar2->setMaximum(int(qMax<qint64>(max, 0)));
        f->prbBar2->setValue(int(pos));
        if (f->taskbar)
            f->taskbar->setProgress(pos, max);
    }
}

// Status text, progress and pending events at most every 40 ms: repainting the window for every
// archive would cost more than reading it. The stop button is still seen many times a second.
class TUiTick {
public:
    bool due()
    {
        if (t_.isValid() && t_.elapsed() < 40)
            return false;
        t_.restart();
        return true;
    }

private:
    QElapsedTimer t_;
};

QString Percent(int done, int n)
{
    return QString::number(n == 0 ? 0 : qint64(done) * 100 / n);
}

bool IsVersionNfo(const QString &name)
{
    return LowerAZ(name) == QLatin1String("version.nfo");
}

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
    if (withLocal)
        LocalDB.BeginTransaction();
    try {
        body();
        if (withLocal) {
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp"));
            LocalDB.Commit();
        }
        GamesDB.Commit();
    } catch (...) {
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
    const qsizetype cut = qMax(packed.lastIndexOf(QLatin1Char('/')), packed.lastIndexOf(QLatin1Char('\\')));
    return cut < 0 ? QString() : packed.left(cut);
}

// Names of a folder's entries by their a–z lower-cased form (the catalog matches titles that way).
QHash<QString, QString> ByLowerName(const QStringList &names)
{
    QHash<QString, QString> h;
    for (const QString &n : names)
        h.insert(LowerAZ(n), n);
    return h;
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
        qint64 nextId = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"), 0);
        const QStringList files = QDir(dir).entryList({QStringLiteral("*.7z")},
                                                      QDir::Files | QDir::Hidden | QDir::System,
                                                      QDir::Name | QDir::IgnoreCase);
        const int N = int(files.size());
        Bar2(0, N);
        int inserted = 0;
        InPass(disc, [&] {
            // Archive titles already in the catalog, by their a-z lower-cased name: read once per pass.
            QSet<QString> known;
            {
                TSQLiteTable k = GamesDB.GetTable(QStringLiteral("SELECT name FROM games_7z WHERE platform = ")
                                                  + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
                for (; !k.Eof(); k.Next())
                    known.insert(LowerAZ(k.FieldAsString(0)));
            }
            TSQLitePrepared insTitle(GamesDB, QStringLiteral("INSERT INTO games_7z(id,name,platform,size)VALUES(?,?,?,?)"));
            TSQLitePrepared insMember(GamesDB,
                                      QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info)VALUES(?,?,?,?,?)"));
            TUiTick tick;
            int done = 0;
            QString last;
            for (const QString &file : files) {
                if (StopFlag)
                    break;
                if (tick.due()) {
                    ShowStatus(QStringLiteral("Синхронизация ") + C + QStringLiteral(": ") + Percent(done, N)
                               + QStringLiteral("% ") + file);
                    Bar2(done, N);
                    ProcessMessages();
                }
                ++done;
                last = file;
                const QString name = StripExt(file, QString());
                if (known.contains(LowerAZ(name)))
                    continue;
                known.insert(LowerAZ(name));

                const QString path = dir + file;
                const qint64 size = QFileInfo(path).size();
                TArchive arc(path);
                arc.ListFiles();
                if (P == kNES)
                    arc.ExtractAll(temp);
                const qint64 id = ++nextId;
                insTitle.Exec({id, name, P, size});
                if (disc)
                    LocalDB.ExecSQL(QStringLiteral("DELETE FROM temp"));

                bool reachedEnd = true;
                for (int i = 0; i < arc.ItemCount(); ++i) {
                    if (StopFlag) {
                        reachedEnd = false;
                        break;
                    }
                    TArchiveItem &it = arc.Items(i);
                    if (P == kDOS && !ExtInList(it.PackedName, Dos7zExts))
                        continue;
                    if (P == kC64 && IsVersionNfo(it.PackedName)) {
                        // Unpacked under its packed name, whatever its letter case.
                        const QString nfo = temp + it.PackedName;
                        it.Selected = true;
                        QFile::remove(nfo);
                        arc.ExtractSelected(temp);
                        it.Selected = false;
                        UpdateYearPublisher(id, ReadVersionNfo(nfo));
                        QFile::remove(nfo);
                    }
                    if (!disc) {
                        QString info = QStringLiteral("0");
                        if (!it.Directory && it.Size > 0 && P == kNES) {
                            const QStringList parts = SafeArchivePath(it.PackedName);
                            const QString unpacked = temp + parts.join(QLatin1Char('/'));
                            // An item extraction refused to write reads as an unrecognised image.
                            info = (!parts.isEmpty() && QFileInfo::exists(unpacked)) ? NesInfo(unpacked)
                                                                                      : QStringLiteral("256|0|0|");
                            if (!parts.isEmpty())
                                QFile::remove(unpacked);
                        }
                        if (it.Size > 0) {
                            insMember.Exec({id, MemberName(it.PackedName), P, it.Size, info});
                            ++inserted;
                        }
                    } else if (!it.Directory) {
                        LocalDB.ExecSQL(QStringLiteral("INSERT INTO temp(size,file)VALUES(") + QString::number(it.Size)
                                        + QLatin1Char(',') + QuotedStr(MemberName(FolderPart(it.PackedName)))
                                        + QLatin1Char(')'));
                    }
                }
                if (disc && reachedEnd) {
                    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT file,SUM(size) FROM temp GROUP BY file"));
                    for (; !t.Eof(); t.Next()) {
                        insMember.Exec({id, t.FieldAsString(0), P, t.FieldAsInteger(1), QStringLiteral("0")});
                        ++inserted;
                    }
                }
            }

            if (done > 0) {
                ShowStatus(QStringLiteral("Синхронизация ") + C + QStringLiteral(": ") + Percent(done - 1, N)
                           + QStringLiteral("% ") + last);
                Bar2(done, N);
            }

            // Titles whose archive is gone.
            const QHash<QString, QString> present = ByLowerName(files);
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id,name FROM games_7z WHERE platform = ")
                                              + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
            for (; !t.Eof() && !StopFlag; t.Next()) {
                if (present.contains(LowerAZ(t.FieldAsString(1) + QStringLiteral(".7z"))))
                    continue;
                const QString id = QString::number(t.FieldAsInteger(0));
                GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE id = ") + id + QStringLiteral(" AND platform = ")
                                + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
                GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + id + QStringLiteral(" AND platform = ")
                                + QString::number(P) + QStringLiteral(" AND [7z] = 1"));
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
        qint64 nextId = GamesDB.GetInt64(QStringLiteral("SELECT MAX(id) FROM games_7z"), 0);
        const int N = CountDirs(dir);
        Bar2(0, N);
        const QStringList entries = QDir(dir).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot,
                                                        QDir::Name | QDir::IgnoreCase);
        int inserted = 0;
        InPass(false, [&] {
            TUiTick tick;
            int done = 0;
            for (const QString &entry : entries) {
                if (StopFlag)
                    break;
                const QString titleDir = dir + entry;
                const qint64 size = QFileInfo(titleDir).isDir() ? DirSize(titleDir, true) : 0;
                if (tick.due()) {
                    ShowStatus(QStringLiteral("Синхронизация ") + C + QStringLiteral(": ") + Percent(done, N)
                               + QStringLiteral("% ") + entry);
                    Bar2(done, N);
                    ProcessMessages();
                }
                ++done;
                if (size <= 0)
                    continue;
                qint64 id;
                TSQLiteTable found = GamesDB.GetTable(QStringLiteral("SELECT id FROM games_7z WHERE LOWER(name) = ")
                                                      + QuotedStr(LowerAZ(entry)) + QStringLiteral(" AND platform = ")
                                                      + QString::number(P) + QStringLiteral(" AND [7z] = 0"));
                if (found.Count() > 0) {
                    id = found.FieldAsInteger(0);
                } else {
                    id = ++nextId;
                    GamesDB.ExecSQL(QStringLiteral("INSERT INTO games_7z(id,name,platform,size,[7z])VALUES(")
                                    + QString::number(id) + QLatin1Char(',') + QuotedStr(entry) + QLatin1Char(',')
                                    + QString::number(P) + QLatin1Char(',') + QString::number(size) + QStringLiteral(",0)"));
                }
                const QFileInfoList members = QDir(titleDir).entryInfoList(
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
                for (const QFileInfo &m : members) {
                    if (StopFlag)
                        break;
                    const QString mname = m.fileName();
                    if (P == kDOS && !ExtInList(mname, DosDirExts))
                        continue;
                    const bool known = GamesDB.GetTable(QStringLiteral("SELECT id_z7 FROM games WHERE id_z7 = ")
                                                        + QString::number(id) + QStringLiteral(" AND LOWER(name) = ")
                                                        + QuotedStr(LowerAZ(mname)) + QStringLiteral(" AND platform = ")
                                                        + QString::number(P) + QStringLiteral(" AND [7z] = 0"))
                                           .Count()
                        > 0;
                    if (known)
                        continue;
                    const qint64 msize = m.isDir() ? DirSize(m.filePath(), true) : m.size();
                    QString info = QStringLiteral("0");
                    if (P == kNES && !m.isDir())
                        info = NesInfo(m.filePath());
                    if (P == kC64 && !m.isDir() && IsVersionNfo(mname))
                        UpdateYearPublisher(id, ReadVersionNfo(m.filePath()));
                    if (msize > 0) {
                        GamesDB.ExecSQL(QStringLiteral("INSERT INTO games(id_z7,name,platform,size,info,[7z])VALUES(")
                                        + QString::number(id) + QLatin1Char(',') + QuotedStr(mname) + QLatin1Char(',')
                                        + QString::number(P) + QLatin1Char(',') + QString::number(msize) + QLatin1Char(',')
                                        + QuotedStr(info) + QStringLiteral(",0)"));
                        ++inserted;
                    }
                }
            }

            // Titles and members whose folder or file is gone.
            const QHash<QString, QString> present = ByLowerName(
                QDir(dir).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System));
            TSQLiteTable t = GamesDB.GetTable(QStringLiteral("SELECT id,name FROM games_7z WHERE platform = ")
                                              + QString::number(P) + QStringLiteral(" AND [7z] = 0"));
            Bar2(0, t.Count());
            int pos = 0;
            TUiTick delTick;
            for (; !t.Eof() && !StopFlag; t.Next()) {
                ++pos;
                if (delTick.due()) {
                    Bar2(pos, t.Count());
                    ProcessMessages();
                }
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
        });
        rows = inserted;
    });
    return rows;
}

TVersionNfo ParseVersionNfo(const QStringList &lines)
{
    QString year, publisher, programmer;
    for (const QString &line : lines) {
        if (line.contains(QLatin1String("Published:         "))) {
            year = line.mid(19, 4).trimmed();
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
    if (!publisher.isEmpty() && !programmer.isEmpty())
        v.publisher = publisher + QStringLiteral(" / ") + programmer;
    else
        v.publisher = (publisher + programmer).trimmed();
    return v;
}

TVersionNfo ReadVersionNfo(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EVantorel(QStringLiteral("Не удалось открыть файл \"%1\". %2").arg(QDir::toNativeSeparators(path), f.errorString()));
    const QByteArray data = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (utf8.hasError())
        text = QString::fromLatin1(data);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return ParseVersionNfo(text.split(QLatin1Char('\n')));
}

void DeleteItem(const TListRec &rec, const QString &caption, int platform, bool withFiles)
{
    Guard("DeleteItem", [&] {
        bool ok = false;
        const qint64 id = rec.id.toLongLong(&ok);
        if (!ok)
            throw EVantorel(QStringLiteral("'%1' is not a valid integer value").arg(rec.id));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games WHERE id_z7 = ") + QString::number(id));
        GamesDB.ExecSQL(QStringLiteral("DELETE FROM games_7z WHERE id = ") + QString::number(id));
        if (!withFiles)
            return;
        // The caption is a catalog name: it must name an entry of the platform folder, nothing above it.
        if (caption.isEmpty() || caption.contains(QLatin1Char('/')) || caption == QLatin1String("..")
            || caption == QLatin1String("."))
            throw EVantorel(QStringLiteral("'%1' не является именем файла").arg(caption));
        const QString code = SysCode(platform);
        if (rec.b) {
            const QString file = AppDir + QStringLiteral("ROMs7z/") + code + QLatin1Char('/') + caption + QStringLiteral(".7z");
            ShowStatus(QStringLiteral("Удален архив: ") + QDir::toNativeSeparators(file));
            if (QFileInfo::exists(file) && !QFile::remove(file))
                throw EVantorel(QStringLiteral("Не удалось удалить файл \"%1\"").arg(QDir::toNativeSeparators(file)));
        } else {
            const QString folder = AppDir + QStringLiteral("ROMs/") + code + QLatin1Char('/') + caption;
            ShowStatus(QStringLiteral("Удалена папка: ") + QDir::toNativeSeparators(folder));
            if (QFileInfo(folder).isDir())
                FullRemoveDir(folder, true, false, true);
        }
    });
}
