#pragma once

#include <cstdint>

namespace velmaro::test {

/// A small random sequence, the same on every run and every machine, so that
/// a randomised test that fails fails again: next(bound) is below bound.
class RepeatableRandom {
public:
    explicit RepeatableRandom(std::uint32_t seed)
        : m_state(seed)
    {
    }
    std::uint32_t operator()(std::uint32_t bound)
    {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) % bound;
    }

private:
    std::uint32_t m_state;
};

} // namespace velmaro::test
