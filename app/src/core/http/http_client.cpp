/*
 * Runs HTTP exchanges through libcurl's multi interface, with Qt socket notifiers and a timer
 * feeding it events. exchange() sets up a Transfer and suspends; libcurl's callbacks fill in the
 * response, then finish() records the outcome and queues the coroutine's resumption. send()
 * repeats exchange() along a chain of redirects, adjusting the request before each hop. The client
 * holds bare pointers to transfers owned by suspended coroutines, so finish() must take a transfer
 * out of libcurl and the list before its coroutine goes on. This shared state has no locks and
 * relies on one event-loop thread.
 */
#include "http_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QSocketNotifier>

#include <curl/curl.h>

#include <cerrno>
#include <coroutine>
#include <cstring>
#include <exception>
#include <mutex>

namespace http {

namespace {

// Request headers keep the caller's spelling, so an exact comparison would miss "Cookie" when
// asked for "cookie".
bool sameName(QByteArrayView a, QByteArrayView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// 304 is left out on purpose of the list: it answers a conditional request and has to reach the
// caller as it is.
bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 305 || status == 307 || status == 308;
}

// A missing port counts as the scheme's default, so an https address with port 443 matches the
// same host without a port, while http on that host does not.
bool sameOrigin(const QUrl &a, const QUrl &b)
{
    const auto defaultPort = [](const QUrl &url) {
        return url.scheme() == u"https" ? 443 : 80;
    };
    return a.scheme() == b.scheme() && a.host() == b.host() &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

void removeHeader(Headers &headers, QByteArrayView name)
{
    headers.removeIf([name](const auto &header) { return sameName(header.first, name); });
}

bool hasHeader(const Headers &headers, QByteArrayView name)
{
    for (const auto &header : headers) {
        if (sameName(header.first, name))
            return true;
    }
    return false;
}

// The address as it goes on the wire: dot segments resolved and doubled slashes folded here,
// once, so that libcurl sends the path as it stands.
QByteArray wireAddress(QUrl url)
{
    // A request line needs a path, so an empty one becomes "/". Fragment and user info are cut off
    // and never reach the server.
    QUrl::FormattingOptions format = QUrl::RemoveFragment | QUrl::RemoveUserInfo;
    if (url.path().isEmpty())
        url.setPath(QStringLiteral("/"));
    else
        format |= QUrl::NormalizePathSegments;
    return url.toEncoded(format);
}

void initialiseCurl()
{
    // Several clients may be constructed, but the global setup has to run once, before any handle
    // is made.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

QString detailOf(CURLcode code, const char *buffer)
{
    // libcurl fills the buffer only for some failures; when it is empty, the generic text for the
    // code is used.
    return QString::fromUtf8(buffer && *buffer ? buffer : curl_easy_strerror(code));
}

NetworkError failureOf(CURLcode code, const char *buffer, long osErrno)
{
    const QString detail = detailOf(code, buffer);
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return {QNetworkReply::HostNotFoundError, detail};
    // One libcurl code covers several causes, so the system's errno separates a timeout and an
    // unreachable network from a refusal, which is also the answer for any other errno.
    case CURLE_COULDNT_CONNECT:
        if (osErrno == ETIMEDOUT)
            return {QNetworkReply::TimeoutError, detail};
        if (osErrno == ENETUNREACH || osErrno == EHOSTUNREACH)
            return {QNetworkReply::UnknownNetworkError, detail};
        return {QNetworkReply::ConnectionRefusedError, detail};
    case CURLE_OPERATION_TIMEDOUT:
        return {QNetworkReply::TimeoutError, detail};
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
    case CURLE_SEND_FAIL_REWIND: // the connection died under a body that is never sent twice
        return {QNetworkReply::RemoteHostClosedError, detail};
    case CURLE_BAD_CONTENT_ENCODING:
        return {QNetworkReply::UnknownContentError, detail};
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_OUT_OF_MEMORY: // libcurl's own refusal of an over-long header line
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM:
        return {QNetworkReply::ProtocolFailure, detail};
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
        return {QNetworkReply::SslHandshakeFailedError, detail};
    case CURLE_UNSUPPORTED_PROTOCOL:
    case CURLE_URL_MALFORMAT:
        return {QNetworkReply::ProtocolUnknownError, detail};
    case CURLE_ABORTED_BY_CALLBACK:
        return {QNetworkReply::OperationCanceledError, detail};
    default:
        return {QNetworkReply::UnknownNetworkError, detail};
    }
}

NetworkError canceled()
{
    return {QNetworkReply::OperationCanceledError, QStringLiteral("Operation canceled")};
}

// The next hop of a redirect, by the rules of Client::send; throws when it must not be taken.
void followRedirect(Request &request, const Response &response, const QUrl &origin, int &redirectsLeft)
{
    // The test uses the value before the decrement: with a limit of 50, the fiftieth redirect
    // still sees 1 and passes, and the next sees 0 and throws.
    if (redirectsLeft-- <= 0)
        throw NetworkError(QNetworkReply::TooManyRedirectsError, QStringLiteral("Too many redirects"));
    // A relative Location is resolved against the address of the current hop, not the first one.
    const QUrl next = request.url.resolved(QUrl::fromEncoded(response.header("location")));
    if (next.scheme() != u"http" && next.scheme() != u"https")
        throw NetworkError(QNetworkReply::ProtocolUnknownError, QStringLiteral("Unsupported redirect"));
    if (request.url.scheme() == u"https" && next.scheme() == u"http")
        throw NetworkError(QNetworkReply::InsecureRedirectError, QStringLiteral("Insecure redirect"));
    // The comparison is with the first address of the call. The header is removed from the request
    // that is carried on, so a chain that leaves the origin and comes back arrives without the
    // cookie.
    const bool leaves = !sameOrigin(next, origin);
    if (leaves)
        removeHeader(request.headers, "cookie");
    // This has to precede the body check below: a POST answered by 303 becomes a bare GET and may
    // leave the origin, whereas one answered by 307 keeps its body and is refused there.
    if ((response.status == 303 && request.method != "HEAD") ||
        ((response.status == 301 || response.status == 302) && request.method == "POST")) {
        request.method = "GET";
        request.body.reset();
        removeHeader(request.headers, "content-type");
    }
    // A password or a whole workspace is meant for the server it was sent to, never for
    // wherever that server points.
    if (leaves && (request.body || request.method != "GET"))
        throw NetworkError(QNetworkReply::ProtocolInvalidOperationError,
                           QStringLiteral("Refused to send a request body to another origin: ") +
                               next.toDisplayString());
    request.url = next;
}

} // namespace

QByteArray Response::header(QByteArrayView name) const
{
    // The comparison is exact because onHeader() stores names in lower case; callers must pass the
    // name in lower case too.
    for (const auto &header : headers) {
        if (header.first == name)
            return header.second;
    }
    return {};
}

QList<QByteArray> Response::headerValues(QByteArrayView name) const
{
    QList<QByteArray> values;
    for (const auto &header : headers) {
        if (header.first == name)
            values.append(header.second);
    }
    return values;
}

// The two notifiers are created together, since each watches one direction only. They have no
// parent, so whoever removes the watch must also dispose of them.
struct Client::SocketWatch {
    QSocketNotifier *read = nullptr;
    QSocketNotifier *write = nullptr;
};

// One exchange in flight: the easy handle with everything its callbacks touch. It belongs to the
// coroutine that waits for it; the client only points at it while it runs.
struct Client::Transfer {
    Client *client = nullptr;
    CURL *easy = nullptr;
    // libcurl keeps using this list without copying it, so it has to live until the handle is
    // cleaned up.
    curl_slist *headerList = nullptr;
    QByteArray address;
    QByteArray method;
    QByteArray body;
    // Offset of the first byte of the body that onRead() has not yet handed over.
    qsizetype sent = 0;
    std::shared_ptr<Stream> stream;
    bool redirectsFollowed = false;
    Limits limits;

    Response response;
    int fields = 0;
    bool headComplete = false;
    bool skipBody = false;   // a redirect that send() follows: its body is nobody's
    bool endsAtHead = false; // an answer that has no body by its status
    // Counts bytes as onBody() gets them, which is after any unpacking.
    qint64 received = 0;

    std::optional<NetworkError> ownFailure; // why a callback or a timer ended the exchange
    std::exception_ptr handlerError;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    QTimer idle;
    QElapsedTimer sinceActivity;

    bool done = false;
    // Thrown by exchange(). It is set only for a failure before the head was complete; a later one
    // goes into response.failure.
    std::optional<NetworkError> error;
    std::coroutine_handle<> waiter;

    ~Transfer()
    {
        // The handle goes first, because it still refers to the header list; the error buffer and
        // body are members and outlast this destructor's body.
        if (easy)
            curl_easy_cleanup(easy);
        curl_slist_free_all(headerList);
    }

    void touch() { sinceActivity.restart(); }

    // Stops the exchange from inside a callback; libcurl then ends it with a write error.
    size_t fail(QNetworkReply::NetworkError code, const QString &detail)
    {
        // The first reason is kept, so a later failure cannot hide what really ended the exchange.
        if (!ownFailure)
            ownFailure.emplace(code, detail);
        return 0;
    }

    // Runs once per exchange, when the headers end, and returns false if the transfer must stop
    // there. A redirect that send() will follow is kept from the stream handler, which therefore
    // sees just the final head.
    bool completeHead()
    {
        headComplete = true;
        skipBody = redirectsFollowed && isRedirect(response.status) && !response.header("location").isEmpty();
        if (!skipBody && !stream) {
            bool known = false;
            const qint64 length = response.header("content-length").toLongLong(&known);
            // The length is only a hint for reserving memory. It is ignored when over the cap, and
            // for an encoded body, where it counts packed bytes instead of the unpacked ones
            // stored here.
            if (known && length > 0 && length <= limits.maxBodyBytes &&
                response.header("content-encoding").isEmpty())
                response.body.reserve(qsizetype(length));
        }
        if (skipBody || !stream || !stream->onHead)
            return true;
        try {
            if (stream->onHead(response))
                return true;
            response.stopped = true;
        } catch (...) {
            // An exception must not unwind through libcurl's C frames, so it is parked here and
            // rethrown by exchange().
            handlerError = std::current_exception();
        }
        return false;
    }

    // libcurl delivers one header line per call. Returning the full length means "go on"; any
    // other count makes it end the transfer.
    static size_t onHeader(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        const size_t length = size * count;
        self->touch();
        if (self->headComplete)
            return length; // trailers of a chunked body
        QByteArrayView line(data, qsizetype(length));
        while (line.endsWith('\n') || line.endsWith('\r'))
            line.chop(1);
        if (line.size() > self->limits.maxHeaderLineBytes)
            return self->fail(
                QNetworkReply::ProtocolFailure,
                QStringLiteral("Header line over %1 bytes").arg(self->limits.maxHeaderLineBytes));
        if (line.startsWith("HTTP/")) {
            // A new answer begins (after an interim 1xx one, say): its own headers only.
            const qsizetype space = line.indexOf(' ');
            const QByteArrayView rest = space < 0 ? QByteArrayView() : line.sliced(space + 1).trimmed();
            const qsizetype end = rest.indexOf(' ');
            // "HTTP/1.1 200 OK" leaves "200 OK" in rest, and the cut at the space gives 200.
            // Without a reason phrase the whole rest is the number.
            self->response.status = (end < 0 ? rest : rest.first(end)).toInt();
            self->response.headers.clear();
            self->fields = 0;
            return length;
        }
        if (line.isEmpty()) {
            const int status = self->response.status;
            if (status == 100 || status == 102 || status == 103)
                return length; // interim: the real answer follows
            // The head is completed before the 1xx check below, so a stream handler is told of
            // such an answer as well.
            if (!self->completeHead())
                return 0;
            if (status < 200) {
                // Any other 1xx is taken as the answer, as the server meant it; it has no body.
                self->endsAtHead = true;
                // The zero makes libcurl report a write error, which finish() disregards because
                // endsAtHead is set.
                return 0;
            }
            return length;
        }
        // A line that starts with blank space continues the previous value: "one" followed by "
        // two" becomes "one two". It does not count as a new field.
        if ((line.startsWith(' ') || line.startsWith('\t')) && !self->response.headers.isEmpty()) {
            QByteArray &value = self->response.headers.last().second;
            value.append(' ').append(line.trimmed());
            return length;
        }
        // The count is raised before the test, so with a limit of 100 the field numbered 101
        // fails. An interim answer's fields do not add up with these, as each status line resets
        // the count.
        if (++self->fields > self->limits.maxHeaderFields)
            return self->fail(QNetworkReply::ProtocolFailure,
                              QStringLiteral("More than %1 header fields").arg(self->limits.maxHeaderFields));
        const qsizetype colon = line.indexOf(':');
        // Covers both a missing colon (-1) and an empty name (0).
        if (colon <= 0)
            return self->fail(QNetworkReply::ProtocolFailure, QStringLiteral("Malformed header line"));
        // Only the first colon splits the line, so a value such as an address with a port keeps
        // its own.
        self->response.headers.append(std::pair(line.first(colon).trimmed().toByteArray().toLower(),
                                                line.sliced(colon + 1).trimmed().toByteArray()));
        return length;
    }

    static size_t onBody(char *data, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        const size_t length = size * count;
        self->touch();
        // Body bytes may not be handled before the head is settled, since skipBody is decided
        // there.
        if (!self->headComplete && !self->completeHead())
            return 0;
        self->received += qint64(length);
        // The cap guards the memory, and ends a redirect's body that nobody reads; a streamed body
        // goes to its handler, which sets its own bound.
        if ((!self->stream || self->skipBody) && self->received > self->limits.maxBodyBytes)
            return self->fail(QNetworkReply::UnknownContentError,
                              QStringLiteral("Response body over %1 bytes").arg(self->limits.maxBodyBytes));
        if (self->skipBody)
            return length;
        if (!self->stream) {
            self->response.body.append(data, qsizetype(length));
            return length;
        }
        try {
            // A stream without onData accepts the body and drops it.
            if (!self->stream->onData || self->stream->onData(QByteArrayView(data, qsizetype(length))))
                return length;
            self->response.stopped = true;
        } catch (...) {
            self->handlerError = std::current_exception();
        }
        return 0;
    }

    static size_t onRead(char *buffer, size_t size, size_t count, void *user)
    {
        auto *self = static_cast<Transfer *>(user);
        self->touch();
        // Hands over what fits: a body of 100 bytes read through a 64-byte buffer goes out as 64
        // and then 36. Once everything is sent the result is 0, which means the end of the body.
        const qsizetype length = std::min(qsizetype(size * count), self->body.size() - self->sent);
        std::memcpy(buffer, self->body.constData() + self->sent, size_t(length));
        self->sent += length;
        return size_t(length);
    }

    // libcurl rewinds a body to send it again on a fresh connection when the one it was sent on
    // died before the answer. The body is read once: such a rewind fails the exchange instead.
    static int onSeek(void *, curl_off_t, int) { return CURL_SEEKFUNC_FAIL; }

    struct Awaiter {
        Transfer *transfer;
        // finish() can resume only a waiter that is already recorded, so an exchange that is done
        // by now must not suspend at all.
        bool await_ready() const noexcept { return transfer->done; }
        void await_suspend(std::coroutine_handle<> handle) noexcept { transfer->waiter = handle; }
        void await_resume() const noexcept {}
    };
};

Client::Client(QObject *parent)
    : QObject(parent)
{
    initialiseCurl();
    m_multi = curl_multi_init();
    auto *multi = static_cast<CURLM *>(m_multi);
    // libcurl does no waiting of its own in this mode: it reports which sockets to watch and when
    // to wake it, and act() brings those events back.
    curl_multi_setopt(
        multi, CURLMOPT_SOCKETFUNCTION,
        +[](CURL *, curl_socket_t socket, int what, void *client, void *) -> int {
            static_cast<Client *>(client)->watchSocket(qintptr(socket), what);
            return 0;
        });
    curl_multi_setopt(multi, CURLMOPT_SOCKETDATA, this);
    curl_multi_setopt(
        multi, CURLMOPT_TIMERFUNCTION, +[](CURLM *, long timeoutMs, void *client) -> int {
            static_cast<Client *>(client)->startTimer(timeoutMs);
            return 0;
        });
    curl_multi_setopt(multi, CURLMOPT_TIMERDATA, this);
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(qintptr(CURL_SOCKET_TIMEOUT), 0); });
}

Client::~Client()
{
    // Whoever still waits hears that the call was canceled.
    while (!m_transfers.isEmpty()) {
        Transfer *transfer = m_transfers.constFirst();
        transfer->ownFailure = canceled();
        finish(transfer, CURLE_ABORTED_BY_CALLBACK);
    }
    // The watches are deleted after the cleanup, because libcurl may still call watchSocket()
    // while it closes its connections.
    curl_multi_cleanup(static_cast<CURLM *>(m_multi));
    for (SocketWatch *watch : std::as_const(m_sockets)) {
        delete watch->read;
        delete watch->write;
        delete watch;
    }
}

void Client::watchSocket(qintptr socket, int what)
{
    SocketWatch *watch = m_sockets.value(socket);
    if (what == CURL_POLL_REMOVE) {
        if (!watch)
            return;
        m_sockets.remove(socket);
        // The notifier may be the one whose signal is being handled right now.
        for (QSocketNotifier *notifier : {watch->read, watch->write}) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
        // The struct can go at once, since the notifiers' lambdas capture the socket number and
        // not the watch.
        delete watch;
        return;
    }
    if (!watch) {
        watch = new SocketWatch;
        watch->read = new QSocketNotifier(socket, QSocketNotifier::Read);
        watch->write = new QSocketNotifier(socket, QSocketNotifier::Write);
        connect(watch->read, &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_IN); });
        connect(watch->write, &QSocketNotifier::activated, this,
                [this, socket] { act(socket, CURL_CSELECT_OUT); });
        m_sockets.insert(socket, watch);
    }
    // Both states are set on every call, so a switch from writing to reading also silences the
    // write notifier, which would otherwise keep firing on a writable socket.
    watch->read->setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
    watch->write->setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
}

// A negative timeout cancels the timer. Zero still goes through the event loop, because libcurl
// must not be re-entered from its own timer callback.
void Client::startTimer(long timeoutMs)
{
    if (timeoutMs < 0)
        m_timer.stop();
    else
        m_timer.start(int(std::min<long>(timeoutMs, std::numeric_limits<int>::max())));
}

// Socket and timer events both enter here. A finished exchange shows up only in libcurl's message
// queue, so the queue is drained after each action.
void Client::act(qintptr socket, int flags)
{
    int running = 0;
    curl_multi_socket_action(static_cast<CURLM *>(m_multi), curl_socket_t(socket), flags, &running);
    collectFinished();
}

void Client::collectFinished()
{
    int left = 0;
    while (CURLMsg *message = curl_multi_info_read(static_cast<CURLM *>(m_multi), &left)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        Transfer *transfer = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &transfer);
        // The result is passed by value because finish() removes the handle, after which the
        // message may no longer be read.
        if (transfer)
            finish(transfer, message->data.result);
    }
}

// The common end of an exchange, whether libcurl completed it, a timer aborted it or the client is
// being destroyed. The easy handle is only detached here; the Transfer still owns it.
void Client::finish(Transfer *transfer, int result)
{
    curl_multi_remove_handle(static_cast<CURLM *>(m_multi), transfer->easy);
    m_transfers.removeOne(transfer);
    transfer->client = nullptr;
    // Otherwise the timer could fire before the coroutine resumes and finish the same transfer
    // twice.
    transfer->idle.stop();

    std::optional<NetworkError> failure;
    // ownFailure wins over libcurl's code, which would only say that a callback refused data.
    // Deliberate stops and handler exceptions are no transport failures and are left out below.
    if (transfer->ownFailure) {
        failure = transfer->ownFailure;
    } else if (result != CURLE_OK && !transfer->response.stopped && !transfer->handlerError &&
               !transfer->endsAtHead) {
        long osErrno = 0;
        curl_easy_getinfo(transfer->easy, CURLINFO_OS_ERRNO, &osErrno);
        failure = failureOf(CURLcode(result), transfer->errorBuffer, osErrno);
    }
    if (failure) {
        // A connection lost halfway through a 200 answer returns that answer with failure set; one
        // lost before the headers ended makes exchange() throw.
        if (transfer->headComplete)
            transfer->response.failure = failure;
        else
            transfer->error = failure;
    }
    transfer->done = true;
    // Resumed from the event loop, never from inside libcurl's processing: the waiting call may
    // start the next request or let go of this client.
    if (const std::coroutine_handle<> waiter = transfer->waiter)
        QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

void Client::abort(Transfer *transfer, NetworkError error)
{
    // Set before finish(), which then ignores the code passed to it.
    transfer->ownFailure = std::move(error);
    finish(transfer, CURLE_ABORTED_BY_CALLBACK);
}

// The coroutine frame owns the Transfer, so libcurl's pointers to it stay valid while this is
// suspended. After the co_await only the transfer is used, never this, because the client may be
// gone by then.
QCoro::Task<Response> Client::exchange(Request request, std::shared_ptr<Stream> stream,
                                       bool redirectsFollowed)
{
    auto transfer = std::make_unique<Transfer>();
    Transfer *t = transfer.get();
    t->client = this;
    t->address = wireAddress(request.url);
    t->method = request.method;
    t->stream = std::move(stream);
    t->redirectsFollowed = redirectsFollowed;
    // A copy, so setLimits() affects later exchanges and not one already running.
    t->limits = m_limits;
    t->response.url = request.url;
    t->easy = curl_easy_init();
    CURL *easy = t->easy;

    curl_easy_setopt(easy, CURLOPT_URL, t->address.constData());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, t);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(easy, CURLOPT_PROXY,
                     ""); // the server is reached directly, whatever the environment says
    // wireAddress() has already normalised the path, and libcurl must not rework it.
    curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(t->limits.connectTimeout.count()));
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, 256L * 1024);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, t);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, t);
    if (request.decompress)
        curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");

    // curl_slist_append copies the text, so the temporary string may die at the end of the
    // statement.
    for (const auto &[name, value] : std::as_const(request.headers))
        t->headerList = curl_slist_append(t->headerList, QByteArray(name + ": " + value).constData());
    // libcurl's own additions that this client does not make: a form content type on a body
    // without one, and the wait for "100 Continue" before a large body.
    t->headerList = curl_slist_append(t->headerList, "Expect:");
    // A name with nothing after its colon tells libcurl to leave that header out, so this line may
    // be added only when the caller gave no content type.
    if (!hasHeader(request.headers, "content-type"))
        t->headerList = curl_slist_append(t->headerList, "Content-Type:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, t->headerList);

    // Every other case, including a GET with a body, uses libcurl's POST path, and CUSTOMREQUEST
    // then replaces just the method word.
    if (request.method == "GET" && !request.body) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        t->body = request.body.value_or(QByteArray());
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // With the size known in advance, even 0, libcurl sends a Content-Length.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(t->body.size()));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, t);
        curl_easy_setopt(easy, CURLOPT_SEEKFUNCTION, &Transfer::onSeek);
        curl_easy_setopt(easy, CURLOPT_SEEKDATA, t);
        if (request.method != "POST")
            curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, t->method.constData());
        // Never on a kept-alive connection: one the server has just closed would make libcurl
        // send the request again on a new one.
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }

    t->idle.setSingleShot(true);
    const auto noProgress = t->limits.noProgressTimeout;
    // touch() restarts only a clock, not this timer. With a limit of 30000 ms and the last
    // activity at 20000, the timer fires at 30000, finds 10000 quiet and sleeps another 20000, so
    // it aborts at 50000.
    QObject::connect(&t->idle, &QTimer::timeout, this, [this, t, noProgress] {
        const auto quiet = std::chrono::milliseconds(t->sinceActivity.elapsed());
        if (quiet < noProgress) {
            t->idle.start(noProgress - quiet);
            return;
        }
        abort(t, NetworkError(QNetworkReply::TimeoutError,
                              QStringLiteral("No data for %1 ms").arg(noProgress.count())));
    });
    t->touch();
    t->idle.start(noProgress);
    // Nothing has been listed in m_transfers yet, so throwing here leaves no stale pointer; the
    // Transfer frees the handle.
    if (curl_multi_add_handle(static_cast<CURLM *>(m_multi), easy) != CURLM_OK)
        throw NetworkError(QNetworkReply::UnknownNetworkError, QStringLiteral("Could not start the request"));
    m_transfers.append(t);

    co_await Transfer::Awaiter{t};
    // A handler's exception reaches the caller with its own type instead of as a NetworkError.
    if (t->handlerError)
        std::rethrow_exception(t->handlerError);
    if (t->error)
        throw *t->error;
    co_return std::move(t->response);
}

QCoro::Task<Response> Client::send(Request request, std::shared_ptr<Stream> stream)
{
    // The client may be destroyed while an exchange is awaited, so it is checked again before each
    // use of this.
    QPointer<Client> self = this;
    const QUrl origin = request.url;
    int redirectsLeft = m_limits.maxRedirects;
    for (;;) {
        if (!self)
            throw canceled();
        Response response = co_await exchange(request, stream, true);
        // A redirect without a Location, or one whose body broke off, is returned to the caller as
        // the answer.
        if (!isRedirect(response.status) || response.header("location").isEmpty() || response.failure)
            co_return response;
        // Edits the request in place, so a dropped cookie, method or body stays dropped for all
        // later hops.
        followRedirect(request, response, origin, redirectsLeft);
    }
}

} // namespace http
