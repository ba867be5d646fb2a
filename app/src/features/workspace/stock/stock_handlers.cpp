#include "stock_handlers.h"

#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"
#include "stock_movement_dialog_state.h"
#include "stock_operation.h"
#include "stock_section.h"

#include <optional>

QCoro::Task<> StockHandlers::addStockItem()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;

    const std::optional<json::Value> result = co_await askToSave(page, DialogKind::StockItem, json::Object());
    if (!result || !result->isObject())
        co_return;
    const json::Object next = stock::withNewStockItem(base->snapshot(), result->toObject());
    // Sent under the version the dialog started from, so that a reload in the meantime that
    // brought someone else's change makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(*base, next, itemAddedNotice);
}

QCoro::Task<> StockHandlers::changeStockItem(json::Value item)
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    if (const std::optional<QString> refusal = stock::movementRefusal(item)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const json::Object object = item.toObject();

    const std::optional<json::Value> result =
        co_await askToSave(page, DialogKind::StockMovement, StockMovementDialogState::makeInputs(object));
    if (!result || !result->isObject())
        co_return;
    const stock::StockOperationOutcome outcome =
        stock::applyStockOperation(page->userName(), object, currentInstant(), result->toObject());
    if (!outcome.result) {
        page->showActionMessage(outcome.refusal);
        co_return;
    }
    const json::Object next = stock::withStockMovement(base->snapshot(), object.get(u"id"),
                                                       outcome.result->item, outcome.result->movement);
    co_await page->saveSnapshot(*base, next, movementSavedNotice);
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
    if (const std::optional<json::Value> item = snapshotEntryAt(stock::catalogKey, index))
        changeStockItem(*item);
}
