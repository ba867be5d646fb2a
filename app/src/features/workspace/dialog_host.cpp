#include "dialog_host.h"

#include <QCoreApplication>
#include <QJSValue>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QLoggingCategory>
#include <QTimer>

namespace {

// Resumes a waiting handler from the event loop, so it never runs inside the view's call or the
// host's destructor.
void resumeLater(std::coroutine_handle<> waiter)
{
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
    if (!plain.isValid())
        return std::nullopt;
    if (plain.isNull())
        return json::Value();
    const QJsonValue converted = QJsonValue::fromVariant(plain);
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

class QmlDialogHost::Awaiter {
public:
    Awaiter(QmlDialogHost *host, int requestId, DialogKind::Kind kind, json::Object inputs)
        : m_host(host)
        , m_requestId(requestId)
        , m_kind(kind)
        , m_inputs(std::move(inputs))
    {}
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter)
    {
        m_host->m_pending.insert(m_requestId, Pending{waiter, &m_result});
        emit m_host->openRequested(m_requestId, m_kind, DialogHost::wrap(json::Value(m_inputs)));
    }
    std::optional<json::Value> await_resume() { return std::move(m_result); }

private:
    QmlDialogHost *m_host;
    int m_requestId;
    DialogKind::Kind m_kind;
    json::Object m_inputs;
    std::optional<json::Value> m_result;
};

QmlDialogHost::~QmlDialogHost()
{
    // Waiting handlers end as if their dialogs were dismissed; each then finds its screen gone.
    const auto pending = std::exchange(m_pending, {});
    for (const Pending &entry : pending)
        resumeLater(entry.waiter);
}

QCoro::Task<std::optional<json::Value>> QmlDialogHost::open(DialogKind::Kind kind, json::Object inputs)
{
    const int requestId = ++m_nextRequest;
    co_return co_await Awaiter(this, requestId, kind, std::move(inputs));
}

bool QmlDialogHost::finish(int requestId, const QVariant &result)
{
    std::optional<json::Value> value = unwrap(result);
    if (!value) {
        qWarning("QmlDialogHost: dialog %d returned a value without a JSON form (%s); treated as dismissed",
                 requestId, result.typeName());
        complete(requestId, std::nullopt);
        return false;
    }
    complete(requestId, std::move(value));
    return true;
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
    resumeLater(pending.waiter);
}
