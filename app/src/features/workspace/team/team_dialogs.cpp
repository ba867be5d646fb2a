/*
 * Turns raw dialog inputs into form fields and, on confirmation, the fields into the JSON record
 * the dialog answers with. The input builders pack a member or branch under fixed keys, and each
 * readInputs unpacks them, defines the fields with their starting values and rules, and signals
 * the role or switch. Each buildAnswer then checks the current texts again and either gives
 * nothing or passes them to a record builder, which does the trimming. The member editor also
 * remembers the e-mail it opened with, because the need for the current password depends on
 * comparing it with the typed one.
 */
#include "team_dialogs.h"

#include "domain/json_fields.h"
#include "team_roles.h"

namespace team {

namespace {

// Written by the input builders below and read back by readInputs, so both sides must use the same
// constants.
const QString memberKey = QStringLiteral("member");
const QString canChangeAccessKey = QStringLiteral("canChangeAccess");
const QString selfKey = QStringLiteral("self");
const QString branchKey = QStringLiteral("branch");

// The rule of the e-mail fields.
QString emailRule(const QVariant &value)
{
    return emailError(value.toString());
}

constexpr int nameMinimumLength = 2;

} // namespace

QString emailError(const QString &text)
{
    return text.contains(u'@') ? QString() : invalidEmailMessage;
}

bool changesSignInEmail(const QString &before, const QString &typed)
{
    // Both sides are normalised the same way: "A@B " and "a@b" both become "a@b", so that edit
    // does not count as a change.
    return typed.trimmed().toLower() != before.trimmed().toLower();
}

QString textForm(const json::Value &value)
{
    // Null is tested before the fallback, which would otherwise put the word "null" into the
    // field. A number such as 42 does reach the fallback and becomes the text "42".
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
    // An empty optional leaves the key out altogether, which is different from sending false.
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
    // The password is the one text not trimmed here, since spaces may belong to it.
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
    // Without a branch the object has no "branch" key, and that is how
    // LocationDialogState::readInputs recognises a new branch.
    return branch ? json::Object{{branchKey, *branch}} : json::Object();
}

} // namespace team

QStringList TeamRoleFormState::roleLabels()
{
    return team::offeredRoleLabels();
}

int TeamRoleFormState::roleIndex() const
{
    return team::offeredRoleIndex(role());
}

QString TeamRoleFormState::roleText() const
{
    return team::roleLabel(role());
}

void TeamRoleFormState::chooseRole(int index)
{
    const QString key = team::offeredRoleKey(index);
    // An empty key means the index matches no offered role. Choosing the current role again also
    // stops here, so roleChanged is not emitted for it.
    if (key.isEmpty() || key == role())
        return;
    resetValue(roleKey, key);
    emit roleChanged();
}

void TeamRoleFormState::defineRole(const QString &initial)
{
    defineField(roleKey, initial);
    emit roleChanged();
}

void TeamInviteDialogState::readInputs(const json::Object &)
{
    defineField(QStringLiteral("email"), QString(), team::emailRule);
    defineRole(team::defaultRole);
}

std::optional<json::Value> TeamInviteDialogState::buildAnswer() const
{
    const QString email = text(QStringLiteral("email"));
    // The role field has no rule of its own, so a role that is not offered is refused here. The
    // member editor has no such check and passes such a role on unchanged.
    if (!team::emailError(email).isEmpty() || team::offeredRoleIndex(role()) < 0)
        return std::nullopt;
    return json::Value(team::invitationRecord(email, role()));
}

void TeamMemberDialogState::readInputs(const json::Object &inputs)
{
    const json::Object member = inputs.get(team::memberKey).toObject();
    m_canChangeAccess = inputs.get(team::canChangeAccessKey).toBool(false);
    m_self = inputs.get(team::selfKey).toBool(false);
    // The starting e-mail and m_self are set, and the e-mail field defined, before the password
    // field, because its rule depends on all three.
    m_email = team::textForm(member.get(u"email"));
    const json::Value &active = member.get(u"active");
    defineField(nameKey, team::textForm(member.get(u"name")), requiredTextRule(team::nameMinimumLength));
    defineField(emailKey, m_email, team::emailRule);
    defineField(currentPasswordKey, QString(),
                [this](const QVariant &password) { return currentPasswordError(password.toString()); });
    defineField(phoneKey, team::textForm(member.get(u"phone")));
    // As the member's row reads it, so the dialog starts with the role the list shows.
    defineRole(fields::mapString(member, u"role", team::defaultRole));
    // On only for an exact true.
    defineField(activeKey, active.isBool() && active.toBool());
    // The switch gets its starting value without going through setActive, so the signal has to be
    // emitted here.
    emit activeChanged();
}

QString TeamMemberDialogState::accessLabel(bool active)
{
    return active ? QStringLiteral("Активен") : QStringLiteral("Отключён");
}

void TeamMemberDialogState::setActive(bool active)
{
    if (value(activeKey).toBool() == active)
        return;
    setValue(activeKey, active);
    emit activeChanged();
}

bool TeamMemberDialogState::needsCurrentPassword(const QString &email) const
{
    // m_email stays as it was when the inputs were read, so typing the old address back removes
    // the need for a password. For another member the answer is false whatever is typed.
    return m_self && team::changesSignInEmail(m_email, email);
}

QString TeamMemberDialogState::currentPasswordError(const QString &password) const
{
    return needsCurrentPassword() && password.isEmpty() ? team::currentPasswordMissing : QString();
}

std::optional<json::Value> TeamMemberDialogState::buildAnswer() const
{
    const QString name = text(nameKey);
    const QString email = text(emailKey);
    const QString password = text(currentPasswordKey);
    if (!requiredTextRule(team::nameMinimumLength)(name).isEmpty() || !team::emailError(email).isEmpty() ||
        !currentPasswordError(password).isEmpty())
        return std::nullopt;
    std::optional<team::MemberAccess> access;
    // Left empty when access may not be changed, which makes memberChanges omit both "role" and
    // "active".
    if (m_canChangeAccess)
        access = team::MemberAccess{role(), active()};
    // Only while it is asked for: a password typed before the e-mail was set back is not sent.
    return json::Value(team::memberChanges(name, email, text(phoneKey), access,
                                           needsCurrentPassword() ? password : QString()));
}

void LocationDialogState::readInputs(const json::Object &inputs)
{
    const json::Value &branchValue = inputs.get(team::branchKey);
    m_editing = branchValue.isObject();
    const json::Object branch = branchValue.toObject();
    defineField(nameKey, team::textForm(branch.get(u"name")), requiredTextRule(team::nameMinimumLength));
    defineField(addressKey, team::textForm(branch.get(u"address")));
    defineField(phoneKey, team::textForm(branch.get(u"phone")));
    defineField(workHoursKey, team::textForm(branch.get(u"workHours")));
    // On unless the branch says exactly false.
    const json::Value &active = branch.get(u"active");
    // A missing or null "active" gives true here, while the member editor starts its switch off in
    // the same case.
    defineField(activeKey, !(active.isBool() && !active.toBool()));
    emit activeChanged();
}

QString LocationDialogState::title() const
{
    return m_editing ? QStringLiteral("Филиал") : QStringLiteral("Новый филиал");
}

QString LocationDialogState::confirmText() const
{
    return m_editing ? QStringLiteral("Сохранить филиал") : QStringLiteral("Создать филиал");
}

void LocationDialogState::setActive(bool active)
{
    if (value(activeKey).toBool() == active)
        return;
    setValue(activeKey, active);
    emit activeChanged();
}

std::optional<json::Value> LocationDialogState::buildAnswer() const
{
    const QString name = text(nameKey);
    // Only the name can block the answer; the address, phone and working hours may be empty and
    // are then sent as "".
    if (!requiredTextRule(team::nameMinimumLength)(name).isEmpty())
        return std::nullopt;
    // A new branch has the switch field too, but its value is not put in the record.
    return json::Value(team::locationRecord(name, text(addressKey), text(phoneKey), text(workHoursKey),
                                            m_editing ? std::optional<bool>(active()) : std::nullopt));
}
