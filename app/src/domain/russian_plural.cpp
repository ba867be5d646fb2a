#include "russian_plural.h"

QString pluralRu(qint64 count, QStringView one, QStringView few, QStringView many)
{
    // Only the last two digits count. Taken from the remainder, not from the magnitude, which the
    // most negative count does not have.
    const qint64 lastTwo = count % 100 < 0 ? -(count % 100) : count % 100;
    const qint64 last = lastTwo % 10;
    if (lastTwo >= 11 && lastTwo <= 14)
        return many.toString();
    if (last == 1)
        return one.toString();
    if (last >= 2 && last <= 4)
        return few.toString();
    return many.toString();
}

QString countedRu(qint64 count, QStringView one, QStringView few, QStringView many)
{
    return QString::number(count) + u' ' + pluralRu(count, one, few, many);
}
