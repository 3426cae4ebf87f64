#pragma once
// A program folder with emulators that are copies of the stand-in emulator, a display of
// its own where a test needs one, and the settings file the launch reads.
#include "../archive/ArchiveFixtures.h"
#include "shell/FileOps.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <csignal>

namespace fixtures {

// Copies the stand-in emulator to path (folders made); its log is path + ".log".
inline QString PlaceFakeEmulator(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile::remove(path);
    if (!QFile::copy(QStringLiteral(FAKE_EMULATOR_BIN), path))
        return {};
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

inline QStringList LogLines(const QString &program)
{
    QFile f(program + QStringLiteral(".log"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Waits until the log holds a line equal to line (or starting with it when prefix).
inline bool WaitForLog(const QString &program, const QString &line, int ms = 30000, bool prefix = false)
{
    QDeadlineTimer deadline(ms);
    do {
        for (const QString &l : LogLines(program))
            if (prefix ? l.startsWith(line) : l == line)
                return true;
        QThread::msleep(20);
    } while (!deadline.hasExpired());
    return false;
}

// The arguments a stand-in recorded, in order.
inline QStringList LoggedArgs(const QString &program)
{
    QStringList args;
    for (const QString &l : LogLines(program))
        if (l.startsWith(QStringLiteral("ARG\t")))
            args << l.mid(4);
    return args;
}

// Ends the process Run started last, by its id.
inline void EndLastRun()
{
    if (RunPid > 0)
        ::kill(pid_t(RunPid.load()), SIGKILL);
    RunPid = 0;
}

// An Xvfb of the test's own, set as DISPLAY while it lives.
class OwnDisplay {
public:
    OwnDisplay()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
            return;
        xvfb_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                              QStringLiteral("tcp")});
        if (!xvfb_.waitForStarted())
            return;
        QByteArray number;
        while (!number.contains('\n') && xvfb_.waitForReadyRead(20000))
            number += xvfb_.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        old_ = qgetenv("DISPLAY");
        display_ = ":" + number.trimmed();
        qputenv("DISPLAY", display_);
    }
    ~OwnDisplay()
    {
        if (xvfb_.state() != QProcess::NotRunning) {
            xvfb_.kill();
            xvfb_.waitForFinished();
        }
        if (display_.isEmpty())
            return;
        if (old_.isEmpty())
            qunsetenv("DISPLAY");
        else
            qputenv("DISPLAY", old_);
    }
    bool ok() const { return !display_.isEmpty(); }
    QByteArray name() const { return display_; }

private:
    QProcess xvfb_;
    QByteArray display_, old_;
};

} // namespace fixtures
