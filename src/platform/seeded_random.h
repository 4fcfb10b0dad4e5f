#pragma once

#include <cstdint>

namespace quillon::platform {

// A small generator with its own state, restarted by each seed; values in [0, 1).
// Used where a stored value must be reproducible from a seed (the scramble of the lock).
class SeededRandom
{
public:
    explicit SeededRandom(std::int64_t seed);
    double next();

private:
    std::uint32_t m_state;
};

} // namespace quillon::platform
