#pragma once
// The fetch operations: each takes a URL and a full local file name, blocks its thread until
// the transfer ends (the thread's events keep being processed meanwhile, so the window stays
// responsive) and answers whether a file was received. No widgets here: progress goes
// through HttpProgress, which the window fills in.
#include "Func.h"

#include <QByteArray>
#include <QString>
#include <functional>

// Every request of every operation says it is this browser.
inline const char *UserAgent() { return "Mozilla/5.0 (Windows NT 6.1; WOW64; rv:12.0) Gecko/20100101 Firefox/12.0"; }

struct HttpProgress {
    std::function<void(qint64 max)> workBegin; // expected bytes; 0 when the server does not say
    std::function<void(qint64 done)> work;     // bytes received so far, after they were stored
    // Asked every 50 ms and on every piece while the transfer runs; true ends it (EHttp::Stopped), so a stop
    // button or a closing window does not wait for a silent server.
    std::function<bool()> stopped;
};

// A transfer that receives no byte for this long ends as a failure. 30 s by default.
void SetHttpIdleTimeout(int ms);
int HttpIdleTimeout();

// What one kind of fetch may take: at most maxBytes of body and deadlineMs in all (besides
// the idle time). A larger answer or a longer transfer ends as a failure.
struct FetchLimit {
    qint64 maxBytes;
    int deadlineMs;
};
namespace FetchLimits {
inline constexpr FetchLimit VersionAnswer{64 * 1024, 20'000};   // a version and a release note
inline constexpr FetchLimit Signature{1024, 20'000};             // 64 bytes of signature
inline constexpr FetchLimit Page{8 * 1024 * 1024, 120'000};      // a site's page
inline constexpr FetchLimit Picture{32 * 1024 * 1024, 120'000};  // a cover or screenshot, stored at most 469x680
inline constexpr FetchLimit Archive{qint64(1) << 30, 7'200'000}; // an update or emulator archive
} // namespace FetchLimits

// Ends every transfer under way, on any thread, within a fraction of a second: the stop
// button and closing the window call it. Counts the calls.
void AbortFetches();
quint64 FetchAbortCount();

// The progress GetHTTPFilePBar shows (the main window's bar); returns the previous one.
HttpProgress SetPBarProgress(HttpProgress p);

// Why a transfer failed.
struct EHttp : EVantorel {
    enum Kind {
        Connect, // no answer: refused, unreachable, bad address, re-entered
        Status,  // an HTTP error status (400 and above); status holds it
        Timeout, // nothing received for HttpIdleTimeout, or the kind's deadline passed
        Body,    // the answer broke off, or storing it failed
        TooLarge, // the answer is larger than the kind of fetch allows
        Stopped, // the stop button, closing the window, the request's own stop or progress.stopped
    };
    EHttp(Kind k, const QString &msg, int st = 0) : EVantorel(msg), kind(k), status(st) {}
    Kind kind;
    int status;
};

// The two kinds of request. The system one asks in Russian and never from a cache.
enum class HttpTransport { System, Client };
struct HttpRequest {
    HttpTransport transport = HttpTransport::Client;
    bool followRedirects = true;     // not followed: a redirect's own body is the answer
    HttpProgress progress;
    // A POST of this url-encoded form instead of a GET.
    bool post = false;
    QByteArray form;
    FetchLimit limit = FetchLimits::Page;
};
// What came back besides the body: of the last answer when redirects were followed.
struct HttpAnswer {
    int status = 0;
    QByteArray contentType; // the Content-Type header as sent
    QString url;            // the address that answered
};
// GETs url, handing each received piece of the body to sink. Every redirect hop is one
// request. An address is taken as a browser takes it: blanks and other characters that
// may not stand in an address are percent-encoded. Throws EHttp.
HttpAnswer HttpFetch(const QString &url, const HttpRequest &request, const std::function<void(const QByteArray &)> &sink);

// System transport: the target is created (or emptied) first, then the body appended. True
// when the file holds at least a byte. A failed transfer leaves it empty.
bool GetFile(const QString &url, const QString &fileName);
// Client transport, redirects followed: the whole body in memory, the file written only when
// the body is not empty. Reports nothing.
bool GetFileMem(const QString &url, const QString &fileName, const FetchLimit &limit = FetchLimits::Picture);
// Client transport, redirects followed, progress on the main window's bar: the body streams
// into the target; an empty or failed target is deleted. An HTTP error status is reported
// here and gives false, and so does a stopped transfer, quietly; any other failure is thrown
// to the caller.
bool GetHTTPFilePBar(const QString &url, const QString &fileName);
// As GetFile, for the scraper worker: true when no error occurred; a file under 1,600 bytes
// is deleted afterwards; an error goes to logLine as "GetInetFile " + message.
// stopped: as HttpProgress::stopped.
bool GetInetFile(const QString &url, const QString &fileName, const std::function<void(const QString &)> &logLine,
                 const std::function<bool()> &stopped = {});
