/*
 * Turns the loaded team object into the section's view and answers which entries and rights may be
 * edited. teamSection reads the three lists, then has a row builder make each row, with a tap for
 * members and branches. Missing fields get fallback texts, so incomplete data still gives a
 * readable row. The functions at the end judge single entries and keep no state.
 */
#include "team_section.h"

#include "domain/json_fields.h"
#include "team_roles.h"

#include <utility>

namespace team {

namespace {

QString text(const json::Object &entry, QStringView key, const QString &fallback)
{
    return fields::mapString(entry, key, fallback);
}

QString roleOf(const json::Object &entry)
{
    // An entry without a role reads as "Менеджер", the label of defaultRole, while an unknown key
    // appears as it came.
    return roleLabel(text(entry, u"role", defaultRole));
}

// The row's tap: `edit` with the entry, for an entry that is an object.
std::function<void()> tapOf(const std::function<void(json::Value)> &edit, const json::Value &entry)
{
    if (!edit || !entry.isObject())
        return {};
    // Both are captured by copy: the tap runs after teamSection has returned, when its local lists
    // and the loop's references are gone.
    return [edit, entry] {
        edit(entry);
    };
}

} // namespace

OverviewRow memberRow(const json::Value &member, std::function<void()> onTap)
{
    const json::Object entry = member.toObject();
    const json::Value &active = entry.get(u"active");
    OverviewRow row;
    row.title = text(entry, u"name", QStringLiteral("Сотрудник"));
    // Only a boolean true counts as active. A technician without an email or an "active" field
    // reads "Email не указан · Мастер · отключён".
    row.subtitle =
        text(entry, u"email", QStringLiteral("Email не указан")) + QStringLiteral(" · ") + roleOf(entry) +
        QStringLiteral(" · ") +
        (active.isBool() && active.toBool() ? QStringLiteral("активен") : QStringLiteral("отключён"));
    row.icon = QStringLiteral("badge");
    row.onTap = std::move(onTap);
    // Members, branches and invitations share the card: their ids come from different lists.
    row.id = fields::recordId(member, QStringLiteral("member:"));
    return row;
}

OverviewRow branchRow(const json::Value &branch, std::function<void()> onTap)
{
    const json::Object entry = branch.toObject();
    OverviewRow row;
    row.title = text(entry, u"name", QStringLiteral("Филиал"));
    row.subtitle = text(entry, u"address", QStringLiteral("Адрес не указан"));
    row.icon = QStringLiteral("building");
    row.onTap = std::move(onTap);
    // The prefix keeps a branch apart from a member whose record has the same id.
    row.id = fields::recordId(branch, QStringLiteral("branch:"));
    return row;
}

OverviewRow invitationRow(const json::Value &invitation)
{
    const json::Object entry = invitation.toObject();
    OverviewRow row;
    row.title = text(entry, u"email", QStringLiteral("Приглашение"));
    row.subtitle = QStringLiteral("Ожидает принятия · ") + roleOf(entry);
    row.icon = QStringLiteral("envelope");
    row.id = fields::recordId(invitation, QStringLiteral("invitation:"));
    return row;
}

SectionView teamSection(const json::Object &team, const TeamActions &actions)
{
    const json::Array members = fields::snapshotList(team, u"members");
    const json::Array branches = fields::snapshotList(team, u"branches");
    const json::Array invitations = fields::snapshotList(team, u"invitations");

    SectionView view;
    view.icon = QStringLiteral("group");
    view.subtitle = QStringLiteral("Текущий пользователь и рабочая организация");
    view.emptyText = QStringLiteral("Команда пока не загружена");
    // Counted from the same arrays the loops below walk, so the metrics add up to the number of
    // rows: 3 members, 1 branch and 2 invitations give 6.
    view.metrics = {{QStringLiteral("Сотрудников"), QString::number(members.size())},
                    {QStringLiteral("Филиалов"), QString::number(branches.size())},
                    {QStringLiteral("Приглашений"), QString::number(invitations.size())}};

    view.rows.reserve(members.size() + branches.size() + invitations.size());
    for (const json::Value &member : members)
        view.rows.append(memberRow(member, tapOf(actions.editTeamMember, member)));
    for (const json::Value &branch : branches)
        view.rows.append(branchRow(branch, tapOf(actions.editLocation, branch)));
    // No tap is passed, so invitationRow leaves onTap unset.
    for (const json::Value &invitation : invitations)
        view.rows.append(invitationRow(invitation));

    // The callbacks are handed on as they are, empty ones included; with the default TeamActions
    // both buttons have nothing to run.
    view.actions = {
        {QStringLiteral("Пригласить сотрудника"), QStringLiteral("addPerson"), actions.inviteMember},
        {QStringLiteral("Добавить филиал"), QStringLiteral("addBusiness"), actions.addLocation}};
    return view;
}

std::optional<QString> editableId(const json::Value &entry)
{
    const json::Value &id = entry.toObject().get(u"id");
    // A numeric id is refused as well as an empty one; callers must check the optional before
    // using it as a key.
    if (!id.isString() || id.toStringView().isEmpty())
        return std::nullopt;
    return id.toString();
}

bool canChangeAccess(const json::Object &team, const json::Object &member)
{
    // Trimmed, as the row reads it: whoever is shown as the owner is treated as the owner.
    if (text(member, u"role", QString()) == u"owner")
        return false;
    // Reached for roles other than owner, a missing role included, so the remaining bar is the
    // user's own membership.
    return !isActor(team, member);
}

bool isActor(const json::Object &team, const json::Object &member)
{
    const json::Value &actorId = team.get(u"actor").toObject().get(u"memberId");
    // Without the null check, an actor lacking "memberId" would equal a member lacking "id", and
    // that member would pass for the signed-in user.
    return !actorId.isNull() && actorId == member.get(u"id");
}

} // namespace team
