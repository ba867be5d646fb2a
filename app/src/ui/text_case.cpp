#include "text_case.h"

namespace {

qsizetype firstCharacterLength(const QString &text)
{
    if (text.isEmpty())
        return 0;
    return text.size() > 1 && text[0].isHighSurrogate() && text[1].isLowSurrogate() ? 2 : 1;
}

} // namespace

QString firstCharacterUpper(const QString &text)
{
    return text.left(firstCharacterLength(text)).toUpper();
}

QString withFirstCharacterUpper(const QString &text)
{
    const qsizetype length = firstCharacterLength(text);
    return text.left(length).toUpper() + text.mid(length);
}
