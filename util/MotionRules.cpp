/*
 * Pure arithmetic for a swinging pivot and a bobbing object; the caller supplies the time and
 * keeps the state.
 */
#include "util/MotionRules.h"

#include <cmath>

namespace pw::motion {

std::optional<float> pivotYaw(double seconds, bool right, bool left, int rightAngle, int leftAngle) {
    const float swing = float(std::sin(seconds));
    if (right) return swing * float(rightAngle);
    if (left) return swing * float(leftAngle) + 180.0f;
    return std::nullopt;
}

Vec3 bobStep(Bob& bob, float duration, float deltaTime) {
    const Vec3 move = bob.speed * deltaTime;
    // With duration 1 and frames of 0.25 s, `wait` reaches 1 after four frames; the fifth still
    // moves the old way, then flips the speed.
    if (bob.wait >= duration) {
        bob.speed = -bob.speed;
        bob.wait = 0;
    } else {
        bob.wait += deltaTime;
    }
    return move;
}

} // namespace pw::motion
