#pragma once
// Playing a game: which emulator, which image, which arguments; starting it, mounting
// the disc image first and typing the key script into it. No widgets: the window hands
// in the row and shows what comes back.
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

class IniFile;

// The first file of folder whose extension is the first of list (";"-separated, pieces
// not trimmed) that has a match; empty when none. Errors are logged under "GetISO".
QString GetISO(const QString &folder, const QString &list);
// Replaces %APP%, %DOS%, %GAMES%, %DOSCNF% (in that order, every occurrence).
QString ExpandArgs(const QString &args);
// Key names of the key script: ALT 18, CTRL 17, ENTER 13, ESC 27, anything else 0.
int KeyCode(const QString &name);
// An argument template split the way a command line is: blanks separate, double quotes
// group (a tripled quote inside a quoted part is one quote).
QStringList SplitArgs(const QString &text);

// Emulator section of the settings for a platform id: "lvEmu" + code.
QString EmuSection(int platform);
// The platform whose emulators play a row: GC plays on WII's, SCD on GEN's; SMS, GBX and
// GG follow their section's "Use" up to twice.
int PlayEmuPlatform(int platform, const IniFile &ini);
// The folder AppDir/EMU/<code>/ for a page or row platform (GC -> WII, SCD -> GEN).
QString EmuFolder(int platform);

// Virtual-drive settings as the page holds them (texts trimmed when used).
struct TCDEmu {
    QString app, mount, unmount, exts = QStringLiteral("cue;ccd;iso;img");
    int seconds = 1;
};

// Everything decided before anything is started.
struct TLaunchPlan {
    int emuPlatform = 0;
    QString emu;          // emulator folder name N
    bool useCDEmu = false;
    QString game;         // X after the image choice; empty: nothing to start
    bool mount = false;   // mount game with the virtual drive first
    QStringList mountArgs;
    QString program;      // R
    QStringList args;     // the emulator's argument vector
    bool useHook = false;
    QString hook;
};
// Steps 4 to 9 of a launch for a row of platform with game path game; emuHint is the
// emulator chosen in the open-with menu (empty: the platform's default).
TLaunchPlan PlanLaunch(int platform, const QString &game, const QString &emuHint, const IniFile &ini,
                       const TCDEmu &cd);

// One step of a key script.
struct TKeyStep {
    enum Kind { Wait, Down, Up, Paste } kind;
    int value = 0; // milliseconds for Wait, key code for Down/Up
};
// The steps of a script; parsing ends at a bad step, whose complaint goes to error.
QVector<TKeyStep> ParseKeyScript(const QString &script, QString *error = nullptr);

// What a launch needs from outside; the window fills in the defaults, tests replace them.
struct TLaunchIO {
    std::function<void(const QString &)> status;                      // status bar text
    std::function<QString()> clipboard;                                // clipboard text
    std::function<void(const QString &)> setClipboard;
    std::function<void(int ms)> wait;                                  // waits, the window working
};
TLaunchIO DefaultLaunchIO();
// The clipboard DefaultLaunchIO uses (the application's when both are empty); returns the
// previous pair. Tests put one of their own in place.
struct TClipboardAccess {
    std::function<QString()> get;
    std::function<void(const QString &)> set;
};
TClipboardAccess SetClipboardAccess(TClipboardAccess access);

// Starts program with args in its own folder without a shell, not waited for; returns once
// its first window shows (or it ended, or 15 s passed). Sets RunPid and RunWindow.
// False (with a message) when the program is missing or cannot start.
bool RunArgs(const QString &program, const QStringList &args);

// Steps 8 to 12: mount, status, start, key script. Returns true when the emulator started.
bool ExecuteLaunch(const TLaunchPlan &plan, const TCDEmu &cd, const TLaunchIO &io);

// The key script into the window of the last started program (raised and focused first);
// the clipboard holds text meanwhile and gets its old text back 1 s after the last step.
void PlayKeyScript(const QString &script, const QString &text, const TLaunchIO &io);
