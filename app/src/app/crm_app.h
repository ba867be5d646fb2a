#pragma once

#include "core/api/crm_api.h"
#include "core/updates/update_service.h"

#include <QObject>
#include <QQmlEngine>

// The root of the app: owns the two long-lived services and the light/dark choice. The app's own
// screens never follow the system's preference; every start is light.
class CrmApp : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created once by the app's entry")
    Q_PROPERTY(CrmApi *api READ api CONSTANT)
    Q_PROPERTY(UpdateService *updateService READ updateService CONSTANT)
    Q_PROPERTY(bool isDark READ isDark NOTIFY isDarkChanged)
    Q_PROPERTY(QString title READ title CONSTANT)

public:
    // Takes ownership of both services.
    CrmApp(CrmApi *api, UpdateService *updateService, QObject *parent = nullptr);

    CrmApi *api() const { return m_api; }
    UpdateService *updateService() const { return m_updateService; }
    bool isDark() const { return m_isDark; }
    QString title() const { return QStringLiteral("CRM Velmora"); }

    Q_INVOKABLE void onToggleTheme();

signals:
    void isDarkChanged();

private:
    CrmApi *m_api;
    UpdateService *m_updateService;
    bool m_isDark = false;
};
