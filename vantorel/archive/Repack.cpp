/*
 * Repacks archives into tested 7z archives. RepackTo7z takes each file of a source folder whose
 * extension is in kArchiveExts and extracts it whole into dest's TEMP folder. It then packs that
 * folder with 7zz and tests the result, counting each outcome in a TRepackTally whose details go
 * to the log and whose totals become one summary. RedumpRepack first records every source file
 * under a title derived from its name in the cdvdrepack table. For each distinct title it then
 * extracts all the title's archives into per-disc folders of WORK and packs them together into one
 * archive named after the title. Both use PackAndTest, which deletes an archive that failed to
 * pack or test, and both clear their work folder after each item and at the end.
 */
#include "archive/Repack.h"
#include "Func.h"
#include "archive/Archive.h"
#include "archive/Extract.h"
#include "catalog/Catalog.h"
#include "catalog/SQLite.h"
#include "shell/FileOps.h"
#include "shell/Reporting.h"
#include "shell/Busy.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <memory>

namespace {
// Extensions handed to CountFiles and ExtInList to tell archives from other files in the source
// folder.
const QString kArchiveExts = QStringLiteral(".zip.rar.7z");

QString LastLines(const QString &text, int n = 6)
{
    QStringList lines = text.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (QString &l : lines)
        l = l.trimmed();
    lines.removeAll(QString());
    return lines.mid(qMax(0, int(lines.size()) - n)).join(QStringLiteral("\r\n"));
}

QFileInfoList SourceFiles(const QString &dir)
{
    // Files only, hidden and system ones included, in name order; folders never reach the repack
    // loops.
    return QDir(dir).entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
}

// Moves a "CD-ROM" folder's content up into the disc folder: the first member, in
// archive order, with "cd-rom" in its lower-cased path names the folder (the path up to
// and including the first such component, never the member's own file name).
void FlattenCdRom(const TArchive &a, const QString &discDir)
{
    for (int i = 0; i < a.ItemCount(); ++i) {
        const TArchiveItem &item = a.Items(i);
        // A cheap test on the whole lower-cased path comes before splitting it into components.
        if (!item.PackedName.toLower().contains(QLatin1String("cd-rom")))
            continue;
        const QStringList parts = SafeArchivePath(item.PackedName);
        int k = -1;
        for (int j = 0; j < parts.size() && k < 0; ++j)
            if (parts[j].toLower().contains(QLatin1String("cd-rom")))
                k = j;
        if (k < 0 || (k == parts.size() - 1 && !item.Directory))
            return; // a file named so, not a folder
        // Example: "Game/CD-ROM/track.bin" gives k 1 and the folder discDir/Game/CD-ROM, whose
        // content moves into discDir. Only the first matching member decides; the function returns
        // after it.
        const QString folder = WithSlash(discDir) + parts.mid(0, k + 1).join(QLatin1Char('/'));
        // The folder is removed only after MoveFiles reports success, and rmdir removes it only
        // when it is empty.
        if (QFileInfo(folder).isDir() && MoveFiles(folder, discDir, QString()))
            QDir().rmdir(folder);
        return;
    }
}
} // namespace

QString RepackName(const QString &fileName, const TRepackOptions &o)
{
    // without the extension first: a cut name such as "Bros. 3" keeps its last dot
    QString n = StripExt(fileName, QString());
    // The name is cut at the first copyNameChar only when non-blank text stays before it; a
    // character at position 0 leaves the whole name. Example with "(": "Super Mario Bros. 3
    // (U).zip" gives "Super Mario Bros. 3.7z".
    if (o.copyName && !o.copyNameChar.isEmpty()) {
        const int at = n.indexOf(o.copyNameChar);
        if (at > 0 && !n.left(at).trimmed().isEmpty())
            n = n.left(at).trimmed();
    }
    return n + QStringLiteral(".7z");
}

QString RedumpTitle(const QString &fileName)
{
    // The title is the text before the first '(' minus one more character, then trimmed. It is cut
    // again at the first " vN." for N 0 to 9. Example: "Game v1.1 (Europe).zip" gives "Game v1.1"
    // and then "Game". A name that starts with '(' or has none falls back to the name without its
    // extension.
    const int paren = fileName.indexOf(QLatin1Char('('));
    QString title = paren > 0 ? fileName.left(paren - 1).trimmed() : QString();
    for (int v = 0; v <= 9; ++v) {
        const int at = title.indexOf(QStringLiteral(" v") + QString::number(v) + QLatin1Char('.'));
        if (at >= 0) {
            title = title.left(at).trimmed();
            break;
        }
    }
    if (title.isEmpty())
        title = StripExt(fileName, QString()).trimmed();
    return title.isEmpty() ? fileName : title;
}

bool SameFolder(const QString &a, const QString &b)
{
    // Canonical paths are compared when both exist; otherwise only the cleaned spelling decides,
    // so a missing folder matches only by text.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

QString PackAndTest(const QString &switches, const QString &archive, const QString &workDir)
{
    QString why;
    try {
        QString out;
        const int rc = RunSevenZip(SevenZipCreateArgs(switches, archive, WithSlash(workDir) + QLatin1Char('*')), workDir, &out);
        if (rc != 0) {
            why = QCoreApplication::translate("Repack", "7zz a: код выхода %1\r\n%2").arg(rc).arg(LastLines(out));
        } else if (!QFileInfo(archive).isFile()) {
            why = QCoreApplication::translate("Repack", "7zz a не создал архив %1").arg(archive);
        } else {
            const int rt = RunSevenZip({QStringLiteral("t"), archive}, workDir, &out);
            if (rt != 0)
                why = QCoreApplication::translate("Repack", "7zz t: архив не прошёл проверку, код выхода %1\r\n%2").arg(rt).arg(LastLines(out));
        }
    } catch (const std::exception &e) {
        // Exceptions from RunSevenZip, for example when 7zz cannot be found, become the failure
        // reason.
        why = QString::fromUtf8(e.what());
    }
    // Any failure deletes the archive, so no partial or untested archive stays at the target; an
    // empty return means packed and tested.
    if (!why.isEmpty())
        QFile::remove(archive);
    return why;
}

namespace {
// What became of the archives of one run; the details of every failure go to the log.
struct TRepackTally {
    int total = 0;
    int packed = 0;     // a new, tested 7z archive holds everything of the source
    int failed = 0;     // not readable, not wholly extracted, or not packed: nothing written
    int skipped = 0;    // its 7z archive was already in the destination
    int kept = 0;       // packed, but the source could not be deleted
    bool stopped = false;
    QString logFailure; // why the log could not take the details

    // kept archives are already counted in packed, so they are not subtracted. Example: total 10,
    // packed 6, failed 1, skipped 1 leave 2.
    int Left() const { return total - packed - failed - skipped; }
    // Clean needs every archive packed and every source that was to be deleted actually deleted.
    bool Clean() const { return !stopped && failed == 0 && skipped == 0 && kept == 0 && Left() == 0; }
    void Log(const QString &text)
    {
        // LogOnly returns a reason when the log could not be written; the last such reason is kept
        // for the summary.
        const QString why = LogOnly(text);
        if (!why.isEmpty())
            logFailure = why;
    }
};

QString RepackResult(const TRepackTally &t, const QString &lineBreak)
{
    // A stop outranks failures in the headline. lineBreak lets the same text serve the status line
    // (a space) and the message box (CRLF).
    QString s = t.stopped       ? QCoreApplication::translate("Repack", "Перепаковка остановлена.")
                : t.failed > 0 ? QCoreApplication::translate("Repack", "Перепаковка закончена с ошибками.")
                               : QCoreApplication::translate("Repack", "Перепаковка закончена.");
    s += lineBreak + QCoreApplication::translate("Repack", "Перепаковано: %1 из %2, с ошибками: %3, пропущено (архив уже есть): %4, не обработано: %5.")
                         .arg(t.packed).arg(t.total).arg(t.failed).arg(t.skipped).arg(t.Left());
    if (t.kept > 0)
        s += lineBreak + QCoreApplication::translate("Repack", "Не удалось удалить исходных архивов: %1.").arg(t.kept);
    if (t.failed > 0 || t.kept > 0)
        s += lineBreak + QCoreApplication::translate("Repack", "Подробности - в журнале ошибок %1.")
                             .arg(QDir::toNativeSeparators(AppDir + QStringLiteral("LOG/error.log")));
    if (!t.logFailure.isEmpty())
        s += lineBreak + QCoreApplication::translate("Repack", "Журнал ошибок записать не удалось (%1).").arg(t.logFailure);
    return s;
}
} // namespace

void RepackTo7z(const QString &source, const QString &dest, const TRepackOptions &o)
{
    const QString src = WithSlash(source), dst = WithSlash(dest);
    // Extraction and packing happen in dest/TEMP/, which is cleared before the first archive and
    // after each one.
    const QString work = dst + QStringLiteral("TEMP/");
    std::unique_ptr<TBusy> busy;
    TRepackTally tally;
    const bool ran = Guard("btnArchiveRepackClick", [&] {
        if (!QDir().mkpath(work))
            throw EVantorel(QCoreApplication::translate("Repack", "Не удалось создать папку %1").arg(work));
        // c is counted with the same extension list the loop uses, so pos runs from 1 to c and
        // total matches the archives the loop can reach.
        const int c = CountFiles(src + QLatin1Char('*'), kArchiveExts);
        if (c == 0) {
            // With nothing to repack, the just-made work folder goes again and total stays 0, so
            // no summary is shown.
            QDir().rmdir(work);
            ShowMsg(QCoreApplication::translate("Repack", "В исходной папке отсутствуют файлы рхивов"), QCoreApplication::translate("Repack", "файлов - нет"), MB_ICONWARNING);
            return;
        }
        tally.total = c;
        FullRemoveDir(work, true, false, false);
        MainProgress(0, c);
        // Busy mode is entered only after the count and is held in a unique_ptr. It therefore
        // outlives Guard's body, and the cleanup after Guard can tell whether the loop started.
        busy = std::make_unique<TBusy>();
        int pos = 0;
        for (const QFileInfo &fi : SourceFiles(src)) {
            if (StopFlag)
                break;
            const QString name = fi.fileName();
            if (!ExtInList(name, kArchiveExts))
                continue; // folders and other files are no archives to repack
            ++pos;
            MainProgress(pos, c);
            const QString target = dst + RepackName(name, o);
            // An existing 7z archive is never overwritten; the source counts as skipped and stays.
            if (QFileInfo::exists(target)) {
                ++tally.skipped;
                continue;
            }
            const QString counter = QStringLiteral("[%1 / %2] ").arg(c).arg(pos);
            const QString head = QStringLiteral("btnArchiveRepackClick: ") + name + QStringLiteral("\r\n");
            ShowArchiveInfo(QCoreApplication::translate("Repack", "Извлекаем: %1%2").arg(counter, name));
            try {
                TArchive a(fi.filePath());
                a.OnProgress = ArchiveProgress;
                a.ListFiles();
                // Any member the reader skipped throws below, so the catch logs the archive as
                // failed and clears work before the next one.
                a.ExtractAll(work);
                // a 7z archive without some of the source's files is no repack of it
                if (!a.Skipped().isEmpty())
                    throw EVantorel(QCoreApplication::translate("Repack", "Не все файлы архива извлечены, архив не перепакован: %1")
                                        .arg(a.Skipped().join(QStringLiteral(", "))));
            } catch (const std::exception &e) {
                tally.Log(head + QString::fromUtf8(e.what()));
                ++tally.failed;
                FullRemoveDir(work, true, false, false);
                continue;
            }
            ShowArchiveInfo(QCoreApplication::translate("Repack", "Сжимаем: %1%2").arg(counter, QFileInfo(target).fileName()));
            const QString failure = PackAndTest(o.switches, target, work);
            // work is cleared whatever the packing result, so the next archive starts empty.
            FullRemoveDir(work, true, false, false);
            // the source goes only when the new archive holds everything and has been tested
            if (!failure.isEmpty()) {
                if (StopFlag)
                    break; // the archiver was stopped: this one counts as not done
                tally.Log(head + failure);
                ++tally.failed;
                continue;
            }
            ++tally.packed;
            // The source is deleted only with afterKill and after a tested pack. A failed delete
            // still counts as packed and also as kept.
            if (o.afterKill && !QFile::remove(fi.filePath())) {
                ++tally.kept;
                tally.Log(head + QCoreApplication::translate("Repack", "Не удалось удалить исходный архив"));
            }
        }
        // stopped is set only when archives remain, so a stop after the last archive still reports
        // a finished run.
        tally.stopped = StopFlag && tally.Left() > 0;
        FullRemoveDir(work, true, false, true);
    });
    // When the body threw after the loop began, work may still hold files; it is removed here.
    if (QFileInfo(work).isDir() && busy)
        FullRemoveDir(work, true, false, true);
    busy.reset();
    // No summary is shown when Guard failed or there was nothing to repack.
    if (!ran || tally.total == 0)
        return;
    if (tally.Clean()) {
        ShowStatus(QCoreApplication::translate("Repack", "Успешно перепаковано"));
        return;
    }
    ShowStatus(RepackResult(tally, QStringLiteral(" ")));
    // The warning icon is used when anything failed or a source could not be deleted; otherwise
    // the information icon.
    ShowMsg(RepackResult(tally, QStringLiteral("\r\n")), QCoreApplication::translate("Repack", "Перепаковка"),
            tally.failed > 0 || tally.kept > 0 ? MB_ICONWARNING : MB_ICONINFORMATION);
}

void RedumpRepack(const QString &source, const QString &dest, const QString &switches)
{
    const QString src = WithSlash(source), dst = WithSlash(dest);
    // Discs are extracted into per-disc folders under dest/WORK/, which is cleared after each
    // title.
    const QString work = dst + QStringLiteral("WORK/");
    QElapsedTimer clock;
    clock.start();
    int counter = 0, titles = 0;
    TRepackTally tally; // failed titles, and whether the log took their details
    bool finished = false;
    {
        TBusy busy;
        finished = Guard("btnRepackClick", [&] {
            if (!QDir().mkpath(work))
                throw EVantorel(QCoreApplication::translate("Repack", "Не удалось создать папку %1").arg(work));
            // The table is emptied first so that only this run's files are grouped into titles.
            LocalDB.ExecSQL(QStringLiteral("DELETE FROM cdvdrepack"));
            const int n = CountFiles(src + QLatin1Char('*'), QString());
            MainProgress(0, n);
            ShowInfoLabel(QCoreApplication::translate("Repack", "CD/DVD Repack - получаем список"));
            {
                // All rows go in one transaction; a throw rolls it back and rethrows, so the table
                // holds no rows of this run.
                LocalDB.BeginTransaction();
                try {
                    TSQLitePrepared insert(LocalDB, QStringLiteral("INSERT INTO cdvdrepack VALUES(?,?)"));
                    for (const QFileInfo &fi : SourceFiles(src)) {
                        if (StopFlag)
                            break;
                        ++counter;
                        MainProgress(counter, n);
                        ShowStatus(QStringLiteral("CD/DVD Repack [%1/%2] ").arg(counter).arg(n) + fi.fileName());
                        insert.Exec({RedumpTitle(fi.fileName()), fi.fileName()});
                        // The window gets to handle its events every 64 rows.
                        if (counter % 64 == 0)
                            LetWindowBreathe();
                    }
                } catch (...) {
                    LocalDB.Rollback();
                    throw;
                }
                LocalDB.Commit();
            }
            // A stop while listing ends without packing, but finished is still true, so the
            // summary reports cancellation.
            if (StopFlag)
                return;
            counter = 0;
            // Each distinct title is packed once; its files are read back in rowid order, which is
            // the source name order.
            TSQLiteTable names = LocalDB.GetTable(QStringLiteral("SELECT DISTINCT name FROM cdvdrepack ORDER BY name"));
            titles = names.Count();
            MainProgress(0, titles);
            for (; !names.Eof() && !StopFlag; names.Next()) {
                ++counter;
                MainProgress(counter, titles);
                const QString title = names.FieldAsString(0);
                const QString target = dst + title + QStringLiteral(".7z");
                const QString head = QStringLiteral("CD/DVD Repack [%1/%2] ").arg(counter).arg(titles);
                if (QFileInfo::exists(target))
                    continue; // never added to nor replaced: a failure would take the old archive with it
                TSQLiteTable files = LocalDB.GetTable(
                    QStringLiteral("SELECT [7z] FROM cdvdrepack WHERE name = ? ORDER BY rowid"), {title});
                bool complete = true;
                int unpacked = 0;
                for (; !files.Eof() && !StopFlag; files.Next()) {
                    const QString file = files.FieldAsString(0);
                    ShowArchiveInfo(QCoreApplication::translate("Repack", "%1%2 - распаковка").arg(head, file));
                    // Listed files that are not archives are passed over without marking the title
                    // incomplete.
                    if (!ExtInList(file, kArchiveExts))
                        continue;
                    // Each disc gets its own folder named after its file without the extension, so
                    // equal member names on two discs do not collide; these folders become the
                    // archive's top level.
                    const QString disc = work + StripExt(file, QString());
                    try {
                        if (!QDir().mkpath(disc))
                            throw EVantorel(QCoreApplication::translate("Repack", "Не удалось создать папку %1").arg(disc));
                        TArchive a(src + file);
                        a.OnProgress = ArchiveProgress;
                        a.ListFiles();
                        a.ExtractAll(disc);
                        if (!a.Skipped().isEmpty())
                            throw EVantorel(QCoreApplication::translate("Repack", "Не все файлы архива извлечены, игра не упакована: %1")
                                                .arg(a.Skipped().join(QStringLiteral(", "))));
                        FlattenCdRom(a, disc);
                        ++unpacked;
                    } catch (const std::exception &e) {
                        // a title missing a disc is not packed: it would look complete
                        complete = false;
                        tally.Log(QStringLiteral("btnRepackClick: ") + file + QStringLiteral("\r\n") + QString::fromUtf8(e.what()));
                    }
                }
                // A stop in the middle of a title does not count it as failed.
                if (!complete && !StopFlag)
                    ++tally.failed;
                // A title is packed only when all its archives extracted and at least one did; a
                // title with no archives is neither packed nor counted as failed.
                if (!StopFlag && complete && unpacked > 0) {
                    ShowArchiveInfo(QCoreApplication::translate("Repack", "%1%2 - сжатие").arg(head, title));
                    const QString failure = PackAndTest(switches, target, work);
                    // A packing failure caused by a stop is not counted.
                    if (!failure.isEmpty() && !StopFlag) {
                        ++tally.failed;
                        tally.Log(QStringLiteral("btnRepackClick: ") + QFileInfo(target).fileName() + QStringLiteral("\r\n") + failure);
                    }
                }
                FullRemoveDir(work, true, false, false);
            }
        });
        // Runs whether or not the body completed, so WORK does not outlive the command.
        if (QFileInfo(work).isDir())
            FullRemoveDir(work, true, false, true);
    }
    // No summary is shown when the body failed.
    if (!finished)
        return;
    // counter and titles come from the packing phase; after a stop during listing, counter holds
    // the files listed and titles is 0.
    Guard("btnRepackClick", [&] {
        const QString elapsed = SecToTime(clock.elapsed() / 1000);
        const bool stopped = StopFlag;
        // titles that failed are counted here and described in the log, never one box each
        const QString done = QString::number(counter), all = QString::number(titles);
        QString s = stopped ? QCoreApplication::translate("Repack", "CD/DVD Repack [%1/%2] - отменено пользователем %3").arg(done, all, elapsed)
            : tally.failed > 0
            ? QCoreApplication::translate("Repack", "CD/DVD Repack [%1/%2] - закончено с ошибками, не упаковано: %3 "
                                                    "(подробности - в журнале ошибок %4) %5")
                  .arg(done, all, QString::number(tally.failed),
                       QDir::toNativeSeparators(AppDir + QStringLiteral("LOG/error.log")), elapsed)
            : QCoreApplication::translate("Repack", "CD/DVD Repack [%1/%2] - успешно закончено %3").arg(done, all, elapsed);
        if (!tally.logFailure.isEmpty())
            s += QCoreApplication::translate("Repack", "\r\nЖурнал ошибок записать не удалось (%1).").arg(tally.logFailure);
        ShowStatus(s);
        ShowInfoLabel(stopped ? QCoreApplication::translate("Repack", "CD/DVD Repack - отменено пользователем ")
                      : tally.failed > 0 ? QCoreApplication::translate("Repack", "CD/DVD Repack - закончено с ошибками, %1").arg(elapsed)
                                         : QCoreApplication::translate("Repack", "CD/DVD Repack - успешно закончено, %1").arg(elapsed));
        ShowMsg(s, QStringLiteral("CDVD Repack"), tally.failed > 0 ? MB_ICONWARNING : MB_ICONINFORMATION);
        // The table is emptied once the summary has been shown.
        LocalDB.ExecSQL(QStringLiteral("DELETE FROM cdvdrepack"));
    });
}
