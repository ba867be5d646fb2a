#include "section_builder.h"

#include "features/workspace/booking/booking_section.h"
#include "features/workspace/orders_page_state.h"
#include "features/workspace/overview/overview_sections.h"
#include "features/workspace/payments/payments_section.h"
#include "features/workspace/spreadsheets/spreadsheets_section.h"
#include "features/workspace/stock/stock_section.h"
#include "features/workspace/team/team_section.h"

namespace {

SectionView chooseSection(const OrdersPageState &page, bool isDark, const SectionHandlers &handlers,
                          const QString &title)
{
    const Workspace &workspace = *page.workspace();
    if (title == booking::sectionTitle)
        return booking::bookingSection(page.appointments(), handlers.changeAppointment,
                                       handlers.editBookingSettings, handlers.markAppointmentsRead);
    if (title == overview::clientsTitle)
        return overview::clientsSection(workspace);
    if (title == payments::sectionTitle)
        return payments::paymentsSection(workspace, handlers.addPayment, handlers.addCashbox);
    if (title == stock::sectionTitle)
        return stock::stockSection(workspace, handlers.addStockItem, handlers.changeStockItem);
    if (title == overview::reportsTitle)
        return overview::reportsSection(workspace);
    if (title == spreadsheets::sectionTitle)
        return spreadsheets::spreadsheetsSection(workspace, handlers.addSpreadsheet,
                                                 handlers.editSpreadsheet);
    if (title == team::sectionTitle)
        return team::teamSection(page.team(), {handlers.inviteMember, handlers.addLocation,
                                               handlers.editTeamMember, handlers.editLocation});
    if (title == overview::settingsTitle)
        return overview::settingsSection(workspace, isDark, handlers.editOrganizationProfile);
    return overview::fallbackSection();
}

} // namespace

SectionContent buildSection(const OrdersPageState &page, bool isDark, const SectionHandlers &handlers,
                            const QString &sectionTitle)
{
    SectionContent content;
    if (!page.hasWorkspace()) {
        // A reload while a workspace is held keeps showing it; only the first load spins.
        if (page.loading()) {
            content.phase = SectionContent::Phase::Loading;
        } else {
            content.phase = SectionContent::Phase::Failed;
            content.errorMessage = page.hasError() ? page.error() : sectionLoadFailedText;
        }
        return content;
    }
    content.phase = SectionContent::Phase::Ready;
    const bool readOnly = page.workspace()->readOnly();
    content.view = chooseSection(page, isDark, readOnly ? SectionHandlers() : handlers, sectionTitle);
    content.view.title = sectionTitle;
    // Whatever a builder attached, a read-only workspace offers nothing to press or tap.
    if (readOnly) {
        for (OverviewAction &action : content.view.actions)
            action.onPressed = nullptr;
        for (OverviewRow &row : content.view.rows)
            row.onTap = nullptr;
    }
    return content;
}
