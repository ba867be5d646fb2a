#pragma once

// The section "Команда и филиалы": the team object loaded beside the workspace.

#include "features/workspace/section_overview.h"
#include "json.h"

#include <QString>

namespace team {

inline const QString sectionTitle = QStringLiteral("Команда и филиалы");

// The label of a role key; any other key as it is.
QString roleLabel(QStringView role);

// Entries that are not objects read as empty objects, so every text falls back.
OverviewRow memberRow(const json::Value &member, std::function<void()> onTap);
OverviewRow branchRow(const json::Value &branch, std::function<void()> onTap);
OverviewRow invitationRow(const json::Value &invitation);

// Metrics "Сотрудников", "Филиалов", "Приглашений"; the members, then the branches, then the
// invitations; the two actions. The member and branch editors, the invitation and the new branch
// arrive with their handlers: until then no row is tappable and the actions are disabled.
SectionView teamSection(const json::Object &team);

} // namespace team
