#include "auditor/KestTools.h"
#include "Func.h"
#include "archive/Extract.h"
#include "auditor/KestConfig.h"
#include "catalog/Catalog.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <exception>

std::atomic<int> KestToolsRunning{0};

namespace {
// The auditor's banner and headings come before the first image line.
constexpr int BannerLines = 15;

// A set or member name from the set list that is a plain file name in one folder.
bool PlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

// name split at its last dot: ("Game (U)", ".smc"); no dot: (name, "").
std::pair<QString, QString> SplitExt(const QString &name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

// What the auditor prints when it identifies against its built-in test list.
const QByteArray TestListNote = QByteArrayLiteral("the built-in test list");
// Output read from its start for that note, which comes before the first image line.
constexpr qsizetype NoteWindow = 64 * 1024;

// How good a copy of an image is to pack: the plain image first, then one with a 512-byte
// copier header, then an archive holding it.
int CopyRank(const QFileInfo &fi)
{
    const QString ext = fi.suffix().toLower();
    if (ext == QLatin1String("zip") || ext == QLatin1String("7z") || ext == QLatin1String("gz"))
        return 2;
    return fi.size() % 1024 == 512 ? 1 : 0;
}

// The first line of 7zz's output that names an error, for the summary.
QString SevenZipError(const QString &out)
{
    const QStringList lines = out.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        QString l = lines[i].trimmed();
        if (!l.startsWith(QLatin1String("ERROR")) && !l.contains(QLatin1String("Error:")))
            continue;
        // "Error:" alone heads the reason on the next line
        for (int j = i + 1; l.endsWith(QLatin1Char(':')) && j < lines.size(); ++j)
            if (!lines[j].trimmed().isEmpty()) {
                l += QLatin1Char(' ') + lines[j].trimmed();
                break;
            }
        return l;
    }
    return QString();
}
} // namespace

QString KestExtensions(int platform)
{
    switch (platform) {
    case 1: return QStringLiteral(".nes.unf.unif");
    case 2: return QStringLiteral(".smc.fig.rom.058.078.sfc.swc.st.bs.048.1.bin");
    case 3: return QStringLiteral(".v64.z64.n64.rom.jap.usa.pal.bin.u64.ndd.ddd");
    case 4: return QStringLiteral(".gba.agb.mb.bin.e+.e++.mbz");
    case 6: return QStringLiteral(".bin.smd.md.32x.1.gen.rom.mdx");
    case 13: return QStringLiteral(".a26.bin");
    case 14: return QStringLiteral(".sms.sg.sc.mv.sf7.gg.bin");
    case 15: return QStringLiteral(".pce.sgx.tgx.csc");
    default: return QString();
    }
}

QString KestProgram(int platform)
{
    const QString code = KestCode(platform);
    return AppDir + QStringLiteral("UTILS/KestTools/Kest") + code + QStringLiteral("/Kest") + code;
}

QString KestHelpScript(int platform)
{
    return AppDir + QStringLiteral("UTILS/KestTools/Kest") + KestCode(platform) + QStringLiteral("/help");
}

TKestTools::TKestTools(const TKestOptions &options, THandOver handOver)
    : o_(options), handOver_(std::move(handOver))
{
    ++KestToolsRunning;
}

TKestTools::~TKestTools() = default;

void TKestTools::Sync(int act)
{
    th_act = act;
    if (!handOver_)
        return;
    if (QThread::currentThread() == this)
        TBackground::Sync([this] { handOver_(*this); });
    else
        handOver_(*this);
}

void TKestTools::Work()
{
    struct Ended {
        ~Ended() { --KestToolsRunning; }
    } ended;
    bool busy = false;
    try {
        // 1 (StopFlag was cleared when the run was created, so a close meanwhile still stops it)
        const int id = o_.platform;
        longName_ = SysName(id);
        summary << longName_;
        exts_ = KestExtensions(id);
        code_ = KestCode(id);
        sdir = AppDir + QStringLiteral("ROMs/");
        // 2
        th_b = false;
        Sync(3);
        if (!th_b)
            return;
        // 3
        th_b = false;
        Sync(6);
        busy = true;
        sdir = WithSlash(sdir);
        if (id == 1)
            Sync(9);
        // 4
        count = CountFiles(sdir + QLatin1Char('*'), exts_);
        if (count == 0) {
            th_s = QCoreApplication::translate("KestTools", "Не найдено файлов: %1").arg(exts_);
            Sync(2);
            th_b = true;
            Sync(6);
            return;
        }
        // 5
        th_s = longName_ + QStringLiteral("\r\n") + QCoreApplication::translate("KestTools", "Kest%1 - работает").arg(code_);
        Sync(0);
        th_i = count;
        Sync(4);
        // 6, 7
        RunAuditor();
        // 8
        ddir = sdir + code_ + QStringLiteral("Ren/");
        ddirw = ddir + QStringLiteral("WORK/");
        kest = CountFiles(ddir + QStringLiteral("*.*"), exts_);
        summary << QCoreApplication::translate("KestTools", " Обработано файлов: %1").arg(count);
        summary << QStringLiteral(" Kest: ") + QString::number(kest);
        if (testList)
            summary << QCoreApplication::translate("KestTools", " Аудитор работал со встроенным тестовым списком: образы настоящей коллекции"
                            " им не опознаются. Укажите список известных образов кнопкой «DAT...».");
        if (!StopFlag) {
            nokest = CountFiles(sdir + QStringLiteral("*.*"), exts_);
            summary << QStringLiteral(" Non Kest: ") + QString::number(nokest);
        }
        // 9
        if (o_.compress && !StopFlag)
            Pack();
        // 10
        if (o_.moveTXT && QDir().mkpath(AppDir + QStringLiteral("LOG")))
            MoveFiles(sdir, AppDir + QStringLiteral("LOG/"), QStringLiteral(".txt"));
        // 11: only an empty folder goes
        if (QFileInfo(ddir).isDir() && o_.delOrig && o_.compress)
            QDir().rmdir(ddir);
        // 12
        if (StopFlag)
            summary << QCoreApplication::translate("KestTools", "ПРОЦЕСС ПРЕРВАН ПОЛЬЗОВАТЕЛЕМ");
        // 13
        th_s = summary.join(QStringLiteral("\r\n"));
        Sync(0);
        Sync(1);
        th_b = true;
        Sync(6);
        busy = false;
        Sync(8);
    } catch (const std::exception &e) {
        // 14
        if (busy) {
            th_b = true;
            Sync(6);
        }
        th_s = QStringLiteral("TKestTools.Execute ") + QString::fromUtf8(e.what());
        Sync(7);
    }
}

void TKestTools::RunAuditor()
{
    QProcess p;
    p.setProgram(KestProgram(o_.platform));
    p.setArguments(QProcess::splitCommand(o_.cmd.trimmed()));
    p.setWorkingDirectory(sdir);
    // one pipe for both streams; no input, so a help screen's pauses end at once
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    if (!p.waitForStarted(30000))
        return; // the counts and the packing still run on the folder as it is
    childPid = p.processId();
    int lines = -BannerLines;
    QByteArray head; // the start of the output, where the auditor names its list
    testList = false;
    for (;;) {
        if (StopFlag) {
            // our own child only: another copy the user runs elsewhere is left alone
            p.kill();
            break;
        }
        if (!p.waitForReadyRead(200)) {
            if (p.state() != QProcess::NotRunning)
                continue;
            if (p.bytesAvailable() == 0)
                break;
        }
        const QByteArray data = p.readAll();
        if (data.isEmpty())
            continue;
        if (!testList && head.size() < NoteWindow) {
            head += data;
            testList = head.contains(TestListNote);
        }
        // one line end per line; the console's "\r\n" carries one '\n' too
        lines += int(data.count('\n'));
        th_i = lines;
        Sync(5);
        // the banner is not counted: no image line has been read before it ends
        th_s = code_ + QStringLiteral("> ") + QString::number(count) + QStringLiteral(" / ") + QString::number(qMax(0, lines));
        Sync(1);
    }
    p.waitForFinished(-1);
    childPid = 0;
}

void TKestTools::Pack()
{
    const QString ps = QString::number(o_.platform);
    // 1
    th_i = kest;
    Sync(4);
    int counter = 0;
    LocalDB.ExecSQL(QStringLiteral("UPDATE kestmerge SET ext = null WHERE platform = ") + ps);
    th_s = longName_ + QStringLiteral("\r\n") + QCoreApplication::translate("KestTools", "Сопоставление файлов");
    Sync(0);
    // 2: which members the auditor produced, with their extension. Two copies of one image
    // (a plain and a headered one keep their own extensions) give one member: the better copy.
    const QFileInfoList entries = QDir(ddir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    QMap<QString, QFileInfo> chosen;
    QStringList others;
    for (const QFileInfo &fi : entries) {
        const QString file = SplitExt(fi.fileName()).first;
        auto it = chosen.find(file);
        if (it == chosen.end()) {
            chosen.insert(file, fi);
        } else if (CopyRank(fi) < CopyRank(*it)) {
            others << it->fileName();
            *it = fi;
        } else {
            others << fi.fileName();
        }
    }
    LocalDB.BeginTransaction();
    try {
        for (const QFileInfo &fi : std::as_const(chosen)) {
            if (StopFlag)
                break;
            ++counter;
            th_i = counter;
            Sync(5);
            th_s = code_ + QStringLiteral("> ") + QString::number(kest) + QStringLiteral(" / ") + QString::number(counter);
            Sync(1);
            const auto [file, ext] = SplitExt(fi.fileName());
            LocalDB.ExecSQL(QStringLiteral("UPDATE kestmerge SET ext = ? WHERE platform = ") + ps
                                + QStringLiteral(" AND file = ?"),
                            {ext, file});
        }
        LocalDB.Commit();
    } catch (...) {
        LocalDB.Rollback();
        throw;
    }
    int created = 0;
    if (!StopFlag) {
        // 3
        counter = 0;
        QDir().mkpath(ddirw);
        TSQLiteTable arcs = LocalDB.GetTable(
            QStringLiteral("SELECT DISTINCT arc FROM kestmerge WHERE ext IS NOT NULL AND platform = ") + ps
            + QStringLiteral(" ORDER BY arc"));
        const int rows = arcs.Count();
        th_i = rows;
        Sync(4);
        // 4
        for (; !arcs.Eof() && !StopFlag; arcs.Next()) {
            const QString arc = arcs.FieldAsString(0);
            ++counter;
            th_i = counter;
            Sync(5);
            th_s = longName_ + QStringLiteral("\r\n") + QCoreApplication::translate("KestTools", "Создается архив") + QStringLiteral("\r\n") + arc;
            Sync(0);
            th_s = code_ + QStringLiteral("> ") + QString::number(rows) + QStringLiteral(" / ") + QString::number(counter);
            Sync(1);
            if (!PlainName(arc)) {
                summary << QCoreApplication::translate("KestTools", " Набор с недопустимым именем пропущен: %1").arg(arc);
                continue;
            }
            TSQLiteTable members = LocalDB.GetTable(
                QStringLiteral("SELECT file,ext FROM kestmerge WHERE ext IS NOT NULL AND arc = ? AND platform = ") + ps,
                {arc});
            QStringList names;
            for (; !members.Eof(); members.Next()) {
                const QString name = members.FieldAsString(0) + members.FieldAsString(1);
                if (PlainName(name) && !names.contains(name))
                    names << name;
            }
            if (PackFolder(sdir + arc + QStringLiteral(".7z"), names, ddir, ddir))
                ++created;
        }
        // 5
        if (o_.nonKestSet && nokest > 0 && !StopFlag && !exts_.isEmpty()) {
            const QString name = QStringLiteral("!NonKest") + code_ + QStringLiteral(".7z");
            th_s = longName_ + QStringLiteral("\r\n") + QCoreApplication::translate("KestTools", "Создается архив") + QStringLiteral("\r\n") + name;
            Sync(0);
            th_s = code_ + QStringLiteral("> ") + name;
            Sync(1);
            QStringList names;
            for (const QFileInfo &fi : QDir(sdir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
                if (ExtInList(fi.fileName(), exts_))
                    names << fi.fileName();
            if (PackFolder(sdir + name, names, sdir, sdir))
                ++created;
        }
    }
    // 6: only an empty folder goes; files that could not be put back stay in it
    if (QFileInfo(ddirw).isDir())
        QDir().rmdir(ddirw);
    summary << QCoreApplication::translate("KestTools", " Создано архивов: %1").arg(created);
    // the copies not packed because a better one of the same set member was
    QStringList left;
    for (const QString &name : std::as_const(others))
        if (QFileInfo(ddir + name).isFile()
            && LocalDB.GetInt64(QStringLiteral("SELECT COUNT(*) FROM kestmerge WHERE platform = ") + ps
                                    + QStringLiteral(" AND file = ?"),
                                0, {SplitExt(name).first})
                   > 0)
            left << name;
    if (!left.isEmpty())
        summary << QCoreApplication::translate("KestTools", " Не упакованы другие копии тех же образов (остались в %1): %2")
                       .arg(code_ + QStringLiteral("Ren"), left.join(QStringLiteral(", ")));
}

bool TKestTools::PackFolder(const QString &archive, const QStringList &names, const QString &from, const QString &workDir)
{
    QDir().mkpath(ddirw);
    QStringList gathered, failed;
    for (const QString &name : names) {
        const QString src = from + name, dst = ddirw + name;
        QFile::remove(dst); // a leftover of an earlier run
        const bool ok = o_.delOrig ? RenameNoReplace(src, dst) == 0 : QFile::copy(src, dst);
        (ok ? gathered : failed) << name;
    }
    if (!failed.isEmpty())
        summary << QCoreApplication::translate("KestTools", " Не удалось подготовить для %1: %2").arg(QFileInfo(archive).fileName(), failed.join(QStringLiteral(", ")));
    if (gathered.isEmpty())
        return false;

    const bool existed = QFileInfo::exists(archive);
    int rc = -1;
    QString out, why;
    try {
        rc = RunSevenZip(SevenZipCreateArgs(o_.args7z.trimmed(), archive, ddirw + QLatin1Char('*')), workDir, &out);
        why = SevenZipError(out);
    } catch (const std::exception &e) {
        why = QString::fromUtf8(e.what());
    }
    if (rc == 0) {
        FullRemoveDir(ddirw, true, false, false);
        return true;
    }
    // the files go back where they were; an archive this run began is incomplete
    if (!existed && QFileInfo(archive).isFile())
        QFile::remove(archive);
    QStringList stuck;
    if (o_.delOrig) {
        for (const QString &name : gathered)
            if (RenameNoReplace(ddirw + name, from + name) != 0)
                stuck << name;
    } else {
        FullRemoveDir(ddirw, true, false, false);
    }
    summary << QCoreApplication::translate("KestTools", " Ошибка 7z (код %1): %2%3")
                   .arg(rc)
                   .arg(QFileInfo(archive).fileName(), why.isEmpty() ? QString() : QStringLiteral(" - ") + why);
    if (!stuck.isEmpty())
        summary << QCoreApplication::translate("KestTools", " Файлы остались в %1: %2").arg(ddirw, stuck.join(QStringLiteral(", ")));
    return false;
}
