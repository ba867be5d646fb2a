#pragma once

#include "features/workspace/page_handlers.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handler of the section "Настройки": editing the organization profile. It reaches the
// screen only through its public seam: the workspace, the saving flag, the dialog host,
// saveSnapshot and showActionMessage.
class OverviewHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString profileSavedNotice = QStringLiteral("Настройки организации сохранены");

    // Opens the profile dialog on the current profile and saves what it returns as the
    // snapshot's "organizationProfile", every other key as it was. Completes when the dialog is
    // closed and, if confirmed, the save has finished.
    QCoro::Task<> editOrganizationProfile();

    // From the views: "Изменить реквизиты".
    Q_INVOKABLE void startEditOrganizationProfile();
};
