/*
 * Answers HTTP/1.1 requests over TCP with Boost.Asio and Beast, on threads that all run one I/O
 * context. An accepted socket becomes a connection object that reads a head, runs the pre-routing
 * check, reads the body, calls the matching route and writes the answer, then waits for the next
 * request or closes. Each step starts an asynchronous operation whose handler calls the next step.
 * The threads read routes, hooks and limits without a lock, so these must be set first, then
 * bind() called, then run().
 */
#include "http_front.h"

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/read.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/write.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <limits>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace crmserver::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;

// Both sides are lowered before comparing, so names that differ only in case count as equal. The
// cast to unsigned char is needed because std::tolower is undefined for negative values, which a
// plain char can hold.
bool CaseInsensitiveLess::operator()(const std::string &a, const std::string &b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) < std::tolower(static_cast<unsigned char>(y));
    });
}

bool Request::has_header(const std::string &name) const
{
    return headers.find(name) != headers.end();
}

// A missing header and an empty one both give an empty string; has_header() tells them apart.
std::string Request::get_header_value(const std::string &name) const
{
    const auto it = headers.find(name);
    return it == headers.end() ? std::string() : it->second;
}

std::string Request::get_param_value(const std::string &name) const
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

void Response::set_header(const std::string &name, const std::string &value)
{
    // Header injection: a value never ends the line it is on.
    if (name.find_first_of("\r\n:") != std::string::npos || value.find_first_of("\r\n") != std::string::npos)
        return;
    // emplace() never overwrites an existing entry, so a caller that means to replace a header has
    // to erase it first, as the setters below do.
    headers.emplace(name, value);
}

void Response::set_redirect(const std::string &location, int code)
{
    status = code;
    headers.erase("Location");
    set_header("Location", location);
}

void Response::set_content(const char *data, std::size_t size, const std::string &contentType)
{
    set_content(std::string(data, size), contentType);
}

// A response has one source of content: setting a body drops the provider, and setting a provider
// clears the body. finish() and writeAnswer() rely on this when they test only the provider.
void Response::set_content(std::string content, const std::string &contentType)
{
    body = std::move(content);
    content_provider = nullptr;
    headers.erase("Content-Type");
    set_header("Content-Type", contentType);
}

// The length is announced before the provider is first called, so it must be exact; if the
// provider falls short, writeProvided() can only cut the connection.
void Response::set_content_provider(std::size_t length, const std::string &contentType,
                                    ContentProvider provider)
{
    body.clear();
    content_length = length;
    content_provider = std::move(provider);
    headers.erase("Content-Type");
    set_header("Content-Type", contentType);
}

namespace {

// One of handler and reader is set and the other left empty; route() looks at reader first.
struct Route {
    std::string method;
    std::regex pattern;
    Handler handler;
    HandlerWithContentReader reader;
};

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Decodes "%41" to "A" and leaves an incomplete or non-hex escape such as "%4" or "%zz" as
// written. Only query strings turn "+" into a space: "a%20b+c" gives "a b c" there, but "a b+c" in
// a path.
std::string percentDecoded(std::string_view text, bool plusIsSpace)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const int high = hexValue(text[i + 1]);
            const int low = hexValue(text[i + 2]);
            if (high >= 0 && low >= 0) {
                decoded += char(high * 16 + low);
                i += 2;
                continue;
            }
        }
        decoded += plusIsSpace && text[i] == '+' ? ' ' : text[i];
    }
    return decoded;
}

// Splits before decoding, so an encoded "&" or "=" stays part of its name or value. "a=1&&b" gives
// a = "1" and b = "", and "x=1=2" gives x = "1=2".
Params queryParams(std::string_view query)
{
    Params params;
    while (!query.empty()) {
        const std::size_t amp = query.find('&');
        const std::string_view pair = query.substr(0, amp);
        // The npos case needs its own branch: npos + 1 wraps to 0, so substr() would return the
        // whole query again and the loop would never end.
        query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
        if (pair.empty())
            continue;
        const std::size_t equals = pair.find('=');
        params.emplace(percentDecoded(pair.substr(0, equals), true),
                       equals == std::string_view::npos ? std::string()
                                                        : percentDecoded(pair.substr(equals + 1), true));
    }
    return params;
}

// Returns a view into the caller's text, which must outlive the result. Only spaces and tabs are
// cut, the blanks HTTP allows around header values.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

bool iequals(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// "gzip" listed in Accept-Encoding without q=0.
bool acceptsGzip(const Request &request)
{
    // The header may be sent more than once, so every entry is searched; the first "gzip" found
    // decides.
    auto [it, end] = request.headers.equal_range("Accept-Encoding");
    for (; it != end; ++it) {
        std::string_view rest = it->second;
        while (!rest.empty()) {
            const std::size_t comma = rest.find(',');
            std::string_view item = rest.substr(0, comma);
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
            const std::size_t semicolon = item.find(';');
            if (!iequals(trimmed(item.substr(0, semicolon)), "gzip"))
                continue;
            if (semicolon == std::string_view::npos)
                return true;
            std::string_view parameter = trimmed(item.substr(semicolon + 1));
            // A parameter other than q does not refuse gzip, so it counts as accepted.
            if (parameter.size() < 2 || std::tolower(static_cast<unsigned char>(parameter[0])) != 'q' ||
                parameter[1] != '=')
                return true;
            // "q=0.5" gives true, "q=0" and "q=0.000" give false. Text that is no number reads as
            // 0 and also refuses.
            return std::strtod(std::string(parameter.substr(2)).c_str(), nullptr) > 0;
        }
    }
    return false;
}

bool compressible(const Response &response)
{
    const auto it = response.headers.find("Content-Type");
    if (it == response.headers.end())
        return false;
    const std::string_view type = it->second;
    // The lengths 16 and 5 are those of the two prefixes, so "application/json; charset=utf-8"
    // matches as well.
    return type.substr(0, 16) == "application/json" || type.substr(0, 5) == "text/";
}

// Level 1: on a JSON workspace it still shrinks the answer about eightfold, at a fraction of the
// cost of the higher levels.
std::optional<std::string> gzipped(const std::string &input)
{
    z_stream stream{};
    // 15 is the largest window, and adding 16 makes zlib write a gzip header and trailer instead
    // of its own format, as "Content-Encoding: gzip" requires.
    if (deflateInit2(&stream, 1, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return std::nullopt;
    std::string output;
    // deflateBound() gives the worst-case size, so a single deflate() call with Z_FINISH can take
    // all the input; any result but Z_STREAM_END is treated as failure and the answer goes out
    // uncompressed.
    output.resize(deflateBound(&stream, uLong(input.size())));
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(input.data()));
    stream.avail_in = uInt(input.size());
    stream.next_out = reinterpret_cast<Bytef *>(output.data());
    stream.avail_out = uInt(output.size());
    const int result = deflate(&stream, Z_FINISH);
    const std::size_t written = output.size() - stream.avail_out;
    // Freed before the result is checked, so the failing path releases zlib's memory too.
    deflateEnd(&stream);
    if (result != Z_STREAM_END)
        return std::nullopt;
    output.resize(written);
    return output;
}

// A socket that listens on IPv6 may report an IPv4 peer in mapped form. Turning it into plain IPv4
// lets it compare equal to a proxy configured as IPv4, and keeps one spelling for each client.
asio::ip::address normalised(const asio::ip::address &address)
{
    if (address.is_v6() && address.to_v6().is_v4_mapped())
        return asio::ip::make_address_v4(asio::ip::v4_mapped, address.to_v6());
    return address;
}

// onHead() refuses a request with one of these methods when it announces a body.
bool carriesNoBody(std::string_view method)
{
    return method == "GET" || method == "HEAD" || method == "DELETE" || method == "OPTIONS" ||
           method == "TRACE" || method == "CONNECT";
}

bool asksToClose(const Response &response)
{
    const auto it = response.headers.find("Connection");
    return it != response.headers.end() && iequals(it->second, "close");
}

// After one, freed memory goes back to the system. Trimming walks every arena under its lock,
// so it is kept for big exchanges and done at most once a second.
constexpr std::size_t bigExchange = 8 * 1024 * 1024;
constexpr auto trimInterval = std::chrono::seconds(1);

} // namespace

// State shared by all connections, which reach it through a plain pointer. The connection count is
// atomic and the trim fields have a mutex.
struct Server::Private {
    // First, so it outlives the connections that the I/O context destroys with itself.
    std::atomic<std::size_t> connections = 0;
    asio::io_context io;
    tcp::acceptor acceptor{io};
    asio::steady_timer acceptPause{io};
    std::vector<std::thread> threads; // besides the one that called run()
    std::vector<Route> routes;
    FrontLimits limits;
    std::optional<asio::ip::address> trustedProxy;
    std::function<HandlerResponse(const Request &, Response &)> preRouting;
    Handler errorHandler;
    std::function<void(const Request &, Response &, std::exception_ptr)> exceptionHandler;
    std::function<void(const Request &, const Response &)> logger;
    // Used until bind() works out a cap from the system's descriptor limit.
    std::size_t connectionCap = 1000;
    std::mutex trimMutex;
    asio::steady_timer trimTimer{io};
    bool trimPending = false;
    std::chrono::steady_clock::time_point lastTrim;

    // Stops the context first, or the joins would wait for ever. The threads must be joined while
    // the other members still exist, since their handlers use them; after a normal run() the list
    // is already empty.
    ~Private()
    {
        io.stop();
        for (std::thread &thread : threads)
            thread.join();
    }

    void accept();
    void route(Request &request, Response &response);
    void finish(const Request &request, Response &response, bool compress);
    // One trim at a time, at most one a second, none skipped.
    void trimSoon()
    {
        std::lock_guard lock(trimMutex);
        if (trimPending)
            return;
        trimPending = true;
        // With the last trim at 10.0 s, a call at 10.3 s waits until 11.0 s, while a call at 12 s
        // is due at once. Calls in between find trimPending set and share that trim.
        trimTimer.expires_at(std::max(std::chrono::steady_clock::now(), lastTrim + trimInterval));
        trimTimer.async_wait([this](boost::system::error_code ec) {
            if (!ec)
                ::malloc_trim(0);
            // The mutex is taken only after the trim, so connections that call trimSoon()
            // meanwhile do not wait for it; trimPending is still true and keeps a second trim from
            // starting.
            std::lock_guard lock(trimMutex);
            lastTrim = std::chrono::steady_clock::now();
            trimPending = false;
        });
    }
};

namespace {

// Owned by its pending operation: each handler holds a shared pointer, and when one returns
// without starting another operation the object is destroyed and the socket closed. Hence it must
// be created by make_shared, and start() is separate because shared_from_this() does not work in a
// constructor.
class Connection : public std::enable_shared_from_this<Connection> {
public:
    // The buffer may grow to the head limit plus 4096 bytes, so a head of full size fits together
    // with some bytes that follow it.
    Connection(Server::Private *server, tcp::socket socket)
        : m_server(server)
        , m_stream(std::move(socket))
        , m_buffer(server->limits.headBytes + 4096)
    {
        ++m_server->connections;
        boost::system::error_code ignored;
        // A client may already be gone here; the overload with an error code then gives an empty
        // address instead of throwing.
        const tcp::endpoint peer = m_stream.socket().remote_endpoint(ignored);
        m_peer = normalised(peer.address());
        // Turns off Nagle's algorithm, so a small answer is not held back waiting for the client
        // to acknowledge earlier data.
        m_stream.socket().set_option(tcp::no_delay(true), ignored);
    }
    ~Connection() { --m_server->connections; }

    void start() { waitForRequest(m_server->limits.headSeconds); }

private:
    const FrontLimits &limits() const { return m_server->limits; }

    // The deadline for the first byte of the next request; then the whole head has its own.
    void waitForRequest(int seconds)
    {
        m_request.reset();
        m_response.reset();
        // Bytes left over belong to a request the client sent without waiting for the answer.
        // Reading from the socket first could wait for data that has already arrived.
        if (m_buffer.size() > 0)
            return readHead();
        m_stream.expires_after(std::chrono::seconds(seconds));
        m_stream.async_read_some(m_buffer.prepare(1024),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t read) {
                                     if (ec)
                                         return self->close();
                                     // Prepared space becomes readable only after commit(); the
                                     // parser then starts from these bytes.
                                     self->m_buffer.commit(read);
                                     self->readHead();
                                 });
    }

    void readHead()
    {
        // A Beast parser handles one message, so each request gets a new one. m_buffer stays and
        // carries over what was read past the previous request.
        m_parser.emplace();
        m_parser->header_limit(std::uint32_t(limits().headBytes));
        // The body is read by this front itself, after the server's checks; none (as "no limit")
        // compares as below every length in this Boost, so the largest number stands for it.
        m_parser->body_limit(std::numeric_limits<std::uint64_t>::max());
        m_stream.expires_after(std::chrono::seconds(limits().headSeconds));
        bhttp::async_read_header(
            m_stream, m_buffer, *m_parser,
            [self = shared_from_this()](beast::error_code ec, std::size_t) { self->onHead(ec); });
    }

    void onHead(beast::error_code ec)
    {
        if (ec == bhttp::error::header_limit || ec == bhttp::error::buffer_overflow)
            return refuse(431);
        // End of stream and a partial message belong to the same error category but mean that the
        // client left, so they fall through to close() without an answer.
        if (ec && ec.category() == bhttp::make_error_code(bhttp::error::bad_method).category() &&
            ec != bhttp::error::end_of_stream && ec != bhttp::error::partial_message)
            return refuse(400); // a head that is not HTTP
        if (ec)
            return close(); // gone, or out of time
        const auto &message = m_parser->get();
        m_request = std::make_shared<Request>();
        Request &request = *m_request;
        request.method = std::string(message.method_string());
        const std::string_view target(message.target().data(), message.target().size());
        // Only a target that starts with "/" is served; an absolute URL or the "*" of OPTIONS is
        // answered with 400.
        if (target.empty() || target.front() != '/')
            return refuse(400);
        const std::size_t question = target.find('?');
        request.target = std::string(target);
        // The target is split at "?" before decoding, so an encoded question mark stays in the
        // path: "/a%3Fb?x=1" gives the path "/a?b" and x = "1". Routes match this decoded path.
        request.path = percentDecoded(target.substr(0, question), false);
        if (question != std::string_view::npos)
            request.params = queryParams(target.substr(question + 1));
        for (const auto &field : message)
            request.headers.emplace(std::string(field.name_string()), std::string(field.value()));
        // Must come after the headers are copied, because it may read X-Forwarded-For from them.
        request.remote_addr = clientAddress(request);
        m_keepAlive = m_parser->keep_alive();

        // A body of unknown length, or one a method takes none with, could only be read as
        // the next request: refused, and the connection closed.
        if (request.has_header("Transfer-Encoding"))
            return refuse(carriesNoBody(request.method) ? 400 : 411);
        // A request without Content-Length counts as having no body.
        m_bodyLength = m_parser->content_length().value_or(0);
        if (m_bodyLength > 0 && carriesNoBody(request.method))
            return refuse(400);
        screen();
    }

    // The server's own checks of the head, then the route when there is no body. Handlers run
    // on the thread that read the request: handing them to other threads cost a third of the
    // load rate on a busy machine.
    void screen()
    {
        m_response = std::make_shared<Response>();
        if (m_server->preRouting) {
            bool handled = false;
            try {
                handled = m_server->preRouting(*m_request, *m_response) == HandlerResponse::Handled;
            } catch (...) {
                // The check may have filled part of the response before it threw, so the exception
                // handler gets a new one. handled becomes true, so a request whose check failed
                // never reaches a route.
                m_response = std::make_shared<Response>();
                if (m_server->exceptionHandler)
                    m_server->exceptionHandler(*m_request, *m_response, std::current_exception());
                handled = true;
            }
            if (handled) {
                m_server->finish(*m_request, *m_response, false);
                // The body is still in the buffer or on its way; answer() uses this count to skip
                // it. The close request is read after finish(), because the error handler may have
                // added the header.
                m_bodyUnread = m_bodyLength;
                m_closeAfter = asksToClose(*m_response);
                return answer();
            }
        }
        // The same response object goes on to the route, so headers set by the check are kept.
        if (m_bodyLength == 0)
            return routeAndAnswer();
        if (m_bodyLength > limits().bodyBytes) {
            // No route takes this much: refused unread, whatever the route's own checks said.
            m_response = std::make_shared<Response>();
            m_response->status = 413;
            m_server->finish(*m_request, *m_response, false);
            m_closeAfter = true;
            return answer();
        }
        readBody();
    }

    // Runs the handler to its end on this thread, so a slow one occupies a worker. finish() must
    // precede answer(), because it may still change the status, body and headers.
    void routeAndAnswer()
    {
        m_server->route(*m_request, *m_response);
        m_server->finish(*m_request, *m_response, acceptsGzip(*m_request) && !clientIsLocal());
        answer();
    }

    void readBody()
    {
        const auto &expect = m_request->get_header_value("Expect");
        if (iequals(expect, "100-continue")) {
            // Static, because the asynchronous write reads it after this function has returned.
            static const std::string goOn = "HTTP/1.1 100 Continue\r\n\r\n";
            m_stream.expires_after(std::chrono::seconds(limits().bodySeconds));
            asio::async_write(m_stream, asio::buffer(goOn),
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (ec)
                                      return self->close();
                                  // Without the erase, the second call would send "100 Continue"
                                  // again and never reach the body.
                                  self->m_request->headers.erase("Expect");
                                  self->readBody();
                              });
            return;
        }
        std::string &body = m_request->body;
        body.resize(m_bodyLength);
        // Reading the head may have brought part of the body with it. With a length of 1000 and
        // 300 bytes buffered, 300 are copied and 700 read from the socket. Bytes beyond the length
        // stay in the buffer for the next request.
        const std::size_t buffered = std::min<std::size_t>(m_bodyLength, m_buffer.size());
        asio::buffer_copy(asio::buffer(body.data(), buffered), m_buffer.data());
        m_buffer.consume(buffered);
        m_stream.expires_after(bodyDeadline(m_bodyLength));
        asio::async_read(m_stream, asio::buffer(body.data() + buffered, body.size() - buffered),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec)
                                 return self->close();
                             self->routeAndAnswer();
                         });
    }

    // Adds one second for each full 256 KiB to the base time: 10 MiB gets 40 seconds more, 100 KiB
    // none. It serves bodies read, bodies dropped and answers written.
    std::chrono::seconds bodyDeadline(std::uint64_t bytes) const
    {
        return std::chrono::seconds(limits().bodySeconds + std::int64_t(bytes / (256 * 1024)));
    }

    // A refusal found before the body was read: the body is read and dropped first, so the
    // connection stays usable, unless the answer closes it (then it is drained as it closes).
    void answer()
    {
        if (m_bodyUnread > 0 && !m_closeAfter) {
            const std::size_t buffered = std::min<std::size_t>(m_bodyUnread, m_buffer.size());
            m_buffer.consume(buffered);
            m_bodyUnread -= buffered;
            if (m_bodyUnread > 0) {
                // One deadline covers the whole drain; drainBody() does not renew it between
                // reads.
                m_stream.expires_after(bodyDeadline(m_bodyUnread));
                return drainBody();
            }
        }
        writeAnswer();
    }

    void drainBody()
    {
        m_scratch.resize(16 * 1024);
        // Reads no more than is left of the body, so the start of the next request is never
        // dropped with it.
        m_stream.async_read_some(
            asio::buffer(m_scratch.data(), std::min<std::size_t>(m_scratch.size(), m_bodyUnread)),
            [self = shared_from_this()](beast::error_code ec, std::size_t read) {
                if (ec)
                    return self->close();
                self->m_bodyUnread -= read;
                if (self->m_bodyUnread > 0)
                    return self->drainBody();
                self->writeAnswer();
            });
    }

    void writeAnswer()
    {
        Response &response = *m_response;
        const bool headOnly = m_request && m_request->method == "HEAD";
        const bool streamed = bool(response.content_provider);
        const std::size_t length = streamed ? response.content_length : response.body.size();
        // Besides the wishes of either side, an unread body forces a close, because its bytes
        // would be parsed as the next request.
        const bool closing = m_closeAfter || !m_keepAlive || m_bodyUnread > 0 || asksToClose(response);
        std::string &head = m_head;
        head = "HTTP/1.1 " + std::to_string(response.status) + " ";
        const auto reason = bhttp::obsolete_reason(bhttp::int_to_status(unsigned(response.status)));
        head.append(reason.data(), reason.size());
        head += "\r\n";
        // These two headers describe how the connection is used, so they are written below from
        // the actual state; a handler's own values would appear twice or disagree with it.
        for (const auto &[name, value] : response.headers) {
            if (iequals(name, "Connection") || iequals(name, "Content-Length"))
                continue;
            head += name + ": " + value + "\r\n";
        }
        head += "X-Content-Type-Options: nosniff\r\n";
        // A 304 has no body, and its length would describe the one it stands for.
        if (response.status != 304)
            head += "Content-Length: " + std::to_string(length) + "\r\n";
        head += closing ? "Connection: close\r\n\r\n" : "Connection: keep-alive\r\n\r\n";
        // Keeps the decision for afterAnswer(), so what the client was told and what happens
        // agree.
        m_closeAfter = closing;
        m_exchanged += length;
        // The buffers only point at m_head and the response body, which therefore live in members
        // until the write completes. For HEAD or a streamed answer the second one is empty.
        std::array<asio::const_buffer, 2> buffers{
            asio::buffer(head),
            asio::buffer(headOnly || streamed ? std::string_view() : std::string_view(response.body))};
        // Based on the full length because writeProvided() sets no deadline of its own: this one
        // covers the head and all pieces that follow.
        m_stream.expires_after(bodyDeadline(length));
        asio::async_write(m_stream, buffers,
                          [self = shared_from_this(), streamed, headOnly](beast::error_code ec, std::size_t) {
                              if (ec)
                                  return self->close();
                              if (streamed && !headOnly)
                                  return self->writeProvided(0);
                              self->afterAnswer();
                          });
    }

    // Streams a provider's content in pieces, so a large file never sits in memory whole.
    void writeProvided(std::size_t offset)
    {
        Response &response = *m_response;
        if (offset >= response.content_length)
            return afterAnswer();
        // Keeps the capacity, so later pieces reuse the same memory.
        m_chunk.clear();
        DataSink sink;
        sink.write = [this](const char *data, std::size_t size) {
            m_chunk.append(data, size);
            return true;
        };
        // A file of 600 KiB goes out as 256, 256 and 88 KiB.
        const std::size_t want = std::min<std::size_t>(response.content_length - offset, 256 * 1024);
        bool ok = false;
        try {
            ok = response.content_provider(offset, want, sink);
        } catch (...) {
        }
        // The head is already sent, so the status can no longer change and cutting the connection
        // is the only way to show the failure. An empty piece would repeat the same offset for
        // ever. A piece shorter than asked is fine: the next call starts where it ended.
        if (!ok || m_chunk.empty() || m_chunk.size() > want)
            return close(); // the announced length cannot be met
        asio::async_write(m_stream, asio::buffer(m_chunk),
                          [self = shared_from_this(), offset](beast::error_code ec, std::size_t written) {
                              if (ec)
                                  return self->close();
                              self->writeProvided(offset + written);
                          });
    }

    void afterAnswer()
    {
        // Worked out before the request is released below, since it needs the body's size.
        const bool big = m_exchanged + (m_request ? m_request->body.size() : 0) >= bigExchange;
        m_exchanged = 0;
        m_request.reset();
        m_response.reset();
        // Assigning a new string frees the memory, which clear() would keep, so an idle connection
        // does not hold its last piece. The trim is asked for after these releases, so that it
        // finds something to give back.
        m_chunk = std::string();
        if (big)
            m_server->trimSoon();
        if (m_closeAfter)
            return lingeringClose();
        waitForRequest(limits().idleSeconds);
    }

    // Answers before the request was read whole, then closes: the rest of what the client sends
    // is never read as a request.
    void refuse(int status)
    {
        m_response = std::make_shared<Response>();
        m_response->status = status;
        // The head may have failed before a request existed, but the hooks in finish() need one;
        // the method "-" stands for it in the log.
        if (!m_request) {
            m_request = std::make_shared<Request>();
            m_request->method = "-";
        }
        m_closeAfter = true;
        // Nothing is skipped here, because the connection closes after the answer;
        // lingeringClose() drops what still arrives.
        m_bodyUnread = 0;
        m_server->finish(*m_request, *m_response, false);
        writeAnswer();
    }

    // Stops sending, then reads and drops whatever the client still sends for a moment, so the
    // client reads the answer rather than a reset.
    void lingeringClose()
    {
        boost::system::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_send, ignored);
        // Two seconds for the whole wait, not for each read: drainUntilClosed() does not renew it,
        // so a client that keeps sending is cut off too.
        m_stream.expires_after(std::chrono::seconds(2));
        drainUntilClosed();
    }

    void drainUntilClosed()
    {
        m_scratch.resize(16 * 1024);
        m_stream.async_read_some(asio::buffer(m_scratch),
                                 [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                     if (ec)
                                         return self->close();
                                     self->drainUntilClosed();
                                 });
    }

    // Callers return right after this without starting anything new, so the last shared pointer
    // goes away with the current handler.
    void close()
    {
        boost::system::error_code ignored;
        m_stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
        m_stream.close();
    }

    std::string clientAddress(const Request &request) const
    {
        const std::string peer = m_peer.to_string();
        // The header is read only when the direct peer is the configured proxy; from anyone else
        // it is ignored and the peer's own address is used.
        if (!m_server->trustedProxy || m_peer != *m_server->trustedProxy)
            return peer;
        // The proxy appends the address it took the connection from: the last entry is the one
        // it vouches for; whatever comes before it the client may have written itself.
        std::string last;
        auto [it, end] = request.headers.equal_range("X-Forwarded-For");
        // The header can be repeated, and the loop ends with the value of the last one. From "a,
        // b, c" the part after the last comma, c, is then taken.
        for (; it != end; ++it)
            last = it->second;
        if (last.empty())
            return peer;
        const std::size_t comma = last.rfind(',');
        const std::string_view entry =
            trimmed(std::string_view(last).substr(comma == std::string::npos ? 0 : comma + 1));
        boost::system::error_code ec;
        const asio::ip::address address = asio::ip::make_address(std::string(entry), ec);
        // An entry that is not an IP address falls back to the peer, so remote_addr is never text
        // the client made up.
        return ec ? peer : normalised(address).to_string();
    }

    // Compressing costs more than it saves when client and server share the machine.
    bool clientIsLocal() const
    {
        boost::system::error_code ec;
        const asio::ip::address address = asio::ip::make_address(m_request->remote_addr, ec);
        return !ec && address.is_loopback();
    }

    // A plain pointer is enough: connections live in handlers held by the context inside this
    // object.
    Server::Private *m_server;
    beast::tcp_stream m_stream;
    beast::flat_buffer m_buffer;
    std::optional<bhttp::request_parser<bhttp::empty_body>> m_parser;
    asio::ip::address m_peer;
    std::shared_ptr<Request> m_request;
    std::shared_ptr<Response> m_response;
    std::uint64_t m_bodyLength = 0;
    std::uint64_t m_bodyUnread = 0;
    std::size_t m_exchanged = 0;
    bool m_keepAlive = true;
    bool m_closeAfter = false;
    std::string m_head;
    std::string m_chunk;
    std::vector<char> m_scratch; // for dropping what is not read, made when first needed
};

} // namespace

// Keeps one accept pending at a time; the handler starts the next one.
void Server::Private::accept()
{
    // Each connection on a strand of its own: its reads, writes and deadlines never run at once.
    acceptor.async_accept(asio::make_strand(io), [this](boost::system::error_code ec, tcp::socket socket) {
        // A cancelled accept or a closed acceptor ends the chain instead of retrying.
        if (ec == asio::error::operation_aborted || !acceptor.is_open())
            return;
        if (ec) {
            // Out of descriptors: the pending connections wait in the backlog meanwhile.
            acceptPause.expires_after(std::chrono::milliseconds(50));
            acceptPause.async_wait([this](boost::system::error_code waited) {
                if (!waited)
                    accept();
            });
            return;
        }
        // Over the cap no connection is made, and the socket closes when the handler returns.
        // Accepting goes on, so new clients get in once others have left.
        if (connections < connectionCap)
            std::make_shared<Connection>(this, std::move(socket))->start();
        accept();
    });
}

void Server::Private::route(Request &request, Response &response)
{
    // HEAD runs the GET route, and writeAnswer() leaves out the body while still announcing its
    // length.
    const std::string method = request.method == "HEAD" ? std::string("GET") : request.method;
    try {
        // The first match in order of registration wins, and the pattern must match the whole
        // path. The matches refer to request.path, so it must not change while a handler reads its
        // captures.
        for (const Route &candidate : routes) {
            if (candidate.method != method ||
                !std::regex_match(request.path, request.matches, candidate.pattern))
                continue;
            if (candidate.reader)
                candidate.reader(request, response, ContentReader(request.body));
            else
                candidate.handler(request, response);
            return;
        }
        // Also reached when the path exists under another method only. The body is left to the
        // error handler in finish().
        response.status = 404;
    } catch (...) {
        // Drops whatever the handler had set before it threw, so no half-built answer is sent.
        response = Response();
        if (exceptionHandler)
            exceptionHandler(request, response, std::current_exception());
        else
            response.status = 500;
    }
}

// Called once for each answer, before it is written. The order matters: the error handler may
// supply the body, compression replaces it, and the logger then sees the status and size that are
// sent.
void Server::Private::finish(const Request &request, Response &response, bool compress)
{
    // A negative status means that no handler chose one.
    if (response.status < 0)
        response.status = 200;
    if (response.status >= 400 && errorHandler) {
        try {
            // If the error handler throws, the answer still goes out with its status and whatever
            // content it has by then.
            errorHandler(request, response);
        } catch (...) {
        }
    }
    if (compress && !response.content_provider && response.body.size() >= limits.compressFromBytes &&
        compressible(response)) {
        if (std::optional<std::string> packed = gzipped(response.body)) {
            response.body = std::move(*packed);
            response.set_header("Content-Encoding", "gzip");
        }
    }
    // Set even when this answer is not compressed, so that a cache does not give a gzip copy to a
    // client that cannot read it, or the reverse.
    if (compressible(response))
        response.set_header("Vary", "Accept-Encoding");
    if (logger)
        logger(request, response);
}

Server::Server()
    : d(std::make_shared<Private>())
{}

Server::~Server() = default;

// The pattern is compiled here, once; an invalid one throws std::regex_error at registration
// rather than during a request.
void Server::Get(const std::string &pattern, Handler handler)
{
    d->routes.push_back(Route{"GET", std::regex(pattern), std::move(handler), {}});
}

void Server::Post(const std::string &pattern, Handler handler)
{
    d->routes.push_back(Route{"POST", std::regex(pattern), std::move(handler), {}});
}

void Server::Put(const std::string &pattern, Handler handler)
{
    d->routes.push_back(Route{"PUT", std::regex(pattern), std::move(handler), {}});
}

// Fills the reader instead of the handler. The body is still read whole into the request first,
// and route() hands it over through a ContentReader.
void Server::Put(const std::string &pattern, HandlerWithContentReader handler)
{
    d->routes.push_back(Route{"PUT", std::regex(pattern), {}, std::move(handler)});
}

void Server::Patch(const std::string &pattern, Handler handler)
{
    d->routes.push_back(Route{"PATCH", std::regex(pattern), std::move(handler), {}});
}

void Server::Delete(const std::string &pattern, Handler handler)
{
    d->routes.push_back(Route{"DELETE", std::regex(pattern), std::move(handler), {}});
}

// Call before bind(), which uses the backlog; run() reads the number of workers, and each
// connection sizes its buffer from the head limit.
void Server::set_limits(const FrontLimits &limits)
{
    d->limits = limits;
}

// An empty string means no proxy. A text that is not an IP address throws, so a mistyped setting
// stops the setup.
void Server::set_trusted_proxy(const std::string &address)
{
    if (address.empty()) {
        d->trustedProxy.reset();
        return;
    }
    d->trustedProxy = normalised(asio::ip::make_address(address));
}

void Server::set_pre_routing_handler(std::function<HandlerResponse(const Request &, Response &)> handler)
{
    d->preRouting = std::move(handler);
}

void Server::set_error_handler(Handler handler)
{
    d->errorHandler = std::move(handler);
}

void Server::set_exception_handler(
    std::function<void(const Request &, Response &, std::exception_ptr)> handler)
{
    d->exceptionHandler = std::move(handler);
}

void Server::set_logger(std::function<void(const Request &, const Response &)> logger)
{
    d->logger = std::move(logger);
}

// The host must be a literal IP address, as names are not resolved. Returns the port in use, which
// for port 0 is the one the system picked, or -1 on failure.
int Server::bind(const std::string &host, int port)
{
    boost::system::error_code ec;
    const asio::ip::address address = asio::ip::make_address(host, ec);
    if (ec)
        return -1;
    const tcp::endpoint endpoint(address, std::uint16_t(port));
    d->acceptor.open(endpoint.protocol(), ec);
    // Lets a restarted server take the port while connections of the previous run are still in
    // TIME_WAIT.
    if (!ec)
        d->acceptor.set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec)
        d->acceptor.bind(endpoint, ec);
    if (!ec)
        d->acceptor.listen(d->limits.listenBacklog, ec);
    if (ec) {
        // Leaves the acceptor closed, so that run() returns at once after a failed bind().
        d->acceptor.close(ec);
        return -1;
    }
    // Idle connections cost a descriptor each: take all the system allows, and keep some for
    // the database and the published files.
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) == 0) {
        files.rlim_cur = files.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &files);
        ::getrlimit(RLIMIT_NOFILE, &files);
        // Sets 64 descriptors aside: a limit of 1024 gives a cap of 960. At 128 or below the cap
        // stays at 64.
        d->connectionCap = files.rlim_cur > 128 ? std::size_t(files.rlim_cur - 64) : 64;
    }
    return d->acceptor.local_endpoint().port();
}

// Blocks until stop() is called. The calling thread is one of the workers, so the loop starts at
// 1: four workers mean three new threads, and zero or less still leaves the caller.
void Server::run()
{
    if (!d->acceptor.is_open())
        return;
    d->accept();
    for (int i = 1; i < std::max(1, d->limits.workers); ++i)
        d->threads.emplace_back([this] { d->io.run(); });
    d->io.run();
    for (std::thread &thread : d->threads)
        thread.join();
    d->threads.clear();
}

// Can be called from another thread or from a handler. Handlers that are running finish, while
// waiting operations are abandoned without an answer and destroyed with the context.
void Server::stop()
{
    d->io.stop();
}

} // namespace crmserver::http
