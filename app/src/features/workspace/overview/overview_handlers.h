#pragma once

#include "features/workspace/orders_page_state.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QString>

// The handler of the section "Настройки": editing the organization profile. It reaches the
// screen only through its public seam: the workspace, the saving flag, the dialog host,
// saveSnapshot and showActionMessage.
class OverviewHandlers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(OrdersPageState *page READ page WRITE setPage NOTIFY pageChanged)

public:
    using QObject::QObject;

    static inline const QString profileSavedNotice = QStringLiteral("Настройки организации сохранены");

    OrdersPageState *page() const { return m_page; }
    void setPage(OrdersPageState *page);

    // Opens the profile dialog on the current profile and saves what it returns as the
    // snapshot's "organizationProfile", every other key as it was. Completes when the dialog is
    // closed and, if confirmed, the save has finished.
    QCoro::Task<> editOrganizationProfile();

    // From the views: "Изменить реквизиты".
    Q_INVOKABLE void startEditOrganizationProfile();

signals:
    void pageChanged();

private:
    QPointer<OrdersPageState> m_page;
};
