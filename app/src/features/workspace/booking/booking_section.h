#pragma once

// The section "Онлайн-запись": the booking requests loaded beside the workspace.

#include "features/workspace/section_view.h"
#include "json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace booking {

inline const QString sectionTitle = QStringLiteral("Онлайн-запись");

// The request statuses in the order offered: "new", "confirmed", "completed", "cancelled".
const QStringList &appointmentStatuses();
// The label of a request status; any other key as it is.
QString appointmentStatusLabel(QStringView status);

// One request as a row; a request that is not an object reads as an empty one.
OverviewRow appointmentRow(const json::Value &request, std::function<void()> onTap);

// Metrics "Всего записей" and "Новые", a row per request (tapping it runs changeAppointment with
// the request), and the actions "Настроить запись" and "Отметить прочитанными"; the latter is
// disabled also while there are no requests. An empty handler leaves its rows or button inert.
SectionView bookingSection(const QList<json::Object> &appointments,
                           std::function<void(json::Object)> changeAppointment,
                           std::function<void()> editBookingSettings,
                           std::function<void()> markAppointmentsRead);

// Every request with "isRead" true, its other keys unchanged.
QList<json::Object> allRead(const QList<json::Object> &appointments);
// Every request whose "id" is `id` with "status" set to `status` and "isRead" true; the others as
// they are.
QList<json::Object> withStatus(const QList<json::Object> &appointments, const QString &id,
                               const QString &status);

} // namespace booking
