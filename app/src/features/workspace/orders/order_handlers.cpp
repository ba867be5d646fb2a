/*
 * Runs the order actions of a page as coroutines: creating, editing, CSV export and CSV import.
 * The three that save hand editAndSave a ChangeOf, which turns the dialog's answer into a
 * WorkspaceChange; its apply function builds the new snapshot from the workspace passed to it, not
 * from the one the dialog opened on. Numbers, duplicates and overlays are therefore worked out
 * anew on each call. Export has no dialog: it copies the order list, builds the text on the thread
 * pool and puts it on the clipboard. The start methods launch the coroutines detached, for the
 * views.
 */
#include "order_handlers.h"

#include "core/tasks/detached.h"
#include "features/workspace/dialog_host.h"
#include "new_order_dialog_state.h"
#include "order_editor_dialog_state.h"
#include "orders_csv.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <QSet>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The notices are built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString savedNotice(const json::Value &number)
{
    // 17 significant digits are enough for a double to be read back unchanged, so the notice does
    // not round the number.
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

const QString ordersKey = QStringLiteral("orders");

QString orderIdOf(const json::Value &record)
{
    return record.toObject().get(u"id").toString();
}

// The order as the user answered it, under the next free number of the workspace as it is when
// the save goes out; an answer whose earlier try reached the server already keeps that try's
// number and place.
change::Applied newOrderApplied(const Workspace &current, const json::Object &answer)
{
    // A value of another kind under the orders key is refused, so the save does not replace it
    // with a fresh list.
    if (!current.snapshot().get(ordersKey).isArray())
        return change::Applied::refused(OrderHandlers::invalidDataNotice);
    // The id was fixed when the dialog built its answer, so it stays the same on every try while
    // the number may change. That makes it the key for finding an earlier try.
    const change::RecordRef ref{ordersKey, orderIdOf(answer)};
    const json::Value earlier = change::findRecord(current.snapshot(), ref);
    change::Applied applied;
    json::Object record;
    if (earlier.isObject()) {
        record = answer.inserted(u"number", earlier.toObject().get(u"number"));
        applied.snapshot = change::withRecordReplaced(current.snapshot(), ref, record);
    } else {
        const std::optional<qint64> number = OrderHandlers::nextOrderNumber(current);
        if (!number)
            return change::Applied::refused(OrderHandlers::numberOverflowNotice);
        // Overwrites the number the dialog showed: if that was 12 and a colleague saved a 12
        // meanwhile, this order is stored as 13.
        record = answer.inserted(u"number", *number);
        applied.snapshot = change::withRecordFirst(current.snapshot(), ordersKey, record);
    }
    // Taken from the final record, since its number can differ from the one in the answer.
    applied.notice = savedNotice(record.get(u"number"));
    applied.written.append({ref, record});
    return applied;
}

// What a colleague changed in an order, by the names the editor shows them under.
QString orderConflictText(qint64 number, const json::Value &seen, const json::Value &current)
{
    return change::conflictSentence(QStringLiteral("Заказ №") + QString::number(number), seen, current,
                                    {{u"status", "статус"},
                                     {u"client", "клиент"},
                                     {u"device", "устройство"},
                                     {u"malfunction", "неисправность"},
                                     {u"serialNumber", "серийный номер"},
                                     {u"agreedAmountKopecks", "сумма"},
                                     {u"paidKopecks", "оплата"},
                                     {u"deadlineAt", "срок"}});
}

// The orders a CSV text adds to the workspace as it is when the save goes out. `moment` is the
// same on every try, so rows already saved by an earlier try keep their ids and are not added
// twice.
change::Applied importApplied(const Workspace &current, const QString &text, Instant moment,
                              const QString &manager)
{
    if (!current.snapshot().get(ordersKey).isArray())
        return change::Applied::refused(OrderHandlers::invalidDataNotice);
    orders::CsvImportContext context;
    context.existing = current.orders();
    context.moment = moment;
    context.manager = manager;
    context.location = current.organizationName();
    const orders::CsvImportResult imported = orders::importOrdersCsv(text, context);
    if (!imported.error.isEmpty())
        return change::Applied::refused(imported.error);
    // The set holds views, not copies: they point into ids owned by the orders of `current`, which
    // must stay alive while the set is used.
    QSet<QStringView> present;
    for (const Order &order : current.orders())
        present.insert(order.id());
    const json::Array existing = current.snapshot().get(ordersKey).toArray();
    json::ArrayBuilder combined(existing.size() + imported.records.size());
    qsizetype added = 0;
    change::Applied applied;
    for (const json::Object &record : imported.records) {
        const json::Value &id = record.get(u"id");
        // importOrdersCsv already drops a repeated row that states its number. A row without one
        // gets a fresh number on a retry, and only its id, made from the moment and the row, shows
        // that it was saved before.
        if (id.isString() && present.contains(id.toStringView()))
            continue;
        combined.append(record);
        ++added;
    }
    // Also reached when the import gave no error but no records either, as when the number of each
    // row was already taken.
    if (added == 0)
        return change::Applied::refused(orders::nothingNewMessage);
    // Imported orders come first, in the order of the text; the existing entries follow as the raw
    // JSON they were, without passing through Order.
    for (const json::Value &entry : existing)
        combined.append(entry);
    applied.snapshot = current.snapshot().inserted(ordersKey, combined.build());
    applied.notice = orders::importNotice(added);
    return applied;
}

} // namespace

OrderHandlers::OrderHandlers(QObject *parent)
    : PageHandlers(parent)
{
    // The page belongs to the base class and can be replaced, so its signals are connected again
    // on each change instead of once here.
    connect(this, &PageHandlers::pageChanged, this, &OrderHandlers::watchPage);
}

void OrderHandlers::watchPage()
{
    // The previous page may live on, so its connections are cut first; otherwise its signals would
    // still arrive here. The signal at the end goes out even without a page, because
    // canCreateOrder turns false then.
    disconnect(m_workspaceConnection);
    disconnect(m_savingConnection);
    if (m_page) {
        m_workspaceConnection =
            connect(m_page, &WorkspaceSession::workspaceChanged, this, &OrderHandlers::canCreateOrderChanged);
        m_savingConnection =
            connect(m_page, &WorkspaceSession::savingChanged, this, &OrderHandlers::canCreateOrderChanged);
    }
    emit canCreateOrderChanged();
}

bool OrderHandlers::canCreateOrder() const
{
    // importOrders uses this gate too, so neither creating nor importing starts during a save.
    return m_page && m_page->hasWorkspace() && !m_page->readOnly() && !m_page->saving();
}

std::optional<qint64> OrderHandlers::nextOrderNumber(const Workspace &workspace)
{
    qint64 largest = 0;
    for (const Order &order : workspace.orders())
        largest = std::max(largest, order.number());
    // Checked before the addition, because adding 1 to the largest qint64 overflows, which is
    // undefined for signed numbers. With no orders `largest` is still 0 and the result is 1.
    if (largest == std::numeric_limits<qint64>::max())
        return std::nullopt;
    return largest + 1;
}

QCoro::Task<> OrderHandlers::createOrder()
{
    if (!canCreateOrder() || !m_page->dialogs())
        co_return;
    QPointer<WorkspaceSession> page = m_page;
    const Workspace base = *page->workspace();
    // Only a preview for the dialog: newOrderApplied picks the number that is stored. Checking it
    // now still spares the user a form that could not be saved.
    const std::optional<qint64> number = nextOrderNumber(base);
    if (!number) {
        page->showActionMessage(numberOverflowNotice);
        co_return;
    }
    // Neither this closure nor the apply function in it captures the handlers, so both may outlive
    // them; apply owns its copy of the answer.
    ChangeOf changeOf = [](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        made.apply = [record = answer.toObject()](const Workspace &current) {
            return newOrderApplied(current, record);
        };
        return made;
    };
    co_await editAndSave(page, DialogKind::NewOrder,
                         NewOrderDialogState::makeInputs(*number, page->userName(), base.organizationName()),
                         std::move(changeOf));
}

QCoro::Task<> OrderHandlers::openOrder(Order order)
{
    // Unlike createOrder this does not ask for a writable or idle page: a read-only workspace
    // still opens the editor, which then gives no answer.
    if (!m_page || !m_page->hasWorkspace() || !m_page->dialogs())
        co_return;
    QPointer<WorkspaceSession> page = m_page;
    const bool readOnly = page->workspace()->readOnly();
    // The record as the editor showed it, kept as the common base: the overlay compares the user's
    // result with it, and the guard carries it as what the user had seen.
    const json::Object shown = order.raw();
    const qint64 number = order.number();
    const change::RecordRef ref{ordersKey, order.id().toString()};
    ChangeOf changeOf = [shown, number, ref](const json::Value &answer,
                                             QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        // Only what the user changed goes onto the order as it is then: a colleague's payment
        // meanwhile stays.
        made.apply = [shown, ref, number, edited = answer.toObject()](const Workspace &current) {
            const json::Value now = change::findRecord(current.snapshot(), ref);
            // The order is no longer in the workspace. There is nothing to lay the edit on, so the
            // change is refused instead of adding the order again.
            if (!now.isObject())
                return change::Applied::refused(orderConflictText(number, shown, now));
            change::Applied applied;
            const json::Object record = change::overlay(now.toObject(), shown, edited);
            applied.snapshot = change::withRecordReplaced(current.snapshot(), ref, record);
            applied.notice = updatedNotice(number);
            return applied;
        };
        made.guard = change::Guard{ref, shown, [number](const json::Value &seen, const json::Value &current) {
                                       return orderConflictText(number, seen, current);
                                   }};
        return made;
    };
    co_await editAndSave(page, DialogKind::OrderEditor, OrderEditorDialogState::makeInputs(order, readOnly),
                         std::move(changeOf));
}

void OrderHandlers::startCreateOrder()
{
    runDetached(createOrder(), "createOrder");
}

void OrderHandlers::startOpenOrder(const QString &orderId)
{
    if (!m_page || !m_page->workspace())
        return;
    const QList<Order> &orders = m_page->workspace()->orders();
    const auto found =
        std::find_if(orders.begin(), orders.end(), [&](const Order &order) { return order.id() == orderId; });
    // openOrder takes its order by value, so the coroutine keeps its own copy even after a refresh
    // replaces the list this iterator points into.
    if (found != orders.end())
        runDetached(openOrder(*found), "openOrder");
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
    // The handlers or the page may be destroyed while the pool works. Both are held by guarded
    // pointers, and `self` is checked after the wait before a member is touched.
    QPointer<OrderHandlers> self = this;
    QPointer<WorkspaceSession> page = m_page;
    QList<Order> all;
    // Without a workspace the list stays empty and the export goes on: the clipboard gets the
    // header row alone.
    if (page && page->hasWorkspace())
        all = page->workspace()->orders();
    // Counted before the list is moved into the task, as it cannot be relied on afterwards.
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
    // m_importing is checked besides the saving flag because it is already set while the dialog is
    // merely open, when nothing is being saved yet.
    if (!canCreateOrder() || !m_page->dialogs() || m_importing)
        co_return;
    QPointer<OrderHandlers> self = this;
    QPointer<WorkspaceSession> page = m_page;
    const QString manager = page->userName();
    // One moment for every try of this dialog: a try whose answer was lost keeps its ids.
    auto moment = std::make_shared<std::optional<Instant>>();
    ChangeOf changeOf = [self, manager, moment](const json::Value &answer,
                                                QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isString())
            return std::nullopt;
        // Set on the first answer and reused later; the shared pointer lets copies of this closure
        // see the same value. A new moment per try would give new ids, and rows without a number
        // that a lost try had saved would be added again.
        if (!moment->has_value())
            *moment = currentInstant();
        change::WorkspaceChange made;
        made.apply = [text = answer.toString(), at = **moment, manager](const Workspace &current) {
            return importApplied(current, text, at, manager);
        };
        return made;
    };
    setImporting(true);
    // The spinner goes with the dialog: shown while it is open and its text is read and saved.
    co_await editAndSave(page, DialogKind::CsvImport, csvImportInputs(m_clipboard->text()),
                         std::move(changeOf));
    // The dialog can outlast the handlers, so the flag is lowered only if they still exist.
    if (self)
        setImporting(false);
}

void OrderHandlers::setImporting(bool importing)
{
    if (m_importing == importing)
        return;
    m_importing = importing;
    emit importingChanged();
}

void OrderHandlers::startImportOrders()
{
    runDetached(importOrders(), "importOrders");
}

void OrderHandlers::startExportOrders()
{
    runDetached(exportOrders(), "exportOrders");
}
