/*
 * Fires a single laser shot: one ray from the starting point decides where the beam ends and
 * whether the object it meets is switched off. startlaser restarts the laser sequence, which draws
 * the beam, reports the shot as an event, waits and hides the beam again. laserSpares makes the
 * decision on the hit object. stop and shot_ tie the two methods together, so that a new shot
 * replaces a running one.
 */
#include "characters/lasersystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/LineRenderer.h"
#include "util/Sound.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace pw {
namespace {

// Walks down the subtree because deactivating an object takes its children with it: a crate with
// the camera attached two levels down must be spared.
bool carriesCharacterOrCamera(const GameObject& o) {
    if (o.tag() == "Player" || o.tag() == "MainCamera") return true;
    if (o.getComponent<CharacterMover>() || o.getComponent<Camera>()) return true;
    for (const Transform* child : o.transform().children())
        if (carriesCharacterOrCamera(child->gameObject())) return true;
    return false;
}

} // namespace

// An Untagged crate with a dynamic body and no character or camera below it gives false and can be
// switched off; the same crate with a kinematic body gives true.
bool laserSpares(const GameObject& hit, const Rigidbody* body) {
    static constexpr std::array<std::string_view, 4> kLooseTags{"Untagged", "Crate", "Dragable", "Nothing"};
    if (std::find(kLooseTags.begin(), kLooseTags.end(), hit.tag()) == kLooseTags.end()) return true;
    if (!body || body->isKinematic) return true;
    return carriesCharacterOrCamera(hit);
}

void lasersystem::start() {
    if (!line) line = gameObject().getComponent<LineRenderer>();
    if (LineRenderer* l = line.get()) l->setEnabled(false);
    else logWarning("{}: lasersystem has no beam (line)", gameObject().path());
}

void lasersystem::startlaser() {
    stop = false;
    // An earlier shot left running would reach its end during the new one and hide the beam too
    // soon.
    if (shot_) stopSequence(shot_);
    shot_ = startSequence(laser());
}

Sequence lasersystem::laser() {
    LineRenderer* beam = line.get();
    if (beam) beam->setEnabled(true);
    if (stop) {
        if (beam) beam->setEnabled(false);
        co_return;
    }
    const Transform& from = startingpoint ? startingpoint->transform() : transform();
    const Vec3 origin = from.position();
    const Vec3 dir = from.forward();
    Vec3 end = origin + dir * kLaserReach;
    // Stays null on a miss, and the event then reports the full reach as the distance.
    Json hitName = nullptr;
    bool switchedOff = false;
    float distance = kLaserReach;
    if (PhysicsWorld* physics = physicsOf(*this)) {
        // A beam of light passes through the invisible trigger volumes.
        if (auto hit = physics->raycast(origin, dir, kLaserReach, kDefaultRaycastLayers, QueryTriggers::Ignore); hit && hit->object) {
            end = hit->point;
            distance = hit->distance;
            hitName = hit->object->name();
            if (!laserSpares(*hit->object, hit->rigidbody)) {
                hit->object->setActive(false);
                switchedOff = true;
            }
        }
    }
    if (beam) {
        // Both ends are world positions and are set once, so the beam stays put for the shot even
        // if the starting point moves.
        beam->useWorldSpace = true;
        beam->setPositionCount(2);
        beam->setPosition(0, origin);
        beam->setPosition(1, end);
    }
    sound::playOn(gameObject(), "laser", 0.8f);
    world().events().emit("laser", {{"by", gameObject().name()}, {"hit", hitName}, {"distance", distance}, {"off", switchedOff}});
    co_await wait(kLaserShotSeconds);
    stop = true;
    if (beam) beam->setEnabled(false);
    shot_ = {};
}

PW_REGISTER_COMPONENT(lasersystem) {
    type.field("line", &lasersystem::line)
        .field("startingpoint", &lasersystem::startingpoint)
        .field("stop", &lasersystem::stop)
        .op("startlaser", &lasersystem::startlaser);
}

} // namespace pw
