#include "LocalHttpServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>
#include <stdexcept>

// Case-insensitive and first match wins; a present header with a null value comes back as an empty
// non-null array, so callers can tell it from an absent header, which gives a null one.
QByteArray RecordedRequest::header(const QByteArray &name) const
{
    for (const auto &h : headers)
        if (h.first.compare(name, Qt::CaseInsensitive) == 0)
            return h.second.isNull() ? QByteArray("") : h.second;
    return QByteArray();
}

// Lives on the server thread; owns the listening socket and the connections.
class LocalHttpServerWorker : public QObject {
public:
    explicit LocalHttpServerWorker(LocalHttpServer *owner) : owner_(owner) {}

    // Port 0 lets the system pick; 0 is returned on failure, which the constructor turns into an
    // exception.
    quint16 listen()
    {
        server_ = new QTcpServer(this);
        if (!server_->listen(QHostAddress::LocalHost, 0))
            return 0;
        // One signal can stand for several pending connections, so all are drained.
        connect(server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *s = server_->nextPendingConnection())
                accept(s);
        });
        return server_->serverPort();
    }

private:
    // Per-connection state, held by shared_ptr in each lambda so it lives as long as any of them.
    struct Conn {
        // Raw bytes received so far; anything arriving after the answer is still appended but
        // ignored.
        QByteArray in;
        bool answered = false;
        bool started = false; // the answer's head is out
        QByteArray body;     // one repetition
        qint64 toSend = 0;   // body bytes still to send
        // Body bytes written so far; sent modulo the body size is the position within the current
        // repetition.
        qint64 sent = 0;
        bool cut = false;
        int trickleMs = 0;
        bool trickleWaiting = false; // the next byte is due by a timer
    };

    void accept(QTcpSocket *s)
    {
        auto conn = std::make_shared<Conn>();
        // The socket is the connection context, so these lambdas are dropped when deleteLater
        // removes it.
        connect(s, &QTcpSocket::readyRead, s, [this, s, conn] {
            conn->in += s->readAll();
            if (!conn->answered)
                tryRequest(s, conn);
        });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
        // Each write completion refills the queue, which drives the body out in pieces.
        connect(s, &QTcpSocket::bytesWritten, s, [this, s, conn] { pump(s, conn); });
    }

    void tryRequest(QTcpSocket *s, const std::shared_ptr<Conn> &conn)
    {
        // Nothing is parsed until the blank line ending the head; lines are split on '\n' and
        // trimmed, which also drops the '\r'.
        const qsizetype end = conn->in.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        RecordedRequest r;
        const QList<QByteArray> lines = conn->in.left(end).split('\n');
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        r.method = first.value(0);
        r.path = first.value(1);
        qint64 length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed(), value = line.mid(colon + 1).trimmed();
            r.headers.append({name, value});
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
                length = value.toLongLong();
        }
        // The whole body must be in; e.g. a head ending at 30 with Content-Length 5 needs 39
        // bytes.
        if (conn->in.size() < end + 4 + length)
            return; // the rest of the form body is still coming
        r.body = conn->in.mid(end + 4, length);
        conn->answered = true;
        const HttpRoute route = owner_->routeFor(r.path, r.body);
        // Recorded before any answer is scheduled, so WaitForRequests sees requests that
        // neverAnswer leaves hanging.
        owner_->record(r);
        if (route.neverAnswer)
            return;
        // The client may disconnect during the delay and the socket be deleted; the guard skips
        // the answer then, and the worker context drops the timer if the worker goes first.
        QPointer<QTcpSocket> ps(s);
        QTimer::singleShot(route.delayMs, this, [this, ps, conn, route] {
            if (ps)
                answer(ps, conn, route);
        });
    }

    void answer(QTcpSocket *s, const std::shared_ptr<Conn> &conn, const HttpRoute &route)
    {
        // e.g. a 10-byte body repeated 3 times gives Content-Length 30; with cutAfter 12 only 12
        // bytes are sent before the close, so the client sees a short body.
        const qint64 total = route.body.size() * route.repeat;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(route.status) + " " + reason(route.status) + "\r\n";
        for (const auto &h : route.headers)
            head += h.first + ": " + h.second + "\r\n";
        if (!route.noLength)
            head += "Content-Length: " + QByteArray::number(total) + "\r\n";
        head += "Connection: close\r\n\r\n";
        s->write(head);
        conn->body = route.body;
        conn->cut = route.cutAfter >= 0 && route.cutAfter < total;
        conn->toSend = conn->cut ? route.cutAfter : total;
        conn->trickleMs = route.trickleMs;
        conn->started = true;
        pump(s, conn);
    }

    // Keeps about a megabyte queued, so a huge body never sits in memory whole.
    void pump(QTcpSocket *s, const std::shared_ptr<Conn> &conn)
    {
        // While a trickle timer is pending, write completions must not send extra bytes.
        if (!conn->started || conn->trickleWaiting)
            return;
        if (conn->trickleMs > 0 && conn->toSend > 0 && !conn->body.isEmpty()) {
            // One byte per trickleMs, taken from the repeating body at position sent modulo its
            // size.
            s->write(conn->body.constData() + conn->sent % conn->body.size(), 1);
            ++conn->sent;
            --conn->toSend;
            conn->trickleWaiting = true;
            QPointer<QTcpSocket> ps(s);
            QTimer::singleShot(conn->trickleMs, this, [this, ps, conn] {
                conn->trickleWaiting = false;
                if (ps)
                    pump(ps, conn);
            });
            return;
        }
        // Stops once 1 << 20 = 1,048,576 bytes are queued; the next bytesWritten resumes. With
        // body 10 and sent 25, at is 5 and n is at most 5.
        while (conn->toSend > 0 && !conn->body.isEmpty() && s->bytesToWrite() < (1 << 20)) {
            const qint64 at = conn->sent % conn->body.size();
            const qint64 n = std::min<qint64>(conn->body.size() - at, conn->toSend);
            s->write(conn->body.constData() + at, n);
            conn->sent += n;
            conn->toSend -= n;
        }
        // Closing after a cut body: the client sees the connection end inside the body.
        if (conn->toSend == 0 && s->state() == QAbstractSocket::ConnectedState)
            s->disconnectFromHost();
    }

    // Codes not listed get the generic phrase "Status".
    static QByteArray reason(int status)
    {
        switch (status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    LocalHttpServer *owner_;
    QTcpServer *server_ = nullptr;
};

// The worker is built here and moved to the server thread; the blocking call waits for listen
// there, so port_ is set before the constructor returns.
LocalHttpServer::LocalHttpServer() : thread_(std::make_unique<QThread>())
{
    worker_ = new LocalHttpServerWorker(this);
    worker_->moveToThread(thread_.get());
    thread_->start();
    QMetaObject::invokeMethod(worker_, [this] { port_ = worker_->listen(); }, Qt::BlockingQueuedConnection);
    if (port_ == 0)
        throw std::runtime_error("LocalHttpServer: cannot listen on 127.0.0.1");
}

LocalHttpServer::~LocalHttpServer()
{
    // Deleted on its own thread, where its sockets, timers and the child QTcpServer live, and
    // waited for before the thread stops.
    QMetaObject::invokeMethod(worker_, [this] { delete worker_; }, Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// Replaces any route already set for the same path; locked because routeFor reads the map on the
// server thread.
void LocalHttpServer::Route(const QByteArray &path, const HttpRoute &route)
{
    QMutexLocker lock(&mutex_);
    routes_[path] = route;
}

// Keyed by the path together with the exact body bytes.
void LocalHttpServer::RouteForm(const QByteArray &path, const QByteArray &form, const HttpRoute &route)
{
    QMutexLocker lock(&mutex_);
    formRoutes_[{path, form}] = route;
}

HttpRoute LocalHttpServer::routeFor(const QByteArray &path, const QByteArray &form) const
{
    {
        QMutexLocker lock(&mutex_);
        const auto it = formRoutes_.find({path, form});
        if (it != formRoutes_.end())
            return it->second;
    }
    // The lock is released first: routeFor(path) takes the same non-recursive mutex, and taking it
    // twice would deadlock.
    return routeFor(path);
}

QString LocalHttpServer::Url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port_).arg(path);
}

HttpRoute LocalHttpServer::routeFor(const QByteArray &path) const
{
    QMutexLocker lock(&mutex_);
    auto it = routes_.find(path);
    if (it == routes_.end())
        it = routes_.find(path.left(path.indexOf('?')));
    if (it != routes_.end())
        return it->second;
    // As a web server reads it: an escaped character is the character.
    const QByteArray decoded = QByteArray::fromPercentEncoding(path);
    for (const auto &[key, route] : routes_)
        if (QByteArray::fromPercentEncoding(key) == decoded)
            return route;
    HttpRoute missing;
    missing.status = 404;
    missing.body = "not found";
    return missing;
}

void LocalHttpServer::record(const RecordedRequest &r)
{
    QMutexLocker lock(&mutex_);
    requests_.append(r);
    // Wakes every WaitForRequests caller so each can recheck the count.
    recorded_.wakeAll();
}

QList<RecordedRequest> LocalHttpServer::Requests() const
{
    QMutexLocker lock(&mutex_);
    return requests_;
}

bool LocalHttpServer::WaitForRequests(int n, int timeoutMs) const
{
    // The deadline is fixed once, so wakeups that find too few requests do not extend the total
    // wait.
    QDeadlineTimer deadline(timeoutMs);
    QMutexLocker lock(&mutex_);
    while (requests_.size() < n)
        if (!recorded_.wait(&mutex_, deadline))
            return requests_.size() >= n;
    return true;
}

quint16 LocalHttpServer::ClosedPort()
{
    // Binding port 0 and closing at once yields a port that nothing was listening on a moment ago.
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        throw std::runtime_error("ClosedPort: cannot bind 127.0.0.1");
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}
