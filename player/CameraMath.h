#pragma once
// The smoothing the follow camera uses: a critically damped spring toward a goal (the classic
// "smooth damp"), and its angle form that takes the shorter way across the 0/360 degree seam;
// and the line-of-sight rule that keeps the camera out of walls.

#include "platform/core/Math.h"

#include <optional>

namespace pw::camera {

/// Moves `current` toward `target`, reaching it in about `smoothTime` seconds; `velocity` is the
/// spring's state (units/s), kept by the caller between frames. `deltaTime` in seconds.
[[nodiscard]] float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// The same for angles in degrees; the result is unwrapped (it may leave 0..360).
[[nodiscard]] float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// Signed shortest difference target - current, degrees in -180..180.
[[nodiscard]] float deltaAngle(float current, float target);

/// Where a camera that wants to stand at `wanted`, looking back at `target`, may stand. `hit` is
/// how far a sphere swept from `target` toward `wanted` got before it touched something (none:
/// the way is clear). With a hit the camera stands that far along the way less `skin`, so it stays
/// in front of the surface; never nearer `target` than `nearest` (or than the wanted spot itself),
/// never beyond `wanted`.
[[nodiscard]] Vec3 lineOfSight(Vec3 target, Vec3 wanted, std::optional<float> hit, float skin, float nearest);

} // namespace pw::camera
