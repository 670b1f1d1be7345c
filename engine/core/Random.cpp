#include "engine/core/Random.h"

namespace ct {
namespace {
constexpr std::uint64_t kMultiplier = 6364136223846793005ULL;
constexpr std::uint64_t kIncrement = 1442695040888963407ULL;  // odd: one fixed stream
}  // namespace

void Random::seed(std::uint64_t seed) {
    state_ = 0;
    next32();
    state_ += seed;
    next32();
}

std::uint32_t Random::next32() {
    const std::uint64_t old = state_;
    state_ = old * kMultiplier + kIncrement;
    const auto xorshifted = static_cast<std::uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rot = static_cast<std::uint32_t>(old >> 59u);
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

std::int32_t Random::nextInt(std::int32_t lo, std::int32_t hi) {
    if (hi <= lo) return lo;
    // The span fits in 64 bits even for the full int32 range; multiply-shift with
    // rejection of the short tail keeps every value equally likely.
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(hi) - lo) + 1;
    if (span > 0xffffffffULL) return static_cast<std::int32_t>(next32());
    const auto range = static_cast<std::uint32_t>(span);
    const std::uint32_t threshold = (0u - range) % range;
    std::uint64_t product;
    do {
        product = static_cast<std::uint64_t>(next32()) * range;
    } while (static_cast<std::uint32_t>(product) < threshold);
    return static_cast<std::int32_t>(static_cast<std::int64_t>(lo) +
                                     static_cast<std::int64_t>(product >> 32));
}

float Random::nextFloat() {
    return static_cast<float>(next32() >> 8) * (1.0f / 16777216.0f);
}

Random& rng() {
    static Random shared;
    return shared;
}

}  // namespace ct
