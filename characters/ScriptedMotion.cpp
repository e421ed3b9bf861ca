/*
 * Starts and steers scripted actors through their navigation agents. A motor calls startRoute or
 * findPlayer once when it begins; each logs a warning and returns false or null when there is
 * nothing to go after, so the caller has to test the result. During a chase the target's position
 * then goes through Pursuit::follow, which holds the only state kept here and decides whether the
 * agent hears of it.
 */
#include "characters/ScriptedMotion.h"

#include "characters/PatrolRoute.h"
#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/nav/NavAgent.h"

namespace pw::scripted {

Vec3 levelled(const Transform& self, Vec3 target) { return {target.x, self.position().y, target.z}; }

void face(Transform& self, Vec3 target) {
    const Vec3 flat = levelled(self, target);
    const Vec3 to = flat - self.position();
    // The length is compared squared, so the cut-off is 0.0001 units; a shorter direction gives
    // lookAt no usable heading.
    if (glm::dot(to, to) < 1e-8f) return; // straight above or below, or on top of it
    self.lookAt(flat);
}

bool startRoute(Component& who, NavAgent* agent) {
    auto* route = who.getComponent<NavigationAI::PatrolRoute>();
    if (!route || route->patrolPoints.empty()) {
        logWarning("{}: {}: waypoint is set but the object has no PatrolRoute with points; it stays parked",
                   who.gameObject().path(), who.type().displayName());
        return false;
    }
    if (!agent) {
        logWarning("{}: {}: no NavAgent on the object; it stays parked", who.gameObject().path(),
                   who.type().displayName());
        return false;
    }
    agent->setEnabled(true);
    route->navMeshAgent = agent;
    (void)agent->setDestination(route->destination);
    if (route->patrolPoints.size() > 1) face(who.transform(), route->patrolPoints[1]);
    return true;
}

GameObject* findPlayer(Component& who, GameObject* field) {
    if (field) return field;
    GameObject* found = who.world().findGameObjectWithTag("Player");
    if (!found)
        logWarning("{}: {}: player is not set and no object is tagged \"Player\"; it stays parked",
                   who.gameObject().path(), who.type().displayName());
    return found;
}

void Pursuit::follow(NavAgent& agent, Vec3 target) {
    // Measured from the last point sent, not from the last frame, so slow drift adds up: with
    // steps of 0.02 the first two are skipped and the third, at 0.06, is sent.
    if (sent_ && glm::distance(target, last_) <= kRetargetDistance) return;
    last_ = target;
    sent_ = true;
    (void)agent.setDestination(target); // an agent not on the mesh yet takes it on arrival
}

void reportStart(Component& who, std::string_view mode, const GameObject* target) {
    who.world().events().emit("motor_start", {{"by", who.gameObject().name()},
                                              {"mode", mode},
                                              {"target", target ? Json(target->name()) : Json()}});
}

} // namespace pw::scripted
