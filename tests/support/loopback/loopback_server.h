#pragma once

// A scripted HTTP/1.1 server on 127.0.0.1 for tests that drive real HTTP clients.
//
// It records every request exactly as it came over the wire (method, target, header names in
// their order and case, body bytes) and answers with scripted responses. It runs on a thread of
// its own, so it answers even while the test's thread waits; responders run on that thread.
//
//     loopback::Server server;
//     server.on("GET", "/api/team", loopback::Response::json(R"({"members":[]})"));
//     server.on("PUT", "/api/v1/workspace", [](const loopback::Request &request) {
//         return loopback::Response::json(409, R"({"message":"Версия устарела"})");
//     });
//     CrmApi api(server.baseUrl());
//     ... run the call ...
//     QCOMPARE(server.lastRequest().header("cookie"), "sid=1");
//
// A response marked hold() is kept back until release(), which lets a test look at a screen
// while its request is in flight, or prove that two requests are in flight together.

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <utility>

class QThread;

namespace loopback {

using HeaderList = QList<std::pair<QByteArray, QByteArray>>;

struct Request {
    QByteArray method;
    QByteArray target; // as sent, percent-encoding included: "/api/team/members/a%2Fb?x=1"
    HeaderList headers;
    QByteArray body;

    QByteArray path() const;                      // the target without its query
    QList<QByteArray> headerNames() const;        // in the order and case sent
    bool hasHeader(QByteArrayView name) const;    // names compare without case
    QByteArray header(QByteArrayView name) const; // the first value; empty when absent
    QList<QByteArray> headerValues(QByteArrayView name) const;
};

struct Response {
    int status = 200;
    QByteArray reason;  // empty: the usual phrase for the status
    HeaderList headers; // sent in this order; "content-length" is added unless given
    QByteArray body;
    QByteArray raw;              // when not empty, written to the wire instead of all of the above
    bool held = false;           // kept back until Server::release()
    bool dropConnection = false; // close the connection instead of answering

    // A body with "content-type: application/json".
    static Response json(int status, QByteArray body);
    static Response json(QByteArray body) { return json(200, std::move(body)); }
    static Response text(int status, QByteArray contentType, QByteArray body);

    Response &header(QByteArray name, QByteArray value);
    Response &hold();
};

// The bytes in gzip framing, as a server sends a body with "content-encoding: gzip".
QByteArray gzip(QByteArrayView bytes);

class Server {
public:
    using Responder = std::function<Response(const Request &)>;

    Server();
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    quint16 port() const;
    QString baseUrl() const; // "http://127.0.0.1:<port>", no trailing slash
    QUrl url(const QString &target) const;

    // Routes match the method and the target without its query, exactly (no decoding). A later
    // route for the same method and path replaces the earlier one.
    void on(const QByteArray &method, const QByteArray &path, Response response);
    void on(const QByteArray &method, const QByteArray &path, Responder responder);
    // Queued answers are used first, one per request, whatever its path.
    void enqueue(Response response);
    // The answer when nothing else matches; by default 404 with a JSON "message".
    void otherwise(Responder responder);

    QList<Request> requests() const;
    qsizetype requestCount() const;
    Request lastRequest() const; // empty when nothing arrived
    void clearRequests();

    // Sends every held response (and lets later held ones go out at once until hold() again).
    void release();
    // Keeps holding responses marked held (the default).
    void holdAgain();

    // Waits, running the calling thread's events, until at least `count` requests arrived.
    bool waitForRequests(qsizetype count, int timeoutMs = 60000) const;

    // Connections accepted so far; closing them all makes the next request open a new one.
    int connectionCount() const;
    void closeConnections();

private:
    struct State;
    class Worker;
    std::shared_ptr<State> m_state;
    std::unique_ptr<QThread> m_thread;
    Worker *m_worker = nullptr;
    quint16 m_port = 0;
};

} // namespace loopback
