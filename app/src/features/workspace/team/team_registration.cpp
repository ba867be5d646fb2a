// The section "Команда и филиалы" in the registry.

#include "features/workspace/section.h"
#include "team_handlers.h"
#include "team_section.h"

namespace {

// Ties the team view to its handlers. When composed, it passes the team input and four bound
// TeamHandlers callbacks to team::teamSection; the registration object below gives the registry
// the factory that makes it for a page.
class TeamSection final : public SectionWith<TeamHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        // Filled by position: invite, add location, edit member, edit location. Both edit
        // callbacks have the same type, so swapping them would still compile.
        return team::teamSection(inputs.team, {on(inputs, &TeamHandlers::startInviteMember),
                                               on(inputs, &TeamHandlers::startAddLocation),
                                               on(inputs, &TeamHandlers::startEditTeamMember),
                                               on(inputs, &TeamHandlers::startEditLocation)});
    }
};

const SectionRegistration registration({
    SectionId::Team,
    team::sectionTitle,
    QStringLiteral("group"),
    {},
    [](WorkspaceSession *page) { return std::make_unique<TeamSection>(page); },
    {{DialogKind::TeamInvite, QStringLiteral("src/features/workspace/team/TeamInviteDialog.qml")},
     {DialogKind::TeamMember, QStringLiteral("src/features/workspace/team/TeamMemberDialog.qml")},
     {DialogKind::Location, QStringLiteral("src/features/workspace/team/LocationDialog.qml")}},
});

} // namespace
