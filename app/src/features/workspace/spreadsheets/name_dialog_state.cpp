#include "name_dialog_state.h"

#include "features/workspace/dialog_host.h"

json::Object NameDialogState::makeInputs(const QString &title, const QString &label, const QString &text)
{
    return json::Object{{u"title", title}, {u"label", label}, {u"text", text}};
}

void NameDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
    m_title = object.get(u"title").toString();
    m_label = object.get(u"label").toString();
    m_initialText = object.get(u"text").toString();
    emit inputsChanged();
}

QString NameDialogState::check(const QString &text)
{
    return text.trimmed().size() < 2 ? nameMessage : QString();
}

QVariant NameDialogState::result(const QString &text)
{
    if (!check(text).isEmpty())
        return {};
    return DialogHost::wrap(json::Value(text.trimmed()));
}
