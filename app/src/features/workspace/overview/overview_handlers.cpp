#include "overview_handlers.h"

#include "organization_profile.h"

#include <optional>

void OverviewHandlers::setPage(OrdersPageState *page)
{
    if (m_page == page)
        return;
    m_page = page;
    emit pageChanged();
}

QCoro::Task<> OverviewHandlers::editOrganizationProfile()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->workspace() || page->workspace()->readOnly() || page->saving())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const Workspace base = *page->workspace();
    const json::Object snapshot = base.snapshot();
    const json::Object profile = overview::organizationProfileOf(snapshot);

    const std::optional<json::Value> result = co_await dialogs->open(
        DialogKind::OrganizationProfile, overview::profileDialogInputs(profile, base.organizationName()));
    if (!page || !result || !result->isObject())
        co_return;
    if (page->saving()) {
        // Another save started while the dialog was open; saying nothing would lose the input
        // without a word.
        page->showActionMessage(OrdersPageState::busyNotice);
        co_return;
    }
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
    co_await page->saveSnapshot(base, next, profileSavedNotice);
}

void OverviewHandlers::startEditOrganizationProfile()
{
    editOrganizationProfile();
}
