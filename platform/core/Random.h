#pragma once
// Seeded uniform random numbers: a run with the same seed and script gives the same game.

#include <cstdint>
#include <random>

namespace pw {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) : engine_(seed) {}
    void seed(std::uint64_t seed) { engine_.seed(seed); }

    /// A whole number in [lo, hi): the upper bound is excluded (lo when hi <= lo).
    int range(int lo, int hi);
    /// A number in [lo, hi]: both bounds included.
    float range(float lo, float hi);
    /// A number in [0, 1].
    float value() { return range(0.0f, 1.0f); }

private:
    std::mt19937_64 engine_;
};

} // namespace pw
