/*
 * Folds the seed into 24 bits of state; equal seeds replay equal sequences.
 */
#include "platform/seeded_random.h"

namespace quillon::platform {

namespace {
constexpr std::uint32_t kModulus = 1u << 24;
}

SeededRandom::SeededRandom(std::int64_t seed)
    : m_state(
          static_cast<std::uint32_t>((static_cast<std::uint64_t>(seed) * 2654435761u) ^ 0x50000u) %
          kModulus)
{
}

// Unsigned wraparound keeps the low 24 bits exact, since 2^24 divides 2^32.
double SeededRandom::next()
{
    // 24-bit linear congruential step.
    m_state = (m_state * 1140671485u + 12820163u) % kModulus;
    return double(m_state) / double(kModulus);
}

} // namespace quillon::platform
