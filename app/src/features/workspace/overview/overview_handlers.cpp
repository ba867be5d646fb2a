#include "overview_handlers.h"

#include "organization_profile.h"

#include <optional>

QCoro::Task<> OverviewHandlers::editOrganizationProfile()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Object snapshot = base->snapshot();
    const json::Object profile = overview::organizationProfileOf(snapshot);

    const std::optional<json::Value> result =
        co_await askToSave(page, DialogKind::OrganizationProfile,
                           overview::profileDialogInputs(profile, base->organizationName()));
    if (!result || !result->isObject())
        co_return;
    // Written whole: exactly the five keys, whatever else the returned object carries.
    const json::Object returned = result->toObject();
    const overview::OrganizationProfileTexts texts{
        returned.get(u"name").toString(), returned.get(u"tagline").toString(),
        returned.get(u"address").toString(), returned.get(u"phone").toString(),
        returned.get(u"workHours").toString()};
    // A replaced key keeps its place; a missing one goes last.
    const json::Object next =
        snapshot.inserted(overview::organizationProfileKey, overview::profileRecord(texts));
    // Sent under the version this dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(*base, next, profileSavedNotice);
}

void OverviewHandlers::startEditOrganizationProfile()
{
    editOrganizationProfile();
}
