#pragma once

#include "domain/date_time.h"
#include "domain/order.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "features/workspace/form_state.h"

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

// The working state of the order editor: the order it opened on, its fields (the status by its
// entry in the table, and the texts) with their rules, and the changed record it answers with.
// A text the user left as it was goes back exactly as it is stored.
class OrderEditorDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(bool readOnly READ readOnly NOTIFY inputsChanged)
    // The labels of the status table, in its order.
    Q_PROPERTY(QStringList statusLabels READ statusLabels CONSTANT)
    // The entry of the chosen status; -1 for a status outside the table.
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY statusChanged)

public:
    using FormState::FormState;

    // {"order": the order's record as read, "readOnly": the workspace's flag}.
    static json::Object makeInputs(const Order &order, bool readOnly);

    QString title() const;
    bool readOnly() const { return m_readOnly; }
    QStringList statusLabels() const;
    QString status() const { return text(statusKey); }
    int statusIndex() const;
    const Order &order() const { return m_order; }

    // A drop-down entry; any other index keeps the current status.
    Q_INVOKABLE void chooseStatus(int index);

    static inline const QString statusKey = QStringLiteral("status");

signals:
    void statusChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The order's record with the edited values: every key kept in its place, missing ones added
    // at the end. Nothing when read-only or the amount is not a valid one.
    std::optional<json::Value> buildAnswer() const override;

private:
    Order m_order;
    bool m_readOnly = true;
};
