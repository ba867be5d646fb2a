#pragma once

#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

// The working state of the movement dialog of one catalog item: the chosen kind, the texts of the
// amount, the new cost and the reason, their messages, and the operation it closes with. The new
// cost is asked only for a receipt, but its text is kept while another kind is chosen.
class StockMovementDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"item": the catalog object}, wrapped; see makeInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    // "Остаток: q · резерв: r".
    Q_PROPERTY(QString balance READ balance NOTIFY inputsChanged)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY kindChanged)
    Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY kindChanged)
    // The new-cost field is shown: the kind is a receipt.
    Q_PROPERTY(bool costShown READ costShown NOTIFY kindChanged)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY textsChanged)
    Q_PROPERTY(QString cost READ cost WRITE setCost NOTIFY textsChanged)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY textsChanged)
    Q_PROPERTY(QString amountError READ amountError NOTIFY errorsChanged)
    Q_PROPERTY(QString costError READ costError NOTIFY errorsChanged)
    Q_PROPERTY(QString reasonError READ reasonError NOTIFY errorsChanged)

public:
    using QObject::QObject;

    static json::Object makeInputs(const json::Object &item);

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    void open(const json::Object &item);
    QString title() const { return m_title; }
    QString balance() const;
    static QStringList kindLabels();
    int kindIndex() const { return m_kindIndex; }
    QString kind() const;
    QString amountLabel() const;
    bool costShown() const;
    // The item's counts as the rules read them.
    qint64 quantity() const { return m_quantity; }
    qint64 reserved() const { return m_reserved; }

    QString amount() const { return m_amount; }
    void setAmount(const QString &text) { setText(m_amount, text); }
    QString cost() const { return m_cost; }
    void setCost(const QString &text) { setText(m_cost, text); }
    QString reason() const { return m_reason; }
    void setReason(const QString &text) { setText(m_reason, text); }

    QString amountError() const { return m_amountError; }
    QString costError() const { return m_costError; }
    QString reasonError() const { return m_reasonError; }

    // A drop-down entry: the form follows the kind at once, then every field is checked against
    // it, so that the messages of the new kind show straight away. Any other index changes nothing.
    Q_INVOKABLE void chooseKind(int index);
    // Checks every field; true when all pass.
    Q_INVOKABLE bool validate();
    // The operation, wrapped for the router; undefined while a field is invalid.
    Q_INVOKABLE QVariant operation();
    // {"kind", "amount", "reason"} and, on a receipt with a new cost, "unitCostKopecks"; nothing
    // while a field is invalid.
    std::optional<json::Object> buildOperation();

signals:
    void inputsChanged();
    void kindChanged();
    void textsChanged();
    void errorsChanged();

private:
    void setText(QString &field, const QString &text);

    QVariant m_inputs;
    QString m_title = QStringLiteral("Складское движение");
    qint64 m_quantity = 0;
    qint64 m_reserved = 0;
    int m_kindIndex = 0;
    QString m_amount = QStringLiteral("1");
    QString m_cost;
    QString m_reason;
    QString m_amountError;
    QString m_costError;
    QString m_reasonError;
};
