#include "update_gate_state.h"

#include "core/tasks/detached.h"

#include <QQuickItem>
#include <QQuickWindow>

UpdateGateState::~UpdateGateState()
{
    if (m_offer)
        m_offer->deleteLater();
}

void UpdateGateState::setService(UpdateService *service)
{
    if (m_service == service)
        return;
    m_service = service;
    emit serviceChanged();
}

void UpdateGateState::start(QQuickItem *gate)
{
    if (m_checked || !gate)
        return;
    m_checked = true;
    emit checkedChanged();
    if (gate->window()) {
        afterFrame(gate);
        return;
    }
    connect(
        gate, &QQuickItem::windowChanged, this,
        [this, gate](QQuickWindow *window) {
            if (window)
                afterFrame(gate);
        },
        Qt::SingleShotConnection);
}

void UpdateGateState::afterFrame(QQuickItem *gate)
{
    // frameSwapped may come from the render thread, several times before the first call lands
    // here: a queued connection, dropped on its first call, and a flag for the calls in flight.
    m_frameConnection = connect(
        gate->window(), &QQuickWindow::frameSwapped, this,
        [this] {
            disconnect(m_frameConnection);
            if (m_checkStarted)
                return;
            m_checkStarted = true;
            runDetached(runCheck(this, m_service), "runCheck");
        },
        Qt::QueuedConnection);
}

void UpdateGateState::dismissOffer()
{
    // Later: this runs from the closing dialog's own signal, and the dialog goes with the offer.
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (!m_offer)
                return;
            UpdateDialogState *closed = m_offer;
            m_offer = nullptr;
            emit offerChanged();
            // After the dialog, whose removal the signal has just queued.
            closed->deleteLater();
        },
        Qt::QueuedConnection);
}

QCoro::Task<> UpdateGateState::runCheck(QPointer<UpdateGateState> self, QPointer<UpdateService> service)
{
    std::optional<AppRelease> release;
    try {
        if (service)
            release = co_await service->check();
    } catch (...) {
        // A failed check is as good as no update: nothing is shown and nothing retried.
        release.reset();
    }
    if (!self)
        co_return;
    if (release && service) {
        // No parent: the gate is the script engine's, which may sweep it and its children in an
        // order of its own when it shuts down.
        self->m_offer = new UpdateDialogState(service, *release);
        // The gate decides when the offer goes, never the script engine's collector.
        QQmlEngine::setObjectOwnership(self->m_offer, QQmlEngine::CppOwnership);
        emit self->offerChanged();
    }
    self->m_done = true;
    emit self->doneChanged();
}
