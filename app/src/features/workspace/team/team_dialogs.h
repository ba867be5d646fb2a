#pragma once

// The working state of the team's three dialogs: the invitation, the member editor and the branch
// dialog. Each reads its inputs, holds the rules of its fields, and builds the record the dialog
// closes with, so the views only lay out and bind.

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

// The rules of the team's fields that DialogField does not know, for the views.
class TeamFieldRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE static QString emailError(const QString &text) { return team::emailError(text); }
};

// "Пригласить сотрудника": an e-mail and one of the offered roles, "Менеджер" at first.
class TeamInviteDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList roleLabels READ roleLabels CONSTANT)
    Q_PROPERTY(int initialRoleIndex READ initialRoleIndex CONSTANT)

public:
    using QObject::QObject;

    static QStringList roleLabels();
    static int initialRoleIndex();

    // {"email", "role"}, wrapped; undefined when the e-mail has no "@" or no role is chosen.
    Q_INVOKABLE static QVariant result(const QString &email, int roleIndex);
};

// "Сотрудник": the member's name, e-mail and phone; the role and the access switch only when the
// member's access may be changed; the current password when users change their own sign-in e-mail.
class TeamMemberDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"member", "canChangeAccess"}, wrapped; see team::memberDialogInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name NOTIFY inputsChanged)
    Q_PROPERTY(QString email READ email NOTIFY inputsChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY inputsChanged)
    Q_PROPERTY(bool canChangeAccess READ canChangeAccess NOTIFY inputsChanged)
    // The member is the signed-in user.
    Q_PROPERTY(bool self READ self NOTIFY inputsChanged)
    Q_PROPERTY(QStringList roleLabels READ roleLabels CONSTANT)
    // The entry of the member's role in the choice; -1 for a role it does not offer.
    Q_PROPERTY(int roleIndex READ roleIndex NOTIFY inputsChanged)
    // The label of the member's role, shown while no offered role is chosen.
    Q_PROPERTY(QString roleText READ roleText NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active NOTIFY inputsChanged)
    Q_PROPERTY(int nameMinimumLength READ nameMinimumLength CONSTANT)

public:
    using QObject::QObject;

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    QString name() const { return m_name; }
    QString email() const { return m_email; }
    QString phone() const { return m_phone; }
    bool canChangeAccess() const { return m_canChangeAccess; }
    bool self() const { return m_self; }
    static QStringList roleLabels();
    int roleIndex() const;
    QString roleText() const;
    bool active() const { return m_active; }
    static int nameMinimumLength() { return 2; }

    // The current password is asked for while the typed e-mail changes the user's own sign-in
    // address.
    Q_INVOKABLE bool needsCurrentPassword(const QString &email) const;
    // "Введите текущий пароль" when it is asked for and empty, else "".
    Q_INVOKABLE QString currentPasswordError(const QString &email, const QString &password) const;

    // The changes object, wrapped; "currentPassword" only while it is asked for. A role index
    // outside the choice keeps the member's role as it was. Undefined when the name, the e-mail or
    // the current password fails its rule.
    Q_INVOKABLE QVariant result(const QString &name, const QString &email, const QString &phone,
                                int roleIndex, bool active, const QString &currentPassword = {}) const;

    // "Активен" or "Отключён", the second line of the access switch.
    Q_INVOKABLE static QString accessText(bool active);

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    QString m_name;
    QString m_email;
    QString m_phone;
    QString m_role;
    bool m_canChangeAccess = false;
    bool m_self = false;
    bool m_active = false;
};

// "Новый филиал" or "Филиал": the four texts of a branch, and when editing the switch "Филиал
// активен".
class LocationDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // {"branch"} when editing, {} for a new branch, wrapped; see team::locationDialogInputs.
    Q_PROPERTY(QVariant inputs READ inputs WRITE setInputs NOTIFY inputsChanged)
    Q_PROPERTY(bool editing READ editing NOTIFY inputsChanged)
    Q_PROPERTY(QString title READ title NOTIFY inputsChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY inputsChanged)
    Q_PROPERTY(QString name READ name NOTIFY inputsChanged)
    Q_PROPERTY(QString address READ address NOTIFY inputsChanged)
    Q_PROPERTY(QString phone READ phone NOTIFY inputsChanged)
    Q_PROPERTY(QString workHours READ workHours NOTIFY inputsChanged)
    Q_PROPERTY(bool active READ active NOTIFY inputsChanged)
    Q_PROPERTY(int nameMinimumLength READ nameMinimumLength CONSTANT)

public:
    using QObject::QObject;

    QVariant inputs() const { return m_inputs; }
    void setInputs(const QVariant &inputs);
    bool editing() const { return m_editing; }
    QString title() const;
    QString confirmText() const;
    QString name() const { return m_name; }
    QString address() const { return m_address; }
    QString phone() const { return m_phone; }
    QString workHours() const { return m_workHours; }
    bool active() const { return m_active; }
    static int nameMinimumLength() { return 2; }

    // The branch record, wrapped; "active" only when editing. Undefined when the name fails its
    // rule.
    Q_INVOKABLE QVariant result(const QString &name, const QString &address, const QString &phone,
                                const QString &workHours, bool active) const;

signals:
    void inputsChanged();

private:
    QVariant m_inputs;
    bool m_editing = false;
    QString m_name;
    QString m_address;
    QString m_phone;
    QString m_workHours;
    bool m_active = true;
};
