#pragma once

// The seam between the workspace handlers and their modal dialogs. A handler writes
// `co_await dialogs->open(kind, inputs)` and gets the dialog's result, or nothing when the user
// dismissed it. The QML root answers through QmlDialogHost and its router; tests answer with
// scripted results. Inputs and results are JSON values, so records travel without loss.

#include "json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <optional>

Q_DECLARE_METATYPE(json::Value)

// Every dialog of the workspace screen. The QML router maps each kind to its component.
class DialogKind : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Only its enum is used")

public:
    enum Kind {
        NewOrder,
        OrderEditor,
        OrganizationProfile,
        CsvImport,
        Cashbox,
        PaymentEditor,
        StockItem,
        StockMovement,
        Name,
        SpreadsheetEditor,
        TeamInvite,
        TeamMember,
        Location,
        AppointmentStatus,
        BookingSettings,
    };
    Q_ENUM(Kind)
};

class DialogHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Implemented by QmlDialogHost and by tests")

public:
    using QObject::QObject;

    // `inputs` are what the dialog shows at start. Completes from the event loop, never inside
    // the caller's own call, and also when the host goes away first (then with nothing).
    virtual QCoro::Task<std::optional<json::Value>> open(DialogKind::Kind kind, json::Object inputs) = 0;

    // A JSON value carried in a QVariant, as the dialog views hand it around.
    static QVariant wrap(const json::Value &value) { return QVariant::fromValue(value); }
    // The JSON value of what a view returned: a wrapped json::Value as it is, a plain QML value
    // (object, list, text, number, bool, null) converted; nothing when it has no JSON form.
    static std::optional<json::Value> unwrap(const QVariant &value);
};

// Opens dialogs in QML: emits openRequested, and the router that handles it calls finish() with
// the result or dismiss().
class QmlDialogHost : public DialogHost {
    Q_OBJECT
    QML_ELEMENT

public:
    using DialogHost::DialogHost;
    ~QmlDialogHost() override;

    QCoro::Task<std::optional<json::Value>> open(DialogKind::Kind kind, json::Object inputs) override;

    // False, with a warning, when `result` has no JSON form: the handler then gets nothing, as if
    // the dialog was dismissed, and the fault shows in the log instead of as a wrong record.
    Q_INVOKABLE bool finish(int requestId, const QVariant &result);
    Q_INVOKABLE void dismiss(int requestId);
    // Open requests not yet answered; for tests.
    int pendingCount() const { return int(m_pending.size()); }

signals:
    // `inputs` holds a json::Value (an object); dialog states read it with DialogHost::unwrap.
    void openRequested(int requestId, DialogKind::Kind kind, const QVariant &inputs);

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
