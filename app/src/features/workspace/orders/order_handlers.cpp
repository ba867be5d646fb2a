#include "order_handlers.h"

#include "features/workspace/dialog_host.h"
#include "new_order_dialog_state.h"
#include "order_editor_dialog_state.h"
#include "orders_csv.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <limits>

namespace {

// The notices are built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString savedNotice(const json::Value &number)
{
    const QString text = number.isInt()      ? QString::number(number.toInt())
                         : number.isDouble() ? QString::number(number.toDouble(), 'g', 17)
                                             : number.toString();
    return QStringLiteral("Заказ №") + text + QStringLiteral(" сохранён");
}

QString updatedNotice(qint64 number)
{
    return QStringLiteral("Заказ №") + QString::number(number) + QStringLiteral(" обновлён");
}

json::Object csvImportInputs(const QString &text)
{
    return json::Object{{u"text", text}};
}

// The CSV work runs on the thread pool; the values it gets are immutable and shared safely.
QFuture<QString> exportInBackground(QList<Order> orders)
{
    return QtConcurrent::run([orders = std::move(orders)] { return orders::exportOrdersCsv(orders); });
}

QFuture<orders::CsvImportResult> importInBackground(QString text, orders::CsvImportContext context)
{
    return QtConcurrent::run([text = std::move(text), context = std::move(context)] {
        return orders::importOrdersCsv(text, context);
    });
}

} // namespace

OrderHandlers::OrderHandlers(QObject *parent)
    : PageHandlers(parent)
{
    connect(this, &PageHandlers::pageChanged, this, &OrderHandlers::watchPage);
}

void OrderHandlers::watchPage()
{
    disconnect(m_workspaceConnection);
    disconnect(m_savingConnection);
    if (m_page) {
        m_workspaceConnection =
            connect(m_page, &OrdersPageState::workspaceChanged, this, &OrderHandlers::canCreateOrderChanged);
        m_savingConnection =
            connect(m_page, &OrdersPageState::savingChanged, this, &OrderHandlers::canCreateOrderChanged);
    }
    emit canCreateOrderChanged();
}

bool OrderHandlers::canCreateOrder() const
{
    return m_page && m_page->hasWorkspace() && !m_page->readOnly() && !m_page->saving();
}

std::optional<qint64> OrderHandlers::nextOrderNumber(const Workspace &workspace)
{
    qint64 largest = 0;
    for (const Order &order : workspace.orders())
        largest = std::max(largest, order.number());
    if (largest == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return largest + 1;
}

QCoro::Task<> OrderHandlers::createOrder()
{
    if (!canCreateOrder() || !m_page->dialogs())
        co_return;
    QPointer<OrderHandlers> self = this;
    QPointer<OrdersPageState> page = m_page;
    const Workspace base = *page->workspace();
    const std::optional<qint64> number = nextOrderNumber(base);
    if (!number) {
        page->showActionMessage(numberOverflowNotice);
        co_return;
    }
    const std::optional<json::Value> result = co_await page->dialogs()->open(
        DialogKind::NewOrder,
        NewOrderDialogState::makeInputs(*number, page->userName(), base.organizationName()));
    if (!self || !page || !result || !result->isObject())
        co_return;
    const json::Object record = result->toObject();
    // No braced list here: GCC 12 miscompiles initializer lists inside coroutines.
    QList<json::Object> records;
    records.append(record);
    co_await saveNewOrders(base, records, savedNotice(record.get(u"number")));
}

QCoro::Task<> OrderHandlers::openOrder(Order order)
{
    if (!m_page || !m_page->hasWorkspace() || !m_page->dialogs())
        co_return;
    QPointer<OrdersPageState> page = m_page;
    const Workspace base = *page->workspace();
    const std::optional<json::Value> result = co_await askToSave(
        page, DialogKind::OrderEditor, OrderEditorDialogState::makeInputs(order, base.readOnly()));
    if (!result || !result->isObject())
        co_return;
    const json::Value &orders = base.snapshot().get(u"orders");
    if (!orders.isArray()) {
        page->showActionMessage(invalidDataNotice);
        co_return;
    }
    const json::Array entries = orders.toArray();
    json::ArrayBuilder replaced(entries.size());
    for (const json::Value &entry : entries) {
        const bool edited = entry.isObject() && entry.toObject().get(u"id").isString() &&
                            entry.toObject().get(u"id").toStringView() == order.id();
        replaced.append(edited ? *result : entry);
    }
    json::ObjectBuilder snapshot(base.snapshot());
    snapshot.insert(u"orders", replaced.build());
    co_await page->saveSnapshot(base, snapshot.build(), updatedNotice(order.number()));
}

QCoro::Task<> OrderHandlers::saveNewOrders(Workspace base, QList<json::Object> records, QString notice)
{
    if (!m_page || !m_page->hasWorkspace() || records.isEmpty())
        co_return;
    if (m_page->saving()) {
        m_page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const json::Value &orders = base.snapshot().get(u"orders");
    if (!orders.isArray()) {
        m_page->showActionMessage(invalidDataNotice);
        co_return;
    }
    const json::Array existing = orders.toArray();
    json::ArrayBuilder combined(existing.size() + records.size());
    for (const json::Object &record : records)
        combined.append(record);
    for (const json::Value &entry : existing)
        combined.append(entry);
    json::ObjectBuilder snapshot(base.snapshot());
    snapshot.insert(u"orders", combined.build());
    co_await m_page->saveSnapshot(base, snapshot.build(), notice);
}

void OrderHandlers::startCreateOrder()
{
    createOrder();
}

void OrderHandlers::startOpenOrder(int row)
{
    if (!m_page)
        return;
    if (const Order *order = m_page->ordersModel()->orderAt(row))
        openOrder(*order);
}

void OrderHandlers::setExchanging(bool exchanging)
{
    if (m_exchanging == exchanging)
        return;
    m_exchanging = exchanging;
    emit exchangingChanged();
}

QCoro::Task<> OrderHandlers::exportOrders()
{
    if (m_exchanging)
        co_return;
    QPointer<OrderHandlers> self = this;
    QPointer<OrdersPageState> page = m_page;
    QList<Order> all;
    if (page && page->hasWorkspace())
        all = page->workspace()->orders();
    const qsizetype count = all.size();
    setExchanging(true);
    const QString text = co_await exportInBackground(std::move(all));
    if (!self)
        co_return;
    // On the clipboard before anyone hears that the export is over.
    m_clipboard->setText(text);
    setExchanging(false);
    if (page)
        page->showActionMessage(orders::exportNotice(count));
}

QCoro::Task<> OrderHandlers::importOrders()
{
    if (!canCreateOrder() || !m_page->dialogs() || m_exchanging)
        co_return;
    QPointer<OrderHandlers> self = this;
    QPointer<OrdersPageState> page = m_page;
    const std::optional<json::Value> result =
        co_await page->dialogs()->open(DialogKind::CsvImport, csvImportInputs(m_clipboard->text()));
    if (!self || !page || !result || !result->isString() || !page->hasWorkspace())
        co_return;
    // The numbers are read against the workspace as it is now; the save goes out as a change of it.
    const Workspace base = *page->workspace();
    orders::CsvImportContext context;
    context.existing = base.orders();
    context.moment = currentInstant();
    context.manager = page->userName();
    context.location = base.organizationName();
    setExchanging(true);
    const orders::CsvImportResult imported =
        co_await importInBackground(result->toString(), std::move(context));
    if (!self)
        co_return;
    if (!page) {
        setExchanging(false);
        co_return;
    }
    if (!imported.error.isEmpty()) {
        page->showActionMessage(imported.error);
    } else if (imported.records.isEmpty()) {
        page->showActionMessage(orders::nothingNewMessage);
    } else {
        // The spinner stays until the import is saved: that is when it is done for the user.
        co_await saveNewOrders(base, imported.records, orders::importNotice(imported.records.size()));
        if (!self)
            co_return;
    }
    setExchanging(false);
}

void OrderHandlers::startImportOrders()
{
    importOrders();
}

void OrderHandlers::startExportOrders()
{
    exportOrders();
}
