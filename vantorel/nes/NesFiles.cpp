/*
 * Gives NES files their extension from their content. CheckUnif walks one folder's files in name
 * order and reads each file's first four bytes. Files starting with "UNIF" get the .unf extension
 * through ReplaceExt. Progress and status are reported per file, and StopFlag ends the walk
 * between files.
 */
#include "nes/NesHeader.h"
#include "archive/Extract.h"
#include "Func.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

// Case-insensitive, so "a.UNF" with ".unf" is returned unchanged. Otherwise an existing target is
// deleted first, the rename is done, and the new path is returned; either failure throws.
QString ReplaceExt(const QString &path, const QString &ext)
{
    const QString suffix = QFileInfo(path).suffix();
    const QString current = suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix.toLower();
    if (current == ext.toLower())
        return path;
    const QString target = StripExt(path, ext);
    if (QFileInfo::exists(target) && !QFile::remove(target))
        throw EVantorel(QCoreApplication::translate("NesFiles", "Не удалось удалить %1").arg(target));
    if (!QFile::rename(path, target))
        throw EVantorel(QCoreApplication::translate("NesFiles", "Не удалось переименовать %1 в %2").arg(path, target));
    return target;
}

void CheckUnif(const QString &folder)
{
    Guard("CheckUnif", [&] {
        QString f = folder;
        if (!f.endsWith(QLatin1Char('/')))
            f += QLatin1Char('/');
        ShowArchiveInfo(QCoreApplication::translate("NesFiles", "%1\r\nПроверка расширений").arg(SysName(1)));
        const int total = CountFiles(f + QStringLiteral("*.*"), QString());
        MainProgress(0, total);
        int done = 0;
        // Only files directly in the folder are taken, hidden and system files included;
        // subfolders are not entered.
        const QFileInfoList files = QDir(f).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
        for (const QFileInfo &fi : files) {
            if (StopFlag)
                break;
            ++done;
            MainProgress(done, total);
            QFile file(fi.filePath());
            if (!file.open(QIODevice::ReadOnly))
                throw EVantorel(QCoreApplication::translate("NesFiles", "Не удалось открыть %1: %2").arg(fi.filePath(), file.errorString()));
            const QByteArray head = file.read(4);
            file.close();
            // A file shorter than four bytes reads fewer bytes and never matches.
            if (head == "UNIF")
                ReplaceExt(fi.filePath(), QStringLiteral(".unf"));
            ShowStatus(QStringLiteral("NES> ") + QString::number(total) + QStringLiteral(" / ") + QString::number(done));
        }
    });
}
