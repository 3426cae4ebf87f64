#include "core/Messages.h"

#include "core/Constants.h"
#include "core/Reports.h"
#include "core/RunContext.h"
#include "core/RunOptions.h"

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace kest {

namespace {
// "SNESMsgs.txt" under its temporary name until the end of the run
ReplacementFile messageLog;
bool messageLogTried = false;
bool ending = false;

void OnBreak(int)
{
    static const char text[] = "Aborting after current file...\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    StopRequested = true;
}
} // namespace

namespace {
// Logs that were written whole replace the old ones; one that failed is dropped.
void CloseLogsForExit()
{
    ending = true; // nothing more goes to the console or into the message log
    CloseScanLog();
    CloseChangeLog();
    if (messageLog.IsOpen() && std::ferror(messageLog.File()) == 0)
        messageLog.Commit();
    messageLog.Abandon();
}
} // namespace

void IoErrorExit(int err)
{
    if (!ending) {
        std::fprintf(stdout, "I/O error, Ending Kest%s [Error: %d]\n", kPlatformCode, err);
        std::fflush(stdout);
        CloseLogsForExit();
    }
    std::_Exit(kExitIoError);
}

void FatalExit()
{
    std::fflush(stdout);
    CloseLogsForExit();
    std::_Exit(kExitFatal);
}

void PrintMessage(const char *format, ...)
{
    char buffer[2000];
    va_list ap;
    va_start(ap, format);
    // longer texts are cut at 1999 characters
    std::vsnprintf(buffer, sizeof buffer, format, ap);
    va_end(ap);

    if (ending)
        return;
    static bool openingLog = false; // BeginReportFile may itself print a message
    if (Options.logMsgs && !openingLog) {
        if (!messageLogTried) {
            messageLogTried = true;
            openingLog = true;
            errno = 0;
            const bool opened = BeginReportFile(messageLog, std::string(kPlatformCode) + "Msgs", true);
            openingLog = false;
            if (!opened)
                IoErrorExit(errno ? errno : EIO);
        }
        if (messageLog.IsOpen() && (std::fputs(buffer, messageLog.File()) < 0 || std::fflush(messageLog.File()) != 0))
            IoErrorExit(errno ? errno : EIO);
    }
    if (!Options.quiet) {
        if (MessageCapture) {
            MessageCapture->append(buffer);
            return;
        }
        // flushed per message: a front end reads the console output as progress
        if (std::fputs(buffer, stdout) < 0 || std::fflush(stdout) != 0)
            IoErrorExit(errno ? errno : EIO);
    }
}

void InstallBreakHandler()
{
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = OnBreak;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // A closed pipe or a file-size limit shows as a failed write, handled where it happens,
    // instead of ending the process without a word.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
}

void CloseMessageLog()
{
    if (messageLog.IsOpen()) {
        // a failure to replace the log is a failed write of the log: the run ends with 1
        if (std::ferror(messageLog.File()) != 0 || !messageLog.Commit()) {
            messageLog.Abandon();
            IoErrorExit(errno ? errno : EIO);
        }
    }
    messageLogTried = false;
}

} // namespace kest
