#include "stock_handlers.h"

#include "core/tasks/detached.h"
#include "domain/date_time.h"
#include "domain/identifiers.h"
#include "domain/json_fields.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/workspace_session.h"
#include "stock_fields.h"
#include "stock_movement_dialog_state.h"
#include "stock_operation.h"
#include "stock_section.h"

#include <memory>
#include <optional>

namespace {

// The texts are built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
QString itemGoneText(const json::Object &shown)
{
    return QStringLiteral("Позицию «") +
           fields::mapString(shown, u"name", QStringLiteral("Складская позиция")) +
           QStringLiteral("» удалил другой сотрудник; сохранить движение нельзя.");
}

// A rule of the dialog that fails on the stock as it is now; when the stock is not what the
// dialog showed, it says so, since the dialog still shows the old figures.
QString stockChangedText(qint64 quantity, qint64 reserved, const QString &rule)
{
    return QStringLiteral("Остаток изменился: теперь ") + QString::number(quantity) +
           QStringLiteral(" · резерв: ") + QString::number(reserved) + QStringLiteral(". ") + rule;
}

// The first catalog object with the "id" `id`; null when there is none.
json::Value catalogItem(const json::Object &snapshot, const json::Value &id)
{
    for (const json::Value &entry : fields::snapshotList(snapshot, stock::catalogKey)) {
        if (entry.isObject() && entry.toObject().contains(u"id") && entry.toObject().get(u"id") == id)
            return entry;
    }
    return {};
}

bool journalHolds(const json::Object &snapshot, const QString &movementId)
{
    return change::findRecord(snapshot, change::RecordRef{stock::movementsKey, movementId}).isObject();
}

// The movement of `operation`, confirmed at `at`, on the item the dialog showed as it is in
// `current`: the dialog's checks and the stock invariant are checked again on its figures now.
change::Applied movementApplied(const Workspace &current, const json::Object &shown, const QString &employee,
                                Instant at, const json::Object &operation)
{
    const json::Object &snapshot = current.snapshot();
    change::Applied applied;
    applied.notice = StockHandlers::movementSavedNotice;
    // An earlier try reached the server although its answer never came back: the stock has moved
    // already and must not move twice.
    if (journalHolds(snapshot, makeId(IdPrefix::movement, idStamp(at)))) {
        applied.snapshot = snapshot;
        return applied;
    }
    const json::Value id = shown.get(u"id");
    const json::Value now = catalogItem(snapshot, id);
    if (!now.isObject())
        return change::Applied::refused(itemGoneText(shown));
    if (const std::optional<QString> refusal = stock::movementRefusal(now))
        return change::Applied::refused(*refusal);
    const json::Object item = now.toObject();
    const qint64 quantity = *stock::stockCount(item.get(u"quantity"));
    const qint64 reserved = *stock::stockCount(item.get(u"reserved"));
    const std::optional<qint64> amount = stock::stockCount(operation.get(u"amount"));
    const QString rule = stock::validateAmount(operation.get(u"kind").toString(), quantity, reserved,
                                               amount ? QString::number(*amount) : QString());
    if (!rule.isEmpty()) {
        const bool moved = stock::stockCount(shown.get(u"quantity")) != quantity ||
                           stock::stockCount(shown.get(u"reserved")) != reserved;
        return change::Applied::refused(moved ? stockChangedText(quantity, reserved, rule) : rule);
    }
    const stock::StockOperationOutcome outcome = stock::applyStockOperation(employee, item, at, operation);
    if (!outcome.result)
        return change::Applied::refused(outcome.refusal);
    applied.snapshot = stock::withStockMovement(snapshot, id, outcome.result->item, outcome.result->movement);
    if (id.isString())
        applied.written.append({change::RecordRef{stock::catalogKey, id.toString()}, outcome.result->item});
    return applied;
}

// The new item first; an earlier try that reached the server keeps its place.
change::Applied itemApplied(const Workspace &current, const json::Object &item)
{
    return change::newRecordApplied(current.snapshot(), stock::catalogKey, item,
                                    StockHandlers::itemAddedNotice);
}

} // namespace

QCoro::Task<> StockHandlers::addStockItem()
{
    QPointer<WorkspaceSession> page = m_page;
    if (!editableWorkspace(page))
        co_return;
    ChangeOf changeOf = [](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        made.apply = [item = answer.toObject()](const Workspace &current) {
            return itemApplied(current, item);
        };
        return made;
    };
    co_await editAndSave(page, DialogKind::StockItem, json::Object(), std::move(changeOf));
}

QCoro::Task<> StockHandlers::changeStockItem(json::Value item)
{
    QPointer<WorkspaceSession> page = m_page;
    if (!editableWorkspace(page))
        co_return;
    if (const std::optional<QString> refusal = stock::movementRefusal(item)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const json::Object shown = item.toObject();
    const QString employee = page->userName();
    // The moment of the first confirmation names the movement on every try of this dialog, so a
    // try that reached the server unheard is found in the journal and not made twice.
    auto moment = std::make_shared<std::optional<Instant>>();
    ChangeOf changeOf = [shown, employee, moment](const json::Value &answer,
                                                  QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        if (!moment->has_value())
            *moment = currentInstant();
        change::WorkspaceChange made;
        made.apply = [shown, employee, at = **moment,
                      operation = answer.toObject()](const Workspace &current) {
            return movementApplied(current, shown, employee, at, operation);
        };
        return made;
    };
    co_await editAndSave(page, DialogKind::StockMovement, StockMovementDialogState::makeInputs(shown),
                         std::move(changeOf));
}

void StockHandlers::startAddStockItem()
{
    runDetached(addStockItem(), "addStockItem");
}

void StockHandlers::startChangeStockItem(const json::Value &item)
{
    runDetached(changeStockItem(item), "changeStockItem");
}

void StockHandlers::startChangeStockItemAt(int index)
{
    if (const std::optional<json::Value> item = snapshotEntryAt(stock::catalogKey, index))
        runDetached(changeStockItem(*item), "changeStockItem");
}
