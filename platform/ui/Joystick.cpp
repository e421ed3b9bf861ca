/*
 * Turns a held finger, or the input's stick when no finger holds, into an axis value that moves or
 * turns the targets. The pointer handlers just record which finger holds; update() then polls that
 * touch, shapes the vector, places the handle, emits the move event and drives the targets.
 * `held_` remembers that a hold was acted on, so that its end, whether by lifting, centring the
 * stick or disabling, passes through release() once.
 */
#include "platform/ui/Joystick.h"

#include "platform/core/GameObject.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Ui.h"

#include <cmath>

namespace pw {
namespace {

Vec3 unitOf(AxisDirection a) {
    switch (a) {
    case AxisDirection::X: return {1, 0, 0};
    case AxisDirection::Y: return {0, 1, 0};
    case AxisDirection::Z: return {0, 0, 1};
    }
    // Reached only by a value outside the enum.
    return {1, 0, 0};
}

// A request on an ancestor counts too, so the whole parent chain is checked.
bool beingDestroyed(const GameObject& o) {
    for (const Transform* t = &o.transform(); t; t = t->parent())
        if (t->gameObject().destroyRequested()) return true;
    return false;
}

} // namespace

void JoystickTarget::describe(Fields<JoystickTarget>& f) {
    f.field("target", &JoystickTarget::target)
        .field("axis", &JoystickTarget::axis)
        .field("action", &JoystickTarget::action)
        .field("along", &JoystickTarget::along)
        .field("speed", &JoystickTarget::speed)
        .field("worldSpace", &JoystickTarget::worldSpace)
        .field("gravity", &JoystickTarget::gravity)
        .field("useMover", &JoystickTarget::useMover);
}

// The length is capped first, then each axis is tested alone: with a dead zone of 0.2, (0.9, 0.1)
// becomes (0.9, 0). What remains is not rescaled, so an axis jumps from 0 to about 0.2 as it
// leaves the zone.
Vec2 Joystick::applyDeadZone(Vec2 raw, float deadZone) {
    float len = glm::length(raw);
    if (len > 1) raw /= len;
    if (std::abs(raw.x) < deadZone) raw.x = 0;
    if (std::abs(raw.y) < deadZone) raw.y = 0;
    return raw;
}

// Repoints every entry on this axis, or adds one if there is none. Existing entries whose new
// target has a mover are switched to it with `gravity` 0. A later target without a mover leaves
// `useMover` set; moveTargets asks hasMover again and falls back to the transform.
void Joystick::setAxisTarget(JoystickAxis axis, Ref<GameObject> target) {
    bool found = false;
    Ui* ui = world().services().get<Ui>();
    bool mover = target && ui && ui->moverBridge().hasMover && ui->moverBridge().hasMover(*target);
    for (auto& t : targets) {
        if (t.axis != axis) continue;
        found = true;
        t.target = target;
        if (mover) {
            t.useMover = true;
            t.gravity = 0;
        }
    }
    if (!found) {
        JoystickTarget t;
        t.target = target;
        t.axis = axis;
        // With Y as the vertical, these defaults steer across the ground plane.
        t.along = axis == JoystickAxis::Horizontal ? AxisDirection::X : AxisDirection::Z;
        targets.push_back(t);
    }
}

void Joystick::setAxisSpeed(JoystickAxis axis, float speed) {
    for (auto& t : targets)
        if (t.axis == axis) t.speed = speed;
}

void Joystick::setSpeeds(float horizontal, float vertical) {
    setAxisSpeed(JoystickAxis::Horizontal, horizontal);
    setAxisSpeed(JoystickAxis::Vertical, vertical);
}

void Joystick::onPointerDown(const PointerEvent& e) {
    // The first finger keeps the joystick; a second one is ignored until the first is let go.
    if (finger_ < 0) finger_ = e.finger;
}

void Joystick::onPointerUp(const PointerEvent& e) {
    if (e.finger == finger_) finger_ = -1;
}

void Joystick::update() {
    Input* input = world().services().get<Input>();
    Ui* ui = world().services().get<Ui>();
    Vec2 raw{0};
    bool holding = false;
    if (finger_ >= 0) {
        // Looked up afresh on each update, so a touch that ended or vanished without a pointer-up
        // still frees the joystick.
        const Touch* t = input ? input->touch(finger_) : nullptr;
        if (t && t->phase != TouchPhase::Ended) {
            const RectTransform* rt = getComponent<RectTransform>();
            // Converts the radius to screen pixels: with radius 100 at scale 2, a finger 100
            // pixels right of the centre reads as 0.5. A radius of zero divides by 1 instead.
            const float pixels = radius * (ui ? ui->scale() : 1.0f);
            Vec2 centre = rt ? rt->screenCenter() : t->startPosition;
            Vec2 d = (t->position - centre) / (pixels > 0 ? pixels : 1.0f);
            raw = {d.x, -d.y}; // screen y runs down, the axis up
            holding = true;
        } else {
            finger_ = -1;
        }
    }
    if (!holding && acceptStick && input) {
        Vec2 s = input->stick();
        if (s.x != 0 || s.y != 0) {
            raw = s;
            holding = true;
        }
    }
    if (!holding) {
        // Guarded by `held_`, or an idle joystick would emit the end event on every update.
        if (held_) release();
        return;
    }
    if (float len = glm::length(raw); len > 1) raw /= len;
    held_ = true;
    axis_ = applyDeadZone(raw, deadZone);
    // The handle gets the vector from before the dead zone, so it still follows small movements
    // that the axis reads as zero.
    setHandle(raw);
    if (ui) ui->joystickMoved().emit(JoystickMove{gameObject().name(), axis_});
    moveTargets(world().time().deltaTime);
}

void Joystick::moveTargets(float dt) {
    Ui* ui = world().services().get<Ui>();
    for (const JoystickTarget& t : targets) {
        GameObject* o = t.target.get();
        // A character held still (its motor gives no control, an ailment freezes it) ignores the stick.
        if (!o || !movementAllowed(*o)) continue;
        // A rate times the frame time: axis 0.5, speed 4 and 0.02 s give 0.04.
        float value = (t.axis == JoystickAxis::Horizontal ? axis_.x : axis_.y) * t.speed * dt;
        Vec3 dir = unitOf(t.along);
        Transform& tr = o->transform();
        if (t.action == JoystickAction::Rotate) {
            if (value != 0) tr.rotate(dir * value, t.worldSpace ? Space::World : Space::Self);
            continue;
        }
        // Outside world space the target's own rotation turns the direction, so the movement
        // follows its facing.
        Vec3 delta = (t.worldSpace ? dir : tr.rotation() * dir) * value;
        if (t.useMover && ui && ui->moverBridge().hasMover && ui->moverBridge().move && ui->moverBridge().hasMover(*o)) {
            // The mover is called even when the axis value is zero, so gravity keeps pulling
            // during a hold. It is a steady speed that does not build up: 10 at 0.02 s lowers the
            // target by 0.2.
            delta.y -= t.gravity * dt;
            ui->moverBridge().move(*o, delta);
        } else if (value != 0) {
            tr.setPosition(tr.position() + delta);
        }
    }
}

// The state is cleared before the event goes out, so a listener that disables the joystick does
// not cause a second release. An object on its way to destruction resets its state but emits
// nothing.
void Joystick::release() {
    held_ = false;
    finger_ = -1;
    axis_ = Vec2(0);
    setHandle(Vec2(0));
    if (beingDestroyed(gameObject())) return;
    if (Ui* ui = world().services().get<Ui>()) ui->joystickMoveEnded().emit(JoystickMove{gameObject().name(), Vec2(0)});
}

void Joystick::setHandle(Vec2 raw) {
    // Flips y back to the screen's direction: a full push up, (0, 1), with radius 100 gives the
    // offset (0, -100).
    if (RectTransform* h = handle.get()) h->offset = Vec2(raw.x, -raw.y) * radius;
}

void Joystick::onDisable() {
    if (held_) release();
    // A finger may have come down with no update since, leaving `held_` false and release()
    // skipped, so it is dropped here too.
    finger_ = -1;
}

namespace {
// Registers the names during static initialization; the constant's value carries nothing.
const bool kJoystickNames = [] {
    registerEnum<JoystickAxis>("JoystickAxis", {{"Horizontal", JoystickAxis::Horizontal}, {"Vertical", JoystickAxis::Vertical}});
    registerEnum<JoystickAction>("JoystickAction", {{"Translate", JoystickAction::Translate}, {"Rotate", JoystickAction::Rotate}});
    registerEnum<AxisDirection>("AxisDirection", {{"X", AxisDirection::X}, {"Y", AxisDirection::Y}, {"Z", AxisDirection::Z}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(Joystick) {
    type.field("radius", &Joystick::radius)
        .field("deadZone", &Joystick::deadZone)
        .field("handle", &Joystick::handle)
        .field("acceptStick", &Joystick::acceptStick)
        .field("targets", &Joystick::targets)
        .op("setAxisSpeed", &Joystick::setAxisSpeed)
        .op("setSpeeds", &Joystick::setSpeeds);
}

} // namespace pw
