#pragma once

// The keys of JSON records in their order, for tests that compare the shape of records.

#include "domain/order_record.h"
#include "json.h"

#include <QStringList>

namespace testsupport {

inline QStringList keysOf(const json::Object &object)
{
    QStringList keys;
    for (qsizetype i = 0; i < object.size(); ++i)
        keys << object.keyAt(i).toString();
    return keys;
}

// The keys of an order record as the client writes it, in its order.
inline QStringList writtenOrderKeys()
{
    NewOrderRecord input;
    input.moment = currentInstant();
    return keysOf(buildOrderRecord(input));
}

} // namespace testsupport
