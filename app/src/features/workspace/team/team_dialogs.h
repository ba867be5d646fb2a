#pragma once

// The working state of the team's three dialogs: the invitation, the member editor and the branch
// dialog. Each holds the value, rule and message of every field, the role and switch choices
// included, and builds the record the dialog answers with, so the views only lay out and bind.

#include "features/workspace/form_state.h"
#include "json.h"

#include <QObject>
#include <QQmlEngine>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace team {

inline const QString invalidEmailMessage = QStringLiteral("Укажите корректный email");

inline const QString currentPasswordMissing = QStringLiteral("Введите текущий пароль");

// "" when the text holds an "@", else "Укажите корректный email".
QString emailError(const QString &text);

// True when the e-mail the user typed for their own account is another sign-in address than the
// one they had: the server asks for the current password then. Case and outer spaces do not count,
// as they do not for signing in.
bool changesSignInEmail(const QString &before, const QString &typed);

// The text form of a value the dialogs start with: a text as it is, nothing or null as "", any
// other value as it is written in JSON.
QString textForm(const json::Value &value);

// {"email", "role"}: the e-mail trimmed, the role key as given.
json::Object invitationRecord(const QString &email, const QString &role);

// {"name", "address", "phone", "workHours"} trimmed, then "active" when editing.
json::Object locationRecord(const QString &name, const QString &address, const QString &phone,
                            const QString &workHours, std::optional<bool> active);

struct MemberAccess {
    QString role;
    bool active = false;
};

// {"name", "email", "phone"} trimmed, then "role" and "active" only when access may be changed,
// then "currentPassword" as typed when one is given.
json::Object memberChanges(const QString &name, const QString &email, const QString &phone,
                           const std::optional<MemberAccess> &access, const QString &currentPassword = {});

// The inputs of the dialogs, as the handlers send them through the dialog host. `self`: the member
// is the signed-in user.
json::Object memberDialogInputs(const json::Object &member, bool canChangeAccess, bool self = false);
json::Object locationDialogInputs(const std::optional<json::Object> &branch);

} // namespace team

// What the invitation and the member editor share: a role chosen among the offered ones, held in
// the state under "role" by its key, so that a member whose role is not offered keeps it until
// another is chosen.
class TeamRoleFormState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("The base of the team dialogs that choose a role")
    Q_PROPERTY(QStringList roleLabels READ roleLabels CONSTANT)
    // The entry of the chosen role in the choice; -1 for a role it does not offer.
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY roleChanged)
    // The label of the chosen role, shown while no offered role is chosen.
    Q_PROPERTY(QString roleText READ roleText NOTIFY roleChanged)

public:
    using FormState::FormState;

    static inline const QString roleKey = QStringLiteral("role");

    static QStringList roleLabels();
    QString role() const { return text(roleKey); }
    int roleIndex() const;
    QString roleText() const;

    // An entry of the choice; any other index keeps the role as it is.
    Q_INVOKABLE void chooseRole(int index);

signals:
    void roleChanged();

protected:
    // Defines the role's field, after the texts before it in the view.
    void defineRole(const QString &initial);
};

// "Пригласить сотрудника": an e-mail and one of the offered roles, "Менеджер" at first.
class TeamInviteDialogState : public TeamRoleFormState {
    Q_OBJECT
    QML_ELEMENT

public:
    using TeamRoleFormState::TeamRoleFormState;

protected:
    void readInputs(const json::Object &inputs) override;
    // {"email", "role"}; nothing when the e-mail has no "@" or no offered role is chosen.
    std::optional<json::Value> buildAnswer() const override;
};

// "Сотрудник": the member's name, e-mail and phone; the role and the access switch only when the
// member's access may be changed; the current password when users change their own sign-in e-mail.
class TeamMemberDialogState : public TeamRoleFormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool canChangeAccess READ canChangeAccess NOTIFY inputsChanged)
    // The member is the signed-in user.
    Q_PROPERTY(bool self READ self NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)
    // "Активен" or "Отключён", the second line of the access switch.
    Q_PROPERTY(QString accessText READ accessText NOTIFY activeChanged)

public:
    using TeamRoleFormState::TeamRoleFormState;

    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString emailKey = QStringLiteral("email");
    static inline const QString currentPasswordKey = QStringLiteral("currentPassword");
    static inline const QString phoneKey = QStringLiteral("phone");
    static inline const QString activeKey = QStringLiteral("active");

    bool canChangeAccess() const { return m_canChangeAccess; }
    bool self() const { return m_self; }
    bool active() const { return value(activeKey).toBool(); }
    QString accessText() const { return accessLabel(active()); }
    static QString accessLabel(bool active);

    // The access switch, from the view.
    Q_INVOKABLE void setActive(bool active);

    // The current password is asked for while `email`, the text of the e-mail field, changes the
    // user's own sign-in address. The view asks with the text it shows, so the question follows
    // every key typed.
    Q_INVOKABLE bool needsCurrentPassword(const QString &email) const;
    bool needsCurrentPassword() const { return needsCurrentPassword(text(emailKey)); }

signals:
    void activeChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The changes object; "role" and "active" only when access may be changed, "currentPassword"
    // only while it is asked for. Nothing when the name, the e-mail or the password fails.
    std::optional<json::Value> buildAnswer() const override;

private:
    QString currentPasswordError(const QString &password) const;

    QString m_email;
    bool m_canChangeAccess = false;
    bool m_self = false;
};

// "Новый филиал" or "Филиал": the four texts of a branch, and when editing the switch "Филиал
// активен".
class LocationDialogState : public FormState {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editing READ editing NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active NOTIFY activeChanged)

public:
    using FormState::FormState;

    static inline const QString nameKey = QStringLiteral("name");
    static inline const QString addressKey = QStringLiteral("address");
    static inline const QString phoneKey = QStringLiteral("phone");
    static inline const QString workHoursKey = QStringLiteral("workHours");
    static inline const QString activeKey = QStringLiteral("active");

    bool editing() const { return m_editing; }
    QString title() const;
    QString confirmText() const;
    bool active() const { return value(activeKey).toBool(); }

    // The switch "Филиал активен", from the view.
    Q_INVOKABLE void setActive(bool active);

signals:
    void activeChanged();

protected:
    void readInputs(const json::Object &inputs) override;
    // The branch record; "active" only when editing. Nothing when the name fails its rule.
    std::optional<json::Value> buildAnswer() const override;

private:
    bool m_editing = false;
};
