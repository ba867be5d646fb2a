#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <deque>
#include <mutex>

namespace crmserver {

// Counts events per key in a sliding window. Keys are e-mail addresses or client addresses;
// the table forgets keys whose events have all left the window.
class RateLimiter {
public:
    using Clock = std::chrono::steady_clock;

    RateLimiter(int limit, std::chrono::seconds window)
        : m_limit(limit)
        , m_window(window)
    {}

    // Records one event unless the key already had `limit` events in the window; false then.
    bool tryAcquire(const QString &key);
    // Whether the key has used up its events, without recording one.
    bool exhausted(const QString &key);
    void record(const QString &key);
    void clear(const QString &key);
    // Seconds until the oldest event of the key leaves the window (at least 1).
    int retryAfterSeconds(const QString &key);

private:
    void prune(std::deque<Clock::time_point> &events, Clock::time_point now) const;
    void forgetIdleKeys(Clock::time_point now);

    const int m_limit;
    const std::chrono::seconds m_window;
    std::mutex m_mutex;
    QHash<QString, std::deque<Clock::time_point>> m_events;
};

} // namespace crmserver
