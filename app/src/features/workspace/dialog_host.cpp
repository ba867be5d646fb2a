/*
 * Carries answers from a dialog's view to the coroutine that opened the dialog. finish() converts
 * the view's value and hands it to the waiting coroutine, or queues it in the request when none
 * waits; answer() takes from that queue first and suspends when it is empty. Both sides meet in
 * the Request entry of m_requests, and an id that is no longer there means the dialog is closed.
 */
#include "dialog_host.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QTimer>

#include <utility>

namespace {

// Resumes a waiting handler from the event loop, so it never runs inside the view's call or the
// host's destructor.
void resumeLater(std::coroutine_handle<> waiter)
{
    // The application is the context object, not the host, so the resume still runs when the host
    // is destroyed before the timer fires.
    QTimer::singleShot(0, QCoreApplication::instance(), [waiter] { waiter.resume(); });
}

} // namespace

std::optional<json::Value> DialogHost::unwrap(const QVariant &value)
{
    if (value.metaType() == QMetaType::fromType<json::Value>())
        return value.value<json::Value>();
    QVariant plain = value;
    if (plain.metaType() == QMetaType::fromType<QJSValue>())
        plain = plain.value<QJSValue>().toVariant();
    // Undefined from QML arrives as an invalid variant and counts as no answer, while null is a
    // value of its own and becomes a JSON null.
    if (!plain.isValid())
        return std::nullopt;
    if (plain.isNull())
        return json::Value();
    const QJsonValue converted = QJsonValue::fromVariant(plain);
    // A null that comes out of a value that was not null means the conversion lost it, so it is
    // refused rather than recorded as null.
    if (converted.isUndefined() || (converted.isNull() && !plain.isNull()))
        return std::nullopt;
    // Wrapped in an array so that scalars go through the same strict reader.
    const QByteArray bytes = QJsonDocument(QJsonArray{converted}).toJson(QJsonDocument::Compact);
    try {
        return json::parse(bytes).toArray().at(0);
    } catch (const json::ParseError &) {
        return std::nullopt;
    }
}

DialogSession::DialogSession(DialogHost *host, int requestId)
    : m_host(host)
    , m_requestId(requestId)
{}

// The source is left without a host, so its destructor settles nothing and the dialog stays open
// under the new owner.
DialogSession::DialogSession(DialogSession &&other) noexcept
    : m_host(std::exchange(other.m_host, nullptr))
    , m_requestId(std::exchange(other.m_requestId, 0))
{}

DialogSession &DialogSession::operator=(DialogSession &&other) noexcept
{
    if (this != &other) {
        // The dialog held so far is closed first, because this session is about to forget its id.
        close();
        m_host = std::exchange(other.m_host, nullptr);
        m_requestId = std::exchange(other.m_requestId, 0);
    }
    return *this;
}

DialogSession::~DialogSession()
{
    close();
}

bool DialogSession::isOpen() const
{
    return m_host && m_host->m_requests.contains(m_requestId);
}

void DialogSession::refuse(const QString &message)
{
    if (isOpen())
        m_host->settle(m_requestId, false, message);
}

void DialogSession::close()
{
    if (isOpen())
        m_host->settle(m_requestId, true, QString());
}

// The awaitable behind answer(). It lives in that coroutine's frame while the coroutine is
// suspended, so a request can write the answer straight into m_result.
class DialogHost::Awaiter {
public:
    Awaiter(QPointer<DialogHost> host, int requestId)
        : m_host(std::move(host))
        , m_requestId(requestId)
    {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        Request *request = find();
        // Already closed, or an answer already waiting: handed over from the event loop all the
        // same, like every other.
        if (!request || request->closed) {
            resumeLater(waiter);
            return;
        }
        if (!request->answers.empty()) {
            m_result = std::move(request->answers.front());
            request->answers.pop_front();
            resumeLater(waiter);
            return;
        }
        // Nothing to hand over yet: deliver() later fills the slot and then resumes the waiter. A
        // request has one slot, so only one answer() may wait on a dialog at a time.
        request->waiter = waiter;
        request->slot = &m_result;
    }
    std::optional<json::Value> await_resume() { return std::move(m_result); }

private:
    Request *find()
    {
        if (!m_host)
            return nullptr;
        const auto found = m_host->m_requests.find(m_requestId);
        return found == m_host->m_requests.end() ? nullptr : &found.value();
    }

    QPointer<DialogHost> m_host;
    int m_requestId;
    std::optional<json::Value> m_result;
};

QCoro::Task<std::optional<json::Value>> DialogSession::answer()
{
    std::optional<json::Value> result = co_await DialogHost::Awaiter(m_host, m_requestId);
    co_return result;
}

DialogHost::~DialogHost()
{
    // Waiting handlers end as if their dialogs were closed; each then finds its screen gone.
    const auto requests = std::exchange(m_requests, {});
    // The slots are left untouched and therefore empty, which a handler reads as a closed dialog.
    for (const Request &request : requests) {
        if (request.waiter)
            resumeLater(request.waiter);
    }
}

DialogSession DialogHost::open(DialogKind::Kind kind, json::Object inputs)
{
    const int requestId = ++m_nextRequest;
    // Entered before the signal goes out, so a view that answers or dismisses inside the signal
    // finds its request. Such an answer is queued until the handler asks for it.
    m_requests.insert(requestId, Request());
    emit openRequested(requestId, kind, wrap(json::Value(std::move(inputs))));
    return DialogSession(this, requestId);
}

void DialogHost::deliver(Request &request, std::optional<json::Value> value)
{
    if (request.waiter) {
        *request.slot = std::move(value);
        // Cleared now and not on resume: a second answer confirmed before the handler runs finds
        // no waiter and is queued instead of overwriting the first.
        const std::coroutine_handle<> waiter = std::exchange(request.waiter, nullptr);
        request.slot = nullptr;
        resumeLater(waiter);
    } else if (value) {
        request.answers.push_back(std::move(*value));
    }
}

bool DialogHost::finish(int requestId, const QVariant &result)
{
    const auto found = m_requests.find(requestId);
    if (found == m_requests.end() || found->closed)
        return false;
    std::optional<json::Value> value = unwrap(result);
    if (!value) {
        qWarning("DialogHost: dialog %d returned a value without a JSON form (%s); refused", requestId,
                 result.typeName());
        // The request stays as it was and its handler keeps waiting, so the user can correct the
        // dialog and confirm again.
        emit settled(requestId, false, QString());
        return false;
    }
    deliver(found.value(), std::move(value));
    return true;
}

void DialogHost::dismiss(int requestId)
{
    const auto found = m_requests.find(requestId);
    if (found == m_requests.end())
        return;
    // Answers confirmed before the close and not yet taken are dropped with it.
    found->answers.clear();
    found->closed = true;
    // Only a handler that is already waiting needs waking; one still busy with an earlier answer
    // finds the request gone at its next answer() and gets nothing.
    if (found->waiter)
        deliver(found.value(), std::nullopt);
    m_requests.erase(found);
}

void DialogHost::settle(int requestId, bool close, const QString &message)
{
    if (close) {
        const auto found = m_requests.find(requestId);
        if (found != m_requests.end()) {
            if (found->waiter)
                deliver(found.value(), std::nullopt);
            // Removed before settled is emitted, so a finish() or dismiss() called by a listener
            // for this id has no effect. A refusal skips this and keeps the request, with its
            // queued answers, for the next answer().
            m_requests.erase(found);
        }
    }
    emit settled(requestId, close, message);
}
