#pragma once
// The motion helpers' rules as plain functions: the swing of a pivot at a moment of the game clock
// and one frame of a bobbing object. The components in Rotators.h and UpDownObjectC.h apply them.

#include "platform/core/Math.h"

#include <optional>

namespace pw::motion {

/// A pivot's yaw about the world vertical axis, in degrees, at `seconds` of game time: a right
/// pivot swings between -rightAngle and +rightAngle, a left one about 180 degrees by leftAngle
/// either way; `right` wins when both are set. None with neither flag (the pivot is left alone).
[[nodiscard]] std::optional<float> pivotYaw(double seconds, bool right, bool left, int rightAngle, int leftAngle);

/// A bobbing object's speeds (units per second along its own axes) and the seconds since it last
/// turned round.
struct Bob {
    Vec3 speed{0};
    float wait = 0;
};

/// One frame of `deltaTime` scaled seconds: returns the move along the object's own axes and
/// updates `bob`. The move comes first; then the speeds turn round once `wait` has reached
/// `duration`, else `wait` grows by the frame, so each leg lasts `duration` plus one frame.
[[nodiscard]] Vec3 bobStep(Bob& bob, float duration, float deltaTime);

} // namespace pw::motion
