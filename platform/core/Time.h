#pragma once
// Game time. Scaled time counts from app start and goes on across scene loads; a time scale of 0
// stalls scaled waits, scheduled calls, delayed destroys and fixed steps.

#include <cstdint>

namespace pw {

struct Time {
    double time = 0;              ///< scaled seconds since app start
    double unscaledTime = 0;      ///< real (or, headless, fixed-step) seconds since app start
    float deltaTime = 0;          ///< scaled seconds of this frame
    float unscaledDeltaTime = 0;  ///< seconds of this frame, ignoring the time scale
    float fixedDeltaTime = 0.02f; ///< scaled seconds of one fixed (physics) step
    float timeScale = 1;
    std::int64_t frameCount = 0;  ///< frames begun since start; the first frame is 1
};

} // namespace pw
