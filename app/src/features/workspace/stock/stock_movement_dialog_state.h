#pragma once

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>

#include <optional>

// The working state of the movement dialog of one catalog item: the chosen kind, the texts of the
// amount, the new cost and the reason with their rules, and the operation it answers with. The
// amount is checked against the item's stock for the chosen kind. The new cost is asked only for
// a receipt, but its text is kept while another kind is chosen.
class StockMovementDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    // The inputs are {"item": the catalog object}; see makeInputs.
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    // "Остаток: q · резерв: r".
    Q_PROPERTY(QString balance READ balance NOTIFY inputsChanged)
    Q_PROPERTY(QStringList kindLabels READ kindLabels CONSTANT)
    Q_PROPERTY(int kindIndex READ kindIndex NOTIFY kindChanged)
    Q_PROPERTY(QString amountLabel READ amountLabel NOTIFY kindChanged)
    // The new-cost field is shown: the kind is a receipt.
    Q_PROPERTY(bool costShown READ costShown NOTIFY kindChanged)

public:
    using FormState::FormState;

    static inline const QString kindKey = QStringLiteral("kind");
    static inline const QString amountKey = QStringLiteral("amount");
    static inline const QString costKey = QStringLiteral("cost");
    static inline const QString reasonKey = QStringLiteral("reason");

    static json::Object makeInputs(const json::Object &item);

    QString title() const { return m_title; }
    QString balance() const;
    static QStringList kindLabels();
    int kindIndex() const { return value(kindKey).toInt(); }
    QString kind() const;
    QString amountLabel() const;
    bool costShown() const;
    // The item's counts as the rules read them.
    qint64 quantity() const { return m_quantity; }
    qint64 reserved() const { return m_reserved; }

    // A drop-down entry: the form follows the kind at once, then every field is checked against
    // it, so that the messages of the new kind show straight away. Any other index changes nothing.
    Q_INVOKABLE void chooseKind(int index);

    // {"kind", "amount", "reason"} and, on a receipt with a new cost, "unitCostKopecks"; nothing
    // while a field fails its check.
    std::optional<json::Object> operation() const;

signals:
    void kindChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    std::optional<json::Value> buildAnswer() const override;

private:
    QString amountError(const QString &text) const;
    QString costError(const QString &text) const;

    QString m_title;
    qint64 m_quantity = 0;
    qint64 m_reserved = 0;
};
