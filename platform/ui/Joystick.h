#pragma once
// Joystick: the on-screen stick. Touching its base captures that finger; the handle follows the
// finger up to `radius` and returns to the centre on release. The gamepad stick and WASD / arrow
// keys (Input::stick) drive it too. Axis output is -1..1 each, y up, with a dead zone.
//
// Every frame it is held it raises the UI's joystick-move event {name, axis} and moves its axis
// targets; on release it raises move-end once. A target on a character mover is moved through the
// mover (so it collides), through the bridge the physics installs with Ui::setMoverBridge.
// A target whose movement gate is closed (platform/core/MovementGate.h) is left where it is.

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/input/Input.h"

#include <string>
#include <vector>

namespace pw {

class RectTransform;

enum class JoystickAxis { Horizontal, Vertical };
enum class JoystickAction { Translate, Rotate };
enum class AxisDirection { X, Y, Z };

/// One object the joystick moves with one of its axes.
struct JoystickTarget {
    Ref<GameObject> target;
    JoystickAxis axis = JoystickAxis::Horizontal;
    JoystickAction action = JoystickAction::Translate;
    AxisDirection along = AxisDirection::X; ///< the target's own axis it moves along or turns about
    float speed = 1;       ///< units (or degrees) per second at full axis
    bool worldSpace = false; ///< along the world's axis instead of the target's own
    float gravity = 0;     ///< units per second pulled down while moving through a character mover
    bool useMover = true;  ///< move through the target's character mover when it has one

    static void describe(Fields<JoystickTarget>& f);
};

/// What the move events carry.
struct JoystickMove {
    std::string joystickName; ///< the joystick object's name
    Vec2 joystickAxis{0};     ///< -1..1 each, y up
};

class Joystick : public Component, public PointerReceiver {
public:
    float radius = 80;        ///< reference pixels the handle travels from the centre
    float deadZone = 0.1f;    ///< 0..1: axis values nearer the centre read 0
    Ref<RectTransform> handle; ///< the handle image, a child that follows the finger
    bool acceptStick = true;  ///< the gamepad stick and keys drive it too
    std::vector<JoystickTarget> targets;

    /// -1..1 each, y up; zero when released.
    [[nodiscard]] Vec2 axis() const { return axis_; }
    [[nodiscard]] bool held() const { return held_; }

    /// Makes `target` the object of every target entry of that axis (adding one when there is
    /// none). A target with a character mover is then driven through it, and the axis's gravity
    /// becomes 0.
    void setAxisTarget(JoystickAxis axis, Ref<GameObject> target);
    /// Speed factor of every target entry of that axis (0 freezes it).
    void setAxisSpeed(JoystickAxis axis, float speed);
    void setSpeeds(float horizontal, float vertical);

    /// The axis after the dead zone for a raw stick offset (length clamped to 1).
    [[nodiscard]] static Vec2 applyDeadZone(Vec2 raw, float deadZone);

    void update() override;
    void onDisable() override;
    void onPointerDown(const PointerEvent& e) override;
    void onPointerUp(const PointerEvent& e) override;

private:
    void moveTargets(float dt);
    void release();
    void setHandle(Vec2 offsetUnits);

    int finger_ = -1; ///< the finger that holds it, -1 for none
    Vec2 axis_{0};
    bool held_ = false;
};

} // namespace pw
