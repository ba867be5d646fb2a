#include "team_handlers.h"

#include "core/api/api_exception.h"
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
bool mayChange(const OrdersPageState *page)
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

} // namespace

QCoro::Task<> TeamHandlers::changeAndReload(QPointer<OrdersPageState> page, QPointer<CrmApi> api,
                                            Change change, QString notice)
{
    QString failure;
    try {
        co_await change(*api);
        if (!page || !api)
            co_return;
        json::Object team = co_await api->loadTeam();
        if (!page)
            co_return;
        page->setTeam(std::move(team));
        page->showActionMessage(notice);
        co_return;
    } catch (const ApiException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        // A network failure too: the user should learn that nothing was changed.
        failure = userMessage(error);
    }
    if (page)
        page->showActionMessage(failure);
}

QCoro::Task<> TeamHandlers::inviteMember()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!mayChange(page))
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    QPointer<CrmApi> api = page->api();

    const std::optional<json::Value> result = co_await dialogs->askOnce(DialogKind::TeamInvite, noInputs());
    if (!page || !api || !result || !result->isObject())
        co_return;
    const json::Object invitation = result->toObject();
    const QString email = invitation.get(u"email").toString();
    const QString role = invitation.get(u"role").toString();
    // Named, not a temporary of the awaited call: GCC 12 mishandles such temporaries.
    const Change change = [email, role](CrmApi &client) {
        return client.inviteTeamMember(email, role);
    };
    co_await changeAndReload(page, api, change, invitedNotice);
}

QCoro::Task<> TeamHandlers::addLocation()
{
    QPointer<OrdersPageState> page = m_page;
    if (!mayChange(page))
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    QPointer<CrmApi> api = page->api();

    const std::optional<json::Value> result =
        co_await dialogs->askOnce(DialogKind::Location, newLocationInputs());
    if (!page || !api || !result || !result->isObject())
        co_return;
    const json::Object record = result->toObject();
    const QString name = record.get(u"name").toString();
    const QString address = record.get(u"address").toString();
    const QString phone = record.get(u"phone").toString();
    const QString workHours = record.get(u"workHours").toString();
    const Change change = [name, address, phone, workHours](CrmApi &client) {
        return client.createLocation(name, address, phone, workHours);
    };
    co_await changeAndReload(page, api, change, locationCreatedNotice);
}

QCoro::Task<> TeamHandlers::editLocation(json::Value branch)
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<QString> id = team::editableId(branch);
    if (!id || !mayChange(page))
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    QPointer<CrmApi> api = page->api();

    const std::optional<json::Value> result =
        co_await dialogs->askOnce(DialogKind::Location, editedLocationInputs(branch.toObject()));
    if (!page || !api || !result || !result->isObject())
        co_return;
    const json::Object record = result->toObject();
    const QString branchId = *id;
    const Change change = [record, branchId](CrmApi &client) {
        return client.updateLocation(record, branchId);
    };
    co_await changeAndReload(page, api, change, locationUpdatedNotice);
}

QCoro::Task<> TeamHandlers::editTeamMember(json::Value member)
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<QString> id = team::editableId(member);
    if (!id || !mayChange(page))
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    QPointer<CrmApi> api = page->api();
    const json::Object entry = member.toObject();
    const bool canChangeAccess = team::canChangeAccess(page->team(), entry);
    const bool self = team::isActor(page->team(), entry);

    const std::optional<json::Value> result = co_await dialogs->askOnce(
        DialogKind::TeamMember, team::memberDialogInputs(entry, canChangeAccess, self));
    if (!page || !api || !result || !result->isObject())
        co_return;
    json::Object changes = result->toObject();
    // Whatever the view returned, the owner's and the user's own role and access are not sent.
    if (!canChangeAccess)
        changes = changes.removed(u"role").removed(u"active");
    const QString memberId = *id;
    const Change change = [changes, memberId](CrmApi &client) {
        return client.updateTeamMember(changes, memberId);
    };
    co_await changeAndReload(page, api, change, memberUpdatedNotice);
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
