#pragma once

#include "update_dialog_state.h"

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>

// Asks once per run, after the first frame, whether a newer release exists, and holds the offer
// when one does. Every failure of the check is swallowed: a broken or absent update server never
// disturbs the app.
class UpdateGateState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(UpdateService *service READ service WRITE setService NOTIFY serviceChanged)
    Q_PROPERTY(UpdateDialogState *offer READ offer NOTIFY offerChanged)
    Q_PROPERTY(bool checked READ checked NOTIFY checkedChanged)
    Q_PROPERTY(bool done READ done NOTIFY doneChanged)

public:
    using QObject::QObject;
    ~UpdateGateState() override;

    UpdateService *service() const { return m_service; }
    void setService(UpdateService *service);
    // The release on offer; null when there is none or it was declined.
    UpdateDialogState *offer() const { return m_offer; }
    // True once the check has been started.
    bool checked() const { return m_checked; }
    // True once the check has ended, whatever came of it.
    bool done() const { return m_done; }

    // Runs the check after the next frame of the item's window; only the first call counts.
    Q_INVOKABLE void start(QQuickItem *gate);
    // The offer was closed; it is not made again in this run. Takes effect on the next turn of
    // the event loop.
    Q_INVOKABLE void dismissOffer();

signals:
    void serviceChanged();
    void offerChanged();
    void checkedChanged();
    void doneChanged();

private:
    static QCoro::Task<> runCheck(QPointer<UpdateGateState> self, QPointer<UpdateService> service);
    void afterFrame(QQuickItem *gate);

    QPointer<UpdateService> m_service;
    QPointer<UpdateDialogState> m_offer;
    bool m_checked = false;
    bool m_checkStarted = false;
    bool m_done = false;
    QMetaObject::Connection m_windowConnection;
    QMetaObject::Connection m_frameConnection;
};
