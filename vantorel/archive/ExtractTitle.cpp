#include "archive/Extract.h"
#include "shell/FileOps.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QDir>
#include <QFileInfo>

namespace {
// Creates dir when missing; remembers it so an extraction that wrote nothing can take it back.
void MakeFolder(const QString &dir, QStringList &created)
{
    if (QFileInfo(dir).isDir())
        return;
    if (!QDir().mkpath(dir))
        throw EVantorel(QCoreApplication::translate("Extract", "Не удалось создать папку %1").arg(dir));
    created.prepend(dir);
}
} // namespace

bool Extract(const QString &caption, int platform, const TListRec &rec, const QString &dest, const TCFG &o)
{
    bool done = false;
    QStringList created;
    const bool ok = Guard("Extract", [&] {
        const QString code = SysCode(platform);
        ShowArchiveInfo((rec.b ? QCoreApplication::translate("TMainForm", "Извлечение [%1] %2")
                               : QCoreApplication::translate("TMainForm", "Копирование [%1] %2"))
                            .arg(code, caption));
        QString d = NoSlash(dest);
        if (o.opt(3)) {
            d += QLatin1Char('/') + AlphabetFolder(caption);
            MakeFolder(d, created);
        }
        if (o.opt(2) && rec.b) {
            d += QLatin1Char('/') + caption;
            MakeFolder(d, created);
        }
        if (rec.b) {
            const QString path = TitleArchive(platform, caption);
            if (QFileInfo::exists(path))
                done = ExtractAllToFolder(path, d, rec.id, o, platform);
            else
                ShowMsg(path, QCoreApplication::translate("Extract", "Файл не найден:\r\n%1").arg(path), MB_ICONERROR);
        } else {
            const QString path = AppDir + QStringLiteral("ROMs/") + code + QLatin1Char('/') + caption;
            if (QFileInfo(path).isDir())
                done = CopyFolder(path, d);
            else
                ShowMsg(path, QCoreApplication::translate("Extract", "Папка не найдена:\r\n%1").arg(path), MB_ICONERROR);
        }
    });
    // folders made for this title that nothing went into (a failure, or every file filtered out)
    for (const QString &dir : created)
        QDir().rmdir(dir); // only when empty
    // busy mode stays the command's: the titles after a failed one are still at work
    return ok && done;
}
