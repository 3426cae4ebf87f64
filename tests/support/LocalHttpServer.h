#pragma once
// A small HTTP/1.1 server on 127.0.0.1 for network tests. It answers from a table of paths,
// can hold an answer back, cut a body off, trickle it, or accept and never answer, and records every
// request it received. It runs on its own thread, so a test may block its own thread in a
// fetch (or wait on Requests) while the server answers. Every connection is closed after
// one answer.
#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QWaitCondition>
#include <map>
#include <memory>

class QThread;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpRoute {
    int status = 200;
    HttpHeaders headers;        // sent as given, after the status line; Content-Length is added
    QByteArray body;
    qint64 repeat = 1;          // body sent this many times: big bodies without holding them whole
    int delayMs = 0;            // wait before answering
    qint64 cutAfter = -1;       // close after this many body bytes (Content-Length announces all)
    bool neverAnswer = false;   // read the request, keep the connection open, send nothing
    int trickleMs = 0;          // send the body one byte at a time, this many ms apart
    bool noLength = false;      // no Content-Length: the body ends when the connection closes
};

struct RecordedRequest {
    QByteArray method;
    QByteArray path;            // as in the request line, query included
    HttpHeaders headers;
    QByteArray body;            // the form body of a POST
    // The value of the first header of that name (case-insensitive); null when absent.
    QByteArray header(const QByteArray &name) const;
    bool hasHeader(const QByteArray &name) const { return !header(name).isNull(); }
};

class LocalHttpServer {
public:
    LocalHttpServer();
    ~LocalHttpServer();
    LocalHttpServer(const LocalHttpServer &) = delete;
    LocalHttpServer &operator=(const LocalHttpServer &) = delete;

    // Paths match the request line's path with its query; failing that, without the query;
    // failing that, with percent-escapes decoded on both sides. Unknown paths get 404 with a
    // short body.
    void Route(const QByteArray &path, const HttpRoute &route);
    // Answers a request of path (query included) whose form body is exactly form; a request
    // with another body falls back to Route's answers.
    void RouteForm(const QByteArray &path, const QByteArray &form, const HttpRoute &route);
    quint16 Port() const { return port_; }
    QString Url(const QString &path) const;

    QList<RecordedRequest> Requests() const;
    // Waits until at least n requests were recorded; false when timeoutMs passed first.
    bool WaitForRequests(int n, int timeoutMs = 30000) const;

    // A port on 127.0.0.1 that nothing listens on (bound, then released).
    static quint16 ClosedPort();

private:
    friend class LocalHttpServerWorker;
    HttpRoute routeFor(const QByteArray &path) const;
    HttpRoute routeFor(const QByteArray &path, const QByteArray &form) const;
    void record(const RecordedRequest &r);

    mutable QMutex mutex_;
    mutable QWaitCondition recorded_;
    std::map<QByteArray, HttpRoute> routes_;
    std::map<std::pair<QByteArray, QByteArray>, HttpRoute> formRoutes_;
    QList<RecordedRequest> requests_;
    quint16 port_ = 0;
    std::unique_ptr<QThread> thread_;
    class LocalHttpServerWorker *worker_ = nullptr;
};
