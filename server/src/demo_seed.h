#pragma once

#include <QString>

namespace crmserver {

class Database;

inline const QString demoOwnerEmail = QStringLiteral("demo@velmora.local");

// Creates the demo organisation once (a second call changes nothing) and returns the text to
// print at start: the demo accounts with their passwords, kept in DIR/demo-accounts.txt.
QString seedDemo(Database &database, const QString &dataDir);

} // namespace crmserver
