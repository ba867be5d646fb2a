/*
 * Cuts out the leading code point, then upper-cases it.
 */
#include "text_case.h"

QString firstCharacterUpper(const QString &text)
{
    if (text.isEmpty())
        return {};
    // The size check keeps text[1] in range for one-unit texts.
    const qsizetype length = text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
    return text.left(length).toUpper();
}
