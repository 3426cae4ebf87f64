/*
 * Runs DAT checks for several platforms on a worker thread and reports back through queued calls.
 * run takes the jobs in order and calls RunDatCheck for each with the shared stop flag. It posts
 * started before each platform and finished once with all results. DatRunSummary turns those
 * results into the window's short text.
 */
#include "verify/DatCheckRun.h"

#include "Func.h"
#include "shell/Platforms.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QFileInfo>

TDatCheckRun::TDatCheckRun(QObject *receiver, std::vector<TDatCheckJob> jobs, Started started, Finished finished,
                           TTitleSource titles)
    : receiver_(receiver), jobs_(std::move(jobs)), started_(std::move(started)), finished_(std::move(finished)),
      titles_(std::move(titles))
{
}

void TDatCheckRun::run()
{
    std::vector<TDatPlatformResult> results;
    for (const TDatCheckJob &job : jobs_) {
        if (StopFlag)
            break;
        // receiver_ is a QPointer, so a receiver destroyed meanwhile reads as null and no call is
        // posted; the callback and platform are captured by value for use on the other thread.
        if (started_ && receiver_)
            QMetaObject::invokeMethod(receiver_, [f = started_, p = job.platform] { f(p); }, Qt::QueuedConnection);
        // one platform's failure (its catalog rows stay as they were) does not end the others
        Guard("TDatCheckRun", [&] {
            TDatPlatformResult r = RunDatCheck(job.platform, job.dats, titles_, &StopFlag);
            results.push_back(std::move(r));
        });
    }
    // Read once after the loop, so finished gets a single value even if the flag changes later.
    const bool stopped = StopFlag;
    if (finished_ && receiver_)
        QMetaObject::invokeMethod(receiver_, [f = finished_, results, stopped] { f(results, stopped); },
                                  Qt::QueuedConnection);
}

// Gives one line per platform that was not stopped: its counts by state, or a note that no DAT was
// read, followed by its unread DATs and its report path. A last line is added when the run was
// stopped.
QString DatRunSummary(const std::vector<TDatPlatformResult> &results, bool stopped)
{
    QStringList lines;
    for (const TDatPlatformResult &r : results) {
        if (r.stopped)
            continue;
        if (r.dats.empty()) {
            lines << QCoreApplication::translate("DatCheck", "%1: ни один DAT не прочитан").arg(SysCode(r.platform));
        } else {
            lines << QCoreApplication::translate("DatCheck", "%1: проверено %2, другое имя %3, плохой дамп %4, "
                                                             "частично %5, неизвестно %6, нет в коллекции %7")
                         .arg(SysCode(r.platform))
                         .arg(r.Count(TDatState::Verified))
                         .arg(r.Count(TDatState::VerifiedRenamed))
                         .arg(r.Count(TDatState::BadDump))
                         .arg(r.Count(TDatState::Partial))
                         .arg(r.Count(TDatState::Unknown))
                         .arg(r.missing.size());
        }
        for (const TDatReadError &e : r.errors)
            lines << QCoreApplication::translate("DatCheck", "Не прочитан %1").arg(e.Text());
        if (!r.report.isEmpty())
            lines << QCoreApplication::translate("DatCheck", "Отчёт: %1").arg(r.report);
    }
    if (stopped)
        lines << QCoreApplication::translate("DatCheck", "Проверка остановлена");
    return lines.join(QLatin1Char('\n'));
}
