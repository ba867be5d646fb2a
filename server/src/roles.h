#pragma once

#include <QString>
#include <QStringList>

namespace crmserver {

// Role keys of a membership. "owner" belongs to the account that created the organisation and is
// never given or taken by the team endpoints.
namespace role {
inline const QString owner = QStringLiteral("owner");
inline const QString admin = QStringLiteral("admin");
inline const QString manager = QStringLiteral("manager");
inline const QString technician = QStringLiteral("technician");
inline const QString cashier = QStringLiteral("cashier");
} // namespace role

// The roles an invitation or a member change may give.
inline bool isOfferedRole(const QString &key)
{
    return key == role::admin || key == role::manager || key == role::technician || key == role::cashier;
}

// Technicians see the workspace but change nothing on the server: no saves, no booking request
// changes, no team changes.
inline bool isReadOnlyRole(const QString &key)
{
    return key == role::technician;
}

// Who invites, changes roles and access, and creates or edits branches.
inline bool managesTeam(const QString &key)
{
    return key == role::owner || key == role::admin;
}

} // namespace crmserver
