/*
 * Drives a car along a route or after a target by way of its navigation agent. start parks the
 * agent unless work has already begun, StartDelay launches the timed wait, and StartWorking picks
 * the mode and switches the agent on. update has work only while Startchase is set. A chase ends
 * through endChase, whether the target vanished or StopChase was called.
 */
#include "characters/VehicleAIMotor.h"

#include "characters/PatrolRoute.h"
#include "characters/ScriptedMotion.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/Objects.h"

namespace pw {

void VehicleAIMotor::start() {
    if (working_) return; // started by a binding that ran before this hook
    agent = getComponent<NavAgent>();
    // Parked until started: the route on the object has chosen its first point meanwhile.
    if (NavAgent* a = agent.get()) a->setEnabled(false);
    else logWarning("{}: VehicleAIMotor: no NavAgent on the object; the car cannot drive", gameObject().path());
}

void VehicleAIMotor::StartDelay() { startSequence(StartWait()); }

Sequence VehicleAIMotor::StartWait() {
    co_await wait(kStartDelay);
    StartWorking();
}

void VehicleAIMotor::StartWorking() {
    working_ = true;
    // start returns early once working_ is set, so when work begins first this is where the agent
    // gets fetched.
    if (!agent) agent = getComponent<NavAgent>();
    NavAgent* a = agent.get();
    if (waypoint) {
        if (scripted::startRoute(*this, a)) scripted::reportStart(*this, "route", nullptr);
    } else if (GameObject* target = scripted::findPlayer(*this, player.get())) {
        // Stored back because update reads the field, not this local, to find whom to follow.
        player = target;
        scripted::face(transform(), target->transform().position());
        // The car drives whether the player was set in the scene or found by tag.
        if (a && !a->enabled()) a->setEnabled(true);
        if (a) {
            // Forgets the last point sent, so the first destination goes out even if the target
            // has not moved since an earlier chase.
            pursuit_.reset();
            pursuit_.follow(*a, target->transform().position());
        }
        Startchase = true;
        scripted::reportStart(*this, "chase", target);
    }
    setActive(Radius, true);
}

void VehicleAIMotor::update() {
    if (!Startchase) return;
    NavAgent* a = agent.get();
    if (!a || !a->isActiveAndEnabled()) return;
    GameObject* target = player.get();
    if (!target || target->destroyRequested()) {
        endChase("player gone");
        return;
    }
    const Vec3 at = target->transform().position();
    pursuit_.follow(*a, at);
    const float distance = glm::distance(at, transform().position());
    // The acceleration doubles as the "still fast" mark: a car at 30 that comes within 49 units
    // drops to 10, and the next frame fails this test. An agent that begins at 10 or less keeps
    // its own speed.
    if (distance < kSlowRange && a->acceleration > kSlowAcceleration) {
        a->acceleration = kSlowAcceleration;
        a->speed = kSlowSpeed;
    }
    if (distance > kSteerRange) {
        position = scripted::levelled(transform(), at);
        scripted::face(transform(), position);
    }
}

void VehicleAIMotor::StopChase() {
    // The guard gives one chase_end per chase and keeps a car on its route from being parked by
    // this call.
    if (Startchase) endChase("stopped");
}

void VehicleAIMotor::endChase(const char* why) {
    Startchase = false;
    pursuit_.reset();
    if (NavAgent* a = agent.get()) {
        a->resetPath();
        a->setEnabled(false);
    }
    world().events().emit("chase_end", {{"by", gameObject().name()}, {"why", why}});
}

PW_REGISTER_COMPONENT(VehicleAIMotor) {
    type.field("Radius", &VehicleAIMotor::Radius)
        .field("waypoint", &VehicleAIMotor::waypoint)
        .field("player", &VehicleAIMotor::player)
        .field("agent", &VehicleAIMotor::agent)
        .field("position", &VehicleAIMotor::position)
        .field("Startchase", &VehicleAIMotor::Startchase)
        .op("StartDelay", &VehicleAIMotor::StartDelay)
        .op("StartWait", &VehicleAIMotor::StartWait)
        .op("StartWorking", &VehicleAIMotor::StartWorking)
        .op("StopChase", &VehicleAIMotor::StopChase);
}

} // namespace pw
