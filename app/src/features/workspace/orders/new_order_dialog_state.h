#pragma once

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The working state of the new-order dialog: its inputs (the number, the signed-in user's
// display name, the organization name), its six fields with their rules, and the record it
// answers with.
class NewOrderDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)

public:
    using FormState::FormState;

    static json::Object makeInputs(qint64 number, const QString &userName, const QString &organizationName);

    qint64 number() const { return m_number; }
    QString title() const;

protected:
    void readInputs(const json::Object &inputs) override;
    // The new order record, stamped now; texts are trimmed, an empty amount is 0.
    std::optional<json::Value> buildAnswer() const override;

private:
    qint64 m_number = 0;
    QString m_userName;
    QString m_organizationName;
};
