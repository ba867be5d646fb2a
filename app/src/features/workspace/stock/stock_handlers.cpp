#include "stock_handlers.h"

#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"
#include "stock_movement_dialog_state.h"
#include "stock_operation.h"
#include "stock_section.h"

#include <optional>

void StockHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QCoro::Task<> StockHandlers::addStockItem()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const Workspace base = *page->workspace();

    const std::optional<json::Value> result = co_await dialogs->open(DialogKind::StockItem, json::Object());
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        // Another save started while the dialog was open; saying nothing would lose the input
        // without a word.
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const json::Object next = stock::withNewStockItem(base.snapshot(), result->toObject());
    // Sent under the version the dialog started from, so that a reload in the meantime that
    // brought someone else's change makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(base, next, itemAddedNotice);
}

QCoro::Task<> StockHandlers::changeStockItem(json::Value item)
{
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    if (const std::optional<QString> refusal = stock::movementRefusal(item)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const Workspace base = *page->workspace();
    const json::Object object = item.toObject();

    const std::optional<json::Value> result =
        co_await dialogs->open(DialogKind::StockMovement, StockMovementDialogState::makeInputs(object));
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const stock::StockOperationOutcome outcome =
        stock::applyStockOperation(page->userName(), object, currentInstant(), result->toObject());
    if (!outcome.result) {
        page->showActionMessage(outcome.refusal);
        co_return;
    }
    const json::Object next = stock::withStockMovement(base.snapshot(), object.get(u"id"),
                                                       outcome.result->item, outcome.result->movement);
    co_await page->saveSnapshot(base, next, movementSavedNotice);
}

void StockHandlers::startAddStockItem()
{
    addStockItem();
}

void StockHandlers::startChangeStockItem(const json::Value &item)
{
    changeStockItem(item);
}

void StockHandlers::startChangeStockItemAt(int index)
{
    if (!m_page || !m_page->workspace())
        return;
    const json::Array entries =
        OrdersPageState::snapshotList(m_page->workspace()->snapshot(), stock::catalogKey);
    if (index >= 0 && index < entries.size())
        changeStockItem(entries[index]);
}
