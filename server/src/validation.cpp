/*
 * Turns what a client sent into checked values. A body goes through parseObject first, and the
 * field readers then pick typed values out of the resulting object by key; whatever does not fit
 * ends in an ApiError 400, so a handler works only with values that passed. The e-mail helpers
 * throw nothing and leave the verdict to the caller.
 */
#include "validation.h"

#include "api_error.h"

namespace crmserver {

QString emailKey(const QString &email)
{
    return email.trimmed().toLower();
}

bool isValidEmail(const QString &email)
{
    if (email.size() < 3 || email.size() > 254)
        return false;
    for (QChar c : email) {
        if (c.isSpace() || c.category() == QChar::Other_Control)
            return false;
    }
    const qsizetype at = email.indexOf(u'@');
    // Covers both a missing "@" (-1) and an empty part before it (0); the second test refuses a
    // repeated "@".
    if (at <= 0 || at != email.lastIndexOf(u'@'))
        return false;
    const QStringView domain = QStringView(email).mid(at + 1);
    const qsizetype dot = domain.indexOf(u'.');
    // The first dot may be neither first nor last: "b.ru" has it at 1 of 4 characters and passes,
    // "b." has it at 1 of 2 and fails. The last test catches a later trailing dot, as in "b.ru.".
    return dot > 0 && dot < domain.size() - 1 && !domain.endsWith(u'.');
}

namespace {

QString textOf(const json::Object &body, QStringView key, int maxLength, const QString &message,
               bool required)
{
    const json::Value *value = body.find(key);
    if (!value || value->isNull()) {
        if (required)
            throw ApiError(400, message);
        return {};
    }
    if (!value->isString())
        throw ApiError(400, message);
    const QString text = value->toString().trimmed();
    // Measured after trimming, so surrounding spaces do not count towards maxLength, and a
    // required text of spaces alone is refused.
    if ((required && text.isEmpty()) || text.size() > maxLength)
        throw ApiError(400, message);
    return text;
}

} // namespace

QString requiredText(const json::Object &body, QStringView key, int maxLength, const QString &message)
{
    return textOf(body, key, maxLength, message, true);
}

QString optionalText(const json::Object &body, QStringView key, int maxLength, const QString &message)
{
    return textOf(body, key, maxLength, message, false);
}

std::optional<bool> optionalBool(const json::Object &body, QStringView key, const QString &message)
{
    const json::Value *value = body.find(key);
    // Only a missing key counts as absent here: an explicit null is not a boolean and fails,
    // unlike in textOf.
    if (!value)
        return std::nullopt;
    if (!value->isBool())
        throw ApiError(400, message);
    return value->toBool();
}

json::Object parseObject(const std::string &body)
{
    json::Value value;
    try {
        value = json::parse(QByteArrayView(body.data(), qsizetype(body.size())));
    } catch (const json::ParseError &) {
        throw ApiError(400, QStringLiteral("Некорректный запрос: тело должно быть JSON-объектом"));
    }
    if (!value.isObject())
        throw ApiError(400, QStringLiteral("Некорректный запрос: тело должно быть JSON-объектом"));
    return value.toObject();
}

} // namespace crmserver
