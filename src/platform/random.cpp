#include "platform/random.h"

namespace platform {
namespace {

// A 64-bit linear congruential step with a permuted 32-bit output: small state, no short cycles in the
// low bits (unlike the plain congruential generators), and the same sequence on every machine.
constexpr std::uint64_t kMultiplier = 6364136223846793005ull;
constexpr std::uint64_t kIncrement = 1442695040888963407ull;

Random g_random;

}  // namespace

void Random::Seed(std::uint32_t seed) {
    m_state = 0;
    Next();
    m_state += seed;
    Next();
}

int Random::Next() {
    const std::uint64_t old = m_state;
    m_state = old * kMultiplier + kIncrement;
    const auto xorShifted = static_cast<std::uint32_t>(((old >> 18) ^ old) >> 27);
    const auto rotation = static_cast<unsigned>(old >> 59);
    const std::uint32_t output = (xorShifted >> rotation) | (xorShifted << ((32 - rotation) & 31));
    return static_cast<int>(output >> 17);
}

void SeedRandom(std::uint32_t seed) {
    g_random.Seed(seed);
}

int NextRandom() {
    return g_random.Next();
}

}  // namespace platform
