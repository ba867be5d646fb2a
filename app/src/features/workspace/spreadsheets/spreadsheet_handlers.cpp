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

void SpreadsheetHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QString SpreadsheetHandlers::createdNotice(const QString &name)
{
    return QStringLiteral("Таблица «") + name + QStringLiteral("» создана");
}

QCoro::Task<> SpreadsheetHandlers::addSpreadsheet()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const Workspace base = *page->workspace();

    const std::optional<json::Value> result = co_await dialogs->open(DialogKind::Name, nameDialogInputs());
    if (!page || !result || !result->isString())
        co_return;
    const QString name = result->toString().trimmed();
    if (!NameDialogState::check(name).isEmpty())
        co_return;
    if (page->saving()) {
        // Another save started while the dialog was open; saying nothing would lose the input
        // without a word.
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const json::Object record = spreadsheets::newSpreadsheetRecord(name, currentInstant());
    const json::Object next = spreadsheets::withNewSpreadsheet(base.snapshot(), record);
    // Sent under the version the dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(base, next, createdNotice(name));
}

QCoro::Task<> SpreadsheetHandlers::editSpreadsheet(json::Value entry)
{
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    if (const std::optional<QString> refusal = spreadsheets::editRefusal(entry)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const Workspace base = *page->workspace();
    const json::Value id = entry.toObject().get(u"id");

    const std::optional<json::Value> result = co_await dialogs->open(
        DialogKind::SpreadsheetEditor, SpreadsheetEditorDialogState::makeInputs(entry.toObject()));
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
    const json::Object next = spreadsheets::withEditedSpreadsheet(base.snapshot(), id, result->toObject());
    co_await page->saveSnapshot(base, next, savedNotice);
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
    if (!m_page || !m_page->workspace())
        return;
    const json::Array entries =
        OrdersPageState::snapshotList(m_page->workspace()->snapshot(), spreadsheets::spreadsheetsKey);
    if (index >= 0 && index < entries.size())
        editSpreadsheet(entries[index]);
}
