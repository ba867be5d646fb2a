#pragma once

// Realistic workspace content for the demo organisation and for load tests: repair orders in
// Russian over every status, with the cash book, stock and booking settings that go with them.

#include "json.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace crmserver {

struct DemoStaff {
    QString owner = QStringLiteral("Анна Ковалёва");
    QString manager = QStringLiteral("Игорь Смирнов");
    QString technician = QStringLiteral("Дмитрий Орлов");
    QStringList branches{QStringLiteral("Сервис на Садовой"), QStringLiteral("Сервис на Профсоюзной")};
};

inline const QString demoOrganizationName = QStringLiteral("Сервис Velmora (демо)");

// The same seed and moment give the same snapshot. Every order passes the client's checks: all
// keys present, items with positive quantities, ISO 8601 UTC dates, "deadlineAt" null or a date.
json::Object demoSnapshot(int orderCount, const QDateTime &now, std::uint32_t seed,
                          const DemoStaff &staff = {});

} // namespace crmserver
