/*
 * Routes every report through one place: errors go to LOG/error.log and a box, status texts go to
 * the window's status bar, and questions go to a modal box whose answer comes back as an
 * MsgResult. The window is reached only through the installed sink source, which is asked afresh
 * at every report. Work from other threads is queued to the window thread. A mutex serializes log
 * writes, and a replaceable presenter lets tests stand in for the box.
 */
#include "shell/Reporting.h"
#include "Func.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <QStatusBar>
#include <QThread>
#include <atomic>
#include <mutex>

namespace {
std::mutex logMutex;
MsgPresenter presenter;
// Atomic, so a thread that reports while the window installs or clears its source reads a whole
// pointer.
std::atomic<ReportSinkSource> sinkSource{nullptr};

TReportSink *Sink()
{
    const ReportSinkSource source = sinkSource.load();
    return source ? source() : nullptr;
}

int SystemBox(const QString &text, const QString &caption, int flags)
{
    TReportSink *sink = Sink();
    QMessageBox box(sink ? sink->reportWindow() : nullptr);
    box.setWindowTitle(caption);
    box.setText(text);
    // Icons sit in the high nibble and buttons in the low one: MB_YESNO | MB_ICONQUESTION, 0x24,
    // gives a question icon with Yes and No.
    switch (flags & 0xF0) {
    case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    switch (flags & 0x0F) {
    case MB_OKCANCEL: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
    case MB_YESNO: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
    default: box.setStandardButtons(QMessageBox::Ok); break;
    }
    switch (box.exec()) {
    case QMessageBox::Cancel: return ID_CANCEL;
    case QMessageBox::Yes: return ID_YES;
    case QMessageBox::No: return ID_NO;
    default: return ID_OK;
    }
}

// Appends line to LOG/error.log; the reason when it could not.
QString AppendToLog(const QString &line)
{
    // The lock is held for the whole open, write and close, so lines from different threads never
    // interleave.
    std::lock_guard<std::mutex> lock(logMutex);
    QDir().mkpath(AppDir + QStringLiteral("LOG"));
    QFile f(AppDir + QStringLiteral("LOG/error.log"));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return f.errorString();
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    // A short write or a failed flush is reported even though the file opened.
    if (f.write(bytes) != bytes.size() || !f.flush())
        return f.errorString();
    f.close();
    if (f.error() != QFileDevice::NoError)
        return f.errorString();
    return QString();
}
} // namespace

void SetReportSinkSource(ReportSinkSource source)
{
    sinkSource = source;
}

bool OnWindowThread()
{
    // Without an application object there is no window thread to hand work to, so the caller's
    // thread counts as it.
    return !qApp || QThread::currentThread() == qApp->thread();
}

MsgPresenter SetMsgPresenter(MsgPresenter p)
{
    // The old presenter is moved out first so the caller gets it back to reinstall later.
    MsgPresenter old = std::move(presenter);
    presenter = std::move(p);
    return old;
}

QString LogLine(const QString &text)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale loc = QLocale::system();
    // Uses the system locale's short date and long time.
    return QStringLiteral("[") + loc.toString(now.date(), QLocale::ShortFormat) + QStringLiteral(":")
        + loc.toString(now.time(), QLocale::LongFormat) + QStringLiteral("] ") + text;
}

void LogError(const QString &text)
{
    // Never throws: Guard calls it from its own catch, and a routine must return normally.
    const QString line = LogLine(text);
    QString failure;
    try {
        failure = AppendToLog(line);
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    // The box shows the log line, plus the reason it could not be stored when the write failed.
    QString shown = line;
    if (!failure.isEmpty())
        shown += QCoreApplication::translate("Reporting", "\r\n\r\nНе удалось записать журнал ошибок %1: %2")
                     .arg(QDir::toNativeSeparators(AppDir + QStringLiteral("LOG/error.log")), failure);
    try {
        ShowMsg(shown, QCoreApplication::translate("Reporting", "ОШИБКА"), MB_ICONERROR);
    } catch (...) {
        // nothing left to tell the user with
    }
}

QString LogOnly(const QString &text)
{
    try {
        return AppendToLog(LogLine(text));
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
}

void ShowStatus(const QString &text)
{
    TReportSink *sink = Sink();
    if (!sink)
        return;
    if (!OnWindowThread()) {
        // The text is captured by value and the call repeats on the window thread, where the sink
        // is fetched again.
        QMetaObject::invokeMethod(sink->reportWindow(), [text] { ShowStatus(text); }, Qt::QueuedConnection);
        return;
    }
    sink->setStatusText(text);
}

int ShowMsg(const QString &text, const QString &caption, int flags)
{
    // A question leaves the status bar once it is answered: what was there comes back.
    const int buttons = flags & 0x0F;
    // Only the window thread reads the status text back, so the restore below happens only there.
    TReportSink *sink = OnWindowThread() ? Sink() : nullptr;
    const bool question = (buttons == MB_YESNO || buttons == MB_OKCANCEL) && sink;
    const QString before = question ? sink->statusText() : QString();
    ShowStatus(text);
    int result = ID_OK;
    auto show = [&] { result = presenter ? presenter(text, caption, flags) : SystemBox(text, caption, flags); };
    if (OnWindowThread())
        show();
    else
        QMetaObject::invokeMethod(qApp, show, Qt::BlockingQueuedConnection);
    // Checked again because the window may be gone once the box returns.
    if (question && Sink())
        ShowStatus(before);
    return result;
}

QString SecToTime(qint64 s)
{
    const qint64 h = s / 3600;
    // Minutes within the hour: 3725 s gives h 1, m 62 - 60 = 2 and sec 5, so "01:02:05". The width
    // of 2 is only a minimum, so 100 hours print as 100.
    const qint64 m = s / 60 - h * 60;
    const qint64 sec = s % 60;
    return QStringLiteral("%1:%2:%3")
        .arg(h, 2, 10, QLatin1Char('0'))
        .arg(m, 2, 10, QLatin1Char('0'))
        .arg(sec, 2, 10, QLatin1Char('0'));
}

QString FormatSize(const QString &bytes, bool showBytes)
{
    if (bytes.isEmpty())
        return QString();
    if (bytes == QLatin1String("0"))
        return QStringLiteral("0");
    bool ok = false;
    // Surrounding spaces are allowed; any other non-integer text throws.
    const qint64 n = bytes.trimmed().toLongLong(&ok);
    if (!ok)
        throw EVantorel(QCoreApplication::translate("Reporting", "Размер «%1» не является целым числом").arg(bytes));
    QLocale loc = QLocale::system();
    loc.setNumberOptions(QLocale::OmitGroupSeparator);
    auto fmt = [&](double v, const char *unit) {
        QString t = loc.toString(v, 'f', 2);
        // "#.##": no trailing zeros, no separator for whole numbers
        const QString dp = loc.decimalPoint();
        // Trailing zeros are trimmed only after a decimal point. 1536 bytes gives "1.50" and then
        // "1.5 KB"; 2048 gives "2 KB".
        if (t.contains(dp)) {
            while (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            if (t.endsWith(dp))
                t.chop(dp.size());
        }
        return t + QLatin1Char(' ') + QLatin1String(unit);
    };
    QString r;
    // The thresholds are strict: exactly 1024 stays "1024 bytes", and exactly 1048576 shows as
    // "1024 KB".
    if (n > 1073741824LL)
        r = fmt(double(n) / 1073741824.0, "GB");
    else if (n > 1048576LL)
        r = fmt(double(n) / 1048576.0, "MB");
    else if (n > 1024LL)
        r = fmt(double(n) / 1024.0, "KB");
    else
        r = fmt(double(n), "bytes");
    // The raw count is added only when a unit other than bytes is shown, for example "1.5 KB
    // (1536)".
    if (showBytes && n > 1024)
        r += QStringLiteral(" (") + QString::number(n) + QLatin1Char(')');
    return r;
}
