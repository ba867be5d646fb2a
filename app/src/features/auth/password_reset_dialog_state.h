#pragma once

#include "core/api/crm_api.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The working state of the password reset dialog: the e-mail text, busy, whether the server
// took the request, and the error of the last attempt. Once the dialog is dismissed, a reply
// that arrives later changes nothing.
class PasswordResetDialogState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(CrmApi *api READ api WRITE setApi NOTIFY apiChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool sent READ sent NOTIFY sentChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(QString emailError READ emailError NOTIFY emailErrorChanged)

public:
    using QObject::QObject;

    CrmApi *api() const { return m_api; }
    void setApi(CrmApi *api);
    QString email() const { return m_email; }
    void setEmail(const QString &email);
    bool busy() const { return m_busy; }
    bool sent() const { return m_sent; }
    QString error() const { return m_error; }
    QString emailError() const { return m_emailError; }

    // Validates and asks the server to mail a password-change link. Does nothing while busy.
    Q_INVOKABLE void submit();
    // The dialog is going away: ignore whatever the request still brings.
    Q_INVOKABLE void dismiss();
    bool validate();

signals:
    void apiChanged();
    void emailChanged();
    void busyChanged();
    void sentChanged();
    void errorChanged();
    void emailErrorChanged();

private:
    QCoro::Task<> send();
    void setBusy(bool busy);
    void setError(const QString &error);

    QPointer<CrmApi> m_api;
    QString m_email;
    bool m_busy = false;
    bool m_sent = false;
    bool m_dismissed = false;
    QString m_error;
    QString m_emailError;
};
