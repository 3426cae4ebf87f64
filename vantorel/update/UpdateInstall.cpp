/*
 * Verifies the signature and every member path before changing anything. Only then does it move
 * the running program aside, unpack over the program folder, and feed TEMP/update.sql to the
 * caller line by line.
 */
#include "update/UpdateInstall.h"

#include "archive/Archive.h"
#include "shell/FileOps.h"
#include "update/Signature.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

int InstallUpdate(const UpdateInstall &u)
{
    const QString why = CheckFileSignature(u.archive, u.signature, u.publicKey, u.version);
    if (!why.isEmpty())
        throw EUpdateRefused(QCoreApplication::translate("UpdateInstall", "Обновление отклонено: %1").arg(why));

    TArchive arc(u.archive);
    arc.ListFiles();
    // All member names are checked before the first move, so one path leading outside the folder
    // refuses the whole update with nothing changed.
    for (int i = 0; i < arc.ItemCount(); ++i)
        if (SafeArchivePath(arc.Items(i).PackedName).isEmpty())
            throw EUpdateRefused(QCoreApplication::translate("UpdateInstall", "Обновление отклонено: файл вне папки программы: %1").arg(arc.Items(i).PackedName));

    QString dir = u.programDir;
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    const QString old = dir + QStringLiteral("TEMP/Vantorel.old");
    QDir().mkpath(dir + QStringLiteral("TEMP"));
    // If the running program cannot be moved aside, it returns 4 with nothing unpacked.
    if (RenameNoReplace(u.programFile, old) != 0)
        return 4;

    try {
        arc.OnProgress = u.progress;
        arc.ExtractAll(dir);
        if (!arc.Skipped().isEmpty())
            throw EVantorel(QCoreApplication::translate("UpdateInstall", "Обновление: не распакованы %1").arg(arc.Skipped().join(QStringLiteral(", "))));
    } catch (...) {
        // The old program is moved back only when no new file took its name, so a new program that
        // did land is never replaced.
        if (!QFileInfo::exists(u.programFile))
            RenameNoReplace(old, u.programFile); // the old program starts again
        throw;
    }

    QFile sql(dir + QStringLiteral("TEMP/update.sql"));
    if (sql.exists()) {
        if (!sql.open(QIODevice::ReadOnly))
            throw EVantorel(QCoreApplication::translate("UpdateInstall", "Не удалось прочитать %1: %2").arg(QDir::toNativeSeparators(sql.fileName()), sql.errorString()));
        const QList<QByteArray> lines = sql.readAll().split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QByteArray line = lines[i];
            if (line.endsWith('\r'))
                line.chop(1);
            // Splitting "A\nB\n" gives "A", "B" and an empty last piece; only that last empty
            // piece is skipped, so empty lines inside the file still reach runSql.
            if (i == lines.size() - 1 && line.isEmpty())
                break; // the end of the last line, not a line
            if (u.runSql)
                u.runSql(QString::fromUtf8(line));
        }
    }
    return 0;
}
