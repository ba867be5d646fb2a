/*
 * Shows texts one after another: show() queues a text, showNext() displays it and starts the
 * timer, and the timeout or the user ends it through dismissCurrent().
 */
#include "notice_queue.h"

NoticeQueue::NoticeQueue(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(displayMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &NoticeQueue::dismissCurrent);
}

void NoticeQueue::show(const QString &text)
{
    m_history.append(text);
    m_waiting.append(text);
    if (!m_showing)
        showNext();
}

void NoticeQueue::dismissCurrent()
{
    m_timer.stop();
    // m_current keeps the old text; only this flag says it has gone.
    m_showing = false;
    emit currentChanged();
    if (!m_waiting.isEmpty())
        showNext();
}

void NoticeQueue::showNext()
{
    m_current = m_waiting.takeFirst();
    m_showing = true;
    emit currentChanged();
    m_timer.start();
}
