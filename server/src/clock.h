#pragma once

#include <QDateTime>
#include <QString>

#include <cstdint>

namespace crmserver {

// UTC ISO 8601 text with milliseconds and "Z", the form the client writes and reads.
QString isoUtc(const QDateTime &moment);
QString nowIso();
std::int64_t nowSeconds();

} // namespace crmserver
