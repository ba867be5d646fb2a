#pragma once

#include "network_error.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace http {

using Headers = QList<std::pair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method = "GET";
    QUrl url;
    Headers headers;                // sent in this order, names spelled as given
    std::optional<QByteArray> body; // none: a GET without a body; other methods send at least an empty one
    bool decompress = true;         // ask for compressed answers and unpack them
};

struct Response {
    int status = 0;
    QUrl url;        // the address that gave this answer
    Headers headers; // names in lower case, values trimmed, in the order received
    QByteArray body; // empty when the body went to a stream
    // Set when the exchange broke off after the status and headers had arrived (cut short, not
    // unpackable); the status and headers above are still the server's.
    std::optional<NetworkError> failure;
    // A stream handler asked to stop; the rest of the body was not read.
    bool stopped = false;

    QByteArray header(QByteArrayView name) const; // the first value; empty when absent
    QList<QByteArray> headerValues(QByteArrayView name) const;
};

// Where a streamed body goes. Either handler returns false to stop the transfer at once.
struct Stream {
    std::function<bool(const Response &head)> onHead; // status and headers, before any body byte
    std::function<bool(QByteArrayView chunk)> onData;
};

struct Limits {
    std::chrono::milliseconds connectTimeout{15000};
    // No byte sent or received for this long ends the exchange: a server that accepts and never
    // answers must not keep a spinner, or a save, waiting for ever.
    std::chrono::milliseconds noProgressTimeout{30000};
    int maxHeaderFields = 100;
    qsizetype maxHeaderLineBytes = 64 * 1024;
    // A body kept in memory, after unpacking; a bigger one is refused rather than filling the
    // memory. A body given to a Stream is not counted: its handler bounds it (an update download
    // by the size its manifest signs).
    qint64 maxBodyBytes = qint64(1) << 30;
    int maxRedirects = 50;
};

// An HTTP/1.1 client on the Qt event loop, built on libcurl's multi-socket interface.
//
// It never sends a request twice on its own: a request with a body always goes out on a new
// connection, and its body can be read only once, so a connection that dies under it fails the
// call instead of being retried. Only a GET may be sent again, on a fresh connection, when the
// kept-alive connection it was given turns out to have been closed before any answer byte.
//
// Cookies are never stored or sent by the client itself; redirects are followed by send() alone,
// by the rules written there. Failures before an answer arrived raise NetworkError.
class Client : public QObject {
    Q_OBJECT

public:
    explicit Client(QObject *parent = nullptr);
    ~Client() override;

    const Limits &limits() const { return m_limits; }
    void setLimits(const Limits &limits) { m_limits = limits; }

    // Sends the request and follows redirects: 303, and 301 or 302 after a POST, continue as a
    // GET without the body; the cookie header is dropped for good once a hop leaves the origin
    // of the first address; a body never goes to another origin (the call fails instead); no
    // step down from HTTPS to HTTP. With a stream, only the final answer's body reaches it.
    QCoro::Task<Response> send(Request request, std::shared_ptr<Stream> stream = {});

    // One exchange, redirects left to the caller.
    QCoro::Task<Response> exchange(Request request, std::shared_ptr<Stream> stream = {},
                                   bool redirectsFollowed = false);

    struct Transfer;

private:
    friend struct Transfer;
    void watchSocket(qintptr socket, int what);
    void startTimer(long timeoutMs);
    void act(qintptr socket, int flags);
    void collectFinished();
    void finish(Transfer *transfer, int result);
    void abort(Transfer *transfer, NetworkError error);

    struct SocketWatch;
    void *m_multi = nullptr;
    QTimer m_timer;
    QHash<qintptr, SocketWatch *> m_sockets;
    QList<Transfer *> m_transfers;
    Limits m_limits;
};

} // namespace http
