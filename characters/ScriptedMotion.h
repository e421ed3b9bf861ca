#pragma once
// What the town's scripted actors (VehicleAIMotor, PrincipalMotor) share: turning to face a
// point, starting on the PatrolRoute of their object, and the "Player" they go after.

#include "platform/core/Math.h"

#include <string_view>

namespace pw {

class Component;
class GameObject;
class NavAgent;
class Transform;

namespace scripted {

/// Turns `self` about the vertical to face `target` (a car or a walker never tilts towards a
/// point above or below it); a target straight above or below leaves it as it is.
void face(Transform& self, Vec3 target);
/// `target` at the height of `self`.
[[nodiscard]] Vec3 levelled(const Transform& self, Vec3 target);
/// Switches the agent on and sends it to the PatrolRoute's current point (the route chose it on
/// scene start, while the agent was still parked), facing the route's second point. False (and
/// a warning naming `who`) when the object has no route or the route no points.
bool startRoute(Component& who, NavAgent* agent);
/// The object `field` names, or else the scene's object tagged "Player" (which `field` then
/// keeps). Null, with a warning naming `who`, when there is neither.
GameObject* findPlayer(Component& who, GameObject* field);
/// Sends an agent after a moving point, planning the path again only once the point has moved
/// more than `kRetargetDistance` from the last one sent: a standing target costs nothing.
class Pursuit {
public:
    static constexpr float kRetargetDistance = 0.05f; ///< units

    void follow(NavAgent& agent, Vec3 target);
    void reset() { sent_ = false; }

private:
    Vec3 last_{0};
    bool sent_ = false;
};

/// Emits the `motor_start` event.
void reportStart(Component& who, std::string_view mode, const GameObject* target);

} // namespace scripted
} // namespace pw
