#pragma once
// AttackLinks: what the player and pet spawners need of a character's attack controller (its main
// camera and its summoned pet). combat/AttackTriggerC implements it; player/ finds it on the
// character by this type and never sees the controller's class.

namespace pw {

class GameObject;

class AttackLinks {
public:
    /// The main camera the character aims with; null when unset or destroyed.
    [[nodiscard]] virtual GameObject* mainCamera() const = 0;
    virtual void setMainCamera(GameObject* camera) = 0;
    /// The companion summoned last; null when none is alive.
    [[nodiscard]] virtual GameObject* currentPet() const = 0;
    virtual void setPet(GameObject* pet) = 0;

protected:
    ~AttackLinks() = default;
};

} // namespace pw
