#pragma once

#include <QHash>
#include <QString>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>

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

// Wrong attempts per key in a sliding window, where a check that is still running counts as one:
// however many attempts for one key arrive at once, at most `limit` of them are checked before
// the key is refused. Attempts beyond the free slots wait for a running check to end, so parallel
// right passwords are all let through while wrong ones are not.
class AttemptLimiter {
public:
    using Clock = std::chrono::steady_clock;

    AttemptLimiter(int limit, std::chrono::seconds window)
        : m_limit(limit)
        , m_window(window)
    {}

    // One running check. End it with succeeded() or failed(); dropped unended (an error on the
    // way) it counts as neither.
    class Attempt {
    public:
        Attempt(Attempt &&other) noexcept;
        Attempt(const Attempt &) = delete;
        Attempt &operator=(const Attempt &) = delete;
        ~Attempt();
        // Clears the key's wrong attempts.
        void succeeded();
        void failed();

    private:
        friend class AttemptLimiter;
        Attempt(AttemptLimiter *owner, QString key)
            : m_owner(owner)
            , m_key(std::move(key))
        {}
        AttemptLimiter *m_owner;
        QString m_key;
    };

    // A slot to check one attempt, or nothing when the key has used up its attempts (also when
    // no slot came free within `patience`).
    std::optional<Attempt> begin(const QString &key,
                                 std::chrono::seconds patience = std::chrono::seconds(30));

private:
    struct Entry {
        std::deque<Clock::time_point> failures;
        int running = 0;
    };
    enum class Outcome { None, Success, Failure };
    void end(const QString &key, Outcome outcome);
    void prune(Entry &entry, Clock::time_point now) const;
    void forgetIdleKeys(Clock::time_point now);

    const int m_limit;
    const std::chrono::seconds m_window;
    std::mutex m_mutex;
    std::condition_variable m_freed;
    QHash<QString, Entry> m_entries;
};

} // namespace crmserver
