#include "booking_handlers.h"

#include "appointment_status_dialog_state.h"
#include "booking_section.h"
#include "booking_settings.h"
#include "booking_settings_dialog_state.h"
#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "features/workspace/dialog_host.h"

#include <exception>
#include <optional>

namespace {

// The text a failed call leaves for the notice: the server's message, or the network's own text.
// Built outside the coroutines: GCC 12 cannot compile some of it inside one.
QString failureText(const std::exception &error)
{
    return userMessage(error);
}

json::Object statusInputs(const QString &status)
{
    return AppointmentStatusDialogState::makeInputs(status);
}

} // namespace

QCoro::Task<> BookingHandlers::markAppointmentsRead()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<OrdersPageState> page = m_page;
    if (!page || !page->api())
        co_return;
    QPointer<CrmApi> api = page->api();
    std::optional<QString> failure;
    try {
        co_await api->markAppointmentsRead();
    } catch (const std::exception &error) {
        // Never on through the event loop: the action ends with what went wrong.
        failure = failureText(error);
    }
    if (!page)
        co_return;
    if (failure) {
        page->showActionMessage(*failure);
        co_return;
    }
    // The list as it is now: a reload may have replaced it while the call ran.
    page->setAppointments(booking::allRead(page->appointments()));
    page->showActionMessage(allReadNotice);
}

QCoro::Task<> BookingHandlers::changeAppointment(json::Value request)
{
    QPointer<OrdersPageState> page = m_page;
    if (!page)
        co_return;
    const json::Object entry = request.toObject();
    if (!entry.get(u"id").isString() || !entry.get(u"status").isString())
        co_return;
    QPointer<DialogHost> dialogs = page->dialogs();
    if (!dialogs)
        co_return;
    const QString id = entry.get(u"id").toString();
    const QString current = entry.get(u"status").toString();

    const std::optional<json::Value> result =
        co_await dialogs->askOnce(DialogKind::AppointmentStatus, statusInputs(current));
    if (!page || !result || !result->isString() || result->toString() == current)
        co_return;
    const QString status = result->toString();
    QPointer<CrmApi> api = page->api();
    if (!api)
        co_return;
    std::optional<QString> failure;
    try {
        co_await api->updateAppointment(id, status);
    } catch (const std::exception &error) {
        failure = failureText(error);
    }
    if (!page)
        co_return;
    if (failure) {
        page->showActionMessage(*failure);
        co_return;
    }
    page->setAppointments(booking::withStatus(page->appointments(), id, status));
    page->showActionMessage(statusNotice);
}

QCoro::Task<> BookingHandlers::editBookingSettings()
{
    QPointer<OrdersPageState> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Object snapshot = base->snapshot();
    const json::Value settings = snapshot.get(booking::bookingSettingsKey);
    if (!settings.isObject()) {
        page->showActionMessage(settingsMissingNotice);
        co_return;
    }

    const std::optional<json::Value> result = co_await askToSave(
        page, DialogKind::BookingSettings, BookingSettingsDialogState::makeInputs(settings.toObject()));
    if (!result || !result->isObject())
        co_return;
    const json::Object next = snapshot.inserted(booking::bookingSettingsKey, *result);
    // Sent under the version the dialog started from: a reload that brought someone else's
    // change in the meantime makes the server refuse instead of erasing it.
    co_await page->saveSnapshot(*base, next, settingsSavedNotice);
}

void BookingHandlers::startMarkAppointmentsRead()
{
    runDetached(markAppointmentsRead(), "markAppointmentsRead");
}

void BookingHandlers::startChangeAppointment(const json::Value &request)
{
    runDetached(changeAppointment(request), "changeAppointment");
}

void BookingHandlers::startChangeAppointmentAt(int index)
{
    if (m_page && index >= 0 && index < m_page->appointments().size())
        runDetached(changeAppointment(m_page->appointments()[index]), "changeAppointment");
}

void BookingHandlers::startEditBookingSettings()
{
    runDetached(editBookingSettings(), "editBookingSettings");
}
