#include "update/Http.h"

#include "shell/IniFile.h"
#include "shell/Reporting.h"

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
        throw EVantorel(QStringLiteral("Не удалось создать файл ") + Native(f.fileName()) + QStringLiteral(": ") + f.errorString());
}

std::function<void(const QByteArray &)> WriteTo(QFile &f)
{
    return [&f](const QByteArray &piece) {
        if (f.write(piece) != piece.size() || !f.flush())
            throw EVantorel(QStringLiteral("Ошибка записи в файл ") + Native(f.fileName()) + QStringLiteral(": ") + f.errorString());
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

void HttpFetch(const QString &url, const HttpRequest &request, const std::function<void(const QByteArray &)> &sink)
{
    // The loop below lets the window run; a click there must not start a second transfer on
    // this thread inside the first one.
    if (transferRunning)
        throw EHttp(EHttp::Connect, QStringLiteral("Загрузка уже идёт, новая не начата: ") + url);
    transferRunning = true;
    struct Reset { ~Reset() { transferRunning = false; } } reset;

    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        throw EHttp(EHttp::Connect, QStringLiteral("Неверный адрес: ") + url);

    static std::once_flag proxyOnce;
    std::call_once(proxyOnce, [] { QNetworkProxyFactory::setUseSystemConfiguration(true); });

    QNetworkAccessManager nam;
    QNetworkRequest req(u);
    req.setHeader(QNetworkRequest::UserAgentHeader, QByteArray(UserAgent()));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                     request.followRedirects ? QNetworkRequest::NoLessSafeRedirectPolicy : QNetworkRequest::ManualRedirectPolicy);
    req.setAttribute(QNetworkRequest::CacheSaveControlAttribute, false);
    if (request.transport == HttpTransport::System) {
        req.setRawHeader("Accept-Language", "ru");
        req.setRawHeader("Cache-Control", "no-cache");
        req.setRawHeader("Pragma", "no-cache");
        req.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    }

    if (request.post)
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/x-www-form-urlencoded"));
    QNetworkReply *reply = request.post ? nam.post(req, request.form) : nam.get(req);
    reply->setReadBufferSize(1 << 20); // the socket waits while we store what came
    QEventLoop loop;
    QTimer idle;
    idle.setSingleShot(true);
    idle.setInterval(HttpIdleTimeout());
    bool timedOut = false, begun = false, stopped = false;
    qint64 done = 0;
    std::exception_ptr storeError;

    auto status = [reply] { return reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); };
    QObject::connect(&idle, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, &idle, [&idle] { idle.start(); });
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &idle, [&idle] { idle.start(); });
    QObject::connect(reply, &QNetworkReply::readyRead, &loop, [&] {
        if (stopped)
            return;
        if (request.progress.stopped && request.progress.stopped()) {
            stopped = true;
            reply->abort();
            return;
        }
        idle.start();
        const QByteArray piece = reply->readAll();
        if (storeError || status() >= 400 || piece.isEmpty())
            return; // an error page is not the file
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
    QTimer stopPoll;
    if (request.progress.stopped) {
        stopPoll.setInterval(100);
        QObject::connect(&stopPoll, &QTimer::timeout, reply, [&] {
            if (!stopped && request.progress.stopped()) {
                stopped = true;
                reply->abort();
            }
        });
        stopPoll.start();
    }
    idle.start();
    if (!reply->isFinished())
        loop.exec();
    idle.stop();
    stopPoll.stop();
    std::unique_ptr<QNetworkReply> owner(reply);
    reply->disconnect();

    if (storeError) {
        try {
            std::rethrow_exception(storeError);
        } catch (const std::exception &e) {
            throw EHttp(EHttp::Body, QString::fromUtf8(e.what()));
        }
    }
    if (stopped)
        throw EHttp(EHttp::Stopped, QStringLiteral("Загрузка остановлена: ") + url);
    if (timedOut)
        throw EHttp(EHttp::Timeout, QStringLiteral("Сервер не прислал данных за %1 с, загрузка прервана: ")
                                        .arg(HttpIdleTimeout() / 1000.0, 0, 'g', 3) + url);
    const int st = status();
    if (st >= 400)
        throw EHttp(EHttp::Status, QStringLiteral("HTTP %1 %2").arg(st).arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString()), st);
    if (reply->error() != QNetworkReply::NoError)
        throw EHttp(done == 0 ? EHttp::Connect : EHttp::Body, reply->errorString() + QStringLiteral(": ") + url);
    // A server that closes the connection inside the body can end the reply without an error;
    // the declared length tells (only when nothing was decoded on the way).
    bool known = false;
    const qint64 declared = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
    if (known && st >= 200 && st < 300 && reply->rawHeader("Content-Encoding").isEmpty() && done != declared)
        throw EHttp(EHttp::Body, QStringLiteral("Передача оборвалась: получено %1 из %2 байт: ").arg(done).arg(declared) + url);
}

bool GetFile(const QString &url, const QString &fileName)
{
    try {
        QFile f(fileName);
        OpenTarget(f);
        HttpRequest r;
        r.transport = HttpTransport::System;
        try {
            HttpFetch(url, r, WriteTo(f));
        } catch (const EHttp &e) {
            f.resize(0); // half a file is no file
            // A URL that cannot be opened just gives an empty file; a transfer that broke off
            // or stalled is worth telling.
            if (e.kind == EHttp::Timeout || e.kind == EHttp::Body)
                throw;
        }
        f.close();
        return QFileInfo(fileName).size() > 0;
    } catch (const std::exception &e) {
        LogError(QStringLiteral("GetFile: ") + QString::fromUtf8(e.what()));
        return false;
    }
}

bool GetFileMem(const QString &url, const QString &fileName)
{
    try {
        QByteArray body;
        HttpFetch(url, HttpRequest{}, [&body](const QByteArray &piece) { body += piece; });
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
        if (e.kind != EHttp::Status)
            throw;
        EnableUI(true);
        // What failed and what to do first; the server's own words after it, in brackets.
        LogError(QStringLiteral("GetHTTPFilePBar: Сервер не отдал файл %1\r\nПроверьте адрес сервера в настройках (раздел hosts) "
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

bool GetInetFile(const QString &url, const QString &fileName, const std::function<void(const QString &)> &logLine)
{
    bool ok = true, opened = false;
    {
        QFile f(fileName);
        try {
            OpenTarget(f);
            opened = true;
            HttpRequest r;
            r.transport = HttpTransport::System;
            HttpFetch(url, r, WriteTo(f));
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
