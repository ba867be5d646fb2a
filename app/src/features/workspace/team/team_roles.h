#pragma once

// The role keys of a membership, their labels, and the roles the dialogs offer.

#include <QString>
#include <QStringList>
#include <QStringView>

namespace team {

// The role a member or invitation without one is shown and edited with.
inline const QString defaultRole = QStringLiteral("manager");

// "owner" "Владелец", "admin" "Администратор", "manager" "Менеджер", "technician" "Мастер",
// "cashier" "Кассир"; any other key as it is.
QString roleLabel(QStringView role);

// The choice of the dialogs, in this order: admin, manager, technician, cashier. "owner" is never
// offered: it belongs to the account that created the organization.
QStringList offeredRoleLabels();
// The key of an entry of the choice; "" outside it.
QString offeredRoleKey(int index);
// The entry of `role` in the choice; -1 for a key it does not offer.
int offeredRoleIndex(QStringView role);

} // namespace team
