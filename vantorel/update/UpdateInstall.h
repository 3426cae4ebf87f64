#pragma once
// Putting a downloaded update in place (no window): the signature is checked before anything
// changes, every member must land inside the program folder, the running program is moved
// aside to TEMP, the members are unpacked (each file written under a temporary name and
// renamed into place), and TEMP/update.sql is handed over line by line.
#include "Func.h"

#include <QString>
#include <functional>

// Nothing was moved or unpacked: the update is not trusted or not usable.
struct EUpdateRefused : EVantorel {
    using EVantorel::EVantorel;
};

struct UpdateInstall {
    QString archive;        // TEMP/update<version>.7z
    QString signature;      // its detached signature
    QString version;        // the version it was offered as; the signature must cover it
    QByteArray publicKey;
    QString programDir;     // with or without a trailing slash
    QString programFile;    // the running program's full path
    std::function<void(const QString &statement)> runSql;     // one line of TEMP/update.sql
    std::function<void(qint64 done, qint64 total)> progress;  // unpacking
};

// 0 when installed; 4 when the running program could not be moved to TEMP/Vantorel.old (then
// nothing was unpacked). Throws EUpdateRefused before any change, EVantorel when unpacking or
// the SQL failed (the old program is put back when no new one took its place).
int InstallUpdate(const UpdateInstall &u);
