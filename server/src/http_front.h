#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <string>

// The HTTP front of crm_server: every connection is read and written asynchronously, so an idle
// or dribbling client costs a socket and a few kilobytes, never a thread. A small pool of threads
// runs the I/O and, once a request is complete, its route handler. The request and response
// types give the handlers the few members they use, in the shape they had under the blocking
// server this front replaced.
namespace crmserver::http {

struct CaseInsensitiveLess {
    bool operator()(const std::string &a, const std::string &b) const;
};
using Headers = std::multimap<std::string, std::string, CaseInsensitiveLess>;
using Params = std::multimap<std::string, std::string>;

struct Request {
    std::string method;
    std::string target; // as sent: path and query
    std::string path;   // percent-decoded, without the query
    Headers headers;
    Params params; // the query, decoded
    std::string body;
    std::string remote_addr; // the client: the peer, or the trusted proxy's X-Forwarded-For
    std::smatch matches;     // of the route's pattern against path

    bool has_header(const std::string &name) const;
    bool has_param(const std::string &name) const { return params.find(name) != params.end(); }
    // The first value; empty when absent.
    std::string get_header_value(const std::string &name) const;
    std::string get_param_value(const std::string &name) const;
};

struct DataSink {
    std::function<bool(const char *data, std::size_t size)> write;
};
// Fills the sink with up to `length` bytes from `offset`; false stops the answer (the connection
// is closed, as the announced length can no longer be met).
using ContentProvider = std::function<bool(std::size_t offset, std::size_t length, DataSink &sink)>;

struct Response {
    int status = -1; // unset: 200
    Headers headers;
    std::string body;
    std::size_t content_length = 0; // with a provider
    ContentProvider content_provider;

    void set_header(const std::string &name, const std::string &value);
    void set_redirect(const std::string &location, int code = 302);
    void set_content(const char *data, std::size_t size, const std::string &contentType);
    void set_content(std::string content, const std::string &contentType);
    void set_content_provider(std::size_t length, const std::string &contentType, ContentProvider provider);
};

// Hands the request body, already read, to a handler that takes it piece by piece.
class ContentReader {
public:
    explicit ContentReader(const std::string &body)
        : m_body(body)
    {}
    bool operator()(const std::function<bool(const char *, std::size_t)> &receiver) const
    {
        return receiver(m_body.data(), m_body.size());
    }

private:
    const std::string &m_body;
};

using Handler = std::function<void(const Request &, Response &)>;
using HandlerWithContentReader = std::function<void(const Request &, Response &, const ContentReader &)>;

enum class HandlerResponse {
    Handled,   // the answer is set; the body, if any, is not read
    Unhandled, // go on: read the body and route the request
};

struct FrontLimits {
    std::size_t headBytes = 64 * 1024; // request line and headers; more: 431
    std::size_t bodyBytes = 64 * 1024; // the largest body any route takes; more: 413 unread
    int headSeconds = 10;              // from the first byte of a request to the end of its head
    int idleSeconds = 60;              // a kept-alive connection waiting for its next request
    int bodySeconds = 30;              // plus a second for every 256 KiB announced
    int workers = 16;                  // threads for I/O and handlers
    int listenBacklog = 4096;
    std::size_t compressFromBytes = 4096; // smaller answers go as they are
};

class Server {
public:
    Server();
    ~Server();

    void Get(const std::string &pattern, Handler handler);
    void Post(const std::string &pattern, Handler handler);
    void Put(const std::string &pattern, Handler handler);
    void Put(const std::string &pattern, HandlerWithContentReader handler);
    void Patch(const std::string &pattern, Handler handler);
    void Delete(const std::string &pattern, Handler handler);

    void set_limits(const FrontLimits &limits);
    // Only from this address is X-Forwarded-For believed; empty: never.
    void set_trusted_proxy(const std::string &address);
    // Runs on a worker once the head is read and checked, before any body is read.
    void set_pre_routing_handler(std::function<HandlerResponse(const Request &, Response &)> handler);
    // Fills in answers of status 400 and above.
    void set_error_handler(Handler handler);
    void set_exception_handler(std::function<void(const Request &, Response &, std::exception_ptr)> handler);
    void set_logger(std::function<void(const Request &, const Response &)> logger);

    // The bound port, or -1 when the address is taken or invalid; port 0 picks a free one.
    int bind(const std::string &host, int port);
    // Serves on the calling thread until stop().
    void run();
    // Safe from any thread, also before run().
    void stop();

    struct Private; // the state the connections share, in the .cpp

private:
    std::shared_ptr<Private> d;
};

} // namespace crmserver::http
