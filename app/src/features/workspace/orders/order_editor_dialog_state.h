#pragma once

#include "domain/date_time.h"
#include "domain/order.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

// What the editor changes in an order's record.
struct OrderEdit {
    QString status;
    // Texts as entered; the record holds them trimmed.
    QString clientName;
    QString phone;
    QString device;
    QString malfunction;
    QString serialNumber;
    qint64 agreedAmountKopecks = 0;
    Instant updatedAt;
};

// The record as read with the edit applied: every key keeps its place and value unless edited;
// missing keys are added at the end. The client object is copied (or made when it is missing or
// not an object) and keeps its e-mail; it gets "email" "" only when it has none.
json::Object editedOrderRecord(const json::Object &raw, const OrderEdit &edit);

// The working state of the order editor: the order it opened on, the texts its fields start
// with, the chosen status, and the changed record it closes with.
class OrderEditorDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"order": the order's record as read, "readOnly": the workspace's flag}, wrapped.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY inputsChanged)
    Q_PROPERTY(QString clientName READ clientName NOTIFY inputsChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY inputsChanged)
    Q_PROPERTY(QString device READ device NOTIFY inputsChanged)
    Q_PROPERTY(QString malfunction READ malfunction NOTIFY inputsChanged)
    Q_PROPERTY(QString serialNumber READ serialNumber NOTIFY inputsChanged)
    // The order total in roubles with two decimals and a point: 150050 kopecks read "1500.50".
    Q_PROPERTY(QString amount READ amount NOTIFY inputsChanged)
    // The labels of the status table, in its order.
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    // The entry of the chosen status; -1 for a status outside the table.
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY statusChanged)

public:
    using QObject::QObject;

    static json::Object makeInputs(const Order &order, bool readOnly);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QString title() const;
    bool readOnly() const { return m_readOnly; }
    QString clientName() const { return m_order.clientName().toString(); }
    QString phone() const { return m_order.clientPhone().toString(); }
    QString device() const { return m_order.device().toString(); }
    QString malfunction() const { return m_order.malfunction().toString(); }
    QString serialNumber() const { return m_order.serialNumber().toString(); }
    QString amount() const;
    QStringList statusLabels() const;
    QString status() const { return m_status; }
    int statusIndex() const;

    // A drop-down entry; any other index keeps the current status.
    Q_INVOKABLE void chooseStatus(int index);

    // The order's record with the edited values: every key kept in its place, missing ones added
    // at the end. Undefined when read-only or the amount is not a valid one.
    Q_INVOKABLE QVariant record(const QString &clientName, const QString &phone, const QString &device,
                                const QString &malfunction, const QString &serialNumber,
                                const QString &amount) const;
    std::optional<json::Object> buildRecord(const QString &clientName, const QString &phone,
                                            const QString &device, const QString &malfunction,
                                            const QString &serialNumber, const QString &amount) const;

signals:
    void inputsChanged();
    void statusChanged();

private:
    QVariant m_inputs;
    Order m_order;
    bool m_readOnly = true;
    QString m_status;
};
