/*
 * Keeps a dialog's fields in maps that share the field's key: current values, opening values,
 * rules and messages. setInputs() empties them and has readInputs() define the fields anew; edits
 * then arrive through setValue(), and validate() runs the rules before the answer is built. An
 * edit updates the changed flag but leaves the messages as they are.
 */
#include "form_state.h"

#include "dialog_field_rules.h"
#include "dialog_host.h"

void FormState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    m_inputObject = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    m_order.clear();
    m_rules.clear();
    m_values.clear();
    m_initial.clear();
    const bool hadErrors = !m_errors.isEmpty();
    m_errors.clear();
    readInputs(m_inputObject);
    emit inputsChanged();
    if (hadErrors)
        emit errorsChanged();
    updateChanged();
    // Emitted last, when values, messages and the changed flag all match the new inputs.
    emit valuesReset();
}

void FormState::defineField(const QString &key, const QVariant &initial, Rule rule)
{
    // Defining a key again keeps its place in the order and replaces its values; its earlier rule
    // stays unless a new one is given.
    if (!m_order.contains(key))
        m_order.append(key);
    m_values.insert(key, initial);
    m_initial.insert(key, initial);
    if (rule)
        m_rules.insert(key, std::move(rule));
}

void FormState::setValue(const QString &key, const QVariant &value)
{
    // A missing key also reads as an invalid variant, so without the contains() test an invalid
    // value could not be stored under a new key.
    if (m_values.value(key) == value && m_values.contains(key))
        return;
    m_values.insert(key, value);
    updateChanged();
}

void FormState::resetValue(const QString &key, const QVariant &value)
{
    m_values.insert(key, value);
    updateChanged();
    emit valueReset(key);
}

void FormState::setError(const QString &key, const QString &message)
{
    if (message.isEmpty() ? !m_errors.contains(key) : m_errors.value(key) == message)
        return;
    if (message.isEmpty())
        m_errors.remove(key);
    else
        m_errors.insert(key, message);
    emit errorsChanged();
}

void FormState::updateChanged()
{
    // A text typed and typed back is no change.
    bool changed = false;
    for (auto it = m_values.constBegin(); it != m_values.constEnd() && !changed; ++it)
        changed = m_initial.value(it.key()) != it.value();
    if (m_changed == changed)
        return;
    m_changed = changed;
    emit changedChanged();
}

QString FormState::validate()
{
    QVariantMap errors;
    for (const QString &key : std::as_const(m_order)) {
        const auto rule = m_rules.constFind(key);
        if (rule == m_rules.constEnd())
            continue;
        const QString message = (*rule)(m_values.value(key));
        if (!message.isEmpty())
            errors.insert(key, message);
    }
    // Runs only when each field has passed its own rule, so crossCheck() can rely on values that
    // are valid one by one.
    if (errors.isEmpty()) {
        const QHash<QString, QString> crossed = crossCheck();
        for (auto it = crossed.constBegin(); it != crossed.constEnd(); ++it) {
            if (!it.value().isEmpty())
                errors.insert(it.key(), it.value());
        }
    }
    if (errors != m_errors) {
        m_errors = errors;
        emit errorsChanged();
    }
    // The map sorts by key, so the order of definition is walked instead: with "price" defined
    // before "name" and both failing, the result is "price".
    for (const QString &key : std::as_const(m_order)) {
        if (m_errors.contains(key))
            return key;
    }
    // A failing key that is not a field of its own (a message for the whole form) still fails.
    return m_errors.isEmpty() ? QString() : m_errors.firstKey();
}

std::optional<json::Value> FormState::answerValue() const
{
    return buildAnswer();
}

QVariant FormState::answer() const
{
    const std::optional<json::Value> built = buildAnswer();
    return built ? DialogHost::wrap(*built) : QVariant();
}

FormState::Rule FormState::requiredTextRule(int minimumLength)
{
    return [minimumLength](const QVariant &value) {
        return dialogFieldError(value.toString(), minimumLength, false);
    };
}

FormState::Rule FormState::amountRule(bool emptyAllowed)
{
    // The minimum length is 0, so an empty amount is not reported as a missing field; emptyAllowed
    // alone decides whether it passes.
    return [emptyAllowed](const QVariant &value) {
        return dialogFieldError(value.toString(), 0, true, emptyAllowed);
    };
}
