/*
 * Runs one install attempt at a time and turns its course into properties for the dialog.
 * install() resets the state and starts a detached coroutine, which reports received bytes through
 * setProgress() and ends in finish(). The coroutine holds guarded pointers and its own copy of the
 * release, so this object may be destroyed in the middle of a download.
 */
#include "update_dialog_state.h"

#include "core/api/user_message.h"
#include "core/tasks/detached.h"

#include <QLocale>

#include <exception>
#include <functional>

UpdateDialogState::UpdateDialogState(UpdateService *service, AppRelease release, QObject *parent)
    : QObject(parent)
    , m_service(service)
    , m_release(std::move(release))
{}

QString UpdateDialogState::title() const
{
    return QStringLiteral("Доступна версия ") + m_release.version;
}

QString UpdateDialogState::message() const
{
    return m_release.mandatory ? QStringLiteral("Это обязательное обновление.")
                               : QStringLiteral("Можно установить обновление сейчас.");
}

qreal UpdateDialogState::progress() const
{
    // A size of zero or less reads as no progress, which also avoids dividing by zero.
    return m_release.sizeBytes > 0 ? qreal(m_received) / qreal(m_release.sizeBytes) : 0;
}

QString UpdateDialogState::progressText() const
{
    const QLocale russian(QLocale::Russian, QLocale::Russia);
    const auto megabytes = [&](qint64 bytes) {
        return russian.toString(double(bytes) / (1024.0 * 1024.0), 'f', 1);
    };
    return megabytes(m_received) + QStringLiteral(" из ") + megabytes(m_release.sizeBytes) +
           QStringLiteral(" МБ");
}

void UpdateDialogState::install()
{
    if (m_installing)
        return;
    // Set before the coroutine starts: when the service is gone, it can reach finish() without
    // ever suspending.
    m_installing = true;
    m_received = 0;
    emit installingChanged();
    emit progressChanged();
    if (!m_errorText.isEmpty()) {
        m_errorText.clear();
        emit errorTextChanged();
    }
    runDetached(runInstall(this, m_service, m_release), "runInstall");
}

void UpdateDialogState::setProgress(qint64 received)
{
    // One notice per thousandth: a large download arrives in thousands of chunks.
    const qint64 size = qMax<qint64>(1, m_release.sizeBytes);
    // With a size of 200000 bytes, going from 1000 to 1100 stays on step 5 and is silent; 1200
    // reaches step 6 and is announced.
    const bool visible = received * 1000 / size != m_received * 1000 / size;
    m_received = received;
    if (visible)
        emit progressChanged();
}

void UpdateDialogState::finish(const QString &errorText)
{
    if (m_errorText != errorText) {
        m_errorText = errorText;
        emit errorTextChanged();
    }
    m_installing = false;
    emit installingChanged();
}

QCoro::Task<> UpdateDialogState::runInstall(QPointer<UpdateDialogState> self, QPointer<UpdateService> service,
                                            AppRelease release)
{
    QString failure;
    try {
        if (!service)
            throw std::runtime_error("The update service is gone");
        // Named, not a temporary: GCC 12 frees a temporary std::function argument of a co_awaited
        // call too early and corrupts the heap.
        const std::function<void(qint64)> onProgress = [self](qint64 received) {
            if (self)
                self->setProgress(received);
        };
        co_await service->downloadAndOpen(release, onProgress);
    } catch (const UpdateException &error) {
        failure = error.message();
    } catch (const std::exception &error) {
        failure = userMessage(error);
    }
    // The object may have been destroyed during the await, and then there is nothing left to
    // update.
    if (!self)
        co_return;
    if (failure.isEmpty() && !release.mandatory) {
        self->finish({});
        emit self->closeRequested();
        co_return;
    }
    // Reached after a failure, or once a mandatory release was handed over: no close is requested,
    // and install() can be called again.
    self->finish(failure);
}
