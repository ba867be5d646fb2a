#include "session_flow_state.h"

void SessionFlowState::onSignedIn(const QString &email, const QString &name)
{
    m_userEmail = email;
    m_userName = name;
    emit userChanged();
    if (!m_signedIn) {
        m_signedIn = true;
        emit signedInChanged();
    }
}

void SessionFlowState::onSignedOut()
{
    if (m_signedIn) {
        m_signedIn = false;
        emit signedInChanged();
    }
}
