/*
 * Drives sign-in and registration for a QML page. Setters store what is typed and signal only real
 * changes; submit() validates the current mode's fields and then starts the send() coroutine. That
 * coroutine awaits the API call and ends in either signedIn or an error text. The busy flag spans
 * the request and blocks a second submit, and the page may be destroyed while the request is
 * pending.
 */
#include "auth_page_state.h"

#include "core/api/crm_api.h"
#include "core/api/user_message.h"
#include "core/tasks/detached.h"
#include "email_rule.h"
#include "ui/text_case.h"

#include <exception>

void AuthPageState::setApi(CrmApi *api)
{
    if (api == m_api)
        return;
    m_api = api;
    emit apiChanged();
}

void AuthPageState::setName(const QString &name)
{
    // An equal value emits nothing, so a text field that writes its own value back starts no
    // signal loop.
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
}

void AuthPageState::setEmail(const QString &email)
{
    if (email == m_email)
        return;
    m_email = email;
    emit emailChanged();
}

void AuthPageState::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
}

void AuthPageState::setConfirmation(const QString &confirmation)
{
    if (confirmation == m_confirmation)
        return;
    m_confirmation = confirmation;
    emit confirmationChanged();
}

void AuthPageState::setMode(AuthMode mode)
{
    setError({});
    if (mode == m_mode)
        return;
    m_mode = mode;
    emit modeChanged();
    m_nameError.clear();
    m_emailError.clear();
    m_passwordError.clear();
    m_confirmationError.clear();
    // One signal covers all four messages, so it is sent after the last of them is cleared.
    emit validationChanged();
}

void AuthPageState::toggleHidden()
{
    m_hidden = !m_hidden;
    emit hiddenChanged();
}

bool AuthPageState::validate()
{
    const bool registration = m_mode == Registration;
    // The name is measured after trimming: " A " counts as 1 character and fails. In login mode
    // the message is always emptied.
    m_nameError =
        registration && m_name.trimmed().size() < 2 ? QStringLiteral("Укажите ваше имя") : QString();
    m_emailError = emailFieldMessage(m_email);
    if (registration) {
        // Counted as typed: spaces are characters of a password.
        m_passwordError =
            m_password.size() < 8 ? QStringLiteral("Пароль должен содержать минимум 8 символов") : QString();
        m_confirmationError =
            m_confirmation != m_password ? QStringLiteral("Пароли не совпадают") : QString();
    } else {
        m_passwordError = m_password.isEmpty() ? QStringLiteral("Введите пароль") : QString();
        m_confirmationError.clear();
    }
    emit validationChanged();
    return m_nameError.isEmpty() && m_emailError.isEmpty() && m_passwordError.isEmpty() &&
           m_confirmationError.isEmpty();
}

void AuthPageState::setNotice(const QString &notice)
{
    if (m_notice == notice)
        return;
    m_notice = notice;
    emit noticeChanged();
}

void AuthPageState::submit()
{
    // Busy is tested first, so a press during a request leaves the shown messages untouched.
    if (m_busy || !validate())
        return;
    // Reached only after validation passes; a rejected form keeps its notice.
    setNotice(QString());
    // The task runs at once up to its first suspension, so busy is already set when submit()
    // returns.
    runDetached(send(), "send");
}

QCoro::Task<> AuthPageState::send()
{
    // Turns null when the page is destroyed, which the coroutine cannot learn from `this`.
    QPointer<AuthPageState> self(this);
    QPointer<CrmApi> api = m_api;
    // Leaves before busy is set, so the page is not stuck waiting.
    if (!api)
        co_return;
    setBusy(true);
    setError({});
    // A local copy, so the address sent is also the one reported, even if the field is edited
    // meanwhile.
    const QString email = m_email.trimmed();
    // Decided before the request: nothing of this object is read after it until the owner check.
    const QString fallback = m_mode == Registration ? QStringLiteral("Не удалось создать аккаунт")
                                                    : QStringLiteral("Не удалось войти");
    QString failure;
    bool succeeded = false;
    try {
        // The password goes exactly as typed.
        if (m_mode == Registration)
            co_await api->signUp(email, m_name, m_password);
        else
            co_await api->signIn(email, m_password);
        succeeded = true;
    } catch (const ApiException &refusal) {
        failure = refusal.message();
    } catch (const std::exception &other) {
        failure = userMessage(other);
    } catch (...) {
        failure = fallback;
    }
    // The outcome sits in locals until here; a destroyed page must not be touched.
    if (!self)
        co_return;
    if (succeeded) {
        // The mode of this moment decides: the mode buttons stay usable while the request runs.
        const QString displayName = m_mode == Registration ? m_name.trimmed() : nameFromEmail(email);
        emit signedIn(email, displayName);
        // A receiver of signedIn may destroy the page, so the pointer is checked again before busy
        // is cleared.
        if (!self)
            co_return;
    } else {
        setError(failure);
    }
    setBusy(false);
}

QString AuthPageState::nameFromEmail(const QString &email)
{
    // For "ivan@work" the index is 4 and the name part "ivan"; for "@work" it is 0, the part is
    // empty and the fallback name is used.
    const qsizetype at = email.indexOf(u'@');
    const QString local = (at < 0 ? email : email.left(at)).trimmed();
    if (local.isEmpty())
        return QStringLiteral("Пользователь");
    return withFirstCharacterUpper(local);
}

void AuthPageState::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void AuthPageState::setError(const QString &error)
{
    if (error == m_error)
        return;
    m_error = error;
    emit errorChanged();
}
