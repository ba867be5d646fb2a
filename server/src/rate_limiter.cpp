#include "rate_limiter.h"

#include <algorithm>

namespace crmserver {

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
    if (int(events.size()) >= m_limit)
        return false;
    events.push_back(now);
    return true;
}

bool RateLimiter::exhausted(const QString &key)
{
    std::lock_guard lock(m_mutex);
    auto it = m_events.find(key);
    if (it == m_events.end())
        return false;
    prune(it.value(), Clock::now());
    return int(it.value().size()) >= m_limit;
}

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
    return std::max(1, int(std::chrono::ceil<std::chrono::seconds>(left).count()));
}

} // namespace crmserver
