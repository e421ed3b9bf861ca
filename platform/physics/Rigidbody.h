#pragma once
// A rigid body: the colliders of its object move with it under gravity, forces and contacts.
// Scene fields (mass, drag, gravity and kinematic flags, constraints) may be changed at any time;
// the physics picks the change up at its next step.

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace pw {

namespace physics_detail {
struct PhysObj;
struct Impl;
} // namespace physics_detail

/// Axes a body may not move along or turn about. Combine the bits; FreezeAll stops it dead.
enum class RigidbodyConstraints : int {
    None = 0,
    FreezePositionX = 2,
    FreezePositionY = 4,
    FreezePositionZ = 8,
    FreezeRotationX = 16,
    FreezeRotationY = 32,
    FreezeRotationZ = 64,
    FreezePosition = 14,
    FreezeRotation = 112,
    FreezeAll = 126,
    FreezeRotationXZ = 80, ///< keeps a body upright
};
[[nodiscard]] constexpr RigidbodyConstraints operator|(RigidbodyConstraints a, RigidbodyConstraints b) {
    return RigidbodyConstraints(int(a) | int(b));
}
[[nodiscard]] constexpr bool hasConstraint(RigidbodyConstraints set, RigidbodyConstraints bit) {
    return (int(set) & int(bit)) == int(bit);
}

enum class ForceMode { Force, Impulse, VelocityChange, Acceleration };

class Rigidbody : public Component {
public:
    float mass = 1;            ///< kg
    float drag = 0;            ///< linear damping, 1/s
    float angularDrag = 0.05f; ///< angular damping, 1/s
    bool useGravity = true;
    bool isKinematic = false;  ///< moved by its transform, pushes dynamic bodies, not pushed
    RigidbodyConstraints constraints = RigidbodyConstraints::None;

    /// units/s
    [[nodiscard]] Vec3 velocity() const;
    void setVelocity(Vec3 v);
    /// radians/s about each world axis
    [[nodiscard]] Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);
    /// Force in newtons (Force), impulse in N·s (Impulse), or a velocity or acceleration change.
    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addImpulse(Vec3 impulse) { addForce(impulse, ForceMode::Impulse); }
    /// Force applied at a world point (N), which also turns the body.
    void addForceAtPosition(Vec3 force, Vec3 point);
    /// Torque in N·m.
    void addTorque(Vec3 torque);
    [[nodiscard]] bool isSleeping() const;
    void wakeUp();

    /// Named operations: constraints FreezeAll (velocities zeroed) or None.
    void freezeAll();
    void release();

    void onEnable() override;
    void onDisable() override;

private:
    friend struct physics_detail::Impl;
    physics_detail::PhysObj* obj_ = nullptr; ///< owned by the physics service
    Vec3 velocity_{0};        ///< kept while not in the physics
    Vec3 angularVelocity_{0}; ///< kept while not in the physics
};

} // namespace pw
