#pragma once

#include <QString>

namespace crmserver {

// One line on standard error with the local time in front. Callers never pass passwords,
// password hashes or session tokens.
void logLine(const QString &text);

} // namespace crmserver
