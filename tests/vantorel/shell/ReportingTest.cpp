/*
 * Tests the shell's reporting helpers: size and time formatting, the error log with its message
 * box, the Guard wrapper, and busy mode. LogError formats a line, appends it to AppDir's
 * LOG/error.log and shows the same text through the replaceable message presenter. Guard routes
 * exceptions into LogError. The fixtures swap the global AppDir and presenter in SetUp and restore
 * them in TearDown. Busy mode is entered and left with EnableUI or the TBusy guard on a TMainForm
 * published through the global MainForm.
 */
#include "Func.h"
#include "frmMain.h"
#include "shell/Busy.h"
#include "shell/Reporting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QThread>
#include <gtest/gtest.h>
#include <functional>
#include <thread>
#include <vector>

namespace {

struct SizeCase {
    const char *in;
    bool showBytes;
    const char *out; // '.' stands for the system's decimal separator
};

TEST(FormatSize, TableOfExamples)
{
    // Up to 1024 a size stays in bytes, and a unit is used only once the value exceeds 1024 of the
    // one below. Examples: 1536/1024 gives "1.5 KB", 5000000000/2^30 = 4.656… gives "4.66 GB", and
    // 9000000000000/2^30 = 8381.90… gives "8381.9 GB". Trailing zeros are dropped, GB is the
    // largest unit, and showBytes appends the exact count in parentheses.
    const SizeCase cases[] = {
        {"", false, ""},
        {"0", true, "0"},
        {"1", false, "1 bytes"},
        {"1024", false, "1024 bytes"},
        {"1024", true, "1024 bytes"},
        {"1025", true, "1 KB (1025)"},
        {"1536", false, "1.5 KB"},
        {"1048576", false, "1024 KB"},
        {"1073741824", false, "1024 MB"},
        {"3221225472", true, "3 GB (3221225472)"},
        {"5000000000", false, "4.66 GB"},
        {"9000000000000", true, "8381.9 GB (9000000000000)"},
    };
    const QString dp = QLocale::system().decimalPoint();
    for (const SizeCase &c : cases) {
        QString want = QString::fromUtf8(c.out);
        // The expected text is localised the same way FormatSize is, so the table holds on any
        // system locale.
        want.replace(QLatin1Char('.'), dp);
        EXPECT_EQ(FormatSize(QString::fromUtf8(c.in), c.showBytes), want) << c.in;
    }
}

TEST(FormatSize, NotANumberRaises)
{
    try {
        FormatSize(QStringLiteral("12a"), false);
        // Reaching this line means no exception was thrown.
        ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
        // The message quotes the rejected input.
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Размер «12a» не является целым числом"));
    }
}

TEST(SecToTime, Table)
{
    const std::pair<qint64, const char *> cases[] = {
        {0, "00:00:00"}, {59, "00:00:59"}, {61, "00:01:01"}, {3661, "01:01:01"}, {86399, "23:59:59"}, {90000, "25:00:00"},
    };
    for (auto [s, want] : cases)
        EXPECT_EQ(SecToTime(s), QString::fromLatin1(want)) << s;
}

class LogErrorTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // This initialiser runs at fixture construction, before SetUp redirects AppDir, so it saves
    // the real value.
    QString oldAppDir = AppDir;
    QStringList boxes;
    MsgPresenter old;
    void SetUp() override
    {
        AppDir = dir.path() + QLatin1Char('/');
        old = SetMsgPresenter([this](const QString &text, const QString &caption, int flags) {
            EXPECT_EQ(caption, QStringLiteral("ОШИБКА"));
            // Only the icon bits of the flags (mask 0xF0) are compared, so other button flags may
            // vary.
            EXPECT_EQ(flags & 0xF0, int(MB_ICONERROR));
            boxes << text;
            return int(ID_OK);
        });
    }
    void TearDown() override
    {
        SetMsgPresenter(old);
        AppDir = oldAppDir;
    }
    QStringList logLines() const
    {
        QFile f(AppDir + QStringLiteral("LOG/error.log"));
        // A missing log reads as no lines, which the tests use after deleting the file.
        if (!f.open(QIODevice::ReadOnly))
            return {};
        return QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(LogErrorTest, TwoErrorsGiveTwoBoxesAndTwoLinesAndTheFileComesBack)
{
    LogError(QStringLiteral("SyncDir: first"));
    LogError(QStringLiteral("SyncDir: second"));
    ASSERT_EQ(boxes.size(), 2);
    QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(QLatin1Char('[')));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] SyncDir: first")));
    EXPECT_TRUE(lines[1].endsWith(QStringLiteral("] SyncDir: second")));
    // The box shows exactly the line written to the log, timestamp prefix included.
    EXPECT_EQ(boxes[0], lines[0]);

    ASSERT_TRUE(QFile::remove(AppDir + QStringLiteral("LOG/error.log")));
    // After the file is removed, the next error recreates it holding only the new line.
    LogError(QStringLiteral("x: third"));
    lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("x: third")));
}

TEST_F(LogErrorTest, GuardReportsRoutineAndMessageAndReturnsFalse)
{
    // Guard catches the thrown EVantorel, logs "routine: message" and returns false instead of
    // rethrowing.
    const bool ok = Guard("ExtractRom", [] { throw EVantorel(QStringLiteral("disk full")); });
    EXPECT_FALSE(ok);
    ASSERT_EQ(logLines().size(), 1);
    EXPECT_TRUE(logLines()[0].endsWith(QStringLiteral("] ExtractRom: disk full")));
    // A body that does not throw makes Guard return true.
    EXPECT_TRUE(Guard("x", [] {}));
}

// A log that cannot be written must not end the program: the box still comes, saying so.
TEST_F(LogErrorTest, ALogThatCannotBeWrittenIsToldInTheBoxAndTheRoutineReturns)
{
    struct Case {
        const char *what;
        std::function<void(const QString &log)> spoil;
    };
    const Case cases[] = {
        {"LOG is a file", [](const QString &) {
             // A plain file named LOG stops the log folder from being created.
             QFile f(AppDir + QStringLiteral("LOG"));
             ASSERT_TRUE(f.open(QIODevice::WriteOnly));
         }},
        {"error.log links to a full disk", [](const QString &log) {
             QDir().mkpath(AppDir + QStringLiteral("LOG"));
             // Writes to /dev/full fail for lack of space, so opening the log succeeds but writing
             // fails.
             ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log));
         }},
        {"error.log is a folder", [](const QString &log) { QDir().mkpath(log); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir own;
        // Each case gets its own folder so one spoiled layout does not affect the next.
        AppDir = own.path() + QLatin1Char('/');
        const QString log = AppDir + QStringLiteral("LOG/error.log");
        c.spoil(log);
        boxes.clear();
        bool ok = true;
        EXPECT_NO_THROW(ok = Guard("SyncDir", [] { throw EVantorel(QStringLiteral("first")); }));
        EXPECT_FALSE(ok);
        ASSERT_EQ(boxes.size(), 1);
        // The box joins the error line and the note about the failed log with CRLF, so splitting
        // on it must give exactly two lines.
        const QStringList lines = boxes[0].split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << boxes[0].toStdString();
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("] SyncDir: first")));
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("Не удалось записать журнал ошибок "))) << lines[1].toStdString();
        EXPECT_TRUE(lines[1].contains(QStringLiteral("error.log")));
        // and the program goes on: the next error is reported the same way
        EXPECT_NO_THROW(LogError(QStringLiteral("x: second")));
        EXPECT_EQ(boxes.size(), 2);
    }
    // AppDir goes back to the fixture's folder, because each case's own folder was removed at the
    // end of its iteration.
    AppDir = dir.path() + QLatin1Char('/');
}

TEST_F(LogErrorTest, ThreadsLoggingAtOnceNeverInterleave)
{
    // Worker threads hand the box to the window thread, so keep the event loop running while they log.
    constexpr int threads = 4, perThread = 25;
    // Counts finished workers so the loop below knows when to stop pumping events.
    std::atomic<int> done{0};
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([t, &done] {
            for (int i = 0; i < perThread; ++i)
                LogError(QStringLiteral("T%1: message %2 %3").arg(t).arg(i).arg(QString(200, QLatin1Char('x'))));
            ++done;
        });
    while (done < threads)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    for (auto &w : workers)
        w.join();
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), threads * perThread);
    // Each line must be one whole message, with a bracketed prefix and the full run of x, so
    // nothing was interleaved.
    const QRegularExpression shape(QStringLiteral("^\\[[^\\]]+\\] T\\d: message \\d+ x{200}$"));
    for (const QString &l : lines)
        EXPECT_TRUE(shape.match(l).hasMatch()) << l.toStdString();
    EXPECT_EQ(boxes.size(), threads * perThread);
}

class BusyModeTest : public ::testing::Test {
protected:
    TMainForm *form = nullptr;
    void SetUp() override
    {
        form = new TMainForm;
        MainForm = form;
    }
    void TearDown() override { delete form; }
};

TEST_F(BusyModeTest, EnteringDisablesLeavingEnablesAndPictureButtonsKeepTheirState)
{
    form->btnImgPrev->setEnabled(false);
    form->btnImgNext->setEnabled(true);
    form->mmoLog->show();
    // Entering busy mode disables input controls, enables Stop, hides the log memo and starts the
    // elapsed-time timer.
    EnableUI(false);
    EXPECT_FALSE(form->btnSearch->isEnabled());
    EXPECT_FALSE(form->cbbPlatform->isEnabled());
    EXPECT_FALSE(form->cbbProfile->isEnabled());
    EXPECT_TRUE(form->btnStop->isEnabled());
    EXPECT_TRUE(form->btnPlay->isEnabled()); // play stays usable outside catalog mode
    EXPECT_TRUE(form->mmoLog->isHidden());
    // The picture navigation buttons keep whatever state they had before.
    EXPECT_FALSE(form->btnImgPrev->isEnabled());
    EXPECT_TRUE(form->btnImgNext->isEnabled());
    EXPECT_TRUE(form->tmrETA->isActive());
    EnableUI(true);
    EXPECT_TRUE(form->btnSearch->isEnabled());
    EXPECT_TRUE(form->cbbProfile->isEnabled());
    EXPECT_TRUE(form->edtSize->isEnabled());
    // Leaving busy mode stops the timer and disables Stop again.
    EXPECT_FALSE(form->tmrETA->isActive());
    EXPECT_FALSE(form->btnStop->isEnabled());
    // NES filters only with NES selected
    EXPECT_FALSE(form->cbbNESMapper->isEnabled());
}

TEST_F(BusyModeTest, CatalogModeNeverEnablesTheSizeFilterNorPlay)
{
    // Choosing the catalog radio button puts the form in catalog mode.
    form->rbCat->setChecked(true);
    EnableUI(false);
    EnableUI(true);
    EXPECT_FALSE(form->edtSize->isEnabled());
    EXPECT_FALSE(form->cbbSize->isEnabled());
    EXPECT_FALSE(form->chkFilterFiles->isEnabled());
    EXPECT_FALSE(form->btnPlay->isEnabled());
    EXPECT_TRUE(form->btnSearch->isEnabled());
}

TEST_F(BusyModeTest, StopButtonRaisesTheFlagAndLeavesBusyModeAtOnce)
{
    StopFlag = false;
    EnableUI(false);
    // Stop sets the global StopFlag and leaves busy mode without waiting for the running work.
    form->btnStop->click();
    EXPECT_TRUE(StopFlag);
    EXPECT_TRUE(form->btnSearch->isEnabled());
    // StopFlag is global, so it is cleared to keep it from reaching other tests.
    StopFlag = false;
}

// The guard leaves busy mode on every way out of its scope, an exception included, and only once.
TEST_F(BusyModeTest, GuardLeavesBusyModeOnEveryWayOut)
{
    try {
        TBusy busy;
        EXPECT_FALSE(form->btnSearch->isEnabled());
        // The throw unwinds through TBusy's destructor, which must leave busy mode.
        throw std::runtime_error("failed half way");
    } catch (const std::exception &) {
    }
    EXPECT_TRUE(form->btnSearch->isEnabled());

    {
        TBusy busy;
        // Leave ends busy mode early, and the destructor must not do it again afterwards.
        busy.Leave(); // a result box is shown on an enabled window
        EXPECT_TRUE(form->btnSearch->isEnabled());
        EnableUI(false); // a later step of the handler is busy on its own
    }
    EXPECT_FALSE(form->btnSearch->isEnabled()) << "the guard left busy mode a second time";
    // Busy mode is left by hand so the next block starts enabled.
    EnableUI(true);

    {
        TBusy busy;
        // Release makes the destructor skip leaving busy mode, so the window stays disabled.
        busy.Release(); // handed to a worker that leaves busy mode when it ends
    }
    EXPECT_FALSE(form->btnSearch->isEnabled());
    EnableUI(true);
}

TEST_F(BusyModeTest, ClockTicksIntoTheLabel)
{
    EnableUI(false);
    for (int i = 0; i < 3661; ++i)
        form->tmrETATimer();
    EXPECT_EQ(form->lblETA->text(), QStringLiteral("01:01:01"));
    EnableUI(true);
}

} // namespace
