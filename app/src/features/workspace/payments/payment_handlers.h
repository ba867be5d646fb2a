#pragma once

#include "features/workspace/page_handlers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The handlers of the section "Кассы и платежи": creating a cashbox and recording a payment. Each
// describes its change as an operation the page applies to the workspace as it is when the save
// goes out; the dialog stays open until it is saved, and shows why when it is not.
class PaymentHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    // "Новый платёж": asks for a payment into one of the named cashboxes and saves it with the
    // cashbox balances and, for an income tied to an order, the order's paid amount, all moved on
    // the workspace as it is then. Without a cashbox to offer it says "Сначала создайте кассу" and
    // opens nothing.
    QCoro::Task<> addPayment();
    // "Добавить кассу": asks for a name and an opening balance and saves the cashbox first.
    QCoro::Task<> addCashbox();

    Q_INVOKABLE void startAddPayment();
    Q_INVOKABLE void startAddCashbox();
};
