#pragma once

// The seam between the workspace handlers and their modal dialogs. A handler writes
// `co_await dialogs.open(kind, inputs)` and gets the dialog's result, or nothing when the user
// dismissed it. The QML root answers through QmlDialogHost; tests answer with scripted results.

#include "json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <coroutine>
#include <optional>

Q_DECLARE_METATYPE(json::Value)

class DialogHost {
public:
    virtual ~DialogHost() = default;
    // `kind` names the dialog ("newOrder", "editOrder", ...); `inputs` are what it shows at start.
    virtual QCoro::Task<std::optional<json::Value>> open(QString kind, QVariantMap inputs) = 0;
};

// Opens dialogs in QML: emits openRequested, and the view that handles it calls finish() with the
// result or dismiss(). The waiting handler resumes from the event loop, not inside the view's call.
class QmlDialogHost : public QObject, public DialogHost {
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;
    ~QmlDialogHost() override;

    QCoro::Task<std::optional<json::Value>> open(QString kind, QVariantMap inputs) override;

    // `result` holds a json::Value (what dialog states produce) or a plain value.
    Q_INVOKABLE void finish(int requestId, const QVariant &result);
    Q_INVOKABLE void dismiss(int requestId);

signals:
    void openRequested(int requestId, const QString &kind, const QVariantMap &inputs);

private:
    struct Pending {
        std::coroutine_handle<> waiter;
        std::optional<json::Value> *result;
    };
    class Awaiter;
    void complete(int requestId, std::optional<json::Value> result);

    QHash<int, Pending> m_pending;
    int m_nextRequest = 0;
};
