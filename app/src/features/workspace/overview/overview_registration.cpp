// The sections "Клиенты", "Отчёты" and "Настройки" in the registry: overviews computed from the
// workspace, of which only the settings act (the organization profile).

#include "features/workspace/section.h"
#include "overview_handlers.h"
#include "overview_sections.h"

namespace {

class ClientsSection final : public Section {
protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        return overview::clientsSection(inputs.workspace);
    }
};

class ReportsSection final : public Section {
protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        return overview::reportsSection(inputs.workspace);
    }
};

// The one section here that acts: it is built on the page because its handlers need one, while the
// other two only read the workspace they are given.
class SettingsSection final : public SectionWith<OverviewHandlers> {
public:
    using SectionWith::SectionWith;

protected:
    SectionView compose(const SectionInputs &inputs) override
    {
        // The view itself knows nothing of the handlers: it receives the start method as a plain
        // callback, which settingsSection places in its action.
        return overview::settingsSection(inputs.workspace, inputs.isDark,
                                         on(inputs, &OverviewHandlers::startEditOrganizationProfile));
    }
};

// Nothing refers to this object by name; constructing it at static initialization is its whole
// use. The title is an inline variable of a header included above, so it is initialized before
// this object reads it.
const SectionRegistration clients({
    SectionId::Clients,
    overview::clientsTitle,
    QStringLiteral("addressBook"),
    QStringLiteral("Клиенты"),
    [](WorkspaceSession *) { return std::make_unique<ClientsSection>(); },
    {},
});

const SectionRegistration reports({
    SectionId::Reports,
    overview::reportsTitle,
    QStringLiteral("barChart"),
    {},
    [](WorkspaceSession *) { return std::make_unique<ReportsSection>(); },
    {},
});

// Ties the dialog kind that editOrganizationProfile opens to its QML file; a kind missing from
// this list would have no file named for it here.
const SectionRegistration settings({
    SectionId::Settings,
    overview::settingsTitle,
    QStringLiteral("gear"),
    {},
    [](WorkspaceSession *page) { return std::make_unique<SettingsSection>(page); },
    {{DialogKind::OrganizationProfile,
      QStringLiteral("src/features/workspace/overview/OrganizationProfileDialog.qml")}},
});

} // namespace
