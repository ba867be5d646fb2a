#include "order.h"

#include "json_fields.h"

#include "json_view.h"
#include "memory_hints.h"
#include "money.h"

#include <QtNumeric>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <new>
#include <span>
#include <string>
#include <utility>

using namespace fields;

namespace {

Instant requiredDateTime(const json::Value *value, const char *key)
{
    const std::optional<Instant> moment = parseIsoDateTime(requiredString(value, key));
    if (!moment)
        fail(key, " must be an ISO date");
    return *moment;
}

// Null or absent means no date; an empty text is not a date.
std::optional<Instant> optionalDateTime(const json::Value *value, const char *key)
{
    if (!value || value->isNull())
        return std::nullopt;
    std::optional<Instant> moment;
    if (value->isString())
        moment = parseIsoDateTime(value->toStringView());
    if (!moment)
        fail(key, " must be an ISO date or null");
    return moment;
}

// The members validation reads, found with one finder each per workspace load (see
// json::KeyFinder): a workspace holds up to 100,000 orders.
enum OrderKey : std::size_t {
    Client,
    Items,
    AgreedAmountKopecks,
    Id,
    Number,
    Status,
    Device,
    Malfunction,
    CreatedAt,
    UpdatedAt,
    DeadlineAt,
    StorageCapacity,
    SerialNumber,
    Manager,
    Technician,
    Location,
    PaidKopecks,
    OrderKeyCount
};
enum ClientKey : std::size_t { ClientName, ClientPhone, ClientKeyCount };
enum ItemKey : std::size_t { Quantity, PriceKopecks, ItemKeyCount };

struct OrderFinders {
    // In the order of OrderKey.
    json::KeyFinder order{
        u"client",     u"items",           u"agreedAmountKopecks", u"id",        u"number",
        u"status",     u"device",          u"malfunction",         u"createdAt", u"updatedAt",
        u"deadlineAt", u"storageCapacity", u"serialNumber",        u"manager",   u"technician",
        u"location",   u"paidKopecks"};
    json::KeyFinder client{u"name", u"phone"};
    json::KeyFinder item{u"quantity", u"priceKopecks"};
};

qint64 itemsTotal(std::span<const json::Value> items, json::KeyFinder &finder)
{
    qint64 total = 0;
    for (const json::Value &entry : items) {
        if (!entry.isObject())
            throw FormatError("item must be an object");
        const json::Value *members[ItemKeyCount];
        finder.find(entry, members);
        const json::Value *quantity = members[Quantity];
        if (!quantity || !quantity->isNumber() || !(quantity->toDouble() > 0))
            throw FormatError("item quantity must be positive");
        const qint64 price = requiredNonNegativeInt(members[PriceKopecks], "priceKopecks");
        const std::optional<qint64> line = itemLineKopecks(*quantity, price);
        // Lines beyond 64 bits cannot be stored as an amount; say so rather than wrap.
        if (!line || qAddOverflow(total, *line, &total))
            throw FormatError("items total is out of range");
    }
    return total;
}

// Room for the data of the orders of one workspace, taken while Workspace::fromJson reads it: a
// load makes up to 100,000 orders at once, and one block (with large pages where the system offers
// them) spares as many allocations and, above all, as many page faults. The block lives as long as
// any order in it; the first order made creates it (only the order can name what it holds).
struct OrderStorage {
    qsizetype capacity = 0;
    std::shared_ptr<void> block;
    std::byte *next = nullptr;
    std::byte *end = nullptr;
    qsizetype *made = nullptr; // the orders constructed in the block, for its deleter
    OrderFinders finders;
};
thread_local OrderStorage *t_orderStorage = nullptr;

// Makes the orders of the calling thread's Workspace::fromJson go into one block of `capacity`.
class OrderStorageScope {
public:
    explicit OrderStorageScope(qsizetype capacity)
    {
        m_storage.capacity = capacity;
        m_previous = std::exchange(t_orderStorage, &m_storage);
    }
    ~OrderStorageScope() { t_orderStorage = m_previous; }
    OrderStorageScope(const OrderStorageScope &) = delete;
    OrderStorageScope &operator=(const OrderStorageScope &) = delete;

private:
    OrderStorage m_storage;
    OrderStorage *m_previous = nullptr;
};

constexpr std::size_t orderBlockAlignment = std::size_t(2) << 20;

void *allocateOrderBlock(std::size_t bytes)
{
    void *memory = ::operator new(bytes, std::align_val_t(orderBlockAlignment));
    memory::adviseLargePages(memory, bytes);
    return memory;
}

} // namespace

Order::Order()
{
    static const std::shared_ptr<const Data> empty = std::make_shared<const Data>();
    d = empty;
}

Order Order::fromJson(const json::Object &record)
{
    return fromJson(json::Object(record));
}

Order Order::fromJson(json::Object &&record)
{
    // A workspace load shares its finders across its orders; a lone record gets its own.
    std::unique_ptr<OrderFinders> ownFinders;
    if (!t_orderStorage)
        ownFinders = std::make_unique<OrderFinders>();
    OrderFinders &finders = t_orderStorage ? t_orderStorage->finders : *ownFinders;
    const json::Value *members[OrderKeyCount];
    finders.order.find(record, members);
    // The checks run in a fixed order: the first failure decides the message.
    if (!members[Client] || !members[Client]->isObject())
        fail("client", " must be an object");
    const json::Value *client[ClientKeyCount];
    finders.client.find(*members[Client], client);
    if (!members[Items] || !members[Items]->isArray())
        throw FormatError("items must be a list");
    const std::span<const json::Value> items = json::elements(*members[Items]);
    const qint64 storedAmount = requiredNonNegativeInt(members[AgreedAmountKopecks], "agreedAmountKopecks");
    const qint64 total = itemsTotal(items, finders.item);

    std::shared_ptr<Data> data;
    if (OrderStorage *storage = t_orderStorage) {
        if (!storage->block && storage->capacity > 0) {
            // The count of orders made goes first, the orders after it.
            constexpr std::size_t header =
                (sizeof(qsizetype) + alignof(Data) - 1) / alignof(Data) * alignof(Data);
            const std::size_t bytes = header + sizeof(Data) * std::size_t(storage->capacity);
            auto *memory = static_cast<std::byte *>(allocateOrderBlock(bytes));
            storage->made = new (memory) qsizetype(0);
            storage->next = memory + header;
            storage->end = memory + bytes;
            storage->block = std::shared_ptr<void>(memory, [](void *block) {
                auto *start = static_cast<std::byte *>(block);
                const qsizetype made = *reinterpret_cast<qsizetype *>(start);
                auto *orders = reinterpret_cast<Data *>(start + header);
                for (qsizetype i = 0; i < made; ++i)
                    orders[i].~Data();
                ::operator delete(block, std::align_val_t(orderBlockAlignment));
            });
        }
        if (storage->end - storage->next >= std::ptrdiff_t(sizeof(Data))) {
            Data *place = new (storage->next) Data;
            storage->next += sizeof(Data);
            ++*storage->made;
            data = std::shared_ptr<Data>(storage->block, place);
        }
    }
    if (!data)
        data = std::make_shared<Data>();
    // The views below point into the nodes of the record, which `raw` keeps alive as long as the
    // order lives (moving the record moves only the reference).
    data->raw = std::move(record);
    data->id = requiredString(members[Id], "id");
    data->number = requiredInt(members[Number], "number");
    data->status = requiredString(members[Status], "status");
    data->clientName = requiredString(client[ClientName], "name");
    data->clientPhone = requiredString(client[ClientPhone], "phone");
    data->device = requiredString(members[Device], "device");
    data->malfunction = requiredString(members[Malfunction], "malfunction");
    data->createdAt = requiredDateTime(members[CreatedAt], "createdAt");
    requiredDateTime(members[UpdatedAt], "updatedAt");
    data->deadlineAt = optionalDateTime(members[DeadlineAt], "deadlineAt");
    checkString(members[StorageCapacity], "storageCapacity");
    data->serialNumber = string(members[SerialNumber], "serialNumber");
    checkString(members[Manager], "manager");
    data->technician = string(members[Technician], "technician");
    checkString(members[Location], "location");
    data->agreedAmountKopecks = items.empty() ? storedAmount : total;
    data->paidKopecks = requiredNonNegativeInt(members[PaidKopecks], "paidKopecks");
    return Order(std::move(data));
}

QList<Order> Order::listFromJson(const json::Array &records)
{
    QList<Order> orders;
    orders.reserve(records.size());
    const OrderStorageScope storage(records.size());
    // Records some places ahead are asked for early: each one read cold stalls on every line.
    constexpr qsizetype prefetchDistance = 3;
    for (qsizetype i = 0; i < records.size(); ++i) {
        json::prefetch(records, i + prefetchDistance);
        const json::Value &record = records[i];
        if (!record.isObject())
            throw FormatError("order must be an object");
        orders.append(Order::fromJson(record.toObject()));
    }
    return orders;
}
