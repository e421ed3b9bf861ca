#pragma once
// The smoothing the follow camera uses: a critically damped spring toward a goal (the classic
// "smooth damp"), and its angle form that takes the shorter way across the 0/360 degree seam.

namespace pw::camera {

/// Moves `current` toward `target`, reaching it in about `smoothTime` seconds; `velocity` is the
/// spring's state (units/s), kept by the caller between frames. `deltaTime` in seconds.
[[nodiscard]] float smoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// The same for angles in degrees; the result is unwrapped (it may leave 0..360).
[[nodiscard]] float smoothDampAngle(float current, float target, float& velocity, float smoothTime, float deltaTime);
/// Signed shortest difference target - current, degrees in -180..180.
[[nodiscard]] float deltaAngle(float current, float target);

} // namespace pw::camera
