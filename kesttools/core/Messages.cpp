#include "core/Messages.h"

#include "core/Constants.h"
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
FILE *messageLog = nullptr;

void OnBreak(int)
{
    static const char text[] = "Aborting after current file...\n";
    ssize_t ignored = write(STDOUT_FILENO, text, sizeof text - 1);
    (void)ignored;
    StopRequested = true;
}
} // namespace

void IoErrorExit(int err)
{
    std::fprintf(stdout, "I/O error, Ending Kest%s [Error: %d]\n", kPlatformCode, err);
    std::fflush(stdout);
    std::_Exit(kExitIoError);
}

void FatalExit()
{
    std::fflush(stdout);
    if (messageLog)
        std::fflush(messageLog);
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

    static bool openingLog = false; // OpenReportFile may itself print a message
    if (Options.logMsgs && !openingLog) {
        if (!messageLog) {
            openingLog = true;
            errno = 0;
            messageLog = OpenReportFile(std::string(kPlatformCode) + "Msgs", "a");
            openingLog = false;
            if (!messageLog)
                IoErrorExit(errno ? errno : EIO);
        }
        if (std::fputs(buffer, messageLog) < 0 || std::fflush(messageLog) != 0)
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
}

void CloseMessageLog()
{
    if (messageLog) {
        std::fclose(messageLog);
        messageLog = nullptr;
    }
}

} // namespace kest
