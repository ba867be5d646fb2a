#pragma once

#include "domain/date_time.h"
#include "domain/order.h"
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
// choices, and the payment it closes with. Every choice takes effect at once; only "Заказ" has an
// item for nothing ("Без привязки к заказу", the first).
class PaymentEditorDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"cashboxes": [cashbox objects], "orders": [{"number", "clientName"}], "userName"}, wrapped;
    // see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QStringList directionLabels READ directionLabels CONSTANT)
    Q_PROPERTY(QStringList methodLabels READ methodLabels CONSTANT)
    Q_PROPERTY(PaymentChoicesModel *cashboxes READ cashboxes CONSTANT)
    Q_PROPERTY(PaymentChoicesModel *orders READ orders CONSTANT)
    Q_PROPERTY(int directionIndex READ directionIndex NOTIFY choiceChanged)
    Q_PROPERTY(int methodIndex READ methodIndex NOTIFY choiceChanged)
    Q_PROPERTY(int cashboxIndex READ cashboxIndex NOTIFY choiceChanged)
    Q_PROPERTY(int orderIndex READ orderIndex NOTIFY choiceChanged)
    Q_PROPERTY(int basisMinimumLength READ basisMinimumLength CONSTANT)

public:
    using QObject::QObject;

    static inline const QString noOrderLabel = QStringLiteral("Без привязки к заказу");

    // `cashboxes` as offered (objects with a name), the orders in the page's order, and the
    // signed-in user's name for "employee".
    static json::Object makeInputs(const json::Array &cashboxes, const QList<Order> &orders,
                                   const QString &userName);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);

    static QStringList directionLabels();
    static QStringList methodLabels();
    PaymentChoicesModel *cashboxes() { return &m_cashboxes; }
    PaymentChoicesModel *orders() { return &m_orders; }
    int directionIndex() const { return m_direction; }
    int methodIndex() const { return m_method; }
    int cashboxIndex() const { return m_cashbox; }
    int orderIndex() const { return m_order; }
    static int basisMinimumLength() { return 2; }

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

    // The payment for the typed "Сумма, ₽ *" and "Основание *" and the choices, its id and
    // time from `now`, its keys in the order written; nothing when a field fails its check or there is no
    // cashbox to choose.
    std::optional<json::Object> record(const QString &amount, const QString &basis, Instant now) const;
    // The same, reading the clock once; wrapped for the router, undefined when a field fails.
    Q_INVOKABLE QVariant result(const QString &amount, const QString &basis) const;

signals:
    void inputsChanged();
    void choiceChanged();

private:
    QVariant m_inputs;
    QString m_userName;
    PaymentChoicesModel m_cashboxes;
    PaymentChoicesModel m_orders;
    QList<qint64> m_orderNumbers;
    int m_direction = 0;
    int m_method = 0;
    int m_cashbox = -1;
    int m_order = 0;
};
