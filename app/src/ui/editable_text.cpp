/*
 * Stores the shared text and signals only real changes, so mutual bindings settle.
 */
#include "editable_text.h"

void EditableText::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    emit textChanged();
}
