/*
 * Records sign-ins and sign-outs, storing the user's details before announcing the switch of page.
 */
#include "session_flow_state.h"

void SessionFlowState::onSignedIn(const QString &email, const QString &name)
{
    m_userEmail = email;
    m_userName = name;
    m_signOutNotice.clear();
    emit userChanged();
    if (!m_signedIn) {
        m_signedIn = true;
        emit signedInChanged();
    }
}

void SessionFlowState::onSignedOut(const QString &notice)
{
    // A repeated sign-out changes nothing, so the first notice stays.
    if (m_signedIn) {
        m_signOutNotice = notice;
        m_signedIn = false;
        emit signedInChanged();
    }
}
