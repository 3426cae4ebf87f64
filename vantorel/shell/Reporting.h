#pragma once
// One way of reporting failure and talking to the user.
#include <QElapsedTimer>
#include <QString>
#include <QMessageBox>
#include <functional>
#include <exception>

// Message-box icons and buttons, as the callers pass them.
enum MsgFlags : int {
    MB_OK = 0,
    MB_OKCANCEL = 1,
    MB_YESNO = 4,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONWARNING = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum MsgResult : int { ID_OK = 1, ID_CANCEL = 2, ID_YES = 6, ID_NO = 7 };

// Appends "[date:time] text" to LOG/error.log and shows it in a box captioned "ОШИБКА".
// Callable from any thread; never throws: when the log cannot be written the box says so too.
void LogError(const QString &text);
// Appends the same line to the log without a box: the details behind a run's one result
// box. Never throws; the reason when the log could not be written, else empty.
QString LogOnly(const QString &text);
// True on the thread that owns the window (or before there is an application object).
bool OnWindowThread();
void ShowStatus(const QString &text);
int ShowMsg(const QString &text, const QString &caption, int flags);
void EnableUI(bool enabled);
QString SecToTime(qint64 seconds);
QString FormatSize(const QString &bytes, bool showBytes);

// The log line LogError writes for text (without the line end).
QString LogLine(const QString &text);

// Where status texts and boxes go: the window. It installs how to reach it when it is made;
// nothing here knows the window's class, and tests may install a sink of their own.
class TReportSink {
public:
    virtual ~TReportSink() = default;
    // The parent of the boxes; status texts from other threads are queued to it.
    virtual QWidget *reportWindow() = 0;
    virtual void setStatusText(const QString &text) = 0;
    virtual QString statusText() const = 0;
};
// Asked at every report, so the window may come and go; null: nothing to show status on.
using ReportSinkSource = TReportSink *(*)();
void SetReportSinkSource(ReportSinkSource source);

// Tests replace the modal box; returns the previous presenter.
using MsgPresenter = std::function<int(const QString &text, const QString &caption, int flags)>;
MsgPresenter SetMsgPresenter(MsgPresenter p);

// Runs body; a std::exception becomes LogError("<routine>: <message>").
// Returns false when the body failed.
template <class F>
bool Guard(const char *routine, F &&body)
{
    try {
        body();
        return true;
    } catch (const std::exception &e) {
        LogError(QString::fromUtf8(routine) + QStringLiteral(": ") + QString::fromUtf8(e.what()));
        return false;
    }
}

// Window work at most every 40 ms in long loops: repainting for every item would cost more
// than the item.
class TStatusTick {
public:
    bool due()
    {
        if (t_.isValid() && t_.elapsed() < 40)
            return false;
        t_.restart();
        return true;
    }

private:
    QElapsedTimer t_;
};
