#include "payment_handlers.h"

#include "features/workspace/dialog_host.h"
#include "payment_editor_dialog_state.h"
#include "payments_section.h"

#include <optional>

void PaymentHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QCoro::Task<> PaymentHandlers::addPayment()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const Workspace base = *page->workspace();
    const json::Array cashboxes = payments::offeredCashboxes(base.snapshot());
    if (cashboxes.isEmpty()) {
        page->showActionMessage(payments::noCashboxNotice);
        co_return;
    }

    const std::optional<json::Value> result = co_await dialogs->open(
        DialogKind::PaymentEditor,
        PaymentEditorDialogState::makeInputs(cashboxes, base.orders(), page->userName()));
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        // Another save started while the dialog was open; saying nothing would lose the input
        // without a word.
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const std::optional<json::Object> next = payments::withPayment(base.snapshot(), result->toObject());
    if (!next) {
        page->showActionMessage(payments::outOfRangeNotice);
        co_return;
    }
    // Sent under the version the dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(base, *next, payments::paymentSavedNotice);
}

QCoro::Task<> PaymentHandlers::addCashbox()
{
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const Workspace base = *page->workspace();

    const std::optional<json::Value> result = co_await dialogs->open(DialogKind::Cashbox, json::Object());
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const json::Object next = payments::withNewCashbox(base.snapshot(), result->toObject());
    co_await page->saveSnapshot(base, next, payments::cashboxCreatedNotice);
}

void PaymentHandlers::startAddPayment()
{
    addPayment();
}

void PaymentHandlers::startAddCashbox()
{
    addCashbox();
}
