#pragma once

#include "json.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <optional>

// The working state of a workspace dialog: the value of each field, the rule it is checked
// against, the message under each field that failed, and whether anything differs from what the
// dialog opened with. Each dialog's state derives from it: it defines its fields from the inputs
// and builds the answer. The view only binds its fields by key and forwards what is typed.
//
// Values are texts as typed for text fields, and whatever a choice holds (an index, a flag, a
// code) for the others.
class FormState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of each dialog's state")
    // The request's inputs, wrapped as the dialog host hands them over.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    // The message under each field that failed its check; passing fields are absent.
    Q_PROPERTY(QVariantMap errors READ errors NOTIFY errorsChanged)
    // Something differs from what the dialog opened with.
    Q_PROPERTY(bool changed READ changed NOTIFY changedChanged)

public:
    using QObject::QObject;

    // "" when the value passes.
    using Rule = std::function<QString(const QVariant &value)>;

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QVariantMap errors() const { return m_errors; }
    bool changed() const { return m_changed; }

    Q_INVOKABLE QVariant value(const QString &key) const { return m_values.value(key); }
    Q_INVOKABLE QString text(const QString &key) const { return m_values.value(key).toString(); }
    // From the view, on every edit of the field.
    Q_INVOKABLE void setValue(const QString &key, const QVariant &value);
    Q_INVOKABLE QString error(const QString &key) const { return m_errors.value(key).toString(); }

    // Checks every field, so that each shows its own message. The key of the first field that
    // failed, in the order the fields were defined; "" when all pass.
    Q_INVOKABLE QString validate();
    // The dialog's answer, once validate() has passed; undefined when there is none (a field no
    // longer passes).
    Q_INVOKABLE QVariant answer() const;
    std::optional<json::Value> answerValue() const;

    // Rules most dialogs share: a text at least `minimumLength` long once trimmed ("Обязательное
    // поле"), and an amount of money in roubles ("Укажите корректную сумму").
    static Rule requiredTextRule(int minimumLength);
    static Rule amountRule(bool emptyAllowed = false);

signals:
    void inputsChanged();
    void errorsChanged();
    void changedChanged();
    // The values were set anew (new inputs): the view reads them again.
    void valuesReset();
    // One value was changed by the state itself, not typed.
    void valueReset(const QString &key);

protected:
    // Defines the fields from the inputs, in the order the view shows them.
    virtual void readInputs(const json::Object &inputs) = 0;
    virtual std::optional<json::Value> buildAnswer() const = 0;
    // Checks that span fields, after each field passed its own rule: messages by key.
    virtual QHash<QString, QString> crossCheck() const { return {}; }

    void defineField(const QString &key, const QVariant &initial, Rule rule = {});
    // Sets a value as the state's own decision; the view shows it.
    void resetValue(const QString &key, const QVariant &value);
    void setError(const QString &key, const QString &message);
    // Whether the user changed the field from what the dialog opened with.
    bool changedField(const QString &key) const { return m_values.value(key) != m_initial.value(key); }
    const json::Object &inputObject() const { return m_inputObject; }

private:
    void updateChanged();

    QVariant m_inputs;
    json::Object m_inputObject;
    QList<QString> m_order;
    QHash<QString, Rule> m_rules;
    QVariantMap m_values;
    QVariantMap m_initial;
    QVariantMap m_errors;
    bool m_changed = false;
};
