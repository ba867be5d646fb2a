/*
 * Makes the root the parent of both services, so they die with it, and flips the in-memory theme
 * flag.
 */
#include "crm_app.h"

#include "core/api/crm_api.h"
#include "core/updates/update_service.h"

CrmApp::CrmApp(CrmApi *api, UpdateService *updateService, QObject *parent)
    : QObject(parent)
    , m_api(api)
    , m_updateService(updateService)
{
    m_api->setParent(this);
    m_updateService->setParent(this);
}

void CrmApp::onToggleTheme()
{
    m_isDark = !m_isDark;
    emit isDarkChanged();
}
