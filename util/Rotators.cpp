/*
 * Turns objects once per update: two of the components add a rotation to the current one, while
 * the pivot overwrites its rotation with one worked out from the game clock.
 */
#include "util/Rotators.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/MotionRules.h"

namespace pw {

void RotateAroundSelf::update() { transform().rotate(dir * speed, Space::Self); }

void RotateObjectC::update() {
    transform().rotate(Vec3(rotateX, rotateY, rotateZ) * world().time().deltaTime, Space::Self);
}

void RotatePivot::update() {
    // The yaw depends on the clock alone, so no error builds up and pivots with equal settings
    // swing in step. At a sine of 0.5 the default angles give 30 degrees for right and 200 for
    // left; pitch and roll are set to 0.
    if (auto yaw = motion::pivotYaw(world().time().time, right, left, rightAngle, leftAngle))
        transform().setRotation(eulerToQuat(Vec3(0, *yaw, 0)));
}

PW_REGISTER_COMPONENT(RotateAroundSelf) {
    type.field("dir", &RotateAroundSelf::dir).field("speed", &RotateAroundSelf::speed);
}

PW_REGISTER_COMPONENT(RotateObjectC) {
    type.field("rotateX", &RotateObjectC::rotateX).field("rotateY", &RotateObjectC::rotateY).field("rotateZ", &RotateObjectC::rotateZ);
}

PW_REGISTER_COMPONENT(RotatePivot) {
    type.field("rotate", &RotatePivot::rotate)
        .field("right", &RotatePivot::right)
        .field("left", &RotatePivot::left)
        .field("leftAngle", &RotatePivot::leftAngle)
        .field("rightAngle", &RotatePivot::rightAngle);
}

} // namespace pw
