/*
 * Places the camera in lateUpdate, along a path picked by Switch: 0 runs follow, which smooths the
 * yaw, sets the rotation and asks clearPosition for a spot short of walls, while a higher value
 * copies a fixed view. onff keeps the component off for a short time at startup. AdjustLineOfSight
 * is a separate query that follow does not use.
 */
#include "player/VehicleCamera.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/PhysicsWorld.h"
#include "player/CameraMath.h"
#include "player/camswipe.h"

#include <algorithm>

namespace pw::Utiltiy {

void VehicleCamera::awake() { startSequence(onff()); }

void VehicleCamera::start() { startSequence(onff()); }

// The sequence has to go on running while its own component is disabled, since it is what enables
// it again.
Sequence VehicleCamera::onff() {
    setEnabled(false);
    co_await wait(0.4f);
    setEnabled(true);
}

void VehicleCamera::lateUpdate() {
    const Input* input = world().services().get<Input>();
    if (input && input->getKeyDown(Key::C)) nextView();
    const float dt = world().time().deltaTime;
    if (Switch != 0) {
        // Switch counts from 1 and the list from 0, so Switch 2 reads entry 1. An unset view
        // leaves the camera where it is.
        GameObject* view = cameraSwitchView[std::size_t(Switch - 1)].get();
        if (!view) return;
        transform().setPosition(view->transform().position());
        // The position jumps but the turn is eased: a dt of 0.02 covers 0.1 of the remaining
        // rotation. The clamp keeps a long frame, such as 0.5 s giving 2.5, from turning past the
        // view.
        transform().setRotation(glm::slerp(transform().rotation(), view->transform().rotation(), std::clamp(5 * dt, 0.0f, 1.0f)));
        return;
    }
    follow(dt);
}

void VehicleCamera::nextView() {
    ++Switch;
    // With three views the values run 0, 1, 2, 3, 0; with an empty list 1 is already too high and
    // follow mode stays.
    if (Switch > int(cameraSwitchView.size())) Switch = 0;
}

void VehicleCamera::follow(float dt) {
    GameObject* followed = target.get();
    if (!followed) return;
    const Transform& goal = followed->transform();
    const float yaw = camera::smoothDampAngle(transform().eulerAngles().y, goal.eulerAngles().y, yVelocity, smooth, dt);
    const auto* swipe = getComponent<camswipe>();
    if (!swipe || !swipe->_isRotating) transform().setEulerAngles({Angle, yaw, 0});
    // Built from the rotation in force now, pitch included: at Angle 20 and distance 5 the
    // unobstructed camera stands about 1.7 above lookFrom and 4.7 behind it.
    const Vec3 direction = transform().rotation() * Vec3(0, 0, -1);
    const Vec3 lookFrom = goal.position() + Vec3(0, height, 0);
    transform().setPosition(clearPosition(lookFrom, direction));
}

Vec3 VehicleCamera::clearPosition(Vec3 lookFrom, Vec3 direction) const {
    const Vec3 wanted = lookFrom + direction * distance;
    if (lineOfSightMask == 0) return wanted;
    const PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return wanted;
    // Trigger volumes are ignored, so walking through one does not pull the camera in.
    auto hit = physics->sphereCast(lookFrom, kRadius, direction, distance, std::uint32_t(lineOfSightMask), QueryTriggers::Ignore);
    return camera::lineOfSight(lookFrom, wanted, hit ? std::optional<float>(hit->distance) : std::nullopt, kSkin, kNearest);
}

float VehicleCamera::AdjustLineOfSight(Vec3 targetPoint, Vec3 direction) const {
    if (lineOfSightMask == 0) return distance;
    const PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return distance;
    auto hit = physics->raycast(targetPoint, direction, distance, std::uint32_t(lineOfSightMask), QueryTriggers::Ignore);
    return hit ? hit->distance : distance;
}

PW_REGISTER_COMPONENT_NAMED(VehicleCamera, "VehicleCamera") {
    type.field("target", &VehicleCamera::target)
        .field("smooth", &VehicleCamera::smooth)
        .field("distance", &VehicleCamera::distance)
        .field("height", &VehicleCamera::height)
        .field("Angle", &VehicleCamera::Angle)
        .field("cameraSwitchView", &VehicleCamera::cameraSwitchView)
        .field("lineOfSightMask", &VehicleCamera::lineOfSightMask)
        .field("GUISkin", &VehicleCamera::GUISkin)
        .op("onff", &VehicleCamera::onff);
}

} // namespace pw::Utiltiy
