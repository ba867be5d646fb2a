#pragma once

#include "features/workspace/page_handlers.h"
#include "organization_profile.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handler of the section "Настройки": editing the organization profile. The dialog stays open
// while the profile is saved, so a failed save or a colleague's change to the profile leaves what
// the user typed in place. It reaches the screen only through its public seam.
class OverviewHandlers : public PageHandlers {
    Q_OBJECT
    QML_ELEMENT

public:
    using PageHandlers::PageHandlers;

    static inline const QString profileSavedNotice = QStringLiteral("Настройки организации сохранены");

    // Opens the profile dialog on the current profile and saves the profile whole as the
    // snapshot's "organizationProfile": the texts the user changed, the others as they are when
    // the save goes out; every other key of the snapshot as it is then. Completes when the dialog
    // is closed.
    QCoro::Task<> editOrganizationProfile();

    // From the views: "Изменить реквизиты".
    Q_INVOKABLE void startEditOrganizationProfile();

private:
    // Each answer of the profile dialog as the profile written onto the workspace as it is then;
    // `seen` is the profile object the dialog opened on, `shown` the texts it showed.
    static ChangeOf profileChange(const json::Value &seen, const overview::OrganizationProfileTexts &shown);
};
