#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

// Finds, downloads and verifies releases of the app.
class UpdateService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created once by the app's entry")

public:
    // One trailing "/" of the base URL is removed.
    explicit UpdateService(const QString &baseUrl, QObject *parent = nullptr);

    QString baseUrl() const { return m_baseUrl; }

private:
    QString m_baseUrl;
};
