#pragma once
// The installed emulators (folders of AppDir/EMU/<code>/), the ones the server offers, and
// installing and deleting them. No widgets: the emulator page shows what these return.
#include <QString>
#include <QStringList>
#include <functional>

// Entries of the platform's emulator folder (folders and files, hidden ones not seen), by name.
QStringList InstalledEmulators(int platform);
// The programs of an emulator folder: files with the execute bit, or ending .exe, .AppImage
// or .sh (letter case ignored); hidden ones not seen; by name.
QStringList EmulatorExecutables(const QString &folder);
// Names of table emuls for platform, by name, that are not in installed (letter case ignored).
QStringList AvailableEmulators(int platform, const QStringList &installed);
// The server path of an emulator archive: host + "/emu/" + name (blanks as %20) + ".7z".
QString EmulatorUrl(const QString &host, const QString &name);

enum class TInstall {
    DownloadFailed, // the download said no (an error status already reported, or an empty body)
    NoFile,         // it said yes but left no archive
    NotUnpacked,    // the archive did not hold the emulator's folder
    Installed,
    Busy,           // another install is running: nothing done
    Stopped,        // the download was stopped ("СТОП", closing the window); nothing kept
};
// Downloads the archive into TEMP and unpacks its folder name into the platform's emulator
// folder; unpacked beside it first, so an installed emulator of that name stays as it was
// until the new one is complete. unpacking: told before the archive is opened. One install at
// a time: the window stays usable during the download, and a second one would write over the
// first one's archive. An emulator with a single program has it stored as its <name>_Exe
// (when none is stored), so it can be used without being chosen on the page first.
TInstall InstallEmulator(int platform, const QString &name, const std::function<void()> &unpacking = {});
// True while InstallEmulator runs.
bool EmulatorInstallRunning();

// True when a running process has its program or working folder inside folder.
bool FolderInUse(const QString &folder);
// Deletes the emulator folder unless a running program uses it; true when it is gone.
bool DeleteEmulator(int platform, const QString &name);
