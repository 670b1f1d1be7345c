#pragma once
// A small deterministic random source, so the same parameter file always gives the same bytes
// (the standard distributions differ between library versions).
#include <cstdint>

namespace sfxsynth {

class Random {
  public:
    explicit Random(uint64_t seed) : state_(seed) {}

    uint64_t next() {
        // splitmix64
        uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Uniform in [0, 1).
    double unit() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    // Uniform in [-1, 1).
    double signedUnit() { return unit() * 2.0 - 1.0; }

  private:
    uint64_t state_;
};

// Mixes several numbers into one seed, so each voice and repeat gets its own stream.
inline uint64_t mixSeed(uint64_t a, uint64_t b, uint64_t c = 0) {
    Random r(a * 0x100000001b3ULL ^ (b + 0x9e3779b97f4a7c15ULL) ^ (c << 32));
    r.next();
    return r.next();
}

}  // namespace sfxsynth
