#include "team_dialogs.h"

#include "features/workspace/dialog_field_rules.h"
#include "features/workspace/dialog_host.h"
#include "features/workspace/orders_page_state.h"
#include "team_roles.h"

namespace team {

namespace {

const QString memberKey = QStringLiteral("member");
const QString canChangeAccessKey = QStringLiteral("canChangeAccess");
const QString selfKey = QStringLiteral("self");
const QString branchKey = QStringLiteral("branch");

json::Object inputsObject(const QVariant &inputs)
{
    return DialogHost::unwrap(inputs).value_or(json::Value()).toObject();
}

} // namespace

QString emailError(const QString &text)
{
    return text.contains(u'@') ? QString() : invalidEmailMessage;
}

bool changesSignInEmail(const QString &before, const QString &typed)
{
    return typed.trimmed().toLower() != before.trimmed().toLower();
}

QString textForm(const json::Value &value)
{
    if (value.isNull())
        return {};
    if (value.isString())
        return value.toString();
    return QString::fromUtf8(json::serialize(value));
}

json::Object invitationRecord(const QString &email, const QString &role)
{
    return json::Object{{u"email", email.trimmed()}, {u"role", role}};
}

json::Object locationRecord(const QString &name, const QString &address, const QString &phone,
                            const QString &workHours, std::optional<bool> active)
{
    json::ObjectBuilder record;
    record.insert(u"name", name.trimmed());
    record.insert(u"address", address.trimmed());
    record.insert(u"phone", phone.trimmed());
    record.insert(u"workHours", workHours.trimmed());
    if (active)
        record.insert(u"active", *active);
    return record.build();
}

json::Object memberChanges(const QString &name, const QString &email, const QString &phone,
                           const std::optional<MemberAccess> &access, const QString &currentPassword)
{
    json::ObjectBuilder changes;
    changes.insert(u"name", name.trimmed());
    changes.insert(u"email", email.trimmed());
    changes.insert(u"phone", phone.trimmed());
    if (access) {
        changes.insert(u"role", access->role);
        changes.insert(u"active", access->active);
    }
    if (!currentPassword.isEmpty())
        changes.insert(u"currentPassword", currentPassword);
    return changes.build();
}

json::Object memberDialogInputs(const json::Object &member, bool canChangeAccess, bool self)
{
    return json::Object{{memberKey, member}, {canChangeAccessKey, canChangeAccess}, {selfKey, self}};
}

json::Object locationDialogInputs(const std::optional<json::Object> &branch)
{
    return branch ? json::Object{{branchKey, *branch}} : json::Object();
}

} // namespace team

QStringList TeamInviteDialogState::roleLabels()
{
    return team::offeredRoleLabels();
}

int TeamInviteDialogState::initialRoleIndex()
{
    return team::offeredRoleIndex(team::defaultRole);
}

QVariant TeamInviteDialogState::result(const QString &email, int roleIndex)
{
    const QString role = team::offeredRoleKey(roleIndex);
    if (!team::emailError(email).isEmpty() || role.isEmpty())
        return {};
    return DialogHost::wrap(json::Value(team::invitationRecord(email, role)));
}

void TeamMemberDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = team::inputsObject(inputs);
    const json::Object member = object.get(team::memberKey).toObject();
    m_name = team::textForm(member.get(u"name"));
    m_email = team::textForm(member.get(u"email"));
    m_phone = team::textForm(member.get(u"phone"));
    // As the member's row reads it, so the dialog starts with the role the list shows.
    m_role = OrdersPageState::mapString(member, u"role", team::defaultRole);
    const json::Value &active = member.get(u"active");
    m_active = active.isBool() && active.toBool();
    m_canChangeAccess = object.get(team::canChangeAccessKey).toBool(false);
    m_self = object.get(team::selfKey).toBool(false);
    emit inputsChanged();
}

QStringList TeamMemberDialogState::roleLabels()
{
    return team::offeredRoleLabels();
}

int TeamMemberDialogState::roleIndex() const
{
    return team::offeredRoleIndex(m_role);
}

QString TeamMemberDialogState::roleText() const
{
    return team::roleLabel(m_role);
}

bool TeamMemberDialogState::needsCurrentPassword(const QString &email) const
{
    return m_self && team::changesSignInEmail(m_email, email);
}

QString TeamMemberDialogState::currentPasswordError(const QString &email, const QString &password) const
{
    return needsCurrentPassword(email) && password.isEmpty() ? team::currentPasswordMissing : QString();
}

QVariant TeamMemberDialogState::result(const QString &name, const QString &email, const QString &phone,
                                       int roleIndex, bool active, const QString &currentPassword) const
{
    if (!dialogFieldError(name, nameMinimumLength(), false).isEmpty() || !team::emailError(email).isEmpty() ||
        !currentPasswordError(email, currentPassword).isEmpty())
        return {};
    std::optional<team::MemberAccess> access;
    if (m_canChangeAccess) {
        const QString chosen = team::offeredRoleKey(roleIndex);
        access = team::MemberAccess{chosen.isEmpty() ? m_role : chosen, active};
    }
    // Only while it is asked for: a password typed before the e-mail was set back is not sent.
    const QString password = needsCurrentPassword(email) ? currentPassword : QString();
    return DialogHost::wrap(json::Value(team::memberChanges(name, email, phone, access, password)));
}

QString TeamMemberDialogState::accessText(bool active)
{
    return active ? QStringLiteral("Активен") : QStringLiteral("Отключён");
}

void LocationDialogState::setInputs(const QVariant &inputs)
{
    m_inputs = inputs;
    const json::Object object = team::inputsObject(inputs);
    const json::Value &branchValue = object.get(team::branchKey);
    m_editing = branchValue.isObject();
    const json::Object branch = branchValue.toObject();
    m_name = team::textForm(branch.get(u"name"));
    m_address = team::textForm(branch.get(u"address"));
    m_phone = team::textForm(branch.get(u"phone"));
    m_workHours = team::textForm(branch.get(u"workHours"));
    // On unless the branch says exactly false.
    const json::Value &active = branch.get(u"active");
    m_active = !(active.isBool() && !active.toBool());
    emit inputsChanged();
}

QString LocationDialogState::title() const
{
    return m_editing ? QStringLiteral("Филиал") : QStringLiteral("Новый филиал");
}

QString LocationDialogState::confirmText() const
{
    return m_editing ? QStringLiteral("Сохранить филиал") : QStringLiteral("Создать филиал");
}

QVariant LocationDialogState::result(const QString &name, const QString &address, const QString &phone,
                                     const QString &workHours, bool active) const
{
    if (!dialogFieldError(name, nameMinimumLength(), false).isEmpty())
        return {};
    return DialogHost::wrap(json::Value(team::locationRecord(
        name, address, phone, workHours, m_editing ? std::optional<bool>(active) : std::nullopt)));
}
