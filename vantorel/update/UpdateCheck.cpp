/*
 * Holds process-wide overrides for the restart, the program path and the update key, each unset by
 * default so the getters fall back to the real behaviour. Every setter returns the previously
 * effective value so a test can put it back.
 */
#include "update/UpdateCheck.h"

#include "shell/FileOps.h"
#include "update/Signature.h"

#include <QCoreApplication>
#include <optional>

namespace {
UpdateRestarter restarter;
std::optional<QString> programFile;
// Unset means the build's key. Set but empty stands for a build without a key, which refuses every
// update.
std::optional<QByteArray> updateKey;
} // namespace

UpdateRestarter SetUpdateRestarter(UpdateRestarter r)
{
    std::swap(r, restarter);
    return r;
}

void RestartUpdatedProgram(const QString &program)
{
    if (restarter)
        restarter(program);
    else
        Run(program, QString());
}

QString SetRunningProgramFile(const QString &file)
{
    const QString was = RunningProgramFile();
    // An empty file name clears the override, and RunningProgramFile then reports the process's
    // own executable again.
    programFile = file.isEmpty() ? std::nullopt : std::optional<QString>(file);
    return was;
}

QString RunningProgramFile() { return programFile ? *programFile : QCoreApplication::applicationFilePath(); }

QByteArray SetUpdateKey(const QByteArray &publicKey)
{
    const QByteArray was = UpdateKey();
    updateKey = publicKey; // empty: a build without a key
    return was;
}

QByteArray UpdateKey() { return updateKey ? *updateKey : UpdatePublicKey(); }
