/*
 * Feeds a navigation agent one patrol point after another. `index` is kept one ahead of the point
 * in `destination`, and update asks for the next point once the agent's remaining distance is
 * short enough.
 */
#include "characters/PatrolRoute.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"

#include <cmath>

namespace pw::NavigationAI {

void PatrolRoute::start() {
    navMeshAgent = getComponent<NavAgent>();
    if (patrolPoints.empty()) {
        logError("PatrolRoute {}: patrolPoints is empty, nothing to patrol", gameObject().name());
        return;
    }
    if (index < 0 || index >= int(patrolPoints.size())) index = 0;
    destination = patrolPoints[std::size_t(index)];
    index += 1;
    if (NavAgent* agent = navMeshAgent.get()) (void)agent->setDestination(destination);
    else logError("PatrolRoute {}: no NavAgent on the object", gameObject().name());
}

void PatrolRoute::update() {
    NavAgent* agent = navMeshAgent.get();
    if (!agent || patrolPoints.empty()) return;
    const float remaining = agent->remainingDistance();
    // A distance that is not finite does not count as arrival, so no point is skipped on account
    // of it.
    if (std::isfinite(remaining) && remaining <= kSwitchDistance) NextRoutePoint();
}

void PatrolRoute::NextRoutePoint() {
    if (patrolPoints.empty()) return;
    // This closes the loop: with three points, index is 3 while heading for the last, and the next
    // call turns it into 0.
    if (index < 0 || index >= int(patrolPoints.size())) index = 0;
    destination = patrolPoints[std::size_t(index)];
    index += 1;
    if (NavAgent* agent = navMeshAgent.get()) (void)agent->setDestination(destination);
}

void PatrolRoute::StickToGround() {
    PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return;
    // The ray starts at the point itself, so only ground below it is found; a point with no hit
    // stays where it is. The current destination is a copy and does not change until the next
    // point is taken.
    for (Vec3& point : patrolPoints)
        if (auto hit = physics->raycast(point, -kUp, kGroundRay, kDefaultRaycastLayers)) point = hit->point + kUp * 0.1f;
}

PW_REGISTER_COMPONENT(PatrolRoute) {
    type.field("patrolPoints", &PatrolRoute::patrolPoints)
        .field("navMeshAgent", &PatrolRoute::navMeshAgent)
        .field("destination", &PatrolRoute::destination)
        .field("index", &PatrolRoute::index)
        .op("NextRoutePoint", &PatrolRoute::NextRoutePoint)
        .op("StickToGround", &PatrolRoute::StickToGround);
}

} // namespace pw::NavigationAI
