/*
 * Turns physics callbacks and body speeds into log lines and events. One component counts and
 * reports the contacts of its own object as they happen. The other polls a list of bodies each
 * frame, adds up the time they have all been still, and reports once when that time is long
 * enough.
 */
#include "app/demo/PhysicsDemo.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace pw {

void PhysicsEventLog::onTriggerEnter(Component& other) {
    // Counted even when triggers is off; the flag silences only the log line and the event.
    ++entered;
    if (!triggers) return;
    logDebug("{}: {} entered", gameObject().name(), other.gameObject().name());
    world().events().emit("demo_trigger", {{"by", gameObject().name()}, {"other", other.gameObject().name()}, {"step", "enter"}});
}

void PhysicsEventLog::onTriggerExit(Component& other) {
    ++left;
    if (!triggers) return;
    logDebug("{}: {} left", gameObject().name(), other.gameObject().name());
    world().events().emit("demo_trigger", {{"by", gameObject().name()}, {"other", other.gameObject().name()}, {"step", "leave"}});
}

void PhysicsEventLog::onCollisionEnter(const Collision& c) {
    if (collisions && c.other)
        logDebug("{}: hit {} at ({:.2f}, {:.2f}, {:.2f}), {:.2f} units/s", gameObject().name(), c.other->name(), c.point.x,
                c.point.y, c.point.z, glm::length(c.relativeVelocity));
}

void RestWatcher::start() {
    // A list set beforehand is kept as it is. Otherwise the bodies are gathered once, here, so
    // those created later are not watched.
    if (!bodies.empty()) return;
    world().visit([this](GameObject& o) {
        for (Rigidbody* rb : o.getComponents<Rigidbody>()) bodies.emplace_back(rb);
        return true;
    });
}

void RestWatcher::update() {
    if (atRest) return;
    float dt = world().time().deltaTime;
    elapsed_ += dt;
    int count = 0;
    bool still = true;
    for (auto& ref : bodies) {
        Rigidbody* rb = ref.get();
        // Bodies that are gone, inactive or kinematic neither delay the rest nor count in the
        // reported number.
        if (!rb || !rb->isActiveAndEnabled() || rb->isKinematic) continue;
        ++count;
        still = still && (rb->isSleeping() ||
                          (glm::length(rb->velocity()) < restSpeed && glm::length(rb->angularVelocity()) < restSpeed));
    }
    // One moving body sets the time back to zero, and so does having no body to judge, so an empty
    // scene is not reported as at rest. With holdTime 0.5 and frames of 0.25 s, two still frames
    // in a row are enough.
    stillFor_ = still && count > 0 ? stillFor_ + dt : 0;
    if (stillFor_ >= holdTime) {
        atRest = true;
        // The reported seconds run from the first update and include the holdTime spent waiting.
        logDebug("{}: {} bodies at rest after {:.2f} s", gameObject().name(), count, elapsed_);
        world().events().emit("demo_rest", {{"by", gameObject().name()}, {"bodies", count}, {"seconds", elapsed_}});
    }
}

PW_REGISTER_COMPONENT(PhysicsEventLog) {
    type.field("triggers", &PhysicsEventLog::triggers)
        .field("collisions", &PhysicsEventLog::collisions)
        .field("entered", &PhysicsEventLog::entered)
        .field("left", &PhysicsEventLog::left);
}

PW_REGISTER_COMPONENT(RestWatcher) {
    type.field("bodies", &RestWatcher::bodies)
        .field("restSpeed", &RestWatcher::restSpeed)
        .field("holdTime", &RestWatcher::holdTime)
        .field("atRest", &RestWatcher::atRest);
}

} // namespace pw
