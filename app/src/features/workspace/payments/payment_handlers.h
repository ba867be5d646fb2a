#pragma once

#include "features/workspace/page_handlers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>

// The handlers of the section "Кассы и платежи": creating a cashbox and recording a payment. They
// reach the screen only through its public seam: the workspace, the saving flag, the dialog host,
// saveSnapshot and showActionMessage.
class PaymentHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    // "Новый платёж": asks for a payment into one of the named cashboxes and saves it with the
    // cashbox balances and, for an income tied to an order, the order's paid amount. Without a
    // cashbox to offer it says "Сначала создайте кассу" and opens nothing.
    QCoro::Task<> addPayment();
    // "Добавить кассу": asks for a name and an opening balance and saves the cashbox first.
    QCoro::Task<> addCashbox();

    Q_INVOKABLE void startAddPayment();
    Q_INVOKABLE void startAddCashbox();
};
