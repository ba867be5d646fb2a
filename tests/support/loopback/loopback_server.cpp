/*
 * Runs a small HTTP server on a loopback port in a thread of its own, so that a test can script
 * the answers and look at the requests that came in. On that thread Worker collects bytes per
 * socket, takeRequest() cuts complete requests off the front, State::answer() records each one and
 * picks its response, and send() writes it. Server is the caller's side: it changes State under
 * its mutex and reaches Worker through blocking queued calls. A held response parks its connection
 * until release() sends it, and holdAgain() lets later ones be held again.
 */
#include "loopback_server.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <QWaitCondition>

#include <optional>

#include <zlib.h>

namespace loopback {

QByteArray gzip(QByteArrayView bytes)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer in place of its own
    // format.
    if (deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 16 + MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        qFatal("deflateInit2 failed");
    // The bound depends on the settings of the initialised stream, so it is asked for after
    // deflateInit2. With that much room a single Z_FINISH call completes the output.
    QByteArray out(qsizetype(deflateBound(&stream, uLong(bytes.size()))), Qt::Uninitialized);
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.data()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef *>(out.data());
    stream.avail_out = uInt(out.size());
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END)
        qFatal("deflate failed");
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

namespace {

bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 303:
        return "See Other";
    case 307:
        return "Temporary Redirect";
    case 308:
        return "Permanent Redirect";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

// HTTP gives 1xx, 204 and 304 responses no body. For them both the body and the computed
// content-length are left out, even if the response carries bytes.
bool bodyAllowed(int status)
{
    return status >= 200 && status != 204 && status != 304;
}

QByteArray serializeResponse(const Response &response)
{
    // Raw bytes replace the whole response; status, headers and body are then ignored.
    if (!response.raw.isEmpty())
        return response.raw;
    QByteArray out = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' +
                     (response.reason.isEmpty() ? reasonPhrase(response.status) : response.reason) + "\r\n";
    bool hasLength = false;
    for (const auto &[name, value] : response.headers) {
        hasLength = hasLength || sameName(name, "content-length");
        out += name + ": " + value + "\r\n";
    }
    // A content-length set by the test is kept as given, even when it differs from the size of the
    // body.
    if (!hasLength && bodyAllowed(response.status))
        out += "content-length: " + QByteArray::number(response.body.size()) + "\r\n";
    out += "\r\n";
    if (bodyAllowed(response.status))
        out += response.body;
    return out;
}

// Parses one complete request from the front of `buffer`, removing it; nothing when more bytes
// are needed. A malformed request yields a request with an empty method.
std::optional<Request> takeRequest(QByteArray &buffer)
{
    // While a request is incomplete the buffer is left untouched, and the next call parses it
    // again from the start.
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    Request request;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    if (requestLine.size() == 3) {
        request.method = requestLine[0];
        request.target = requestLine[1];
    }
    for (qsizetype i = 1; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (line.endsWith('\r'))
            line.chop(1);
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        request.headers.append({line.left(colon), line.mid(colon + 1).trimmed()});
    }
    qsizetype bodyStart = headEnd + 4;
    // Chunked encoding is looked at first, so a content-length beside it is ignored.
    if (request.header("transfer-encoding").toLower().contains("chunked")) {
        QByteArray body;
        qsizetype at = bodyStart;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", at);
            if (lineEnd < 0)
                return std::nullopt;
            bool ok = false;
            // Sizes are hexadecimal and may be followed by an extension: "1a;x=y" gives 26.
            const qsizetype size =
                buffer.mid(at, lineEnd - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
            if (!ok)
                return Request{};
            if (size == 0) {
                // The search begins at the size line's own line break, which is the first half of
                // the blank line when there are no trailers. In "0\r\n\r\n" it matches at offset
                // 1.
                const qsizetype end = buffer.indexOf("\r\n\r\n", lineEnd);
                if (end < 0)
                    return std::nullopt;
                buffer.remove(0, end + 4);
                request.body = body;
                return request;
            }
            // The last 2 is the line break after the data. For "5\r\nhello\r\n" lineEnd is 1, so
            // 10 bytes are needed and the next chunk begins at offset 10.
            if (buffer.size() < lineEnd + 2 + size + 2)
                return std::nullopt;
            body += buffer.mid(lineEnd + 2, size);
            at = lineEnd + 2 + size + 2;
        }
    }
    // Without the header the text is empty and converts to 0, so the request ends with its head.
    const qsizetype length = request.header("content-length").toLongLong();
    if (buffer.size() < bodyStart + length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    buffer.remove(0, bodyStart + length);
    return request;
}

} // namespace

QByteArray Request::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QList<QByteArray> Request::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names.append(header.first);
    return names;
}

bool Request::hasHeader(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            return true;
    }
    return false;
}

// Gives the first value when a name is repeated, and an empty one when it is absent; hasHeader()
// tells absent from empty.
QByteArray Request::header(QByteArrayView name) const
{
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            return header.second;
    }
    return {};
}

QList<QByteArray> Request::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            values.append(header.second);
    }
    return values;
}

Response Response::json(int status, QByteArray body)
{
    return text(status, "application/json", std::move(body));
}

Response Response::text(int status, QByteArray contentType, QByteArray body)
{
    Response response;
    response.status = status;
    response.headers.append({"content-type", std::move(contentType)});
    response.body = std::move(body);
    return response;
}

Response &Response::header(QByteArray name, QByteArray value)
{
    headers.append({std::move(name), std::move(value)});
    return *this;
}

Response &Response::hold()
{
    held = true;
    return *this;
}

// Shared by the calling thread and the server's thread, with the mutex guarding every field.
struct Server::State {
    mutable QMutex mutex;
    mutable QWaitCondition arrived;
    QHash<QByteArray, Responder> routes; // "METHOD path"
    QList<Response> queue;
    Responder fallback;
    QList<Request> requests;
    bool releasing = false;
    int connections = 0;

    Response answer(const Request &request)
    {
        QMutexLocker lock(&mutex);
        // The request is recorded before its response is chosen, so waitForRequests() can return
        // while the answer is still on its way.
        requests.append(request);
        arrived.wakeAll();
        // Queued responses go before the routes, and each is used once.
        if (!queue.isEmpty())
            return queue.takeFirst();
        Responder responder = routes.value(request.method + ' ' + request.path());
        if (!responder)
            responder = fallback;
        // The responder runs unlocked, so it can call Server methods that take this same mutex. It
        // must not call release() or closeConnections(), which wait for the thread it is running
        // on.
        lock.unlock();
        if (responder)
            return responder(request);
        return Response::json(404, R"({"message":"no route"})");
    }
};

// Lives on the server's thread and owns every socket.
class Server::Worker : public QObject {
public:
    explicit Worker(std::shared_ptr<State> state)
        : m_state(std::move(state))
    {}

    quint16 listen()
    {
        // Created here and not in the constructor, because listen() runs on the server's thread
        // and the constructor on the caller's.
        m_server = new QTcpServer(this);
        // Port 0 lets the system choose a free port, so servers can run side by side. The return
        // value 0 can then stand for failure.
        if (!m_server->listen(QHostAddress::LocalHost, 0))
            return 0;
        QObject::connect(m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = m_server->nextPendingConnection())
                accept(socket);
        });
        return m_server->serverPort();
    }

    void stop()
    {
        for (const auto &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->abort();
        }
        delete m_server;
        m_server = nullptr;
    }

    void flushHeld()
    {
        // The list is emptied first, because serve() below can add newly held responses to it
        // while the loop runs.
        const auto held = std::exchange(m_held, {});
        for (const auto &[socket, response] : held) {
            // The pointer is null when the client's socket has been deleted in the meantime.
            if (!socket)
                continue;
            m_parked.remove(socket);
            send(socket, response);
            // Requests that arrived while the connection was parked are still in its buffer, and
            // no further readyRead need come for them.
            serve(socket);
        }
    }

    void closeAll()
    {
        for (const auto &socket : std::as_const(m_sockets)) {
            if (socket)
                socket->disconnectFromHost();
        }
    }

private:
    void accept(QTcpSocket *socket)
    {
        {
            QMutexLocker lock(&m_state->mutex);
            ++m_state->connections;
        }
        m_sockets.append(socket);
        QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            m_buffers[socket] += socket->readAll();
            serve(socket);
        });
        QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            m_parked.remove(socket);
            socket->deleteLater();
        });
    }

    void serve(QTcpSocket *socket)
    {
        // The loop answers several requests that arrived together. It stops once the socket is
        // parked, so later answers cannot overtake a held one.
        while (!m_parked.contains(socket) && socket->state() == QAbstractSocket::ConnectedState) {
            std::optional<Request> request = takeRequest(m_buffers[socket]);
            if (!request)
                return;
            if (request->method.isEmpty()) {
                socket->write(serializeResponse(Response::json(400, R"({"message":"bad request"})")));
                socket->disconnectFromHost();
                return;
            }
            const bool clientCloses = request->header("connection").toLower() == "close";
            const Response response = m_state->answer(*request);
            bool releasing = false;
            {
                QMutexLocker lock(&m_state->mutex);
                releasing = m_state->releasing;
            }
            if (response.held && !releasing) {
                m_parked.insert(socket);
                m_held.append({socket, response});
                return;
            }
            send(socket, response);
            if (clientCloses)
                socket->disconnectFromHost();
        }
    }

    void send(QTcpSocket *socket, const Response &response)
    {
        if (response.dropConnection) {
            socket->disconnectFromHost();
            return;
        }
        socket->write(serializeResponse(response));
        bool closes = false;
        for (const auto &[name, value] : response.headers)
            closes = closes || (sameName(name, "connection") && value.toLower() == "close");
        if (closes)
            socket->disconnectFromHost();
    }

    std::shared_ptr<State> m_state;
    QTcpServer *m_server = nullptr;
    // Guarded pointers, since entries stay in the list after their socket has deleted itself.
    QList<QPointer<QTcpSocket>> m_sockets;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QSet<QTcpSocket *> m_parked;
    QList<std::pair<QPointer<QTcpSocket>, Response>> m_held;
};

Server::Server()
    : m_state(std::make_shared<State>())
    , m_thread(std::make_unique<QThread>())
{
    m_thread->setObjectName(QStringLiteral("loopback-server"));
    m_worker = new Worker(m_state);
    m_worker->moveToThread(m_thread.get());
    m_thread->start();
    // Blocks until the worker has tried to listen, so m_port is final when the constructor goes
    // on.
    QMetaObject::invokeMethod(
        m_worker, [this] { return m_worker->listen(); }, Qt::BlockingQueuedConnection, &m_port);
    if (m_port == 0)
        qFatal("loopback server: cannot listen on 127.0.0.1");
}

Server::~Server()
{
    // Sockets have to be closed on the thread they live on, so this comes before the event loop is
    // told to quit. The worker is deleted after the thread has ended.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

quint16 Server::port() const
{
    return m_port;
}

QString Server::baseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

QUrl Server::url(const QString &target) const
{
    return QUrl(baseUrl() + target);
}

void Server::on(const QByteArray &method, const QByteArray &path, Response response)
{
    // The same response is returned for every match, unlike a queued one.
    on(method, path, [response](const Request &) { return response; });
}

void Server::on(const QByteArray &method, const QByteArray &path, Responder responder)
{
    QMutexLocker lock(&m_state->mutex);
    // Setting a method and path again replaces the earlier responder.
    m_state->routes.insert(method + ' ' + path, std::move(responder));
}

void Server::enqueue(Response response)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->queue.append(std::move(response));
}

void Server::otherwise(Responder responder)
{
    QMutexLocker lock(&m_state->mutex);
    m_state->fallback = std::move(responder);
}

QList<Request> Server::requests() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests;
}

qsizetype Server::requestCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests.size();
}

Request Server::lastRequest() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->requests.isEmpty() ? Request{} : m_state->requests.last();
}

void Server::clearRequests()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->requests.clear();
}

void Server::release()
{
    {
        // The flag is set before the flush, or a response arriving between the two would be parked
        // and left behind. The lock ends before the blocking call, because the worker takes the
        // same mutex while flushing.
        QMutexLocker lock(&m_state->mutex);
        m_state->releasing = true;
    }
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->flushHeld(); }, Qt::BlockingQueuedConnection);
}

void Server::holdAgain()
{
    QMutexLocker lock(&m_state->mutex);
    m_state->releasing = false;
}

// Counts the requests recorded since the last clearRequests(), not those that arrive after the
// call.
bool Server::waitForRequests(qsizetype count, int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    for (;;) {
        {
            QMutexLocker lock(&m_state->mutex);
            if (m_state->requests.size() >= count)
                return true;
            if (deadline.hasExpired())
                return false;
            // Waiting gives up the mutex for up to 5 ms, so the server can record. Events are then
            // processed without the lock, because a client on the calling thread needs them to
            // send its requests.
            m_state->arrived.wait(&m_state->mutex, 5);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
}

int Server::connectionCount() const
{
    QMutexLocker lock(&m_state->mutex);
    return m_state->connections;
}

void Server::closeConnections()
{
    // Closes the connections but not the listening socket, so clients can connect again.
    QMetaObject::invokeMethod(
        m_worker, [this] { m_worker->closeAll(); }, Qt::BlockingQueuedConnection);
}

} // namespace loopback
