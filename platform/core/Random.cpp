#include "platform/core/Random.h"

#include <cmath>

namespace pw {

int Random::range(int lo, int hi) {
    if (hi <= lo) return lo;
    return std::uniform_int_distribution<int>(lo, hi - 1)(engine_);
}

float Random::range(float lo, float hi) {
    if (hi <= lo) return lo;
    // uniform_real_distribution excludes hi; nextafter takes it in.
    return std::uniform_real_distribution<float>(lo, std::nextafter(hi, hi + 1.0f))(engine_);
}

} // namespace pw
