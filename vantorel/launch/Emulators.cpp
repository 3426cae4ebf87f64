#include "launch/Emulators.h"
#include "Func.h"
#include "archive/Archive.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "launch/Launch.h"
#include "shell/FileOps.h"
#include "shell/IniFile.h"
#include "shell/Settings.h"
#include "update/Hosts.h"
#include "update/Http.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// An emulator name is one folder name: never a path.
void CheckName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.startsWith(QLatin1Char('.')))
        throw EVantorel(QCoreApplication::translate("Emulators", "Недопустимое имя эмулятора: %1").arg(name));
}

// Unpacks the whole archive into stage, or nothing: an archive with members that would
// land outside its folder is refused before anything is written, and a damaged member
// takes the half-unpacked stage with it. Errors raise EVantorel.
void UnpackWhole(const QString &archive, const QString &stage, const QString &name)
{
    TArchive arc(archive);
    arc.OnProgress = ArchiveProgress;
    arc.ListFiles();
    QStringList escaping = arc.EscapingMembers();
    if (escaping.isEmpty()) {
        try {
            arc.ExtractAll(stage);
        } catch (...) {
            FullRemoveDir(stage, true, false, true);
            throw;
        }
        // what only the unpacking could tell (a folder that turned out to be a link)
        escaping = arc.Skipped();
    }
    if (!escaping.isEmpty()) {
        FullRemoveDir(stage, true, false, true);
        throw EVantorel(QCoreApplication::translate("Emulators", "Эмулятор %1 не установлен: архив %2 отклонён целиком, в нём есть файлы, которые "
                                       "оказались бы вне папки эмулятора: %3")
                            .arg(name, archive, escaping.join(QStringLiteral(", "))));
    }
}
} // namespace

QStringList InstalledEmulators(int platform)
{
    return QDir(EmuFolder(platform)).entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
}

QStringList EmulatorExecutables(const QString &folder)
{
    QStringList out;
    const QFileInfoList entries = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &fi : entries) {
        const QString n = fi.fileName().toLower();
        if (fi.isExecutable() || n.endsWith(QLatin1String(".exe")) || n.endsWith(QLatin1String(".appimage"))
            || n.endsWith(QLatin1String(".sh")))
            out << fi.fileName();
    }
    return out;
}

QStringList AvailableEmulators(int platform, const QStringList &installed)
{
    QStringList out;
    TSQLiteTable t = LocalDB.GetTable(QStringLiteral("SELECT name FROM emuls WHERE platform = ") + QString::number(platform)
                                      + QStringLiteral(" ORDER BY name"));
    for (; !t.Eof(); t.Next()) {
        const QString n = t.FieldAsString(0);
        if (!installed.contains(n, Qt::CaseInsensitive))
            out << n;
    }
    return out;
}

QString EmulatorUrl(const QString &host, const QString &name)
{
    return host + QStringLiteral("/emu/") + QString(name).replace(QLatin1Char(' '), QStringLiteral("%20"))
        + QStringLiteral(".7z");
}

namespace {
bool installRunning = false;

// The program of a fresh emulator folder when it has only one and none is stored yet.
void StoreOnlyProgram(int platform, const QString &name, const QString &folder)
{
    const QStringList programs = EmulatorExecutables(folder);
    if (!SettingsFile || programs.size() != 1)
        return;
    const QString key = name + QStringLiteral("_Exe");
    const QString stored = SettingsFile->ReadString(EmuSection(platform), key, QString());
    if (stored.isEmpty() || !QFileInfo::exists(folder + QLatin1Char('/') + stored))
        SettingsFile->WriteString(EmuSection(platform), key, programs.first());
}
} // namespace

bool EmulatorInstallRunning() { return installRunning; }

TInstall InstallEmulator(int platform, const QString &name, const std::function<void()> &unpacking)
{
    CheckName(name);
    if (installRunning)
        return TInstall::Busy;
    installRunning = true;
    struct Done { ~Done() { installRunning = false; } } done;
    const QString archive = AppDir + QStringLiteral("TEMP/") + name + QStringLiteral(".7z");
    QDir().mkpath(AppDir + QStringLiteral("TEMP"));
    try {
        // a stopped transfer gives false quietly, like a missing archive: the stop tells them apart
        if (!GetHTTPFilePBar(EmulatorUrl(HostAddress(Host::UpdateServer), name), archive))
            return StopFlag ? TInstall::Stopped : TInstall::DownloadFailed;
    } catch (const EHttp &e) {
        if (e.kind == EHttp::Stopped)
            return TInstall::Stopped;
        throw;
    }
    // A stop asked for while the last bytes were already on their way still ends the install.
    if (StopFlag) {
        QFile::remove(archive);
        return TInstall::Stopped;
    }
    if (!QFileInfo::exists(archive))
        return TInstall::NoFile;
    if (unpacking)
        unpacking();
    const QString root = EmuFolder(platform);
    if (!QDir().mkpath(root))
        throw EVantorel(QCoreApplication::translate("Emulators", "Не удалось создать папку %1").arg(root));
    // Unpacked into a hidden folder of the same file system, then moved into place.
    const QString stage = root + QStringLiteral(".install-") + name;
    FullRemoveDir(stage, true, false, true);
    UnpackWhole(archive, stage, name);
    const QString fresh = stage + QLatin1Char('/') + name;
    if (!QFileInfo(fresh).isDir()) {
        FullRemoveDir(stage, true, false, true);
        return TInstall::NotUnpacked;
    }
    const QString target = root + name;
    const QString old = root + QStringLiteral(".old-") + name;
    FullRemoveDir(old, true, false, true);
    if (QFileInfo::exists(target) && RenameNoReplace(target, old) != 0) {
        FullRemoveDir(stage, true, false, true);
        throw EVantorel(QCoreApplication::translate("Emulators", "Не удалось заменить %1").arg(target));
    }
    if (RenameNoReplace(fresh, target) != 0) {
        RenameNoReplace(old, target); // the old one back
        FullRemoveDir(stage, true, false, true);
        throw EVantorel(QCoreApplication::translate("Emulators", "Не удалось установить %1").arg(target));
    }
    FullRemoveDir(old, true, false, true);
    FullRemoveDir(stage, true, false, true);
    if (!QFileInfo(target).isDir())
        return TInstall::NotUnpacked;
    QFile::remove(archive);
    StoreOnlyProgram(platform, name, target);
    return TInstall::Installed;
}

bool FolderInUse(const QString &folder)
{
    const QString root = QFileInfo(folder).canonicalFilePath();
    if (root.isEmpty())
        return false;
    const QString prefix = root + QLatin1Char('/');
    const QStringList pids = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &p : pids) {
        bool isPid = false;
        p.toLongLong(&isPid);
        if (!isPid)
            continue;
        for (const char *link : {"/exe", "/cwd"}) {
            QString target = QFile::symLinkTarget(QStringLiteral("/proc/") + p + QLatin1String(link));
            if (target.endsWith(QLatin1String(" (deleted)")))
                target.chop(10);
            if (target == root || target.startsWith(prefix))
                return true;
        }
    }
    return false;
}

bool DeleteEmulator(int platform, const QString &name)
{
    CheckName(name);
    const QString dir = EmuFolder(platform) + name;
    // A running emulator keeps its folder: deleting its files under it would break it.
    if (!FolderInUse(dir))
        FullRemoveDir(dir, true, false, true);
    const QFileInfo left(dir);
    return !left.exists() && !left.isSymLink();
}
