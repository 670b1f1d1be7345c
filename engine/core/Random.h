#pragma once
// A small seedable source of 32-bit random numbers (a PCG32 generator): the same seed
// always gives the same sequence, which keeps headless runs and tests repeatable.
#include <cstdint>

namespace ct {

class Random {
  public:
    static constexpr std::uint64_t kDefaultSeed = 0x853c49e6748fea9bULL;

    explicit Random(std::uint64_t seed = kDefaultSeed) { this->seed(seed); }

    // Restarts the sequence belonging to this seed.
    void seed(std::uint64_t seed);

    // A uniformly distributed unsigned 32-bit number.
    std::uint32_t next32();
    // A uniformly distributed integer in [lo, hi], both ends included; lo when hi <= lo.
    std::int32_t nextInt(std::int32_t lo, std::int32_t hi);
    // A uniformly distributed float in [0, 1).
    float nextFloat();

  private:
    std::uint64_t state_ = 0;
};

// The game's shared source; the command line's --seed reseeds it.
Random& rng();

}  // namespace ct
