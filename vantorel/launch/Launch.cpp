/*
 * Turns a platform, a game folder and the settings into a launch plan, then runs that plan.
 * PlanLaunch picks the emulator's platform with PlayEmuPlatform and reads its EmuSection keys. It
 * finds a disc image with GetISO and builds the program path and arguments. ExecuteLaunch may
 * first start the virtual drive program, then starts the emulator through RunArgs, which stores
 * RunPid and RunWindow. PlayKeyScript then raises RunWindow and plays the hook's keys. TLaunchIO
 * carries the status, clipboard and wait actions; DefaultLaunchIO fills it from the application,
 * and SetClipboardAccess can replace the clipboard pair.
 */
#include "launch/Launch.h"
#include "launch/XKeys.h"
#include "Func.h"
#include "shell/FileOps.h"
#include "shell/IniFile.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QClipboard>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <utility>

// X11 side of Run (shell/X11Window.cpp): the first window of pid, 0 without a display.
unsigned long WaitForProcessWindow(qint64 pid, int limitMs);

namespace {
// Platform ids these rules single out: GC is played with the WII emulators and SCD with the GEN
// ones, while SMS, GBX and GG may follow a "Use" key to another platform.
constexpr int GC = 19, WII = 22, SCD = 10, GEN = 6, SMS = 14, GBX = 16, GG = 17, DC = 18;
} // namespace

// Returns the first match of the first extension that has any, or empty when the folder is missing
// or nothing matches. Example: with list "iso;img" and files a.img and b.iso, the result is
// folder/b.iso.
QString GetISO(const QString &folder, const QString &list)
{
    QString result;
    Guard("GetISO", [&] {
        const QString f = WithSlash(folder);
        const QDir dir(f);
        if (!dir.exists())
            return;
        for (const QString &ext : list.split(QLatin1Char(';'))) {
            const QStringList found = dir.entryList({QStringLiteral("*.") + ext},
                                                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                                    QDir::Name);
            if (!found.isEmpty()) {
                result = f + found.first();
                return;
            }
        }
    });
    return result;
}

// %APP% has its trailing slash removed; the other paths are built on AppDir as it stands.
QString ExpandArgs(const QString &args)
{
    QString s = args;
    s.replace(QStringLiteral("%APP%"), NoSlash(AppDir));
    s.replace(QStringLiteral("%DOS%"), AppDir + QStringLiteral("UTILS/DOS"));
    s.replace(QStringLiteral("%GAMES%"), AppDir + QStringLiteral("ROMs/DOS"));
    s.replace(QStringLiteral("%DOSCNF%"), AppDir + QStringLiteral("CFG/dosbox.conf"));
    return s;
}

// Letter case is ignored; any name not listed gives 0.
int KeyCode(const QString &name)
{
    const QString k = name.toUpper();
    if (k == QLatin1String("ALT"))
        return 18;
    if (k == QLatin1String("CTRL"))
        return 17;
    if (k == QLatin1String("ENTER"))
        return 13;
    if (k == QLatin1String("ESC"))
        return 27;
    return 0;
}

QStringList SplitArgs(const QString &text)
{
    return QProcess::splitCommand(text);
}

QString EmuSection(int platform)
{
    return QStringLiteral("lvEmu") + SysCode(platform);
}

// With SMS, GBX or GG, the "Use" key may move play to another platform, at most two hops, so a
// loop of Use keys cannot run forever. An empty or unknown Use (SysId 0) stops the chain. Example:
// SMS with Use=GG, and GG with Use=GEN, gives GEN.
int PlayEmuPlatform(int platform, const IniFile &ini)
{
    int e = platform == GC ? WII : platform == SCD ? GEN : platform;
    if (e == SMS || e == GBX || e == GG) {
        for (int hop = 0; hop < 2; ++hop) {
            const int to = SysId(ini.ReadString(EmuSection(e), QStringLiteral("Use"), QString()).trimmed());
            if (to == 0)
                break;
            e = to;
        }
    }
    return e;
}

// Applies only the GC and SCD mapping, not the Use redirect that PlayEmuPlatform follows.
QString EmuFolder(int platform)
{
    const int e = platform == GC ? WII : platform == SCD ? GEN : platform;
    return AppDir + QStringLiteral("EMU/") + SysCode(e) + QLatin1Char('/');
}

TLaunchPlan PlanLaunch(int platform, const QString &game, const QString &emuHint, const IniFile &ini, const TCDEmu &cd)
{
    TLaunchPlan p;
    p.emuPlatform = PlayEmuPlatform(platform, ini);
    const QString sec = EmuSection(p.emuPlatform);
    p.emu = emuHint.isEmpty() ? ini.ReadString(sec, QStringLiteral("Name"), QString()) : emuHint;
    p.useCDEmu = ini.ReadBool(sec, p.emu + QStringLiteral("_UseCDEmu"), false);

    QString x = game;
    // Platforms 7 to 10 and GC look for an image inside the game folder; with a CD emulator the
    // extensions come from cd.exts.
    if ((platform >= 7 && platform <= 10) || platform == GC)
        x = GetISO(x, p.useCDEmu ? cd.exts.trimmed() : QStringLiteral("iso;img"));
    else if (platform == DC)
        x = GetISO(x, QStringLiteral("gdi;cdi;iso"));
    p.game = x;
    // No image found: the plan keeps an empty game, and ExecuteLaunch then returns false.
    if (x.isEmpty())
        return p;

    p.mount = p.useCDEmu && IsDiscPlatform(platform);
    if (p.mount) {
        // The image is one argument wherever %IMG% stands, whatever its name holds.
        for (QString a : SplitArgs(cd.mount.trimmed()))
            p.mountArgs << a.replace(QStringLiteral("%IMG%"), x);
    }

    // An empty _Exe leaves the folder path here, which ExecuteLaunch rejects as not a file.
    p.program = AppDir + QStringLiteral("EMU/") + SysCode(p.emuPlatform) + QLatin1Char('/') + p.emu + QLatin1Char('/')
        + ini.ReadString(sec, p.emu + QStringLiteral("_Exe"), QString());
    p.args = SplitArgs(ExpandArgs(ini.ReadString(sec, p.emu + QStringLiteral("_Cmd"), QString())));
    // Fusion on SCD gets -scd first and no game path. With a CD emulator the game path is not
    // passed either, since the mounted image stands for it.
    if (p.program.toLower().contains(QLatin1String("fusion")) && platform == SCD)
        p.args.prepend(QStringLiteral("-scd"));
    else if (!p.useCDEmu)
        p.args << x; // the game path is never expanded nor split
    p.useHook = ini.ReadBool(sec, p.emu + QStringLiteral("_UseHook"), false);
    p.hook = ini.ReadString(sec, p.emu + QStringLiteral("_Hook"), QString());
    return p;
}

// Steps are split on commas and not trimmed, so in "T5, +ALT" the second step starts with a blank
// and is ignored, as is any other unknown first letter. A bad T stops parsing, keeps the steps
// before it and sets error. Example: "T5,+ALT,-ALT" gives Wait 500, Down 18, Up 18.
QVector<TKeyStep> ParseKeyScript(const QString &script, QString *error)
{
    QVector<TKeyStep> steps;
    const QString s = script.trimmed();
    if (s.isEmpty())
        return steps;
    for (const QString &step : s.split(QLatin1Char(','))) {
        if (step.isEmpty())
            continue;
        const QChar action = step.at(0);
        const QString arg = step.mid(1);
        if (action == QLatin1Char('T')) {
            bool ok = false;
            const int n = arg.toInt(&ok);
            if (!ok || n < 0) {
                if (error)
                    *error = QCoreApplication::translate("Launch", "Шаг «%1» сценария клавиш: после T нужна пауза целым числом десятых долей секунды")
                                 .arg(step);
                break;
            }
            // Tenths of a second to milliseconds: T5 waits 500.
            steps.append({TKeyStep::Wait, n * 100});
        } else if (action == QLatin1Char('+')) {
            steps.append({TKeyStep::Down, KeyCode(arg)});
        } else if (action == QLatin1Char('-')) {
            steps.append({TKeyStep::Up, KeyCode(arg)});
        } else if (action == QLatin1Char('N')) {
            steps.append({TKeyStep::Paste, 0});
        }
    }
    return steps;
}

static TClipboardAccess &Clipboard()
{
    static TClipboardAccess access;
    return access;
}

// Returns the previous pair, so a caller can put it back.
TClipboardAccess SetClipboardAccess(TClipboardAccess access)
{
    return std::exchange(Clipboard(), std::move(access));
}

TLaunchIO DefaultLaunchIO()
{
    TLaunchIO io;
    io.status = [](const QString &t) { ShowStatus(t); };
    // The overrides are read once, here, so a later SetClipboardAccess does not change an io that
    // was already built. An empty one falls back to the system clipboard.
    io.clipboard = Clipboard().get ? Clipboard().get : [] { return QGuiApplication::clipboard()->text(); };
    io.setClipboard = Clipboard().set ? Clipboard().set
                                      : [](const QString &t) { QGuiApplication::clipboard()->setText(t); };
    io.wait = [](int ms) {
        // The window keeps serving others (the clipboard the emulator pastes from) but takes no
        // input, so no second command starts halfway through.
        QDeadlineTimer deadline(ms);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
            // Sleeps at most 10 ms per turn, and never a negative time.
            QThread::msleep(qBound(qint64(0), deadline.remainingTime(), qint64(10)));
        }
    };
    return io;
}

// A missing program shows a message and gives false. Started becomes true only once startDetached
// succeeds. The working folder is the program's own folder.
bool RunArgs(const QString &program, const QStringList &args)
{
    bool started = false;
    Guard("Run", [&] {
        const QFileInfo fi(program);
        if (!fi.isFile()) {
            ShowMsg(QStringLiteral("\"") + program + QStringLiteral("\""), QCoreApplication::translate("Launch", "Файл не найден"), MB_ICONERROR);
            return;
        }
        QProcess p;
        p.setProgram(fi.absoluteFilePath());
        p.setArguments(args);
        p.setWorkingDirectory(fi.absolutePath());
        qint64 pid = 0;
        if (!p.startDetached(&pid))
            throw EVantorel(QCoreApplication::translate("Launch", "Не удалось запустить %1: %2").arg(program, p.errorString()));
        started = true;
        RunPid = pid;
        // Cleared first, so no window from an earlier run stays in place while this wait of up to
        // 15 s blocks.
        RunWindow = 0;
        RunWindow = WaitForProcessWindow(pid, 15000);
    });
    return started;
}

bool ExecuteLaunch(const TLaunchPlan &plan, const TCDEmu &cd, const TLaunchIO &io)
{
    if (plan.game.isEmpty())
        return false;
    if (plan.mount) {
        const QString app = cd.app.trimmed();
        if (!app.isEmpty() && QFileInfo(app).isFile()) {
            RunArgs(app, plan.mountArgs);
            // The wait is cd.seconds clamped to 1..10, for example 0 becomes 1 s and 30 becomes 10
            // s.
            io.wait(qBound(1, cd.seconds, 10) * 1000);
            ImageMounted = true;
        } else {
            ShowMsg(QCoreApplication::translate("Launch", "Не найдена программа виртуального привода"), QCoreApplication::translate("Launch", "Не найден"),
                    MB_ICONWARNING);
        }
    }
    io.status(QCoreApplication::translate("Launch", "Запуск %1: [%2] %3").arg(SysCode(plan.emuPlatform), plan.emu, plan.game));
    if (!QFileInfo(plan.program).isFile()) {
        ShowMsg(QCoreApplication::translate("Launch", "Не найден эмулятор: \r\n%1\r\nВозможно он был удален или еще не установлен.\r\n"
                                                "Воспользуйтесь закладкой \"Эмуляторы\", для установки эмулятора.")
                    .arg(plan.program),
                QCoreApplication::translate("Launch", "Не найден эмулятор"), MB_ICONWARNING);
        return false;
    }
    if (!RunArgs(plan.program, plan.args))
        return false;
    // The hook pastes the game path as its text.
    if (plan.useHook)
        PlayKeyScript(plan.hook, plan.game, io);
    return true;
}

void PlayKeyScript(const QString &script, const QString &text, const TLaunchIO &io)
{
    // The text goes onto the clipboard so that an N step can paste it with Ctrl+V. The old
    // clipboard comes back after a one-second wait, even when the script had an error.
    const QString old = io.clipboard();
    io.setClipboard(text);
    RaiseWindow(RunWindow);
    QString error;
    for (const TKeyStep &s : ParseKeyScript(script, &error)) {
        switch (s.kind) {
        case TKeyStep::Wait:
            io.wait(s.value);
            break;
        case TKeyStep::Down:
        case TKeyStep::Up:
            SendKey(s.value, s.kind == TKeyStep::Down);
            break;
        case TKeyStep::Paste:
            // 17 is the code KeyCode gives CTRL; V is pressed and released while it is held.
            SendKey(17, true);
            SendKey('V', true);
            SendKey('V', false);
            SendKey(17, false);
            break;
        }
    }
    io.wait(1000);
    io.setClipboard(old);
    // A parse error is raised only after the steps before it have played and the clipboard is
    // restored.
    if (!error.isEmpty())
        throw EVantorel(error);
}
