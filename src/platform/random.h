/// The game's random numbers: integers from 0 to 32767, reproducible from a seed.
///
/// `Random` is a small value type; the process-wide generator behind `NextRandom` belongs to the main
/// thread, starts from the seed 1 and is re-seeded (so reset) by `SeedRandom`.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int kRandomMax = 32767;

class Random {
public:
    explicit Random(std::uint32_t seed = 1) { Seed(seed); }

    void Seed(std::uint32_t seed);
    /// The next number, from 0 to `kRandomMax` inclusive.
    int Next();

private:
    std::uint64_t m_state = 0;
};

void SeedRandom(std::uint32_t seed);
int NextRandom();

}  // namespace platform
