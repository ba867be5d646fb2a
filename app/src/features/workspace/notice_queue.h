#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QStringList>
#include <QTimer>

// Transient notices at the bottom of the window, one at a time: a notice shown while another is
// visible waits until that one has gone.
class NoticeQueue : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the workspace screen")
    Q_PROPERTY(QString current READ current NOTIFY currentChanged)
    Q_PROPERTY(bool showing READ showing NOTIFY currentChanged)

public:
    static constexpr int displayMilliseconds = 4000;

    explicit NoticeQueue(QObject *parent = nullptr);

    QString current() const { return m_current; }
    bool showing() const { return m_showing; }
    // Every notice shown so far, in order; for tests and diagnostics.
    const QStringList &history() const { return m_history; }

    void show(const QString &text);
    // The user closed the visible notice early.
    Q_INVOKABLE void dismissCurrent();

signals:
    void currentChanged();

private:
    void showNext();

    QStringList m_waiting;
    QStringList m_history;
    QString m_current;
    bool m_showing = false;
    QTimer m_timer;
};
