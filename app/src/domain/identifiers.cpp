/*
 * Ids are built by joining text only, so their uniqueness rests on the moment and, for imported
 * rows, the row index.
 */
#include "identifiers.h"

QString idStamp(Instant moment)
{
    return QString::number(microsecondsSinceEpoch(moment));
}

QString csvIdStamp(Instant moment, qsizetype rowIndex)
{
    return idStamp(moment) + u'-' + QString::number(rowIndex);
}

QString makeId(QLatin1StringView prefix, QStringView stamp)
{
    QString id;
    id.reserve(prefix.size() + stamp.size());
    id.append(prefix).append(stamp);
    return id;
}
