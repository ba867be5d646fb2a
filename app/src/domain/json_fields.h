#pragma once

// Reading the fields of workspace records. The strict checks validate what the client must be able
// to rely on (orders, the workspace document) and throw FormatError naming the key; the lenient
// readers take what a section shows and fall back when a field is missing or of another type.

#include "format_error.h"
#include "json.h"

#include <QString>
#include <QStringView>

#include <cmath>
#include <optional>
#include <string>

namespace fields {

// The array under key, or an empty one.
json::Array snapshotList(const json::Object &object, QStringView key);
// The text under key, trimmed, when it is a text with something in it; else the fallback.
QString mapString(const json::Object &object, QStringView key, const QString &fallback);

// The "id" of a record as text, after `prefix`: a text id as it is, a whole number in digits; empty
// when the record has no such id.
QString recordId(const json::Value &record, const QString &prefix = QString());

// The strict checks are inline: an order load runs them some twenty times per order.
inline constexpr double int64Bound = 9223372036854775808.0; // 2^63

// Keys are named by plain literals: a QStringView of a literal measures it on every call, and
// these run some twenty times per order.
[[noreturn]] inline void fail(const char *key, const char *text)
{
    throw FormatError(std::string(key) + text);
}

// Blank is empty or only white space; most texts give their answer at the first character.
inline bool isBlank(QStringView text)
{
    for (const QChar c : text) {
        // Printable ASCII and the letters up to U+167F (Cyrillic among them) hold no white space;
        // only the rest asks Qt's tables.
        const char16_t unit = c.unicode();
        if ((unit > 0x20 && unit < 0x85) || (unit > 0xA0 && unit < 0x1680))
            return false;
        if (!c.isSpace())
            return false;
    }
    return true;
}

// A JSON number with no fractional part that fits 64 bits (2.0 counts as 2).
inline std::optional<qint64> integralNumber(const json::Value *value)
{
    if (!value)
        return std::nullopt;
    if (value->isInt())
        return value->toInt();
    if (!value->isDouble())
        return std::nullopt;
    const double number = value->toDouble();
    if (!(number >= -int64Bound && number < int64Bound) || std::trunc(number) != number)
        return std::nullopt;
    return qint64(number);
}

// The validation helpers take the value found under `key` (null when the key is absent) and name
// the key in their message.

// Any JSON string, the empty one included.
inline void checkString(const json::Value *value, const char *key)
{
    if (!value || !value->isString())
        fail(key, " must be a string");
}

inline QStringView string(const json::Value *value, const char *key)
{
    checkString(value, key);
    return value->toStringView();
}

// A JSON string that is not blank; returned untrimmed.
inline QStringView requiredString(const json::Value *value, const char *key)
{
    if (!value || !value->isString() || isBlank(value->toStringView()))
        fail(key, " must be a non-empty string");
    return value->toStringView();
}

inline json::Object requiredMap(const json::Value *value, const char *key)
{
    if (!value || !value->isObject())
        fail(key, " must be an object");
    return value->toObject();
}

inline qint64 requiredNonNegativeInt(const json::Value *value, const char *key)
{
    const std::optional<qint64> number = integralNumber(value);
    if (!number || *number < 0)
        fail(key, " must be a non-negative integer");
    return *number;
}

inline qint64 requiredInt(const json::Value *value, const char *key)
{
    const std::optional<qint64> number = integralNumber(value);
    if (!number || *number <= 0)
        fail(key, " must be a positive integer");
    return *number;
}

} // namespace fields
