#include "order.h"

#include "money.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>

namespace {

constexpr double int64Bound = 9223372036854775808.0; // 2^63

[[noreturn]] void fail(QStringView key, const char *text)
{
    throw FormatError(key.toString().toStdString() + text);
}

bool isBlank(QStringView text)
{
    return text.trimmed().isEmpty();
}

// A JSON number with no fractional part that fits 64 bits (2.0 counts as 2).
std::optional<qint64> integralNumber(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->isInt())
        return value->toInt();
    if (!value->isDouble())
        return std::nullopt;
    const double number = value->toDouble();
    if (!(number >= -int64Bound && number < int64Bound) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

// Any JSON string, the empty one included.
QStringView string(const json::Object &object, QStringView key)
{
    const json::Value *value = object.find(key);
    if (!value || !value->isString())
        fail(key, " must be a string");
    return value->toStringView();
}

// A JSON string that is not blank; returned untrimmed.
QStringView requiredString(const json::Object &object, QStringView key)
{
    const json::Value *value = object.find(key);
    if (!value || !value->isString() || isBlank(value->toStringView()))
        fail(key, " must be a non-empty string");
    return value->toStringView();
}

json::Object requiredMap(const json::Object &object, QStringView key)
{
    const json::Value *value = object.find(key);
    if (!value || !value->isObject())
        fail(key, " must be an object");
    return value->toObject();
}

qint64 requiredNonNegativeInt(const json::Object &object, QStringView key)
{
    const std::optional<qint64> number = integralNumber(object.find(key));
    if (!number || *number < 0)
        fail(key, " must be a non-negative integer");
    return *number;
}

qint64 requiredInt(const json::Object &object, QStringView key)
{
    const std::optional<qint64> number = integralNumber(object.find(key));
    if (!number || *number <= 0)
        fail(key, " must be a positive integer");
    return *number;
}

Instant requiredDateTime(const json::Object &object, QStringView key)
{
    const std::optional<Instant> moment = parseIsoDateTime(requiredString(object, key));
    if (!moment)
        fail(key, " must be an ISO date");
    return *moment;
}

// Null or absent means no date; an empty text is not a date.
std::optional<Instant> optionalDateTime(const json::Object &object, QStringView key)
{
    const json::Value *value = object.find(key);
    if (!value || value->isNull())
        return std::nullopt;
    std::optional<Instant> moment;
    if (value->isString())
        moment = parseIsoDateTime(value->toStringView());
    if (!moment)
        fail(key, " must be an ISO date or null");
    return moment;
}

qint64 itemsTotal(const json::Array &items)
{
    qint64 total = 0;
    for (const json::Value &entry : items) {
        if (!entry.isObject())
            throw FormatError("item must be an object");
        const json::Object item = entry.toObject();
        const json::Value &quantity = item.get(u"quantity");
        if (!quantity.isNumber() || !(quantity.toDouble() > 0))
            throw FormatError("item quantity must be positive");
        const qint64 price = requiredNonNegativeInt(item, u"priceKopecks");
        const std::optional<qint64> line = itemLineKopecks(quantity, price);
        // Lines beyond 64 bits cannot be stored as an amount; say so rather than wrap.
        if (!line || qAddOverflow(total, *line, &total))
            throw FormatError("items total is out of range");
    }
    return total;
}

} // namespace

bool isOrderStatusCode(QStringView status)
{
    return std::find(orderStatusCodes.begin(), orderStatusCodes.end(), status) != orderStatusCodes.end();
}

Order::Order()
{
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    d = empty;
}

Order Order::fromJson(const json::Object &record)
{
    // The checks run in a fixed order: the first failure decides the message.
    const json::Object client = requiredMap(record, u"client");
    const json::Value &itemsValue = record.get(u"items");
    if (!itemsValue.isArray())
        throw FormatError("items must be a list");
    const json::Array items = itemsValue.toArray();
    const qint64 storedAmount = requiredNonNegativeInt(record, u"agreedAmountKopecks");
    const qint64 total = itemsTotal(items);

    auto data = std::make_shared<Data>();
    // The views below point into nodes that `raw` shares with `record`, so they live as long as
    // the order does.
    data->raw = record;
    data->id = requiredString(record, u"id");
    data->number = requiredInt(record, u"number");
    data->status = requiredString(record, u"status");
    data->clientName = requiredString(client, u"name");
    data->clientPhone = requiredString(client, u"phone");
    data->device = requiredString(record, u"device");
    data->malfunction = requiredString(record, u"malfunction");
    data->createdAt = requiredDateTime(record, u"createdAt");
    requiredDateTime(record, u"updatedAt");
    data->deadlineAt = optionalDateTime(record, u"deadlineAt");
    string(record, u"storageCapacity");
    data->serialNumber = string(record, u"serialNumber");
    string(record, u"manager");
    data->technician = string(record, u"technician");
    string(record, u"location");
    data->agreedAmountKopecks = items.isEmpty() ? storedAmount : total;
    data->paidKopecks = requiredNonNegativeInt(record, u"paidKopecks");
    return Order(std::move(data));
}

Workspace Workspace::fromJson(const json::Object &document)
{
    const json::Object snapshot = requiredMap(document, u"snapshot");
    const json::Value &ordersValue = snapshot.get(u"orders");
    if (!ordersValue.isArray())
        throw FormatError("snapshot.orders must be a list");
    const json::Array records = ordersValue.toArray();

    Workspace workspace;
    workspace.m_orders.reserve(records.size());
    for (const json::Value &record : records) {
        if (!record.isObject())
            throw FormatError("order must be an object");
        workspace.m_orders.append(Order::fromJson(record.toObject()));
    }

    const json::Value &readOnly = document.get(u"readOnly");
    if (!readOnly.isBool())
        throw FormatError("readOnly must be a boolean");
    workspace.m_readOnly = readOnly.toBool();

    QStringView name;
    const json::Value &profile = snapshot.get(u"organizationProfile");
    if (profile.isObject())
        name = string(profile.toObject(), u"name").trimmed();

    workspace.m_version = requiredInt(document, u"version");
    workspace.m_organizationName = name.isEmpty() ? QStringLiteral("Сервис Velmora") : name.toString();
    // A top-level object of its own; the values under its keys stay shared.
    workspace.m_snapshot = json::ObjectBuilder(snapshot).build();
    return workspace;
}

Workspace Workspace::sortedNewestFirst() const
{
    Workspace sorted = *this;
    std::stable_sort(sorted.m_orders.begin(), sorted.m_orders.end(),
                     [](const Order &a, const Order &b) { return a.createdAt() > b.createdAt(); });
    return sorted;
}
