/*
 * Builds the JSON record of a newly created order, with its client nested inside. Entered texts
 * are trimmed here, while status, manager, source and location pass through unchanged.
 */
#include "order_record.h"

#include "identifiers.h"

json::Object buildOrderRecord(const NewOrderRecord &input)
{
    // Formatted once, so "createdAt" and "updatedAt" hold the identical text.
    const QString timestamp = formatIsoTimestamp(input.moment);
    // The client takes the same suffix as the order, so the two ids differ only in their prefix.
    const json::Object client{
        {u"id", makeId(IdPrefix::client, input.idSuffix)},
        {u"name", input.clientName.trimmed()},
        {u"phone", input.clientPhone.trimmed()},
        {u"email", u""},
    };
    // With "items" empty, Order::fromJson takes the stored "agreedAmountKopecks" instead of a
    // total of lines.
    return json::Object{
        {u"id", makeId(IdPrefix::order, input.idSuffix)},
        {u"number", input.number},
        {u"createdAt", timestamp},
        {u"updatedAt", timestamp},
        {u"status", input.status},
        {u"deadlineAt", nullptr},
        {u"client", client},
        {u"device", input.device.trimmed()},
        {u"storageCapacity", u""},
        {u"serialNumber", input.serialNumber.trimmed()},
        {u"malfunction", input.malfunction.trimmed()},
        {u"completeness", u""},
        {u"condition", u""},
        {u"notes", u""},
        {u"kind", u"paid"},
        {u"agreedAmountKopecks", input.agreedAmountKopecks},
        {u"paidKopecks", 0},
        {u"manager", input.manager},
        {u"technician", u""},
        {u"source", input.source},
        {u"location", input.location},
        {u"deliveryRequired", false},
        {u"items", json::Array()},
        {u"attachments", json::Array()},
    };
}
