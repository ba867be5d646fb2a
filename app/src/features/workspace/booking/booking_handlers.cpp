#include "booking_handlers.h"

#include "appointment_status_dialog_state.h"
#include "booking_section.h"
#include "booking_settings.h"
#include "booking_settings_dialog_state.h"
#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "features/workspace/dialog_host.h"

#include <QStringList>

#include <exception>
#include <optional>
#include <utility>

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

// What a colleague changed in the settings, by the names the dialog shows them under.
QString settingsConflictText(const json::Value &seen, const json::Value &current)
{
    return change::conflictSentence(QStringLiteral("Настройки онлайн-записи"), seen, current,
                                    {{u"enabled", "публичная запись"},
                                     {u"title", "заголовок"},
                                     {u"description", "описание"},
                                     {u"address", "адрес"},
                                     {u"phone", "телефон"},
                                     {u"slotIntervalMinutes", "интервал"},
                                     {u"horizonDays", "дней вперёд"},
                                     {u"services", "услуги"},
                                     {u"schedule", "рабочее время"}});
}

} // namespace

// Sends each new status the dialog answers for the request `id`, whose status is `current`. The
// current status answered back closes the dialog without a call. A refusal or a network failure
// keeps the dialog open with its text; once sent, the page's list takes the status.
PageHandlers::AnswerHandler BookingHandlers::statusAnswerHandler(QPointer<WorkspaceSession> page, QString id,
                                                                 QString current)
{
    return [page, id, current](json::Value answer) -> QCoro::Task<PageHandlers::Outcome> {
        using Outcome = PageHandlers::Outcome;
        if (!answer.isString())
            co_return Outcome{false, QString()};
        const QString status = answer.toString();
        if (status == current)
            co_return Outcome{true, QString()};
        QPointer<CrmApi> api = page ? page->api() : nullptr;
        if (!api)
            co_return Outcome{false, QString()};
        std::optional<QString> failure;
        try {
            co_await api->updateAppointment(id, status);
        } catch (const std::exception &error) {
            failure = failureText(error);
        }
        if (!page)
            co_return Outcome{};
        if (failure)
            co_return Outcome{false, *failure};
        // The list as it is now: a reload may have replaced it while the call ran.
        page->setAppointments(booking::withStatus(page->appointments(), id, status));
        page->showActionMessage(BookingHandlers::statusNotice);
        co_return Outcome{true, QString()};
    };
}

// Each answer of the settings dialog, opened on `shown`: the keys the user changed, written onto
// the settings as they are when the save goes out. The settings as the dialog saw them are
// guarded: someone else's change to them since is a conflict for the user.
PageHandlers::ChangeOf BookingHandlers::settingsChange(const json::Object &shown)
{
    return [shown](const json::Value &answer, QString *) -> std::optional<change::WorkspaceChange> {
        if (!answer.isObject())
            return std::nullopt;
        change::WorkspaceChange made;
        made.apply = [shown, edited = answer.toObject()](const Workspace &current) {
            const json::Value now = current.snapshot().get(booking::bookingSettingsKey);
            if (!now.isObject())
                return change::Applied::refused(BookingHandlers::settingsMissingNotice);
            change::Applied applied;
            applied.snapshot = current.snapshot().inserted(booking::bookingSettingsKey,
                                                           change::overlay(now.toObject(), shown, edited));
            applied.notice = BookingHandlers::settingsSavedNotice;
            return applied;
        };
        made.guard = change::Guard{change::RecordRef{booking::bookingSettingsKey, QString()},
                                   json::Value(shown), settingsConflictText};
        return made;
    };
}

QCoro::Task<> BookingHandlers::markAppointmentsRead()
{
    // Only locals after the first await: the handlers object may go with the page.
    QPointer<WorkspaceSession> page = m_page;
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
    QPointer<WorkspaceSession> page = m_page;
    if (!page)
        co_return;
    const json::Object entry = request.toObject();
    if (!entry.get(u"id").isString() || !entry.get(u"status").isString())
        co_return;
    const QString id = entry.get(u"id").toString();
    const QString current = entry.get(u"status").toString();
    co_await runDialog(page, DialogKind::AppointmentStatus, statusInputs(current),
                       statusAnswerHandler(page, id, current));
}

QCoro::Task<> BookingHandlers::editBookingSettings()
{
    QPointer<WorkspaceSession> page = m_page;
    const std::optional<Workspace> base = editableWorkspace(page);
    if (!base)
        co_return;
    const json::Value settings = base->snapshot().get(booking::bookingSettingsKey);
    if (!settings.isObject()) {
        page->showActionMessage(settingsMissingNotice);
        co_return;
    }
    co_await editAndSave(page, DialogKind::BookingSettings,
                         BookingSettingsDialogState::makeInputs(settings.toObject()),
                         settingsChange(settings.toObject()));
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
