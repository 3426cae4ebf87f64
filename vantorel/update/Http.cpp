#include "update/Http.h"

#include "shell/IniFile.h"
#include "shell/Reporting.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <atomic>
#include <mutex>

namespace {

std::atomic<int> idleTimeoutMs{30000};
QMutex pbarMutex;
HttpProgress pbarProgress;
thread_local bool transferRunning = false;

// GetInetFile treats a smaller reply as no picture.
constexpr qint64 MinInetFileSize = 1600;

QString Native(const QString &fileName) { return QDir::toNativeSeparators(fileName); }

// Opens (creating or emptying) the target for streaming.
void OpenTarget(QFile &f)
{
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EVantorel(QCoreApplication::translate("Http", "Не удалось создать файл %1: %2").arg(Native(f.fileName()), f.errorString()));
}

std::function<void(const QByteArray &)> WriteTo(QFile &f)
{
    return [&f](const QByteArray &piece) {
        if (f.write(piece) != piece.size() || !f.flush())
            throw EVantorel(QCoreApplication::translate("Http", "Ошибка записи в файл %1: %2").arg(Native(f.fileName()), f.errorString()));
    };
}

} // namespace

void SetHttpIdleTimeout(int ms) { idleTimeoutMs = ms; }
int HttpIdleTimeout() { return idleTimeoutMs; }

HttpProgress SetPBarProgress(HttpProgress p)
{
    QMutexLocker lock(&pbarMutex);
    std::swap(pbarProgress, p);
    return p;
}

namespace {

constexpr int MaxRedirects = 10;
// How often a transfer looks at its stop requests and its deadline.
constexpr int WatchMs = 50;

std::atomic<quint64> abortCount{0};

bool IsRedirect(int status) { return status == 301 || status == 302 || status == 303 || status == 307 || status == 308; }

// An address as a browser takes it: what may not stand in an address (blanks, "|", quotes,
// letters of other alphabets) is percent-encoded, and what is encoded stays so.
QUrl ParseAddress(const QString &url)
{
    const QUrl u(url.trimmed(), QUrl::TolerantMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EHttp(EHttp::Connect, QCoreApplication::translate("Http", "Неверный адрес: %1").arg(url));
    return u;
}

} // namespace

void AbortFetches() { ++abortCount; }
quint64 FetchAbortCount() { return abortCount; }

HttpAnswer HttpFetch(const QString &url, const HttpRequest &request, const std::function<void(const QByteArray &)> &sink)
{
    // The loop below lets the window run; a click there must not start a second transfer on
    // this thread inside the first one.
    if (transferRunning)
        throw EHttp(EHttp::Connect, QCoreApplication::translate("Http", "Загрузка уже идёт, новая не начата: %1").arg(url));
    transferRunning = true;
    struct Reset { ~Reset() { transferRunning = false; } } reset;

    QUrl u = ParseAddress(url);
    const quint64 aborts = abortCount;
    const QDeadlineTimer deadline(request.limit.deadlineMs);

    static std::once_flag proxyOnce;
    std::call_once(proxyOnce, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });

    QNetworkAccessManager nam; // one per transfer: the cookies of its redirect hops stay with it
    bool post = request.post;
    bool begun = false;
    qint64 done = 0;
    for (int hop = 0;; ++hop) {
        QNetworkRequest req(u);
        req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgent()));
        // Redirects are followed here, hop by hop, so each hop is one request and each answer
        // is judged by its own headers.
        req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
        if (request.transport == HttpTransport::System) {
            req.setRawHeader("Accept-Language", "ru");
            req.setRawHeader("Cache-Control", "no-cache");
            req.setRawHeader("Pragma", "no-cache");
            req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        } else {
            // The client asks for no language of its own; the network library puts the
            // system's in when none is given, so this says "any", as no header would.
            req.setRawHeader("Accept-Language", "*");
        }
        if (post)
            req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
        QNetworkReply *reply = post ? nam.post(req, request.form) : nam.get(req);
        std::unique_ptr<QNetworkReply> owner(reply);
        reply->setReadBufferSize(1 << 20); // the socket waits while we store what came

        auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
        // A redirect to follow: its body is not the answer.
        auto passing = [&] { return request.followRedirects && IsRedirect(status()) && reply->hasRawHeader("Location"); };
        enum class End { Running, Idle, Deadline, Stopped, TooLarge } why = End::Running;
        std::exception_ptr storeError;
        QEventLoop loop;
        QTimer idle, watch;
        idle.setSingleShot(true);
        idle.setInterval(HttpIdleTimeout());
        watch.setInterval(WatchMs);
        auto end = [&](End e) {
            if (why == End::Running) {
                why = e;
                reply->abort();
            }
        };
        QObject::connect(&idle, &QTimer::timeout, reply, [&] { end(End::Idle); });
        QObject::connect(&watch, &QTimer::timeout, reply, [&] {
            if (abortCount != aborts || (request.progress.stopped && request.progress.stopped()))
                end(End::Stopped);
            else if (deadline.hasExpired())
                end(End::Deadline);
        });
        QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&idle] { idle.start(); });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, [&] {
            idle.start();
            // A declared length over the limit is refused before any of it comes.
            bool known = false;
            const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
            if (known && declared > request.limit.maxBytes && status() < 400 && !passing())
                end(End::TooLarge);
        });
        QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
            if (why == End::Running && request.progress.stopped && request.progress.stopped()) {
                end(End::Stopped);
                return;
            }
            idle.start();
            const QByteArray piece = reply->readAll();
            if (why != End::Running || storeError || status() >= 400 || passing() || piece.isEmpty())
                return; // an error page is not the file
            if (piece.size() > request.limit.maxBytes - done) {
                end(End::TooLarge);
                return;
            }
            try {
                if (!begun) {
                    begun = true;
                    if (request.progress.workBegin)
                        request.progress.workBegin(reply->header(QNetworkRequest::ContentLengthHeader).toLongLong());
                }
                sink(piece);
                done += piece.size();
                if (request.progress.work)
                    request.progress.work(done);
            } catch (...) {
                storeError = std::current_exception();
                reply->abort();
            }
        });
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        idle.start();
        watch.start();
        if (!reply->isFinished())
            loop.exec();
        // Leaving the program ends every event loop, this one too, with the transfer under way.
        if (!reply->isFinished())
            end(End::Stopped);
        // a stop asked for while the last bytes came in still counts
        if (why == End::Running && request.progress.stopped && request.progress.stopped())
            why = End::Stopped;
        idle.stop();
        watch.stop();
        reply->disconnect();

        if (storeError) {
            try {
                std::rethrow_exception(storeError);
            } catch (const std::exception &e) {
                throw EHttp(EHttp::Body, QString::fromUtf8(e.what()));
            }
        }
        switch (why) {
        case End::Running:
            break;
        case End::Idle:
            throw EHttp(EHttp::Timeout, QCoreApplication::translate("Http", "Сервер не прислал данных за %1 с, загрузка прервана: %2")
                                            .arg(QString::number(HttpIdleTimeout() / 1000.0, 'g', 3), url));
        case End::Deadline:
            throw EHttp(EHttp::Timeout, QCoreApplication::translate("Http", "Загрузка не закончилась за %1 с и прервана: %2")
                                            .arg(QString::number(request.limit.deadlineMs / 1000.0, 'g', 4), url));
        case End::Stopped:
            throw EHttp(EHttp::Stopped, QCoreApplication::translate("Http", "Загрузка остановлена: %1").arg(url));
        case End::TooLarge:
            throw EHttp(EHttp::TooLarge, QCoreApplication::translate("Http", "Ответ сервера больше допустимых %1 байт, загрузка прервана: %2")
                                             .arg(QString::number(request.limit.maxBytes), url));
        }
        const int st = status();
        if (passing()) {
            if (hop >= MaxRedirects)
                throw EHttp(EHttp::Connect, QCoreApplication::translate("Http", "Слишком много перенаправлений: %1").arg(url));
            const QUrl next = u.resolved(QUrl(QString::fromUtf8(reply->rawHeader("Location")).trimmed(), QUrl::TolerantMode));
            const QString scheme = next.scheme().toLower();
            if (!next.isValid() || next.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
                || (scheme == QLatin1String("http") && u.scheme().toLower() == QLatin1String("https")))
                throw EHttp(EHttp::Connect, QCoreApplication::translate("Http", "Неверное перенаправление на %1: %2")
                                                .arg(QString::fromUtf8(reply->rawHeader("Location")), url));
            // As browsers do: the form goes only to the first address.
            if (st == 303 || ((st == 301 || st == 302) && post))
                post = false;
            u = next;
            continue;
        }
        if (st >= 400)
            throw EHttp(EHttp::Status, QStringLiteral("HTTP %1 %2").arg(st).arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()), st);
        if (reply->error() != QNetworkReply::NoError)
            throw EHttp(done == 0 ? EHttp::Connect : EHttp::Body, reply->errorString() + QStringLiteral(": ") + url);
        // A server that closes the connection inside the body can end the reply without an error;
        // the declared length tells (only when nothing was decoded on the way).
        bool known = false;
        const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
        if (known && st >= 200 && st < 300 && reply->rawHeader("Content-Encoding").isEmpty() && done != declared)
            throw EHttp(EHttp::Body, QCoreApplication::translate("Http", "Передача оборвалась: получено %1 из %2 байт: %3").arg(QString::number(done), QString::number(declared), url));
        HttpAnswer answer;
        answer.status = st;
        answer.contentType = reply->rawHeader("Content-Type");
        answer.url = u.toString();
        return answer;
    }
}

bool GetFile(const QString &url, const QString &fileName)
{
    try {
        QFile f(fileName);
        OpenTarget(f);
        HttpRequest r;
        r.transport = HttpTransport::System;
        r.limit = FetchLimits::Picture;
        try {
            HttpFetch(url, r, WriteTo(f));
        } catch (const EHttp &e) {
            f.resize(0); // half a file is no file
            // A URL that cannot be opened just gives an empty file, and a stop is the user's
            // own; a transfer that broke off, stalled or grew too large is worth telling.
            if (e.kind == EHttp::Timeout || e.kind == EHttp::Body || e.kind == EHttp::TooLarge)
                throw;
        }
        f.close();
        return QFileInfo(fileName).size() > 0;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("GetFile: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool GetFileMem(const QString &url, const QString &fileName, const FetchLimit &limit)
{
    try {
        QByteArray body;
        HttpRequest r;
        r.limit = limit;
        HttpFetch(url, r, [&body](const QByteArray &piece) { body += piece; });
        if (body.isEmpty())
            return false;
        // Written whole or not at all: a failed write leaves the old file as it was.
        if (!WriteAtomically(fileName, body))
            return false;
        return QFileInfo::exists(fileName);
    } catch (...) {
        return false;
    }
}

bool GetHTTPFilePBar(const QString &url, const QString &fileName)
{
    HttpRequest r;
    r.limit = FetchLimits::Archive;
    {
        QMutexLocker lock(&pbarMutex);
        r.progress = pbarProgress;
    }
    QFile f(fileName);
    OpenTarget(f);
    try {
        HttpFetch(url, r, WriteTo(f));
    } catch (const EHttp &e) {
        f.close();
        f.remove();
        if (e.kind == EHttp::Stopped)
            return false; // the user stopped it: nothing to report
        if (e.kind != EHttp::Status)
            throw;
        EnableUI(true);
        // What failed and what to do first; the server's own words after it, in brackets.
        LogError(QStringLiteral("GetHTTPFilePBar: ") + QCoreApplication::translate("Http", "Сервер не отдал файл %1\r\nПроверьте адрес сервера в настройках (раздел hosts) "
                                                                                  "или повторите попытку позже. (%2)")
                     .arg(url, QString::fromUtf8(e.what())));
        return false;
    }
    f.close();
    if (QFileInfo(fileName).size() > 0)
        return true;
    f.remove();
    return false;
}

bool GetInetFile(const QString &url, const QString &fileName, const std::function<void(const QString &)> &logLine,
                 const std::function<bool()> &stopped)
{
    bool ok = true, opened = false;
    {
        QFile f(fileName);
        try {
            OpenTarget(f);
            opened = true;
            HttpRequest r;
            r.transport = HttpTransport::System;
            r.limit = FetchLimits::Picture;
            r.progress.stopped = stopped;
            HttpFetch(url, r, WriteTo(f));
        } catch (const EHttp &e) {
            ok = false;
            if (logLine && e.kind != EHttp::Stopped) // a stop is the user's own doing
                logLine(QStringLiteral("GetInetFile ") + QString::fromUtf8(e.what()));
        } catch (const std::exception &e) {
            ok = false;
            if (logLine)
                logLine(QStringLiteral("GetInetFile ") + QString::fromUtf8(e.what()));
        }
    }
    // Small replies are error pages and placeholders, not pictures; so is whatever a failed
    // transfer left.
    const QFileInfo fi(fileName);
    if (opened && fi.exists() && (!ok || fi.size() < MinInetFileSize))
        QFile::remove(fileName);
    return ok;
}
