#pragma once

#include "domain/date_time.h"
#include "domain/order.h"
#include "features/workspace/form_state.h"
#include "json.h"

#include <QAbstractListModel>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The items of one drop-down of the payment dialog, as its labels.
class PaymentChoicesModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by PaymentEditorDialogState")
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Role {
        LabelRole = Qt::UserRole + 1, // text
    };
    Q_ENUM(Role)

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setLabels(QStringList labels);
    const QStringList &labels() const { return m_labels; }

signals:
    void countChanged();

private:
    QStringList m_labels;
};

// The working state of PaymentEditorDialog ("Новый платёж"): the four drop-downs with their
// choices, the amount and the basis with their rules, and the payment it answers with. Every
// choice takes effect at once and counts as an edit; only "Заказ" has an item for nothing ("Без
// привязки к заказу", the first).
class PaymentEditorDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // The inputs are {"cashboxes": [cashbox objects], "orders": [{"number", "clientName"}],
    // "userName"}; see makeInputs.
    Q_PROPERTY(QStringList directionLabels READ directionLabels CONSTANT)
    Q_PROPERTY(QStringList methodLabels READ methodLabels CONSTANT)
    Q_PROPERTY(PaymentChoicesModel *cashboxes READ cashboxes CONSTANT)
    Q_PROPERTY(PaymentChoicesModel *orders READ orders CONSTANT)
    Q_PROPERTY(int directionIndex READ directionIndex NOTIFY choiceChanged)
    Q_PROPERTY(int methodIndex READ methodIndex NOTIFY choiceChanged)
    Q_PROPERTY(int cashboxIndex READ cashboxIndex NOTIFY choiceChanged)
    Q_PROPERTY(int orderIndex READ orderIndex NOTIFY choiceChanged)

public:
    using FormState::FormState;

    static inline const QString noOrderLabel = QStringLiteral("Без привязки к заказу");

    static inline const QString directionKey = QStringLiteral("direction");
    static inline const QString amountKey = QStringLiteral("amount");
    static inline const QString cashboxKey = QStringLiteral("cashbox");
    static inline const QString methodKey = QStringLiteral("method");
    static inline const QString basisKey = QStringLiteral("basis");
    static inline const QString orderKey = QStringLiteral("order");

    // `cashboxes` as offered (objects with a name), the orders in the page's order, and the
    // signed-in user's name for "employee".
    static json::Object makeInputs(const json::Array &cashboxes, const QList<Order> &orders,
                                   const QString &userName);

    static QStringList directionLabels();
    static QStringList methodLabels();
    PaymentChoicesModel *cashboxes() { return &m_cashboxes; }
    PaymentChoicesModel *orders() { return &m_orders; }
    int directionIndex() const { return value(directionKey).toInt(); }
    int methodIndex() const { return value(methodKey).toInt(); }
    int cashboxIndex() const { return value(cashboxKey).toInt(); }
    int orderIndex() const { return value(orderKey).toInt(); }

    // An index outside the drop-down's items changes nothing.
    Q_INVOKABLE void chooseDirection(int index);
    Q_INVOKABLE void chooseMethod(int index);
    Q_INVOKABLE void chooseCashbox(int index);
    Q_INVOKABLE void chooseOrder(int index);

    // "income" or "expense"; "cash", "card", "bank_transfer" or "qr"; the chosen cashbox's name;
    // the chosen order's number, if any.
    QString direction() const;
    QString method() const;
    QString cashbox() const;
    std::optional<qint64> orderNumber() const;

    // The payment for the fields and choices as they stand, its id and time from `now`, its keys
    // in the order written; nothing while a field fails its check or there is no cashbox to
    // choose.
    std::optional<json::Object> paymentAt(Instant now) const;

signals:
    void choiceChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The payment at the moment of the answer: the clock is read once.
    std::optional<json::Value> buildAnswer() const override;

private:
    void choose(const QString &key, int index, int count);

    QString m_userName;
    PaymentChoicesModel m_cashboxes;
    PaymentChoicesModel m_orders;
    QList<qint64> m_orderNumbers;
};
