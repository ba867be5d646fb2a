#pragma once

// Checks of what clients send. Each failure is an ApiError 400 with a Russian message.

#include "json.h"

#include <QString>
#include <optional>

namespace crmserver {

// Trimmed, lower-cased: the form under which e-mails are compared and kept unique.
QString emailKey(const QString &email);
bool isValidEmail(const QString &trimmedEmail);

// The value under key must be a string; it is returned trimmed. Absent or null fails unless a
// default is given. Longer than maxLength, or empty when required, fails with `message`.
QString requiredText(const json::Object &body, QStringView key, int maxLength, const QString &message);
QString optionalText(const json::Object &body, QStringView key, int maxLength, const QString &message);
// Absent gives nothing; present must be a boolean.
std::optional<bool> optionalBool(const json::Object &body, QStringView key, const QString &message);

// A request body that must be one JSON object.
json::Object parseObject(const std::string &body);

} // namespace crmserver
