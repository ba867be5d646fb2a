#pragma once

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>

// The working state of the dialog that asks for one name: its title and label from the inputs,
// the name field with its rule, and the trimmed name it answers with.
class NameDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString label READ label NOTIFY inputsChanged)

public:
    using FormState::FormState;

    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString nameMessage = QStringLiteral("Укажите название");

    // {"title", "label", "text"}: the dialog's title, the field's label and its initial text.
    static json::Object makeInputs(const QString &title, const QString &label, const QString &text);

    QString title() const { return m_title; }
    QString label() const { return m_label; }

    // "" when the trimmed text has at least 2 characters, else "Укажите название".
    static QString nameError(const QString &text);

protected:
    void readInputs(const json::Object &inputs) override;
    // The trimmed name, a JSON text.
    std::optional<json::Value> buildAnswer() const override;

private:
    QString m_title;
    QString m_label;
};
