#pragma once

// Fixtures of the section tests: workspace documents written out key by key, a page loaded from
// a loopback server, and a dialog host that answers with scripted results.

#include "core/api/crm_api.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders/orders_page_state.h"
#include "loopback_server.h"

#include <QCoroSignal>
#include <QCoroTask>
#include <QList>
#include <QTimer>
#include <QtTest>

#include <memory>
#include <optional>
#include <utility>

namespace fixtures {

struct OrderFields {
    int number = 1;
    QByteArray createdAt = "2025-01-01T10:00:00Z";
    QByteArray status = "new";
    QByteArray clientName = "Анна";
    QByteArray clientPhone = "+79000000000";
    qint64 paidKopecks = 0;
};

inline QByteArray orderJson(const OrderFields &fields)
{
    const QByteArray number = QByteArray::number(fields.number);
    return "{\"id\":\"order-" + number + "\",\"number\":" + number + ",\"createdAt\":\"" + fields.createdAt +
           "\",\"updatedAt\":\"" + fields.createdAt + "\",\"status\":\"" + fields.status +
           "\",\"deadlineAt\":null,\"client\":{\"id\":\"c\",\"name\":\"" + fields.clientName +
           "\",\"phone\":\"" + fields.clientPhone +
           "\",\"email\":\"\"},\"device\":\"iPhone\",\"storageCapacity\":\"\",\"serialNumber\":\"\","
           "\"malfunction\":\"Экран\",\"kind\":\"paid\",\"agreedAmountKopecks\":100000,\"paidKopecks\":" +
           QByteArray::number(fields.paidKopecks) +
           ",\"manager\":\"\",\"technician\":\"\",\"source\":\"\",\"location\":\"\",\"items\":[],"
           "\"attachments\":[]}";
}

// {"snapshot": {"orders": [...], <extra snapshot members>}, "version": ..., "readOnly": ...}
// `snapshotTail` is written as it is after the orders, e.g. ",\"custom\":{\"k\":1}".
inline QByteArray workspaceJson(const QList<OrderFields> &orders, const QByteArray &snapshotTail = {},
                                int version = 1, bool readOnly = false)
{
    QByteArray list;
    for (const OrderFields &order : orders)
        list += (list.isEmpty() ? "" : ",") + orderJson(order);
    return "{\"snapshot\":{\"orders\":[" + list + "]" + snapshotTail +
           "},\"version\":" + QByteArray::number(version) + ",\"readOnly\":" + (readOnly ? "true" : "false") +
           "}";
}

// A page that loaded from its own loopback server.
struct LoadedPage {
    std::unique_ptr<loopback::Server> server = std::make_unique<loopback::Server>();
    std::unique_ptr<CrmApi> api = std::make_unique<CrmApi>(server->baseUrl());
    std::unique_ptr<OrdersPageState> page = std::make_unique<OrdersPageState>();

    explicit LoadedPage(const QByteArray &workspace,
                        const QByteArray &appointments = R"({"appointments":[]})",
                        const QByteArray &team = "{}")
    {
        server->on("GET", "/api/v1/workspace", loopback::Response::json(workspace));
        server->on("GET", "/api/appointments", loopback::Response::json(appointments));
        server->on("GET", "/api/team", loopback::Response::json(team));
        page->setApi(api.get());
        QCoro::waitFor(page->load());
    }

    QList<loopback::Request> puts() const
    {
        QList<loopback::Request> found;
        for (const loopback::Request &request : server->requests()) {
            if (request.method == "PUT" && request.path() == "/api/v1/workspace")
                found.append(request);
        }
        return found;
    }
};

// Answers every dialog with the next scripted result (closes it once they run out), from the
// event loop, through the real host. With `holding` set, a dialog stays open until answer() is
// called. A refused answer is followed by the user closing the dialog.
class ScriptedDialogHost : public DialogHost {
    Q_OBJECT

public:
    struct Opened {
        DialogKind::Kind kind;
        json::Object inputs;
    };

    QList<std::optional<json::Value>> results;
    QList<Opened> opened;
    bool holding = false;
    QStringList refusals;

    ScriptedDialogHost()
    {
        connect(this, &DialogHost::openRequested, this,
                [this](int requestId, DialogKind::Kind kind, const QVariant &inputs) {
                    opened.append({kind, DialogHost::unwrap(inputs).value_or(json::Value()).toObject()});
                    m_latest = requestId;
                    if (!holding)
                        QTimer::singleShot(0, this, &ScriptedDialogHost::answer);
                });
        connect(this, &DialogHost::settled, this, [this](int requestId, bool close, const QString &message) {
            if (close)
                return;
            refusals.append(message);
            dismiss(requestId);
        });
    }

    // Confirms the open dialog with the next result, or closes it when there is none.
    void answer()
    {
        if (results.isEmpty()) {
            dismiss(m_latest);
            return;
        }
        const std::optional<json::Value> next = results.takeFirst();
        if (next)
            finish(m_latest, wrap(*next));
        else
            dismiss(m_latest);
    }

private:
    int m_latest = 0;
};

} // namespace fixtures
