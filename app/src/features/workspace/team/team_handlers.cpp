#include "team_handlers.h"

#include "core/api/crm_api.h"
#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "features/workspace/dialog_host.h"
#include "team_dialogs.h"
#include "team_section.h"

#include <optional>
#include <utility>

namespace {

// Whether the page may start a team change: it has a dialog host and an API, and a workspace that
// is not read-only (the server would refuse the change anyway).
bool mayChange(const WorkspaceSession *page)
{
    return page && page->dialogs() && page->api() && page->workspace() && !page->workspace()->readOnly();
}

// Built outside the coroutines: GCC 12 cannot compile braced values inside one.
json::Object noInputs()
{
    return json::Object();
}

json::Object newLocationInputs()
{
    return team::locationDialogInputs(std::nullopt);
}

json::Object editedLocationInputs(const json::Object &branch)
{
    return team::locationDialogInputs(branch);
}

std::optional<TeamHandlers::Change> invitation(const json::Value &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const QString email = answer.toObject().get(u"email").toString();
    const QString role = answer.toObject().get(u"role").toString();
    return TeamHandlers::Change(
        [email, role](CrmApi &client) { return client.inviteTeamMember(email, role); });
}

std::optional<TeamHandlers::Change> newLocation(const json::Value &answer)
{
    if (!answer.isObject())
        return std::nullopt;
    const json::Object record = answer.toObject();
    const QString name = record.get(u"name").toString();
    const QString address = record.get(u"address").toString();
    const QString phone = record.get(u"phone").toString();
    const QString workHours = record.get(u"workHours").toString();
    return TeamHandlers::Change([name, address, phone, workHours](CrmApi &client) {
        return client.createLocation(name, address, phone, workHours);
    });
}

TeamHandlers::ChangeOf locationUpdate(const QString &id)
{
    return [id](const json::Value &answer) -> std::optional<TeamHandlers::Change> {
        if (!answer.isObject())
            return std::nullopt;
        const json::Object record = answer.toObject();
        return TeamHandlers::Change(
            [record, id](CrmApi &client) { return client.updateLocation(record, id); });
    };
}

TeamHandlers::ChangeOf memberUpdate(const QString &id, bool canChangeAccess)
{
    return [id, canChangeAccess](const json::Value &answer) -> std::optional<TeamHandlers::Change> {
        if (!answer.isObject())
            return std::nullopt;
        json::Object changes = answer.toObject();
        // Whatever the view answered, the owner's and the user's own role and access are not sent.
        if (!canChangeAccess)
            changes = changes.removed(u"role").removed(u"active");
        return TeamHandlers::Change(
            [changes, id](CrmApi &client) { return client.updateTeamMember(changes, id); });
    };
}

} // namespace

QCoro::Task<PageHandlers::Outcome> TeamHandlers::sendChange(QPointer<WorkspaceSession> page,
                                                            std::optional<Change> change)
{
    // The page's API as it is now: the one the next load will use too.
    QPointer<CrmApi> api = page ? page->api() : nullptr;
    if (!api || !change)
        co_return Outcome{};
    QString failure;
    try {
        co_await (*change)(*api);
        co_return Outcome{true, QString()};
    } catch (const std::exception &error) {
        // A network failure too: the dialog says the call did not get through, for another try.
        failure = userMessage(error);
    }
    co_return Outcome{false, failure};
}

QCoro::Task<> TeamHandlers::reloadTeam(QPointer<WorkspaceSession> page, QString notice)
{
    QPointer<CrmApi> api = page ? page->api() : nullptr;
    if (!api)
        co_return;
    QString failure;
    try {
        json::Object team = co_await api->loadTeam();
        if (!page)
            co_return;
        page->setTeam(std::move(team));
        page->showActionMessage(notice);
        co_return;
    } catch (const std::exception &error) {
        failure = userMessage(error);
    }
    // The change is made; only the list is behind, so this is a notice, not the dialog's concern.
    if (page)
        page->showActionMessage(failure);
}

QCoro::Task<> TeamHandlers::changeAndReload(QPointer<WorkspaceSession> page, DialogKind::Kind kind,
                                            json::Object inputs, ChangeOf changeOf, QString notice)
{
    // Each confirmation sends its call once; the dialog stays busy until it is answered, so no
    // second confirmation can overlap it.
    const AnswerHandler handle = [page, changeOf](json::Value answer) {
        return sendChange(page, changeOf(answer));
    };
    const bool done = co_await runDialog(page, kind, std::move(inputs), handle);
    if (!done || !page)
        co_return;
    co_await reloadTeam(page, notice);
}

QCoro::Task<> TeamHandlers::inviteMember()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<WorkspaceSession> page = m_page;
    if (!mayChange(page))
        co_return;
    // Named, not temporaries of the awaited call: GCC 12 mishandles such temporaries.
    const ChangeOf changeOf = invitation;
    co_await changeAndReload(page, DialogKind::TeamInvite, noInputs(), changeOf, invitedNotice);
}

QCoro::Task<> TeamHandlers::addLocation()
{
    QPointer<WorkspaceSession> page = m_page;
    if (!mayChange(page))
        co_return;
    const ChangeOf changeOf = newLocation;
    co_await changeAndReload(page, DialogKind::Location, newLocationInputs(), changeOf,
                             locationCreatedNotice);
}

QCoro::Task<> TeamHandlers::editLocation(json::Value branch)
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<QString> id = team::editableId(branch);
    if (!id || !mayChange(page))
        co_return;
    const ChangeOf changeOf = locationUpdate(*id);
    co_await changeAndReload(page, DialogKind::Location, editedLocationInputs(branch.toObject()), changeOf,
                             locationUpdatedNotice);
}

QCoro::Task<> TeamHandlers::editTeamMember(json::Value member)
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<QString> id = team::editableId(member);
    if (!id || !mayChange(page))
        co_return;
    const json::Object entry = member.toObject();
    const bool canChangeAccess = team::canChangeAccess(page->team(), entry);
    const bool self = team::isActor(page->team(), entry);
    const json::Object inputs = team::memberDialogInputs(entry, canChangeAccess, self);
    const ChangeOf changeOf = memberUpdate(*id, canChangeAccess);
    co_await changeAndReload(page, DialogKind::TeamMember, inputs, changeOf, memberUpdatedNotice);
}

void TeamHandlers::startInviteMember()
{
    runDetached(inviteMember(), "inviteMember");
}

void TeamHandlers::startAddLocation()
{
    runDetached(addLocation(), "addLocation");
}

void TeamHandlers::startEditLocation(const json::Value &branch)
{
    runDetached(editLocation(branch), "editLocation");
}

void TeamHandlers::startEditTeamMember(const json::Value &member)
{
    runDetached(editTeamMember(member), "editTeamMember");
}

void TeamHandlers::startEditTeamMemberAt(int index)
{
    if (!m_page)
        return;
    if (const std::optional<json::Value> member = entryAt(m_page->team(), u"members", index))
        runDetached(editTeamMember(*member), "editTeamMember");
}

void TeamHandlers::startEditLocationAt(int index)
{
    if (!m_page)
        return;
    if (const std::optional<json::Value> branch = entryAt(m_page->team(), u"branches", index))
        runDetached(editLocation(*branch), "editLocation");
}
