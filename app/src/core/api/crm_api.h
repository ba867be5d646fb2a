#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

class QNetworkAccessManager;

// The app's only client of the workspace server.
class CrmApi : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created once by the app's entry")

public:
    // One trailing "/" of the base URL is removed; nothing is sent.
    explicit CrmApi(const QString &baseUrl, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }

private:
    QString m_baseUrl;
    QNetworkAccessManager *m_http;
};
