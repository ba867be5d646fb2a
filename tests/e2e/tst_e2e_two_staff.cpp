// Two members of one organization working at once against the real crm_server: the owner (A) and
// a manager (B) who joined through an invitation, each with every section's handlers on a page of
// their own and dialogs answered through the real dialog host by the real dialog states. A
// colleague's save of something else while a dialog is open costs the user nothing; a colleague's
// change to the very record being edited keeps the dialog open with the conflict sentence and loses
// nothing of theirs; the page's own earlier save still on its way is never taken for a colleague's.

#include "../features/workspace/workspace_fixture.h"
#include "../server/api_call.h"
#include "../server/test_client.h"
#include "core/api/crm_api.h"
#include "e2e_support.h"
#include "features/workspace/booking/booking_handlers.h"
#include "features/workspace/booking/booking_settings_dialog_state.h"
#include "features/workspace/orders/csv_import_dialog_state.h"
#include "features/workspace/orders/new_order_dialog_state.h"
#include "features/workspace/orders/order_editor_dialog_state.h"
#include "features/workspace/orders/order_handlers.h"
#include "features/workspace/orders/orders_csv.h"
#include "features/workspace/overview/organization_profile.h"
#include "features/workspace/overview/overview_handlers.h"
#include "features/workspace/payments/cashbox_dialog_state.h"
#include "features/workspace/payments/payment_editor_dialog_state.h"
#include "features/workspace/payments/payment_handlers.h"
#include "features/workspace/payments/payments_section.h"
#include "features/workspace/spreadsheets/name_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_editor_dialog_state.h"
#include "features/workspace/spreadsheets/spreadsheet_handlers.h"
#include "features/workspace/stock/stock_handlers.h"
#include "features/workspace/stock/stock_item_dialog_state.h"
#include "features/workspace/stock/stock_movement_dialog_state.h"
#include "features/workspace/workspace_change.h"
#include "loopback_server.h"
#include "server_process.h"

#include <QCoroTask>
#include <QHostAddress>
#include <QMutex>
#include <QMutexLocker>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

const QString password = QStringLiteral("correct horse 7");
const QString ownerEmail = QStringLiteral("owner@two-staff.example");
const QString managerEmail = QStringLiteral("manager@two-staff.example");

// One request passed on to the server on a connection of its own, and its answer as the server
// gave it (the framing aside).
loopback::Response forwarded(quint16 port, const loopback::Request &request)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress(QHostAddress::LocalHost), port);
    if (!socket.waitForConnected(10000))
        return loopback::Response::json(502, R"({"message":"proxy: the server does not answer"})");
    QByteArray out = request.method + ' ' + request.target + " HTTP/1.1\r\n";
    for (const auto &[name, value] : request.headers) {
        const QByteArray lower = name.toLower();
        if (lower == "connection" || lower == "content-length" || lower == "transfer-encoding" ||
            lower == "expect" || lower == "keep-alive")
            continue;
        out += name + ": " + value + "\r\n";
    }
    out += "connection: close\r\ncontent-length: " + QByteArray::number(request.body.size()) + "\r\n\r\n";
    socket.write(out + request.body);

    QByteArray in;
    qsizetype headEnd = -1;
    qsizetype length = -1;
    while (socket.waitForReadyRead(30000)) {
        in += socket.readAll();
        if (headEnd < 0 && (headEnd = in.indexOf("\r\n\r\n")) >= 0) {
            for (const QByteArray &line : in.left(headEnd).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toLongLong();
            }
        }
        if (headEnd >= 0 && length >= 0 && in.size() >= headEnd + 4 + length)
            break;
    }
    in += socket.readAll();
    headEnd = in.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return loopback::Response::json(502, R"({"message":"proxy: no answer"})");
    const QList<QByteArray> lines = in.left(headEnd).split('\n');
    loopback::Response response;
    response.status = lines.value(0).split(' ').value(1).toInt();
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon);
        const QByteArray lower = name.toLower();
        if (lower == "content-length" || lower == "connection" || lower == "keep-alive")
            continue;
        response.headers.append({name, line.mid(colon + 1).trimmed()});
    }
    response.body = in.mid(headEnd + 4, length >= 0 ? length : -1);
    return response;
}

// A forwarding proxy in front of the real server for one client. Every request goes on as it came;
// the answers of workspace saves can be kept back once the server has taken the save, so that a
// save stays in flight for as long as the test needs.
class SaveHoldingProxy {
public:
    explicit SaveHoldingProxy(quint16 serverPort)
        : m_state(std::make_shared<State>())
    {
        std::shared_ptr<State> state = m_state;
        m_http.otherwise([state, serverPort](const loopback::Request &request) {
            loopback::Response response = forwarded(serverPort, request);
            if (request.method == "PUT" && request.path() == "/api/v1/workspace") {
                QMutexLocker lock(&state->mutex);
                state->saveStatuses.append(response.status);
                if (state->holding)
                    response.hold();
            }
            return response;
        });
    }

    QString baseUrl() const { return m_http.baseUrl(); }
    void holdSaves()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->holding = true;
    }
    // Lets the answers kept back go, and keeps nothing back from now on.
    void release()
    {
        {
            QMutexLocker lock(&m_state->mutex);
            m_state->holding = false;
        }
        m_http.release();
        m_http.holdAgain();
    }
    // What the server answered each save that went through here, in order.
    QList<int> saveStatuses() const
    {
        QMutexLocker lock(&m_state->mutex);
        return m_state->saveStatuses;
    }
    void forgetSaves()
    {
        QMutexLocker lock(&m_state->mutex);
        m_state->saveStatuses.clear();
    }

private:
    struct State {
        mutable QMutex mutex;
        bool holding = false;
        QList<int> saveStatuses;
    };
    std::shared_ptr<State> m_state;
    loopback::Server m_http;
};

class ScriptedClipboard : public Clipboard {
public:
    QString text() const override { return content; }
    void setText(const QString &text) override { content = text; }
    QString content;
};

// One member of the team at work: a session of their own, and a fresh page with every section's
// handlers for each case.
struct Staff {
    QString name;
    std::unique_ptr<CrmApi> api;
    ScriptedClipboard clipboard;
    std::unique_ptr<fixture::DialogScript> dialogs;
    std::unique_ptr<OrdersPageState> page;
    std::unique_ptr<OrderHandlers> orders;
    std::unique_ptr<PaymentHandlers> payments;
    std::unique_ptr<StockHandlers> stock;
    std::unique_ptr<SpreadsheetHandlers> spreadsheets;
    std::unique_ptr<OverviewHandlers> overview;
    std::unique_ptr<BookingHandlers> booking;

    template<class Handlers>
    void attach(std::unique_ptr<Handlers> &handlers)
    {
        handlers = std::make_unique<Handlers>();
        handlers->setPage(page.get());
    }

    // A fresh page, loaded; whether the workspace arrived.
    bool open()
    {
        close();
        dialogs = std::make_unique<fixture::DialogScript>();
        page = std::make_unique<OrdersPageState>();
        page->setApi(api.get());
        page->setDialogs(&dialogs->host);
        page->setUserName(name);
        attach(orders);
        orders->setClipboard(&clipboard);
        attach(payments);
        attach(stock);
        attach(spreadsheets);
        attach(overview);
        attach(booking);
        QCoro::waitFor(page->load());
        return page->hasWorkspace();
    }

    void close()
    {
        booking.reset();
        overview.reset();
        spreadsheets.reset();
        stock.reset();
        payments.reset();
        orders.reset();
        page.reset();
        dialogs.reset();
    }

    const Workspace &workspace() const { return *page->workspace(); }
    QStringList notices() const { return page->notices()->history(); }
};

// A dialog filled in by the user: its state set up on the inputs, driven by `steps`, confirmed.
// Its answer when every check passed.
template<class State>
std::optional<json::Value> confirmed(const json::Object &inputs, const std::function<void(State &)> &steps)
{
    State state;
    state.setInputs(DialogHost::wrap(inputs));
    steps(state);
    if (!state.validate().isEmpty())
        return std::nullopt;
    return state.answerValue();
}

json::Value recordOf(const json::Object &snapshot, const QString &key, const QString &id)
{
    return change::findRecord(snapshot, change::RecordRef{key, id});
}

// The first entry of the list under `key` whose `field` is `text`; null when there is none.
json::Object entryWith(const json::Object &snapshot, QStringView key, QStringView field, const QString &text)
{
    for (const json::Value &entry : snapshot.get(key).toArray()) {
        if (entry.isObject() && entry.toObject().get(field).toString() == text)
            return entry.toObject();
    }
    return {};
}

Order orderWithId(const Workspace &workspace, const QString &id)
{
    for (const Order &order : workspace.orders()) {
        if (order.id() == id)
            return order;
    }
    qFatal("no order %s", qPrintable(id));
}

json::Object cellsOf(const json::Value &spreadsheet)
{
    return spreadsheet.toObject().get(u"sheets").toArray().at(0).toObject().get(u"cells").toObject();
}

// One thing a member does through a section's dialog: the handler that opens the dialog, what
// the user fills in, the notice once it is saved, and whether a stored snapshot holds the change.
struct Edit {
    std::function<QCoro::Task<>(Staff &)> start;
    std::function<std::optional<json::Value>(const json::Object &inputs)> answer;
    std::function<QString(const json::Object &stored)> notice;
    // Empty when `stored` holds the change, else what is missing.
    std::function<QString(const json::Object &stored)> check;
};

QString missing(bool held, const QString &what)
{
    return held ? QString() : what;
}

Edit newOrder(const QString &tag)
{
    const auto stored = [tag](const json::Object &snapshot) {
        for (const json::Value &entry : snapshot.get(u"orders").toArray()) {
            if (entry.toObject().get(u"client").toObject().get(u"name").toString() == tag)
                return entry.toObject();
        }
        return json::Object();
    };
    return {[](Staff &staff) { return staff.orders->createOrder(); },
            [tag](const json::Object &inputs) {
                return confirmed<NewOrderDialogState>(inputs, [tag](NewOrderDialogState &state) {
                    state.setValue(QStringLiteral("clientName"), tag);
                    state.setValue(QStringLiteral("phone"), QStringLiteral("+7 900 000-00-00"));
                    state.setValue(QStringLiteral("device"), QStringLiteral("iPhone 15"));
                    state.setValue(QStringLiteral("malfunction"), QStringLiteral("Не включается"));
                    state.setValue(QStringLiteral("amount"), QStringLiteral("10"));
                });
            },
            [stored](const json::Object &snapshot) {
                return QStringLiteral("Заказ №%1 сохранён").arg(stored(snapshot).get(u"number").toInt());
            },
            [stored, tag](const json::Object &snapshot) {
                return missing(!stored(snapshot).isEmpty(), QStringLiteral("no new order of ") + tag);
            }};
}

// The editor of the order `id` with `field` retyped.
Edit orderEdit(const QString &id, const QString &field, const QString &tag)
{
    return {[id](Staff &staff) { return staff.orders->openOrder(orderWithId(staff.workspace(), id)); },
            [field, tag](const json::Object &inputs) {
                return confirmed<OrderEditorDialogState>(
                    inputs, [field, tag](OrderEditorDialogState &state) { state.setValue(field, tag); });
            },
            [id](const json::Object &snapshot) {
                return QStringLiteral("Заказ №%1 обновлён")
                    .arg(recordOf(snapshot, QStringLiteral("orders"), id).toObject().get(u"number").toInt());
            },
            [id, field, tag](const json::Object &snapshot) {
                const json::Object order = recordOf(snapshot, QStringLiteral("orders"), id).toObject();
                return missing(order.get(field).toString() == tag,
                               QStringLiteral("order %1 has %2 \"%3\", not \"%4\"")
                                   .arg(id, field, order.get(field).toString(), tag));
            }};
}

Edit csvImport(const QString &tag)
{
    const QString text = QStringLiteral("Номер,Статус,Клиент,Телефон,Устройство,Неисправность,Сумма\r\n"
                                        ",new,%1,+79001234567,iPhone,Экран,1")
                             .arg(tag);
    return {[text](Staff &staff) {
                staff.clipboard.content = text;
                return staff.orders->importOrders();
            },
            [](const json::Object &inputs) {
                return confirmed<CsvImportDialogState>(inputs, [](CsvImportDialogState &) {});
            },
            [](const json::Object &) { return QStringLiteral("Импортировано заказов: 1"); },
            [tag](const json::Object &snapshot) {
                for (const json::Value &entry : snapshot.get(u"orders").toArray()) {
                    const json::Object order = entry.toObject();
                    if (order.get(u"client").toObject().get(u"name").toString() == tag)
                        return missing(order.get(u"source").toString() == u"Импорт CSV",
                                       QStringLiteral("the imported order of %1 is not marked so").arg(tag));
                }
                return QStringLiteral("no imported order of ") + tag;
            }};
}

Edit cashbox(const QString &tag)
{
    return {[](Staff &staff) { return staff.payments->addCashbox(); },
            [tag](const json::Object &inputs) {
                return confirmed<CashboxDialogState>(inputs, [tag](CashboxDialogState &state) {
                    state.setValue(CashboxDialogState::nameKey, tag);
                    state.setValue(CashboxDialogState::balanceKey, QStringLiteral("5"));
                });
            },
            [](const json::Object &) { return QStringLiteral("Касса создана"); },
            [tag](const json::Object &snapshot) {
                return missing(!entryWith(snapshot, u"cashboxes", u"name", tag).isEmpty(),
                               QStringLiteral("no cashbox ") + tag);
            }};
}

// An income of 1 ₽ into the first cashbox offered, for `order` as the dialog opened on it: stored,
// it has moved the order's paid amount exactly once.
Edit payment(const Order &order, const QString &tag)
{
    const QString id = order.id().toString();
    const qint64 number = order.number();
    const qint64 paidBefore = order.paidKopecks();
    return {[](Staff &staff) { return staff.payments->addPayment(); },
            [number, tag](const json::Object &inputs) {
                const json::Array offered = inputs.get(u"orders").toArray();
                return confirmed<PaymentEditorDialogState>(inputs, [&](PaymentEditorDialogState &state) {
                    state.chooseDirection(0);
                    state.chooseCashbox(0);
                    state.chooseMethod(0);
                    // The first entry is "no order".
                    for (qsizetype i = 0; i < offered.size(); ++i) {
                        if (offered[i].toObject().get(u"number").toInt() == number)
                            state.chooseOrder(int(i) + 1);
                    }
                    QVERIFY(state.orderNumber() == number);
                    state.setValue(PaymentEditorDialogState::amountKey, QStringLiteral("1"));
                    state.setValue(PaymentEditorDialogState::basisKey, tag);
                });
            },
            [](const json::Object &) { return QStringLiteral("Платёж сохранён и отражён в кассе"); },
            [id, number, paidBefore, tag](const json::Object &snapshot) {
                const json::Object stored = entryWith(snapshot, u"payments", u"basis", tag);
                if (stored.isEmpty())
                    return QStringLiteral("no payment ") + tag;
                if (stored.get(u"orderNumber").toInt() != number)
                    return QStringLiteral("the payment %1 is not tied to order %2").arg(tag).arg(number);
                const qint64 paid =
                    recordOf(snapshot, QStringLiteral("orders"), id).toObject().get(u"paidKopecks").toInt();
                return missing(
                    paid == paidBefore + 100,
                    QStringLiteral("order %1 paid %2, not %3").arg(number).arg(paid).arg(paidBefore + 100));
            }};
}

Edit stockItem(const QString &tag)
{
    return {[](Staff &staff) { return staff.stock->addStockItem(); },
            [tag](const json::Object &inputs) {
                return confirmed<StockItemDialogState>(inputs, [tag](StockItemDialogState &state) {
                    state.setValue(StockItemDialogState::nameKey, tag);
                    state.setValue(StockItemDialogState::quantityKey, QStringLiteral("3"));
                });
            },
            [](const json::Object &) { return QStringLiteral("Позиция добавлена на склад"); },
            [tag](const json::Object &snapshot) {
                return missing(!entryWith(snapshot, u"catalog", u"name", tag).isEmpty(),
                               QStringLiteral("no stock item ") + tag);
            }};
}

// A movement of the catalog item `id`: kind 0 is a receipt, 1 a write-off; the reason is the tag.
Edit stockMovement(const QString &id, int kind, qint64 amount, const QString &tag)
{
    return {[id](Staff &staff) {
                return staff.stock->changeStockItem(
                    recordOf(staff.workspace().snapshot(), QStringLiteral("catalog"), id));
            },
            [kind, amount, tag](const json::Object &inputs) {
                return confirmed<StockMovementDialogState>(inputs, [=](StockMovementDialogState &state) {
                    state.chooseKind(kind);
                    state.setValue(StockMovementDialogState::amountKey, QString::number(amount));
                    state.setValue(StockMovementDialogState::reasonKey, tag);
                });
            },
            [](const json::Object &) { return QStringLiteral("Складское движение сохранено"); },
            [id, tag](const json::Object &snapshot) {
                const json::Object movement = entryWith(snapshot, u"stockMovements", u"reason", tag);
                return missing(movement.get(u"itemId").toString() == id,
                               QStringLiteral("no movement %1 of %2").arg(tag, id));
            }};
}

Edit spreadsheetCreate(const QString &tag)
{
    return {[](Staff &staff) { return staff.spreadsheets->addSpreadsheet(); },
            [tag](const json::Object &inputs) {
                return confirmed<NameDialogState>(
                    inputs, [tag](NameDialogState &state) { state.setValue(NameDialogState::nameKey, tag); });
            },
            [tag](const json::Object &) { return QStringLiteral("Таблица «%1» создана").arg(tag); },
            [tag](const json::Object &snapshot) {
                return missing(!entryWith(snapshot, u"spreadsheets", u"title", tag).isEmpty(),
                               QStringLiteral("no spreadsheet ") + tag);
            }};
}

// The editor of the spreadsheet `id` with `cell` ("A1") set to the tag; `key` is the cell's key
// in the sheet ("0:0").
Edit spreadsheetEdit(const QString &id, const QString &cell, const QString &key, const QString &tag)
{
    return {
        [id](Staff &staff) {
            return staff.spreadsheets->editSpreadsheet(
                recordOf(staff.workspace().snapshot(), QStringLiteral("spreadsheets"), id));
        },
        [cell, tag](const json::Object &inputs) {
            return confirmed<SpreadsheetEditorDialogState>(
                inputs, [cell, tag](SpreadsheetEditorDialogState &state) {
                    state.setValue(SpreadsheetEditorDialogState::cellKey, cell);
                    state.setValue(SpreadsheetEditorDialogState::valueKey, tag);
                    QVERIFY(state.applyCell());
                });
        },
        [](const json::Object &) { return QStringLiteral("Таблица сохранена"); },
        [id, key, tag](const json::Object &snapshot) {
            const json::Object cells = cellsOf(recordOf(snapshot, QStringLiteral("spreadsheets"), id));
            return missing(
                cells.get(key).toString() == tag,
                QStringLiteral("cell %1 holds \"%2\", not \"%3\"").arg(key, cells.get(key).toString(), tag));
        }};
}

Edit profile(const QString &field, const QString &tag)
{
    return {
        [](Staff &staff) { return staff.overview->editOrganizationProfile(); },
        [field, tag](const json::Object &inputs) {
            return confirmed<OrganizationProfileDialogState>(
                inputs, [field, tag](OrganizationProfileDialogState &state) { state.setValue(field, tag); });
        },
        [](const json::Object &) { return QStringLiteral("Настройки организации сохранены"); },
        [field, tag](const json::Object &snapshot) {
            const QString stored = snapshot.get(u"organizationProfile").toObject().get(field).toString();
            return missing(stored == tag, QStringLiteral("the profile's %1 is \"%2\"").arg(field, stored));
        }};
}

// The booking settings with the dialog's text field `field` retyped; `key` is its key in the
// stored settings.
Edit bookingSettings(const QString &field, const QString &key, const QString &tag)
{
    return {[](Staff &staff) { return staff.booking->editBookingSettings(); },
            [field, tag](const json::Object &inputs) {
                return confirmed<BookingSettingsDialogState>(
                    inputs, [field, tag](BookingSettingsDialogState &state) { state.setValue(field, tag); });
            },
            [](const json::Object &) { return QStringLiteral("Настройки онлайн-записи сохранены"); },
            [key, tag](const json::Object &snapshot) {
                const QString stored = snapshot.get(u"bookingSettings").toObject().get(key).toString();
                return missing(stored == tag, QStringLiteral("the booking %1 is \"%2\"").arg(key, stored));
            }};
}

} // namespace

class TestE2eTwoStaff : public QObject {
    Q_OBJECT

    ServerProcess server;
    std::unique_ptr<SaveHoldingProxy> proxy;
    // The owner, through the proxy.
    Staff a;
    // The manager, straight to the server.
    Staff b;
    // Reads what the server holds, without an event loop: also from inside a dialog's answer.
    std::unique_ptr<TestClient> reader;
    int serial = 0;

    // Records of the seeded workspace the cases work on.
    QString orderId;
    QString itemId;
    QString spreadsheetId;

    json::Object stored() const
    {
        return reader->get(QStringLiteral("/api/v1/workspace")).object().get(u"snapshot").toObject();
    }

    QString tag(const QString &who) { return QStringLiteral("%1-%2").arg(who).arg(++serial); }

    // Both pages fresh on the workspace as it is now.
    void openBoth()
    {
        QVERIFY(a.open());
        QVERIFY(b.open());
        QCOMPARE(a.workspace().version(), b.workspace().version());
        proxy->forgetSaves();
    }

    // `staff` does `edit` from start to end; it is saved without a word in the dialog.
    void complete(Staff &staff, const Edit &edit)
    {
        const qsizetype opened = staff.dialogs->opened.size();
        const qsizetype refused = staff.dialogs->refusals.size();
        staff.dialogs->onOpen = [answer = edit.answer](DialogKind::Kind, const json::Object &inputs) {
            return answer(inputs);
        };
        QCoro::waitFor(edit.start(staff));
        staff.dialogs->onOpen = nullptr;
        QCOMPARE(staff.dialogs->opened.size(), opened + 1);
        QCOMPARE(staff.dialogs->refusals.size(), refused);
        const json::Object now = stored();
        QCOMPARE(staff.notices().last(), edit.notice(now));
        const QString check = edit.check(now);
        QVERIFY2(check.isEmpty(), qPrintable(check));
    }

    // What A does in each case of the first table.
    Edit editOf(const QString &handler, const QString &mine)
    {
        const Order order = orderWithId(a.workspace(), orderId);
        if (handler == u"new order")
            return newOrder(mine);
        if (handler == u"order edit")
            return orderEdit(orderId, QStringLiteral("device"), mine);
        if (handler == u"CSV import")
            return csvImport(mine);
        if (handler == u"cashbox")
            return cashbox(mine);
        if (handler == u"payment")
            return payment(order, mine);
        if (handler == u"stock item")
            return stockItem(mine);
        if (handler == u"stock movement")
            return stockMovement(itemId, 0, 2, mine);
        if (handler == u"spreadsheet create")
            return spreadsheetCreate(mine);
        if (handler == u"spreadsheet edit")
            return spreadsheetEdit(spreadsheetId, QStringLiteral("A1"), QStringLiteral("0:0"), mine);
        if (handler == u"organization profile")
            return profile(QStringLiteral("tagline"), mine);
        if (handler == u"booking settings")
            return bookingSettings(BookingSettingsDialogState::titleKey, QStringLiteral("title"), mine);
        qFatal("no case %s", qPrintable(handler));
    }

private slots:
    void initTestCase()
    {
        QVERIFY2(server.start(), qPrintable(server.error()));
        const QString seeded = e2e::seedAccount(server.baseUrl(), ownerEmail, password, 6);
        QVERIFY2(seeded.isEmpty(), qPrintable(seeded));
        proxy = std::make_unique<SaveHoldingProxy>(quint16(server.port()));
        a.name = QStringLiteral("Ольга Владелец");
        a.api = std::make_unique<CrmApi>(proxy->baseUrl());
        const auto ownerIn = run(a.api->signIn(ownerEmail, password));
        QVERIFY2(ownerIn.ok(), qPrintable(ownerIn.describe()));
        const QString joined = e2e::addMember(server, *a.api, managerEmail, QStringLiteral("manager"),
                                              QStringLiteral("Борис Менеджер"), password);
        QVERIFY2(joined.isEmpty(), qPrintable(joined));
        b.name = QStringLiteral("Борис Менеджер");
        b.api = std::make_unique<CrmApi>(server.baseUrl());
        const auto managerIn = run(b.api->signIn(managerEmail, password));
        QVERIFY2(managerIn.ok(), qPrintable(managerIn.describe()));
        reader = std::make_unique<TestClient>(server.port());
        QCOMPARE(reader->signIn(ownerEmail, password).status, 200);

        // The two work in one workspace.
        QVERIFY(a.open());
        QVERIFY(b.open());
        QCOMPARE(b.workspace().snapshot(), a.workspace().snapshot());
        const json::Object snapshot = a.workspace().snapshot();
        orderId = a.workspace().orders().first().id().toString();
        // An item with stock to write off, so that the write-off cases have room.
        for (const json::Value &entry : snapshot.get(u"catalog").toArray()) {
            if (entry.toObject().get(u"quantity").toInt() - entry.toObject().get(u"reserved").toInt() >= 2) {
                itemId = entry.toObject().get(u"id").toString();
                break;
            }
        }
        QVERIFY(!itemId.isEmpty());
        spreadsheetId = snapshot.get(u"spreadsheets").toArray().at(0).toObject().get(u"id").toString();
        QVERIFY(!spreadsheetId.isEmpty());
    }

    void cleanup()
    {
        a.close();
        b.close();
        proxy->release();
    }

    void cleanupTestCase()
    {
        a.close();
        b.close();
        a.api.reset();
        proxy.reset();
    }

    // A opens a dialog; B saves something in another collection meanwhile; A confirms. The server
    // refuses A's save under the old version, the change goes again onto the workspace with B's
    // save, and the user sees nothing of it: no word in the dialog, the usual notice, both kept.
    void colleagueSavesSomethingElse_data()
    {
        QTest::addColumn<QString>("handler");
        for (const char *handler :
             {"new order", "order edit", "CSV import", "cashbox", "payment", "stock item", "stock movement",
              "spreadsheet create", "spreadsheet edit", "organization profile", "booking settings"})
            QTest::newRow(handler) << QString::fromUtf8(handler);
    }
    void colleagueSavesSomethingElse()
    {
        QFETCH(QString, handler);
        openBoth();
        if (QTest::currentTestFailed())
            return;
        const QString mine = tag(QStringLiteral("A"));
        const QString theirs = tag(QStringLiteral("B"));
        const Edit edit = editOf(handler, mine);
        const qint64 quantityBefore = recordOf(a.workspace().snapshot(), QStringLiteral("catalog"), itemId)
                                          .toObject()
                                          .get(u"quantity")
                                          .toInt();

        QCoro::Task<> task = edit.start(a);
        QTRY_COMPARE(a.dialogs->opened.size(), 1);
        // Something in another collection: a spreadsheet while A works on cashboxes, else a cashbox.
        const bool cashboxes = handler == u"cashbox" || handler == u"payment";
        const Edit other = cashboxes ? spreadsheetCreate(theirs) : cashbox(theirs);
        complete(b, other);
        if (QTest::currentTestFailed())
            return;

        a.dialogs->answer(edit.answer(a.dialogs->opened[0].inputs));
        QCoro::waitFor(std::move(task));

        QCOMPARE(a.dialogs->refusals, QStringList());
        QCOMPARE(a.dialogs->closedBySave, 1);
        const json::Object now = stored();
        QCOMPARE(a.notices(), QStringList{edit.notice(now)});
        // Refused once under the old version, then taken.
        QCOMPARE(proxy->saveStatuses(), (QList<int>{409, 200}));
        const QString mineKept = edit.check(now);
        QVERIFY2(mineKept.isEmpty(), qPrintable(mineKept));
        const QString theirsKept = other.check(now);
        QVERIFY2(theirsKept.isEmpty(), qPrintable(theirsKept));
        if (handler == u"stock movement")
            QCOMPARE(recordOf(now, QStringLiteral("catalog"), itemId).toObject().get(u"quantity").toInt(),
                     quantityBefore + 2);
        // A's screen shows the workspace as the server holds it, B's save included.
        QCOMPARE(a.workspace().snapshot(), now);
        // B's page, reloaded, shows A's change.
        QCoro::waitFor(b.page->load());
        QCOMPARE(b.workspace().snapshot(), now);
    }

    // B changes the very record A has open. A's confirmation is not saved: the dialog stays open
    // with what A typed and the conflict sentence, and the server still holds B's change and
    // nothing of A's. Confirmed again, A's values go onto the record as B left it. A stock
    // movement is no conflict: it is checked again on the stock as B left it.
    void colleagueChangesTheSameRecord_data()
    {
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("sentence"); // %1: the order's number; empty: no conflict
        const QString fieldsAgain = QStringLiteral(" — проверьте поля и сохраните ещё раз.");
        QTest::newRow("order edit") << "order edit"
                                    << QStringLiteral("Заказ №%1 изменил другой сотрудник (неисправность)") +
                                           fieldsAgain;
        QTest::newRow("order edit, a colleague's payment for the order")
            << "order edit, payment"
            << QStringLiteral("Заказ №%1 изменил другой сотрудник (оплата)") + fieldsAgain;
        QTest::newRow("spreadsheet edit")
            << "spreadsheet edit"
            << "Таблицу «План закупок» изменил другой сотрудник — проверьте её и сохраните ещё раз.";
        QTest::newRow("organization profile")
            << "organization profile"
            << QStringLiteral("Реквизиты организации изменил другой сотрудник (адрес)") + fieldsAgain;
        QTest::newRow("booking settings")
            << "booking settings"
            << QStringLiteral("Настройки онлайн-записи изменил другой сотрудник (описание)") + fieldsAgain;
        QTest::newRow("stock movement, enough left") << "stock movement" << QString();
        QTest::newRow("stock movement, too little left now") << "stock movement, too much" << QString();
    }
    void colleagueChangesTheSameRecord()
    {
        QFETCH(QString, handler);
        QFETCH(QString, sentence);
        if (handler.startsWith(u"stock movement")) {
            // Room for both write-offs whatever earlier cases left.
            QVERIFY(b.open());
            complete(b, stockMovement(itemId, 0, 5, tag(QStringLiteral("B"))));
        }
        openBoth();
        if (QTest::currentTestFailed())
            return;
        const QString mine = tag(QStringLiteral("A"));
        const QString theirs = tag(QStringLiteral("B"));
        const Order order = orderWithId(a.workspace(), orderId);
        const json::Object item =
            recordOf(a.workspace().snapshot(), QStringLiteral("catalog"), itemId).toObject();
        const qint64 quantity = item.get(u"quantity").toInt();
        const qint64 reserved = item.get(u"reserved").toInt();
        Edit edit;
        Edit other;
        // The answer A gives after the refusal: the same, but for the write-off that no longer fits.
        std::optional<Edit> retry;
        if (handler == u"order edit") {
            edit = orderEdit(orderId, QStringLiteral("device"), mine);
            other = orderEdit(orderId, QStringLiteral("malfunction"), theirs);
        } else if (handler == u"order edit, payment") {
            edit = orderEdit(orderId, QStringLiteral("device"), mine);
            other = payment(order, theirs);
        } else if (handler == u"spreadsheet edit") {
            edit = spreadsheetEdit(spreadsheetId, QStringLiteral("A1"), QStringLiteral("0:0"), mine);
            other = spreadsheetEdit(spreadsheetId, QStringLiteral("B1"), QStringLiteral("0:1"), theirs);
        } else if (handler == u"organization profile") {
            edit = profile(QStringLiteral("tagline"), mine);
            other = profile(QStringLiteral("address"), theirs);
        } else if (handler == u"booking settings") {
            edit = bookingSettings(BookingSettingsDialogState::titleKey, QStringLiteral("title"), mine);
            other = bookingSettings(BookingSettingsDialogState::descriptionKey, QStringLiteral("description"),
                                    theirs);
        } else if (handler == u"stock movement") {
            edit = stockMovement(itemId, 1, 1, mine);
            other = stockMovement(itemId, 1, 1, theirs);
        } else {
            // All that was free to write off when A opened the dialog.
            edit = stockMovement(itemId, 1, quantity - reserved, mine);
            other = stockMovement(itemId, 1, 1, theirs);
            retry = stockMovement(itemId, 1, 1, mine);
        }

        QCoro::Task<> task = edit.start(a);
        QTRY_COMPARE(a.dialogs->opened.size(), 1);
        complete(b, other);
        if (QTest::currentTestFailed())
            return;
        const json::Object theirsStored = stored();
        const json::Object inputs = a.dialogs->opened[0].inputs;
        // Asked when the dialog shows the refusal: what the server held then, and whether the
        // dialog was still open.
        std::optional<json::Object> atRefusal;
        int openAtRefusal = 0;
        a.dialogs->onRefused = [&](const QString &) {
            atRefusal = stored();
            openAtRefusal = a.dialogs->host.pendingCount();
            return (retry ? *retry : edit).answer(inputs);
        };
        a.dialogs->answer(edit.answer(inputs));
        QCoro::waitFor(std::move(task));

        const json::Object now = stored();
        if (handler.startsWith(u"stock movement")) {
            if (retry) {
                QCOMPARE(a.dialogs->refusals,
                         QStringList{QStringLiteral("Остаток изменился: теперь %1 · резерв: %2. Доступно для "
                                                    "списания: %3")
                                         .arg(quantity - 1)
                                         .arg(reserved)
                                         .arg(quantity - 1 - reserved)});
                QVERIFY(atRefusal);
                QCOMPARE(*atRefusal, theirsStored);
            } else {
                QCOMPARE(a.dialogs->refusals, QStringList());
            }
            // Both write-offs came off the stock.
            QCOMPARE(recordOf(now, QStringLiteral("catalog"), itemId).toObject().get(u"quantity").toInt(),
                     quantity - 2);
        } else {
            const QString expected = sentence.contains(u"%1") ? sentence.arg(order.number()) : sentence;
            QCOMPARE(a.dialogs->refusals, QStringList{expected});
            QCOMPARE(a.dialogs->refusals.size(), 1);
            QVERIFY(a.dialogs->refusals[0].contains(u"изменил другой сотрудник"));
            // Shown before anything of B's could be lost, with the dialog still open.
            QVERIFY(atRefusal);
            QCOMPARE(*atRefusal, theirsStored);
            QCOMPARE(openAtRefusal, 1);
        }
        QCOMPARE(a.dialogs->closedBySave, 1);
        QCOMPARE(a.notices(), QStringList{(retry ? *retry : edit).notice(now)});
        const QString mineKept = (retry ? *retry : edit).check(now);
        QVERIFY2(mineKept.isEmpty(), qPrintable(mineKept));
        const QString theirsKept = other.check(now);
        QVERIFY2(theirsKept.isEmpty(), qPrintable(theirsKept));
        QCOMPARE(a.workspace().snapshot(), now);
    }

    // A starts a save and, while its answer is still on the way, opens the editor on a record that
    // save changes (the page still shows it as it was) and confirms. The second save waits for the
    // first and goes onto what it left: A's own change is no colleague's, so there is no conflict,
    // and both are kept. The proxy keeps the first save's answer back after the server took it.
    void ownEarlierSaveStillRunning_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("a payment, then an edit of the order it pays") << "payment"
                                                                      << "order edit";
        QTest::newRow("an order edit, then the same order again") << "order edit"
                                                                  << "order edit, again";
        QTest::newRow("a spreadsheet edit, then the same spreadsheet again") << "spreadsheet edit"
                                                                             << "spreadsheet edit, again";
        QTest::newRow("the profile, then the profile again") << "organization profile"
                                                             << "organization profile, again";
        QTest::newRow("the booking settings, then again") << "booking settings"
                                                          << "booking settings, again";
        QTest::newRow("a receipt, then a write-off of the same item") << "stock movement"
                                                                      << "stock movement, again";
    }
    void ownEarlierSaveStillRunning()
    {
        QFETCH(QString, first);
        QFETCH(QString, second);
        openBoth();
        if (QTest::currentTestFailed())
            return;
        const QString one = tag(QStringLiteral("A"));
        const QString two = tag(QStringLiteral("A"));
        const Edit earlier = editOf(first, one);
        Edit later;
        if (second == u"order edit")
            later = orderEdit(orderId, QStringLiteral("device"), two);
        else if (second == u"order edit, again")
            later = orderEdit(orderId, QStringLiteral("malfunction"), two);
        else if (second == u"spreadsheet edit, again")
            later = spreadsheetEdit(spreadsheetId, QStringLiteral("B1"), QStringLiteral("0:1"), two);
        else if (second == u"organization profile, again")
            later = profile(QStringLiteral("address"), two);
        else if (second == u"booking settings, again")
            later = bookingSettings(BookingSettingsDialogState::descriptionKey, QStringLiteral("description"),
                                    two);
        else
            later = stockMovement(itemId, 1, 1, two);
        const qint64 version = a.workspace().version();
        const qint64 quantityBefore = recordOf(a.workspace().snapshot(), QStringLiteral("catalog"), itemId)
                                          .toObject()
                                          .get(u"quantity")
                                          .toInt();

        proxy->holdSaves();
        QCoro::Task<> running = earlier.start(a);
        QTRY_COMPARE(a.dialogs->opened.size(), 1);
        a.dialogs->answer(earlier.answer(a.dialogs->opened[0].inputs));
        // The server has taken it; its answer waits at the proxy.
        QTRY_COMPARE(proxy->saveStatuses(), QList<int>{200});
        QVERIFY(a.page->saving());

        QCoro::Task<> editing = later.start(a);
        QTRY_COMPARE(a.dialogs->opened.size(), 2);
        // Opened on the workspace as it was before the first save.
        QCOMPARE(a.workspace().version(), version);
        a.dialogs->answer(later.answer(a.dialogs->opened[1].inputs));
        QTest::qWait(100);
        // One save at a time: the second waits for the first's answer.
        QCOMPARE(proxy->saveStatuses(), QList<int>{200});
        proxy->release();
        QCoro::waitFor(std::move(running));
        QCoro::waitFor(std::move(editing));

        QCOMPARE(a.dialogs->refusals, QStringList());
        QCOMPARE(a.dialogs->closedBySave, 2);
        QCOMPARE(proxy->saveStatuses(), (QList<int>{200, 200}));
        const json::Object now = stored();
        QCOMPARE(a.notices(), (QStringList{earlier.notice(now), later.notice(now)}));
        const QString firstKept = earlier.check(now);
        QVERIFY2(firstKept.isEmpty(), qPrintable(firstKept));
        const QString secondKept = later.check(now);
        QVERIFY2(secondKept.isEmpty(), qPrintable(secondKept));
        if (first == u"stock movement")
            QCOMPARE(recordOf(now, QStringLiteral("catalog"), itemId).toObject().get(u"quantity").toInt(),
                     quantityBefore + 2 - 1);
        QCOMPARE(a.workspace().snapshot(), now);
        QCOMPARE(a.workspace().version(), version + 2);
    }
};

QTEST_MAIN(TestE2eTwoStaff)
#include "tst_e2e_two_staff.moc"
