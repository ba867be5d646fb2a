#include "dialog_host.h"

#include <QTimer>

class QmlDialogHost::Awaiter {
public:
    Awaiter(QmlDialogHost *host, int requestId, QString kind, QVariantMap inputs)
        : m_host(host)
        , m_requestId(requestId)
        , m_kind(std::move(kind))
        , m_inputs(std::move(inputs))
    {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_host->m_pending.insert(m_requestId, Pending{waiter, &m_result});
        emit m_host->openRequested(m_requestId, m_kind, m_inputs);
    }
    std::optional<json::Value> await_resume() { return std::move(m_result); }

private:
    QmlDialogHost *m_host;
    int m_requestId;
    QString m_kind;
    QVariantMap m_inputs;
    std::optional<json::Value> m_result;
};

QmlDialogHost::~QmlDialogHost()
{
    // Waiting handlers end as if their dialogs were dismissed; each then finds its screen gone.
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending)
        entry.waiter.resume();
}

QCoro::Task<std::optional<json::Value>> QmlDialogHost::open(QString kind, QVariantMap inputs)
{
    const int requestId = ++m_nextRequest;
    co_return co_await Awaiter(this, requestId, std::move(kind), std::move(inputs));
}

void QmlDialogHost::finish(int requestId, const QVariant &result)
{
    if (result.canConvert<json::Value>() && result.metaType() == QMetaType::fromType<json::Value>())
        complete(requestId, result.value<json::Value>());
    else
        complete(requestId, json::Value(result.toString()));
}

void QmlDialogHost::dismiss(int requestId)
{
    complete(requestId, std::nullopt);
}

void QmlDialogHost::complete(int requestId, std::optional<json::Value> result)
{
    const auto found = m_pending.constFind(requestId);
    if (found == m_pending.constEnd())
        return;
    const Pending pending = found.value();
    m_pending.erase(found);
    *pending.result = std::move(result);
    // Resume from the event loop, so the handler never runs inside the view's own call.
    QTimer::singleShot(0, [waiter = pending.waiter] { waiter.resume(); });
}
