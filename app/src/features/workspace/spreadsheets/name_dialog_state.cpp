/*
 * Packs three texts into a JSON object and reads them back by the same keys, then applies one
 * length rule both as the field's validator and before an answer is given.
 */
#include "name_dialog_state.h"

json::Object NameDialogState::makeInputs(const QString &title, const QString &label, const QString &text)
{
    return json::Object{{u"title", title}, {u"label", label}, {u"text", text}};
}

QString NameDialogState::nameError(const QString &text)
{
    return text.trimmed().size() < 2 ? nameMessage : QString();
}

void NameDialogState::readInputs(const json::Object &inputs)
{
    m_title = inputs.get(u"title").toString();
    m_label = inputs.get(u"label").toString();
    defineField(nameKey, inputs.get(u"text").toString(),
                [](const QVariant &value) { return nameError(value.toString()); });
}

std::optional<json::Value> NameDialogState::buildAnswer() const
{
    const QString name = text(nameKey).trimmed();
    // Typing "  A " trims to one character, so there is no answer.
    if (!nameError(name).isEmpty())
        return std::nullopt;
    return json::Value(name);
}
