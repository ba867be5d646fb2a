#include "spreadsheet_handlers.h"

#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"
#include "name_dialog_state.h"
#include "spreadsheet_editor_dialog_state.h"
#include "spreadsheets_section.h"

#include <optional>

namespace {

// Built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
json::Object nameDialogInputs()
{
    return NameDialogState::makeInputs(QStringLiteral("Новая таблица"), QStringLiteral("Название *"),
                                       QStringLiteral("Новая таблица"));
}

} // namespace

QString SpreadsheetHandlers::createdNotice(const QString &name)
{
    return QStringLiteral("Таблица «") + name + QStringLiteral("» создана");
}

QCoro::Task<> SpreadsheetHandlers::addSpreadsheet()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;

    const std::optional<json::Value> result = co_await askToSave(page, DialogKind::Name, nameDialogInputs());
    if (!result || !result->isString())
        co_return;
    const QString name = result->toString().trimmed();
    if (!NameDialogState::check(name).isEmpty())
        co_return;
    const json::Object record = spreadsheets::newSpreadsheetRecord(name, currentInstant());
    const json::Object next = spreadsheets::withNewSpreadsheet(base->snapshot(), record);
    // Sent under the version the dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(*base, next, createdNotice(name));
}

QCoro::Task<> SpreadsheetHandlers::editSpreadsheet(json::Value entry)
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    if (const std::optional<QString> refusal = spreadsheets::editRefusal(entry)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const json::Value id = entry.toObject().get(u"id");

    const std::optional<json::Value> result = co_await askToSave(
        page, DialogKind::SpreadsheetEditor, SpreadsheetEditorDialogState::makeInputs(entry.toObject()));
    if (!result || !result->isObject())
        co_return;
    const json::Object next = spreadsheets::withEditedSpreadsheet(base->snapshot(), id, result->toObject());
    co_await page->saveSnapshot(*base, next, savedNotice);
}

void SpreadsheetHandlers::startAddSpreadsheet()
{
    addSpreadsheet();
}

void SpreadsheetHandlers::startEditSpreadsheet(const json::Value &entry)
{
    editSpreadsheet(entry);
}

void SpreadsheetHandlers::startEditSpreadsheetAt(int index)
{
    if (const std::optional<json::Value> entry = snapshotEntryAt(spreadsheets::spreadsheetsKey, index))
        editSpreadsheet(*entry);
}
