#pragma once

// The section "Онлайн-запись": the booking requests loaded beside the workspace.

#include "features/workspace/section_overview.h"
#include "json.h"

#include <QList>
#include <QString>

namespace booking {

inline const QString sectionTitle = QStringLiteral("Онлайн-запись");

// The label of a request status; any other key as it is.
QString appointmentStatusLabel(QStringView status);

// One request as a row; a request that is not an object reads as an empty one.
OverviewRow appointmentRow(const json::Value &request, std::function<void()> onTap);

// Metrics "Всего записей" and "Новые", a row per request and the two actions. The requests'
// status change, the booking settings and marking as read arrive with their handlers: until then
// the rows are not tappable and the actions are disabled.
SectionView bookingSection(const QList<json::Object> &appointments);

} // namespace booking
