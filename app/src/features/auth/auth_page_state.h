#pragma once

#include "core/api/crm_api.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The working state of the sign-in page: the four texts (kept across mode switches), the mode,
// the busy and hidden-password flags, the error of the last attempt and the messages of the last
// validation. Fields are checked only when the form is submitted.
class AuthPageState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CrmApi *api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(AuthMode mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString password READ password WRITE setPassword NOTIFY passwordChanged)
    Q_PROPERTY(QString confirmation READ confirmation WRITE setConfirmation NOTIFY confirmationChanged)
    Q_PROPERTY(QString trimmedEmail READ trimmedEmail NOTIFY emailChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool hidden READ hidden NOTIFY hiddenChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    // What the user should know about how the last session ended; cleared by the next attempt.
    Q_PROPERTY(QString notice READ notice WRITE setNotice NOTIFY noticeChanged)
    Q_PROPERTY(QString nameError READ nameError NOTIFY validationChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY validationChanged)
    Q_PROPERTY(QString passwordError READ passwordError NOTIFY validationChanged)
    Q_PROPERTY(QString confirmationError READ confirmationError NOTIFY validationChanged)

public:
    enum AuthMode { Login, Registration };
    Q_ENUM(AuthMode)

    using QObject::QObject;

    CrmApi *api() const { return m_api; }
    void setApi(CrmApi *api);
    AuthMode mode() const { return m_mode; }
    QString name() const { return m_name; }
    void setName(const QString &name);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    QString password() const { return m_password; }
    void setPassword(const QString &password);
    QString confirmation() const { return m_confirmation; }
    void setConfirmation(const QString &confirmation);
    QString trimmedEmail() const { return m_email.trimmed(); }
    bool busy() const { return m_busy; }
    bool hidden() const { return m_hidden; }
    // Empty while there is no error.
    QString error() const { return m_error; }
    QString notice() const { return m_notice; }
    void setNotice(const QString &notice);
    QString nameError() const { return m_nameError; }
    QString emailError() const { return m_emailError; }
    QString passwordError() const { return m_passwordError; }
    QString confirmationError() const { return m_confirmationError; }

    // Also when the mode is already selected, which then only clears the error. The texts stay;
    // the previous validation's messages go, as the other mode has other rules.
    Q_INVOKABLE void setMode(AuthMode mode);
    Q_INVOKABLE void toggleHidden();
    // Validates and, when every field passes, signs in or up. Does nothing while busy.
    Q_INVOKABLE void submit();
    // Checks the fields of the current mode and shows their messages; true when all pass.
    bool validate();

    // The display name after a sign-in: the part before the first "@", trimmed, its first
    // character in upper case; "Пользователь" when that part is blank.
    static QString nameFromEmail(const QString &email);

signals:
    void apiChanged();
    void modeChanged();
    void nameChanged();
    void emailChanged();
    void passwordChanged();
    void confirmationChanged();
    void busyChanged();
    void hiddenChanged();
    void errorChanged();
    void noticeChanged();
    void validationChanged();
    // The sign-in or sign-up succeeded: the trimmed e-mail and the display name.
    void signedIn(const QString &email, const QString &name);

private:
    QCoro::Task<> send();
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<CrmApi> m_api;
    AuthMode m_mode = Login;
    QString m_name;
    QString m_email;
    QString m_password;
    QString m_confirmation;
    bool m_busy = false;
    bool m_hidden = true;
    QString m_error;
    QString m_notice;
    QString m_nameError;
    QString m_emailError;
    QString m_passwordError;
    QString m_confirmationError;
};
