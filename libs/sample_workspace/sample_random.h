#pragma once

#include <QtGlobal>

#include <iterator>

namespace sample {

// SplitMix64: small, fast, and the same on every platform and standard library, so a seed gives
// the same workspace everywhere.
class Random {
public:
    explicit Random(quint64 seed)
        : m_state(seed)
    {}

    quint64 next()
    {
        quint64 z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // low <= result <= high
    qint64 between(qint64 low, qint64 high) { return low + qint64(next() % quint64(high - low + 1)); }
    double unit() { return double(next() >> 11) * 0x1.0p-53; }
    bool chance(double probability) { return unit() < probability; }
    template<typename List>
    const auto &pick(const List &list)
    {
        return list[between(0, qint64(std::size(list)) - 1)];
    }

private:
    quint64 m_state;
};

} // namespace sample
