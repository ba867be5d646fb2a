#include "overview_handlers.h"

#include "core/tasks/detached.h"
#include "organization_profile.h"

#include <optional>

// The profile is written whole onto the workspace as it is when the save goes out. The profile
// object as the dialog saw it is guarded: someone else's change to it since is a conflict for the
// user.
PageHandlers::ChangeOf OverviewHandlers::profileChange(const json::Value &seen,
                                                       const overview::OrganizationProfileTexts &shown)
{
    return [seen, shown](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        made.apply = [shown, edited = overview::profileTextsOf(answer.toObject())](const Workspace &current) {
            const json::Object profile =
                overview::profileAfterEdit(shown, edited, overview::organizationProfileOf(current.snapshot()),
                                           current.organizationName());
            change::Applied applied;
            // A replaced key keeps its place; a missing one goes last.
            applied.snapshot = current.snapshot().inserted(overview::organizationProfileKey, profile);
            applied.notice = OverviewHandlers::profileSavedNotice;
            return applied;
        };
        made.guard = change::Guard{change::RecordRef{overview::organizationProfileKey, QString()}, seen,
                                   overview::profileConflictText};
        return made;
    };
}

QCoro::Task<> OverviewHandlers::editOrganizationProfile()
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Object profile = overview::organizationProfileOf(base->snapshot());
    const json::Value seen = base->snapshot().get(overview::organizationProfileKey);
    co_await editAndSave(
        page, DialogKind::OrganizationProfile,
        overview::profileDialogInputs(profile, base->organizationName()),
        profileChange(seen, overview::profileDialogTexts(profile, base->organizationName())));
}

void OverviewHandlers::startEditOrganizationProfile()
{
    runDetached(editOrganizationProfile(), "editOrganizationProfile");
}
