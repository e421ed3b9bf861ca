#pragma once
// MovementGate: a mix-in for components that can hold a character still against the player's
// movement input. Whatever moves an object from that input (the on-screen stick, driven also by
// the gamepad and the keys) asks the object's gates, and those of its parents, before it moves it;
// the gates themselves live above the engine (the adventure kit's motor and status).

namespace pw {

class GameObject;

class MovementGate {
public:
    virtual ~MovementGate() = default;
    /// False while the player's movement input must not move the object.
    [[nodiscard]] virtual bool movementAllowed() const = 0;
};

/// False when an enabled gate on the object or on one of its parents is closed.
[[nodiscard]] bool movementAllowed(const GameObject& object);

} // namespace pw
