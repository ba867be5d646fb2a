/*
 * Produces UTC timestamps as ISO text with milliseconds, and the clock in Unix seconds.
 */
#include "clock.h"

namespace crmserver {

QString isoUtc(const QDateTime &moment)
{
    return moment.toUTC().toString(Qt::ISODateWithMs);
}

QString nowIso()
{
    return isoUtc(QDateTime::currentDateTimeUtc());
}

std::int64_t nowSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

} // namespace crmserver
