/*
 * Supplies the field message for text lacking "@", blank text included.
 */
#include "email_rule.h"

QString emailFieldMessage(const QString &text)
{
    return text.contains(u'@') ? QString() : QStringLiteral("Укажите корректный email");
}
