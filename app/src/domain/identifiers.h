#pragma once

// Identifiers the client gives to the records it creates: a prefix naming the kind of record,
// then a stamp, the moment of creation as microseconds since the Unix epoch in decimal.

#include "date_time.h"

#include <QLatin1StringView>
#include <QString>

namespace IdPrefix {
inline constexpr QLatin1StringView order{"order-"};
inline constexpr QLatin1StringView client{"client-"};
inline constexpr QLatin1StringView payment{"payment-"};
inline constexpr QLatin1StringView cashbox{"cashbox-"};
inline constexpr QLatin1StringView catalog{"catalog-"};
inline constexpr QLatin1StringView movement{"movement-"};
inline constexpr QLatin1StringView spreadsheet{"spreadsheet-"};
inline constexpr QLatin1StringView sheet{"sheet-"};
inline constexpr QLatin1StringView service{"service-"};
} // namespace IdPrefix

// "1741169700123456" for 2025-03-05T10:15:00.123456Z.
QString idStamp(Instant moment);

// Records imported together share the import moment and add their row index:
// "1741169700123456-3".
QString csvIdStamp(Instant moment, qsizetype rowIndex);

// prefix + stamp: makeId(IdPrefix::order, idStamp(now)) gives "order-1741169700123456".
QString makeId(QLatin1StringView prefix, QStringView stamp);
