/*
 * Requests a password reset e-mail for a dialog. submit() checks the address and starts send(),
 * which awaits the API and then records either the sent state or an error. Busy, sent and
 * dismissed each block a further submit.
 */
#include "password_reset_dialog_state.h"

#include "core/api/crm_api.h"
#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "email_rule.h"

#include <exception>

void PasswordResetDialogState::setApi(CrmApi *api)
{
    if (api == m_api)
        return;
    m_api = api;
    emit apiChanged();
}

void PasswordResetDialogState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

bool PasswordResetDialogState::validate()
{
    const QString message = emailFieldMessage(m_email);
    if (message != m_emailError) {
        m_emailError = message;
        emit emailErrorChanged();
    }
    return message.isEmpty();
}

void PasswordResetDialogState::submit()
{
    // The flags come before validate(), so a blocked submit does not change the field's message.
    if (m_busy || m_sent || m_dismissed || !validate())
        return;
    runDetached(send(), "send");
}

void PasswordResetDialogState::dismiss()
{
    // The running request is not cancelled; send() sees this flag after its await and drops the
    // result.
    m_dismissed = true;
}

QCoro::Task<> PasswordResetDialogState::send()
{
    QPointer<PasswordResetDialogState> self(this);
    QPointer<CrmApi> api = m_api;
    // Returns before busy is set, leaving the dialog usable.
    if (!api)
        co_return;
    setBusy(true);
    setError({});
    QString failure;
    bool succeeded = false;
    try {
        // The client trims the address and adds the page the link leads to.
        co_await api->requestPasswordReset(m_email);
        succeeded = true;
    } catch (const ApiException &refusal) {
        failure = refusal.message();
    } catch (const std::exception &other) {
        failure = userMessage(other);
    } catch (...) {
        failure = QStringLiteral("Не удалось отправить письмо для восстановления");
    }
    // The pointer is tested first, since m_dismissed can be read only while the dialog exists.
    if (!self || m_dismissed)
        co_return;
    if (succeeded) {
        // Set before busy is cleared, so no second submit slips in between.
        m_sent = true;
        emit sentChanged();
    } else {
        setError(failure);
    }
    setBusy(false);
}

void PasswordResetDialogState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void PasswordResetDialogState::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}
