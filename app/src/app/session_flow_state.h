#pragma once

#include <QObject>
#include <QQmlEngine>

// Which of the two pages the session flow shows. The user's e-mail and name outlive a sign-out
// until the next sign-in overwrites them; nothing reads them meanwhile.
class SessionFlowState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY signedInChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY userChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY userChanged)
    // What the sign-in page should say about how the last session ended; empty after a sign-in.
    Q_PROPERTY(QString signOutNotice READ signOutNotice NOTIFY signedInChanged)

public:
    using QObject::QObject;

    bool signedIn() const { return m_signedIn; }
    QString userEmail() const { return m_userEmail; }
    QString userName() const { return m_userName; }
    QString signOutNotice() const { return m_signOutNotice; }

    Q_INVOKABLE void onSignedIn(const QString &email, const QString &name);
    Q_INVOKABLE void onSignedOut(const QString &notice = QString());

signals:
    void signedInChanged();
    void userChanged();

private:
    bool m_signedIn = false;
    QString m_userEmail;
    QString m_userName;
    QString m_signOutNotice;
};
