#pragma once

// The section "Команда и филиалы": the team object loaded beside the workspace, not part of the
// snapshot. Every change is one server call followed by a fresh load of the team.

#include "features/workspace/section_view.h"
#include "json.h"

#include <QString>

#include <functional>
#include <optional>

namespace team {

inline const QString sectionTitle = QStringLiteral("Команда и филиалы");

// Entries that are not objects read as empty objects, so every text falls back.
OverviewRow memberRow(const json::Value &member, std::function<void()> onTap);
OverviewRow branchRow(const json::Value &branch, std::function<void()> onTap);
OverviewRow invitationRow(const json::Value &invitation);

// What the section's actions and rows run; an empty one leaves its button disabled or its rows
// without a tap.
struct TeamActions {
    std::function<void()> inviteMember;
    std::function<void()> addLocation;
    std::function<void(json::Value)> editTeamMember;
    std::function<void(json::Value)> editLocation;
};

// Metrics "Сотрудников", "Филиалов", "Приглашений"; the members, then the branches, then the
// invitations, each in the server's order; the actions "Пригласить сотрудника" and "Добавить
// филиал". A member or branch that is an object opens its editor; invitations never do.
SectionView teamSection(const json::Object &team, const TeamActions &actions = {});

// The "id" of a member or branch when it is a text with something in it: only such an entry can
// be edited.
std::optional<QString> editableId(const json::Value &entry);

// Whether the member dialog offers the role and the access switch: not for the owner, and not
// for the signed-in user's own membership (the "memberId" of the team's "actor").
bool canChangeAccess(const json::Object &team, const json::Object &member);
// The member is the signed-in user, as the team's "actor" names them.
bool isActor(const json::Object &team, const json::Object &member);

} // namespace team
