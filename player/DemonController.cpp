/*
 * Turns touch gestures into a velocity and applies it to the demon once per update. The touch
 * handlers write moveDirection; update() adds gravity, moves the CharacterMover, reports changes
 * as "demon" events and then clears the sideways part. A walk therefore lasts while held touches
 * keep setting x again, whereas y carries over from frame to frame. start() must have found the
 * demon and its mover before anything can move.
 */
#include "player/DemonController.h"

#include "platform/anim/ClipAnimation.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "util/Sound.h"

namespace pw {
namespace {

Input* inputOf(const Component& c) { return c.world().services().get<Input>(); }

} // namespace

void DemonController::onEnable() {
    Input* in = inputOf(*this);
    // The flag keeps a repeated enable from subscribing the handlers twice. Without an Input it
    // stays false, so a later enable tries again.
    if (!in || subscribed_) return;
    in->touchHeld().subscribe(*this, [this](const Gesture& g) { On_TouchDown(g); });
    in->touchEnded().subscribe(*this, [this](const Gesture& g) { On_TouchUp(g); });
    in->touchStarted().subscribe(*this, [this](const Gesture& g) { On_TouchStart(g); });
    subscribed_ = true;
}

void DemonController::onDisable() { UnsubscribeEvent(); }

void DemonController::onDestroy() { UnsubscribeEvent(); }

// Reached from both disabling and destruction, and callable by name as an op. Clearing the flag
// lets the next onEnable subscribe again.
void DemonController::UnsubscribeEvent() {
    if (Input* in = inputOf(*this)) {
        in->touchHeld().unsubscribeAll(*this);
        in->touchEnded().unsubscribeAll(*this);
        in->touchStarted().unsubscribeAll(*this);
    }
    subscribed_ = false;
}

void DemonController::start() {
    demon = world().find("demon");
    if (!demon) {
        logWarning("{}: DemonController finds no object named \"demon\"; nothing walks", gameObject().path());
        return;
    }
    // Stays empty when the demon was not found, so the handlers' and update()'s test of controller
    // covers that case too.
    controller = demon->getComponent<CharacterMover>();
    if (!controller) logWarning("{}: the demon has no CharacterMover; it cannot move", demon->path());
    clips = demon->getComponentInChildren<ClipAnimation>();
}

void DemonController::crossFade(const char* clip) {
    if (ClipAnimation* c = clips.get()) c->crossFadeDefault(clip);
}

void DemonController::report(const char* step) {
    const Vec3 at = demon ? demon->transform().position() : Vec3(0);
    float yaw = demon ? demon->transform().localEulerAngles().y : 0.f;
    if (yaw > 180) yaw -= 360; // -90: facing left
    world().events().emit("demon", {{"step", step}, {"x", at.x}, {"y", at.y}, {"facing", yaw}});
}

void DemonController::On_TouchStart(const Gesture& gesture) {
    const GameObject* picked = gesture.pickedObject.get();
    // Uses the object picked when the touch began, and needs ground contact, so a second tap in
    // mid-air does not jump again.
    if (!picked || !controller || !controller->isGrounded() || picked->name() != "Up") return;
    // Gravity of 5 uses up the starting speed of 3 in 0.6 s, after which the demon falls.
    moveDirection.y = kDemonJumpSpeed;
    airborne_ = true;
    sound::playOn(*demon, "jump", 0.7f);
    report("jump");
}

void DemonController::On_TouchDown(const Gesture& gesture) {
    Input* in = inputOf(*this);
    // Asks what lies under the finger now, not what it first touched, so sliding from Right to
    // Left turns the demon around.
    const GameObject* under = in ? in->objectUnderFinger(gesture.finger) : nullptr;
    if (!under || !demon) return;
    if (under->name() == "Right") {
        demon->transform().setLocalEulerAngles({0, 90, 0});
        moveDirection.x = kDemonWalkSpeed;
    } else if (under->name() == "Left") {
        demon->transform().setLocalEulerAngles({0, -90, 0});
        moveDirection.x = -kDemonWalkSpeed;
    } else {
        return;
    }
    crossFade("walk");
}

// Keeps y, so lifting a finger during a jump does not cut the jump short.
void DemonController::On_TouchUp(const Gesture&) { moveDirection = {0, moveDirection.y, 0}; }

void DemonController::update() {
    if (!controller) return;
    Input* in = inputOf(*this);
    if (!in || in->touchCount() == 0) crossFade("idle");
    if (!controller->isGrounded()) {
        // Requested after idle or walk, so the jump clip is the last one asked for while airborne.
        crossFade("jump");
        moveDirection.y -= kDemonGravity * world().time().deltaTime;
    }
    // Read before x is cleared below. Comparing it with the previous frame sends one "walk" and
    // one "stop" for a long hold instead of an event per frame.
    const bool walking = moveDirection.x != 0;
    controller->move(moveDirection * world().time().deltaTime);
    if (walking != walking_) report(walking ? "walk" : "stop");
    walking_ = walking;
    // Checked after the move, so it sees the new ground state. The test on y keeps a jump that is
    // still rising from counting as a landing.
    if (airborne_ && controller->isGrounded() && moveDirection.y <= 0) {
        airborne_ = false;
        report("land");
    }
    moveDirection = {0, moveDirection.y, 0};
}

PW_REGISTER_COMPONENT(DemonController) {
    type.op("UnsubscribeEvent", &DemonController::UnsubscribeEvent);
}

} // namespace pw
