/*
 * Limits events per key with queues of steady-clock times, oldest first, so expiry only pops from
 * the front. RateLimiter counts recorded events. AttemptLimiter also counts running checks:
 * begin() reserves a slot, the Attempt hands it back through end() with its outcome, and end()
 * wakes callers waiting in begin(). One mutex per limiter guards its table; prune() and
 * forgetIdleKeys() expect it to be held.
 */
#include "rate_limiter.h"

#include <algorithm>
#include <utility>

namespace crmserver {

// An event exactly one window old is gone: with a 60 s window, one from second 0 counts at 59 but
// not at 60.
void RateLimiter::prune(std::deque<Clock::time_point> &events, Clock::time_point now) const
{
    while (!events.empty() && now - events.front() >= m_window)
        events.pop_front();
}

void RateLimiter::forgetIdleKeys(Clock::time_point now)
{
    // Bounded memory against a flood of distinct keys: sweep once the table grows.
    if (m_events.size() < 4096)
        return;
    for (auto it = m_events.begin(); it != m_events.end();) {
        prune(it.value(), now);
        it = it.value().empty() ? m_events.erase(it) : std::next(it);
    }
}

bool RateLimiter::tryAcquire(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    forgetIdleKeys(now);
    auto &events = m_events[key];
    prune(events, now);
    // A refused try is not recorded, so repeated tries do not prolong the refusal.
    if (int(events.size()) >= m_limit)
        return false;
    events.push_back(now);
    return true;
}

bool RateLimiter::exhausted(const QString &key)
{
    std::lock_guard lock(m_mutex);
    // find() instead of [] keeps a mere question from adding a key.
    auto it = m_events.find(key);
    if (it == m_events.end())
        return false;
    prune(it.value(), Clock::now());
    return int(it.value().size()) >= m_limit;
}

// Records even past the limit.
void RateLimiter::record(const QString &key)
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    forgetIdleKeys(now);
    auto &events = m_events[key];
    prune(events, now);
    events.push_back(now);
}

void RateLimiter::clear(const QString &key)
{
    std::lock_guard lock(m_mutex);
    m_events.remove(key);
}

int RateLimiter::retryAfterSeconds(const QString &key)
{
    std::lock_guard lock(m_mutex);
    auto it = m_events.find(key);
    if (it == m_events.end() || it.value().empty())
        return 1;
    const auto left = m_window - (Clock::now() - it.value().front());
    // Rounds up, so 10.2 s left gives 11. The queue is not pruned here, so the time left can be
    // negative; max() turns that into 1.
    return std::max(1, int(std::chrono::ceil<std::chrono::seconds>(left).count()));
}

// ---- AttemptLimiter ----

AttemptLimiter::Attempt::Attempt(Attempt &&other) noexcept
    : m_owner(std::exchange(other.m_owner, nullptr))
    , m_key(std::move(other.m_key))
{}

AttemptLimiter::Attempt::~Attempt()
{
    if (m_owner)
        m_owner->end(m_key, Outcome::None);
}

void AttemptLimiter::Attempt::succeeded()
{
    // Clearing the owner first keeps the destructor from returning the slot twice.
    if (auto *owner = std::exchange(m_owner, nullptr))
        owner->end(m_key, Outcome::Success);
}

void AttemptLimiter::Attempt::failed()
{
    if (auto *owner = std::exchange(m_owner, nullptr))
        owner->end(m_key, Outcome::Failure);
}

void AttemptLimiter::prune(Entry &entry, Clock::time_point now) const
{
    while (!entry.failures.empty() && now - entry.failures.front() >= m_window)
        entry.failures.pop_front();
}

void AttemptLimiter::forgetIdleKeys(Clock::time_point now)
{
    if (m_entries.size() < 4096)
        return;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        prune(it.value(), now);
        // A key with a running check stays, because end() needs its count.
        it = it.value().failures.empty() && it.value().running == 0 ? m_entries.erase(it) : std::next(it);
    }
}

std::optional<AttemptLimiter::Attempt> AttemptLimiter::begin(const QString &key,
                                                             std::chrono::seconds patience)
{
    std::unique_lock lock(m_mutex);
    forgetIdleKeys(Clock::now());
    // One deadline covers all waits, so wake-ups caused by other keys do not extend the patience.
    const auto deadline = Clock::now() + patience;
    for (;;) {
        // Looked up anew each round: the wait releases the lock, and the entry may be erased or
        // moved meanwhile.
        Entry &entry = m_entries[key];
        prune(entry, Clock::now());
        if (int(entry.failures.size()) >= m_limit)
            return std::nullopt;
        // With limit 5, 3 failures and 2 running checks, a caller waits. A success clears the
        // failures and lets it in (0 + 1); a failure keeps it waiting (4 + 1).
        if (int(entry.failures.size()) + entry.running < m_limit) {
            ++entry.running;
            return Attempt(this, key);
        }
        // Every free slot is taken by a running check: its result decides whether this one runs.
        if (m_freed.wait_until(lock, deadline) == std::cv_status::timeout)
            return std::nullopt;
    }
}

void AttemptLimiter::end(const QString &key, Outcome outcome)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end())
            return;
        Entry &entry = it.value();
        entry.running = std::max(0, entry.running - 1);
        if (outcome == Outcome::Success)
            entry.failures.clear();
        else if (outcome == Outcome::Failure)
            entry.failures.push_back(Clock::now());
        if (entry.failures.empty() && entry.running == 0)
            m_entries.erase(it);
    }
    // Waiters for all keys share this condition, so waking just one could pick a key that gained
    // nothing.
    m_freed.notify_all();
}

} // namespace crmserver
