/*
 * Runs the shared course of an editing dialog: open it, wait for an answer, turn the answer into a
 * change, save it, and either close the dialog or show why it stays open. editAndSave supplies the
 * saving step as a handler, and runDialog calls it once per answer. The coroutines are static and
 * check the guarded page again after a wait, because the page may be destroyed while they are
 * suspended.
 */
#include "page_handlers.h"

#include "domain/json_fields.h"

void PageHandlers::setPage(WorkspaceSession *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

std::optional<Workspace> PageHandlers::editableWorkspace(const WorkspaceSession *page)
{
    if (!page || !page->workspace() || page->workspace()->readOnly() || !page->dialogs())
        return std::nullopt;
    // Returns a copy, so the caller keeps the state the dialog opened on even when the session
    // moves to a newer workspace.
    return *page->workspace();
}

QCoro::Task<bool> PageHandlers::runDialog(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                          json::Object inputs, AnswerHandler handle)
{
    QPointer<DialogHost> dialogs = page ? page->dialogs() : nullptr;
    if (!dialogs)
        co_return false;
    DialogSession dialog = dialogs->open(kind, std::move(inputs));
    while (true) {
        std::optional<json::Value> answer = co_await dialog.answer();
        // No answer means the dialog was closed by the user; a lost page ends the loop the same
        // way, before the handler runs.
        if (!answer || !page)
            co_return false;
        const Outcome outcome = co_await handle(std::move(*answer));
        if (!page)
            co_return false;
        if (outcome.done) {
            dialog.close();
            co_return true;
        }
        // Hands the reason to the dialog, and the loop goes back to waiting for the next answer.
        dialog.refuse(outcome.message);
    }
}

namespace {

// The answer with the id of the first try, when both carry one.
json::Value withFirstId(const json::Value &answer, const json::Value &firstId)
{
    // Both ids must be strings; otherwise the answer passes unchanged, as with the profile record,
    // which has no id.
    if (!firstId.isString() || !answer.isObject() || !answer.toObject().get(u"id").isString())
        return answer;
    return answer.toObject().inserted(u"id", firstId);
}

} // namespace

QCoro::Task<bool> PageHandlers::editAndSave(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                            json::Object inputs, ChangeOf changeOf)
{
    // Shared by the tries of this one dialog.
    auto firstId = std::make_shared<std::optional<json::Value>>();
    auto rebasedOn = std::make_shared<std::optional<json::Value>>();
    // This lambda is a coroutine that reads its captures after an await, so the lambda object must
    // outlive each call. It does: runDialog holds it in its own frame while awaiting the result.
    AnswerHandler handle = [page, changeOf, firstId, rebasedOn](json::Value answer) -> QCoro::Task<Outcome> {
        // The first try is remembered even when it has no id, as a value that is not a string, so
        // a later answer cannot become the "first" one.
        if (!firstId->has_value())
            *firstId = answer.isObject() ? answer.toObject().get(u"id") : json::Value();
        else
            answer = withFirstId(answer, **firstId);
        QString refusal;
        std::optional<change::WorkspaceChange> made = changeOf(answer, &refusal);
        if (!made)
            co_return Outcome{false, refusal};
        // The change is made anew for each try and its guard still names the record seen at
        // opening. Opened on A, with B saved meanwhile: the first try conflicts and stores B, and
        // the second is checked against B. If C arrives in between, it conflicts again and C is
        // stored.
        if (made->guard && rebasedOn->has_value())
            made->guard->seen = **rebasedOn;
        if (!page)
            co_return Outcome{};
        const change::SaveResult result = co_await page->saveChange(std::move(*made));
        if (result.status == change::SaveResult::Status::Conflict)
            *rebasedOn = result.current;
        co_return Outcome{result.saved(), result.message};
    };
    co_return co_await runDialog(page, kind, std::move(inputs), std::move(handle));
}

std::optional<json::Value> PageHandlers::entryAt(const json::Object &object, QStringView key, int index)
{
    const json::Array entries = fields::snapshotList(object, key);
    // The index comes from the caller and may be stale or -1, so both ends are checked before the
    // access.
    if (index < 0 || index >= entries.size())
        return std::nullopt;
    return entries[index];
}

std::optional<json::Value> PageHandlers::snapshotEntryAt(QStringView key, int index) const
{
    if (!m_page || !m_page->workspace())
        return std::nullopt;
    return entryAt(m_page->workspace()->snapshot(), key, index);
}
