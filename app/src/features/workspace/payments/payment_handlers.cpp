#include "payment_handlers.h"

#include "payment_editor_dialog_state.h"
#include "payments_section.h"

#include <optional>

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

    const std::optional<json::Value> result =
        co_await askToSave(page, DialogKind::PaymentEditor,
                           PaymentEditorDialogState::makeInputs(cashboxes, base->orders(), page->userName()));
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
    addPayment();
}

void PaymentHandlers::startAddCashbox()
{
    addCashbox();
}
