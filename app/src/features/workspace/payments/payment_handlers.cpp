#include "payment_handlers.h"

#include "core/tasks/detached.h"
#include "payment_editor_dialog_state.h"
#include "payments_section.h"

#include <QCoroFuture>
#include <QtConcurrent>

#include <optional>

namespace {

// The dialog lists every order to link a payment to, and a workspace may hold 100,000 of them:
// its inputs are made on the thread pool from values that are immutable and shared safely.
QFuture<json::Object> paymentInputsInBackground(json::Array cashboxes, QList<Order> orders, QString userName)
{
    return QtConcurrent::run(
        [cashboxes = std::move(cashboxes), orders = std::move(orders), userName = std::move(userName)] {
            return PaymentEditorDialogState::makeInputs(cashboxes, orders, userName);
        });
}

} // namespace

QCoro::Task<> PaymentHandlers::addPayment()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Array cashboxes = payments::offeredCashboxes(base->snapshot());
    if (cashboxes.isEmpty()) {
        page->showActionMessage(payments::noCashboxNotice);
        co_return;
    }

    QFuture<json::Object> making = paymentInputsInBackground(cashboxes, base->orders(), page->userName());
    const json::Object inputs = co_await making;
    if (!page)
        co_return;
    const std::optional<json::Value> result = co_await askToSave(page, DialogKind::PaymentEditor, inputs);
    if (!result || !result->isObject())
        co_return;
    const std::optional<json::Object> next = payments::withPayment(base->snapshot(), result->toObject());
    if (!next) {
        page->showActionMessage(payments::outOfRangeNotice);
        co_return;
    }
    // Sent under the version the dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(*base, *next, payments::paymentSavedNotice);
}

QCoro::Task<> PaymentHandlers::addCashbox()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;

    const std::optional<json::Value> result = co_await askToSave(page, DialogKind::Cashbox, json::Object());
    if (!result || !result->isObject())
        co_return;
    const json::Object next = payments::withNewCashbox(base->snapshot(), result->toObject());
    co_await page->saveSnapshot(*base, next, payments::cashboxCreatedNotice);
}

void PaymentHandlers::startAddPayment()
{
    runDetached(addPayment(), "addPayment");
}

void PaymentHandlers::startAddCashbox()
{
    runDetached(addCashbox(), "addCashbox");
}
