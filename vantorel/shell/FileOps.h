#pragma once
// Small file-system and process operations used all over the program.
// Each catches its own errors and reports them through LogError under its name.
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>

// An extension list is one text of dotted lower-case extensions (".exe.com.bat");
// a file's lower-cased extension, dot included, "occurs" in it by plain substring
// test, so ".c" occurs in ".com". A name without extension never occurs.
bool ExtInList(const QString &fileName, const QString &exts);

// dir ending in "/" (one added when missing); dir without its trailing "/"s (a lone "/" stays).
QString WithSlash(const QString &dir);
QString NoSlash(QString dir);

// Deletes the content of dir (and dir itself when removeRoot). clearAttrs makes
// write-protected entries deletable; stopAtFirst ends at the first failure.
// False when dir does not exist or the last deletion attempted failed. A dir that is
// a link is removed as a link when removeRoot; what it points to is never touched.
bool FullRemoveDir(const QString &dir, bool clearAttrs, bool stopAtFirst, bool removeRoot);
// Empties AppDir + "TEMP", keeping the folder.
void ClearTemp();

// Appends the names of dir's entries (not recursive, hidden ones too) to list.
QStringList &Dir2List(QStringList &list, const QString &dir);
// Sub-folders of dir that are not hidden.
int CountDirs(const QString &dir);
// Files matching pattern ("<folder>/<wildcards>", letter case ignored, "*.*" = every
// file); with exts, only those whose extension occurs in it.
int CountFiles(const QString &pattern, const QString &exts);
// Bytes of the files in dir; recursive adds sub-folders not starting with ".".
qint64 DirSize(const QString &dir, bool recursive);
// name without its last extension, then suffix.
QString StripExt(const QString &name, const QString &suffix);

// Renames without ever replacing: 0, or the errno (EEXIST when dst exists,
// EXDEV across file systems).
int RenameNoReplace(const QString &src, const QString &dst);

// Copy of a folder tree with progress; the logic behind CopyFolder.
struct CopyCallbacks {
    // Before and during each file; false cancels the copy.
    std::function<bool(const QString &file, qint64 done, qint64 total)> progress;
    // A file of that path exists in the destination: true replaces it.
    std::function<bool(const QString &path)> confirmReplace;
};
// Copies the folder src as dstFolder (created when missing, merged when present).
// False on cancel or on any failure; errors raise EVantorel.
bool CopyTree(const QString &src, const QString &dstFolder, const CopyCallbacks &cb);
// Copies the folder src into dst: it arrives as dst/<name of src>. A progress
// window with a cancel button is shown on the window thread.
bool CopyFolder(const QString &src, const QString &dst);

// Moves the entries of src whose extension occurs in exts (all when empty) into
// dst; a file of the same name in dst is deleted first. True when all moved.
bool MoveFiles(const QString &src, const QString &dst, const QString &exts);

// The program Run started last and its first top-level window (0 until found).
extern std::atomic<qint64> RunPid;
extern std::atomic<unsigned long> RunWindow;
// Starts program (not waited for) in its own folder with the argument text args.
void Run(const QString &program, const QString &args);
// Top-level X11 window of pid or of one of its child processes, 0 when none.
unsigned long FindProcessWindow(qint64 pid);

class QProcess;
// Waits until the started process p has ended. On the window thread the window keeps
// working between polls; the end is read from the process state, so an end that a nested
// event loop handled is seen too. between runs after each poll (for example to read output).
void WaitForProcess(QProcess &p, const std::function<void()> &between = {});

enum ShowMode : int { SW_HIDE = 0, SW_SHOWNORMAL = 1 };
// Starts file with the parameter text in folder; when wait, returns its exit code
// while the window keeps working. 0 when not waited for, -1 on failure.
int ShellExecute_AndWait(const QString &verb, const QString &file, const QString &params, const QString &folder,
                         int show, bool wait);

// Kills every process whose executable name or full path equals name (a–z case
// ignored). True when the last kill succeeded, false when none matched.
bool KillTask(const QString &name);
