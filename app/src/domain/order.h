#pragma once

// One order of the workspace as the client reads it: validated, with its texts kept as stored.

#include "date_time.h"
#include "format_error.h"
#include "json.h"
#include "order_status.h"

#include <QList>
#include <QString>
#include <QStringView>

#include <array>
#include <memory>
#include <optional>

// One validated element of "orders". Immutable; a copy shares everything, so lists of orders copy
// and sort cheaply. The texts are views into `raw` (stored exactly, not trimmed), valid as long as
// this order or any copy of it lives.
class Order {
public:
    // Validates one element of "orders"; throws FormatError whose message starts with the
    // offending key.
    static Order fromJson(const json::Object &record);
    // The same for a record the caller hands over (spares a reference count per order).
    static Order fromJson(json::Object &&record);
    // Every element of a list of records, which must all be objects; one block holds them all.
    static QList<Order> listFromJson(const json::Array &records);

    // An empty order, only so that containers can hold orders; fromJson makes the real ones.
    Order();

    QStringView id() const { return d->id; }
    qint64 number() const { return d->number; }
    QStringView status() const { return d->status; }
    QStringView clientName() const { return d->clientName; }
    QStringView clientPhone() const { return d->clientPhone; }
    QStringView device() const { return d->device; }
    QStringView malfunction() const { return d->malfunction; }
    Instant createdAt() const { return d->createdAt; }
    std::optional<Instant> deadlineAt() const { return d->deadlineAt; }
    QStringView serialNumber() const { return d->serialNumber; }
    QStringView technician() const { return d->technician; }
    // The stored amount, or the total of the items when the order has any.
    qint64 agreedAmountKopecks() const { return d->agreedAmountKopecks; }
    qint64 paidKopecks() const { return d->paidKopecks; }
    // The whole record as stored, unknown keys included.
    const json::Object &raw() const { return d->raw; }

private:
    struct Data {
        json::Object raw;
        QStringView id;
        QStringView status;
        QStringView clientName;
        QStringView clientPhone;
        QStringView device;
        QStringView malfunction;
        QStringView serialNumber;
        QStringView technician;
        qint64 number = 0;
        qint64 agreedAmountKopecks = 0;
        qint64 paidKopecks = 0;
        Instant createdAt{};
        std::optional<Instant> deadlineAt;
    };
    explicit Order(std::shared_ptr<const Data> data)
        : d(std::move(data))
    {}

    std::shared_ptr<const Data> d;
};
