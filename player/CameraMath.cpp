/*
 * Holds the camera's arithmetic as free functions with no state of their own. smoothDampAngle uses
 * deltaAngle to turn an angular goal into a nearby plain number and hands it to smoothDamp, so the
 * caller must pass the same velocity variable back on the next step. lineOfSight stands apart and
 * works from a sweep result already measured.
 */
#include "player/CameraMath.h"

#include <algorithm>
#include <cmath>

namespace pw::camera {

float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    smoothTime = std::max(0.0001f, smoothTime);
    if (deltaTime <= 0) return current;
    const float omega = 2.0f / smoothTime;
    const float x = omega * deltaTime;
    // Approximates exp(-x); for a positive x it stays between 0 and 1, so a long frame cannot make
    // the spring diverge.
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = current - target;
    const float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Never overshoot the goal.
    if ((target - current > 0) == (out > target)) {
        out = target;
        velocity = (out - target) / deltaTime;
    }
    return out;
}

float deltaAngle(float current, float target) {
    // fmod keeps the sign of the difference, so one correction is enough: from 350 to 10 gives
    // -340, then 20.
    float d = std::fmod(target - current, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return d;
}

float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    return smoothDamp(current, current + deltaAngle(current, target), velocity, smoothTime, deltaTime);
}

Vec3 lineOfSight(Vec3 target, Vec3 wanted, std::optional<float> hit, float skin, float nearest) {
    const Vec3 way = wanted - target;
    const float full = glm::length(way);
    if (!hit || full < 1e-6f) return wanted;
    // The lower bound is capped at full because std::clamp needs low <= high. With full 5, hit 3,
    // skin 0.2 and nearest 1 the camera stands at 2.8.
    const float d = std::clamp(*hit - std::max(skin, 0.0f), std::min(std::max(nearest, 0.0f), full), full);
    return target + way * (d / full);
}

} // namespace pw::camera
