#include "spreadsheet_handlers.h"

#include "core/tasks/detached.h"
#include "domain/date_time.h"
#include "features/workspace/dialog_host.h"
#include "name_dialog_state.h"
#include "spreadsheet_editor_dialog_state.h"
#include "spreadsheets_section.h"

#include <memory>
#include <optional>

namespace {

// Built outside the coroutines: GCC 12 cannot compile QStringLiteral inside one.
json::Object nameDialogInputs()
{
    return NameDialogState::makeInputs(QStringLiteral("Новая таблица"), QStringLiteral("Название *"),
                                       QStringLiteral("Новая таблица"));
}

// The new spreadsheet in front of the others; an earlier try of the same dialog whose save
// arrived keeps its place and takes the name now given.
change::Applied newSpreadsheetApplied(const Workspace &current, const json::Object &record,
                                      const QString &name)
{
    return change::newRecordApplied(current.snapshot(), spreadsheets::spreadsheetsKey, record,
                                    SpreadsheetHandlers::createdNotice(name));
}

} // namespace

QString SpreadsheetHandlers::createdNotice(const QString &name)
{
    return QStringLiteral("Таблица «") + name + QStringLiteral("» создана");
}

// Each answer of the name dialog as a new spreadsheet. Every try of the dialog shares one
// creation moment, so a spreadsheet keeps its ids and times when its save is tried again.
PageHandlers::ChangeOf SpreadsheetHandlers::newSpreadsheetChange()
{
    auto moment = std::make_shared<std::optional<Instant>>();
    return [moment](const json::Value &answer, QString *refusal) -> std::optional<change::WorkspaceChange> {
        const QString name = answer.toString().trimmed();
        if (!answer.isString() || !NameDialogState::nameError(name).isEmpty()) {
            *refusal = NameDialogState::nameMessage;
            return std::nullopt;
        }
        if (!moment->has_value())
            *moment = currentInstant();
        change::WorkspaceChange made;
        made.apply = [record = spreadsheets::newSpreadsheetRecord(name, **moment),
                      name](const Workspace &current) {
            return newSpreadsheetApplied(current, record, name);
        };
        return made;
    };
}

// Each answer of the editor as the user's edit of `shown`, onto the spreadsheet as it is then.
// `seen` is the spreadsheet the workspace held under that id when the editor opened: someone
// else's change to it since is a conflict for the user.
PageHandlers::ChangeOf SpreadsheetHandlers::editedSpreadsheetChange(const json::Object &shown,
                                                                    const json::Value &seen)
{
    const change::RecordRef ref{spreadsheets::spreadsheetsKey, shown.get(u"id").toString()};
    return
        [shown, seen, ref](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
            if (!answer.isObject())
                return std::nullopt;
            change::WorkspaceChange made;
            made.apply = [shown, ref, edited = answer.toObject()](const Workspace &current) {
                const json::Value now = change::findRecord(current.snapshot(), ref);
                if (!now.isObject())
                    return change::Applied::refused(spreadsheets::conflictText(shown, now));
                if (const std::optional<QString> refusal = spreadsheets::editRefusal(now))
                    return change::Applied::refused(*refusal);
                const json::Object record = spreadsheets::editedOnto(now.toObject(), shown, edited);
                change::Applied applied;
                applied.snapshot = spreadsheets::withEditedSpreadsheet(current.snapshot(), ref.id, record);
                applied.notice = SpreadsheetHandlers::savedNotice;
                return applied;
            };
            made.guard = change::Guard{ref, seen, spreadsheets::conflictText};
            return made;
        };
}

QCoro::Task<> SpreadsheetHandlers::addSpreadsheet()
{
    QPointer<WorkspaceSession> page = m_page;
    if (!editableWorkspace(page))
        co_return;
    co_await editAndSave(page, DialogKind::Name, nameDialogInputs(), newSpreadsheetChange());
}

QCoro::Task<> SpreadsheetHandlers::editSpreadsheet(json::Value entry)
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    if (const std::optional<QString> refusal = spreadsheets::editRefusal(entry)) {
        page->showActionMessage(*refusal);
        co_return;
    }
    const json::Object shown = entry.toObject();
    const json::Value seen = change::findRecord(
        base->snapshot(), change::RecordRef{spreadsheets::spreadsheetsKey, shown.get(u"id").toString()});
    co_await editAndSave(page, DialogKind::SpreadsheetEditor, SpreadsheetEditorDialogState::makeInputs(shown),
                         editedSpreadsheetChange(shown, seen));
}

void SpreadsheetHandlers::startAddSpreadsheet()
{
    runDetached(addSpreadsheet(), "addSpreadsheet");
}

void SpreadsheetHandlers::startEditSpreadsheet(const json::Value &entry)
{
    runDetached(editSpreadsheet(entry), "editSpreadsheet");
}

void SpreadsheetHandlers::startEditSpreadsheetAt(int index)
{
    if (const std::optional<json::Value> entry = snapshotEntryAt(spreadsheets::spreadsheetsKey, index))
        runDetached(editSpreadsheet(*entry), "editSpreadsheet");
}
