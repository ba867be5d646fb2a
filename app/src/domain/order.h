#pragma once

// The workspace document as the client reads it: the validated orders plus the raw snapshot,
// which every change copies and writes back whole.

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

// The loaded workspace. Immutable; replaced whole after each load and each save.
class Workspace {
public:
    // Validates the workspace document ({"snapshot", "version", "readOnly"}); throws FormatError
    // whose message starts with the offending key.
    static Workspace fromJson(const json::Object &document);

    Workspace() = default;

    // In the order of the document, until a caller sorts them.
    const QList<Order> &orders() const { return m_orders; }
    qint64 version() const { return m_version; }
    bool readOnly() const { return m_readOnly; }
    // The trimmed organization name, or the default name when the profile has none.
    const QString &organizationName() const { return m_organizationName; }
    // The raw snapshot; never changed: changes build a copy with some keys replaced.
    const json::Object &snapshot() const { return m_snapshot; }

    // The same workspace with its orders newest first by createdAt; orders created at the same
    // instant keep their document order.
    Workspace sortedNewestFirst() const;
    // The same workspace under another version: a save adopts the snapshot it checked before
    // sending, under the version the server answered.
    Workspace withVersion(qint64 version) const;

private:
    QList<Order> m_orders;
    qint64 m_version = 0;
    bool m_readOnly = false;
    QString m_organizationName;
    json::Object m_snapshot;
};
