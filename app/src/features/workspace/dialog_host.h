#pragma once

// The seam between the workspace handlers and their modal dialogs. A handler opens a dialog and
// gets a DialogSession: `co_await session.answer()` yields each answer the user confirms, or
// nothing once the user has closed the dialog. While the handler works on an answer the dialog
// stays open and busy; the handler then closes it (saved) or refuses the answer with a message,
// and the dialog shows the message with everything the user typed still in place. The QML root
// answers through QmlDialogHost and its router; tests answer through the same host with scripted
// results. Inputs and results are JSON values, so records travel without loss.

#include "json.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <coroutine>
#include <deque>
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

class DialogHost;

// One open dialog, owned by the handler that opened it. A session that ends while its dialog is
// still open closes it, so no handler can leave a dialog busy on screen.
class DialogSession {
public:
    DialogSession() = default;
    DialogSession(DialogHost *host, int requestId);
    DialogSession(DialogSession &&other) noexcept;
    DialogSession &operator=(DialogSession &&other) noexcept;
    DialogSession(const DialogSession &) = delete;
    DialogSession &operator=(const DialogSession &) = delete;
    ~DialogSession();

    // The next answer the user confirms; nothing once the dialog is closed (by the user, by
    // close(), or because the screen went away). Completes from the event loop.
    QCoro::Task<std::optional<json::Value>> answer();
    // The answer was not taken: the dialog becomes editable again and shows `message` (empty:
    // no message), keeping every value the user entered.
    void refuse(const QString &message);
    // The answer was taken: the dialog closes.
    void close();
    bool isOpen() const;
    int requestId() const { return m_requestId; }

private:
    QPointer<DialogHost> m_host;
    int m_requestId = 0;
};

// Opens dialogs in QML: emits openRequested, and the router that handles it calls finish() with
// each confirmed answer and dismiss() when the user closes the dialog; it follows settled() to
// close the dialog or show why an answer was refused.
class DialogHost : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created by the workspace page and by tests")

public:
    using QObject::QObject;
    ~DialogHost() override;

    // `inputs` are what the dialog shows at start.
    DialogSession open(DialogKind::Kind kind, json::Object inputs);

    // A JSON value carried in a QVariant, as the dialog views hand it around.
    static QVariant wrap(const json::Value &value) { return QVariant::fromValue(value); }
    // The JSON value of what a view returned: a wrapped json::Value as it is, a plain QML value
    // (object, list, text, number, bool, null) converted; nothing when it has no JSON form.
    static std::optional<json::Value> unwrap(const QVariant &value);

    // A confirmed answer. False, with a warning, when `result` has no JSON form: the answer is
    // then refused at once, and the fault shows in the log instead of as a wrong record.
    Q_INVOKABLE bool finish(int requestId, const QVariant &result);
    // The user closed the dialog.
    Q_INVOKABLE void dismiss(int requestId);
    // Dialogs open and not yet closed; for tests.
    int pendingCount() const { return int(m_requests.size()); }

signals:
    // `inputs` holds a json::Value (an object); dialog states read it with DialogHost::unwrap.
    void openRequested(int requestId, DialogKind::Kind kind, const QVariant &inputs);
    // The handler is done with the latest answer: `close`, or keep the dialog open showing
    // `message`.
    void settled(int requestId, bool close, const QString &message);

private:
    friend class DialogSession;
    struct Request {
        std::coroutine_handle<> waiter;
        std::optional<json::Value> *slot = nullptr;
        std::deque<json::Value> answers;
        bool closed = false;
    };
    class Awaiter;

    void settle(int requestId, bool close, const QString &message);
    void deliver(Request &request, std::optional<json::Value> value);

    QHash<int, Request> m_requests;
    int m_nextRequest = 0;
};

// The host the QML page creates; a name of its own so views can say which one they hold.
class QmlDialogHost : public DialogHost {
    Q_OBJECT
    QML_ELEMENT

public:
    using DialogHost::DialogHost;
};
