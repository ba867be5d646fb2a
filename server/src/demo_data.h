#pragma once

// The demo organisation's workspace content: the sample workspace with the demo's name and staff.

#include "json.h"
#include "sample_workspace.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace crmserver {

using DemoStaff = sample::Staff;

inline const QString demoOrganizationName = QStringLiteral("Сервис Velmora (демо)");

// The same seed and moment give the same snapshot. Every order passes the client's checks: all
// keys present, items with positive quantities, ISO 8601 UTC dates, "deadlineAt" null or a date.
json::Object demoSnapshot(int orderCount, const QDateTime &now, std::uint32_t seed,
                          const DemoStaff &staff = {});

} // namespace crmserver
