#pragma once

#include "domain/date_time.h"
#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include <optional>

// The working state of CashboxDialog ("Новая касса"): the name and the opening balance with their
// rules, and the cashbox it answers with.
class CashboxDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT

public:
    using FormState::FormState;

    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString balanceKey = QStringLiteral("balance");
    static inline const QString initialBalance = QStringLiteral("0");

    // The cashbox for the fields as they stand, its id stamped by `now`; nothing while a field
    // fails its check.
    std::optional<json::Object> cashboxAt(Instant now) const;

protected:
    void readInputs(const json::Object &inputs) override;
    std::optional<json::Value> buildAnswer() const override;
};
