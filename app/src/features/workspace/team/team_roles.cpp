/*
 * Translates between role keys, their labels and positions in the dialogs' choice, all from one
 * ordered table. The choice skips the first entry, so its indexes run firstOffered behind the
 * table's, and offeredRoleKey and offeredRoleIndex must shift by the same amount.
 */
#include "team_roles.h"

#include <array>

namespace team {

namespace {

struct Role {
    QStringView key;
    QStringView label;
};

// The owner first, then the offered roles in the order the dialogs offer them.
constexpr std::array<Role, 5> roles{{
    {u"owner", u"Владелец"},
    {u"admin", u"Администратор"},
    {u"manager", u"Менеджер"},
    {u"technician", u"Мастер"},
    {u"cashier", u"Кассир"},
}};
constexpr int firstOffered = 1;

} // namespace

QString roleLabel(QStringView role)
{
    for (const Role &entry : roles) {
        if (entry.key == role)
            return entry.label.toString();
    }
    return role.toString();
}

QStringList offeredRoleLabels()
{
    QStringList labels;
    for (std::size_t i = firstOffered; i < roles.size(); ++i)
        labels.append(roles[i].label.toString());
    return labels;
}

QString offeredRoleKey(int index)
{
    // Five entries less the owner accept 0 to 3; index 1 reads table entry 2, "manager".
    if (index < 0 || index >= int(roles.size()) - firstOffered)
        return {};
    return roles[std::size_t(index + firstOffered)].key.toString();
}

int offeredRoleIndex(QStringView role)
{
    for (std::size_t i = firstOffered; i < roles.size(); ++i) {
        if (roles[i].key == role)
            return int(i) - firstOffered;
    }
    // "owner" ends here too, as the search starts past it.
    return -1;
}

} // namespace team
