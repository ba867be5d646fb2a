#pragma once

#include "domain/date_time.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>

#include <optional>

// The working state of CashboxDialog ("Новая касса"): the rules of its two fields and the
// cashbox it closes with.
class CashboxDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int nameMinimumLength READ nameMinimumLength CONSTANT)
    Q_PROPERTY(QString initialBalance READ initialBalance CONSTANT)

public:
    using QObject::QObject;

    static int nameMinimumLength() { return 2; }
    static QString initialBalance() { return QStringLiteral("0"); }

    // The cashbox for "Название *" and "Начальный остаток, ₽" as typed, named and stamped
    // by `now`; nothing when either field fails its check.
    static std::optional<json::Object> record(const QString &name, const QString &balance, Instant now);
    // The same at the current time, wrapped for the router; undefined when a field fails.
    Q_INVOKABLE static QVariant result(const QString &name, const QString &balance);
};
