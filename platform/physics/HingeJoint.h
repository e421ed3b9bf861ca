#pragma once
// A hinge: the object's rigid body turns about one axis through an anchor, relative to the
// connected body (or the world). Limits, a spring and a motor are optional; the fields may be
// changed at any time (a swinging sign writes new limits every step).

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

namespace pw {

class Rigidbody;

namespace physics_detail {
struct Impl;
struct HingeRec;
} // namespace physics_detail

struct JointLimits {
    float min = 0;           ///< degrees
    float max = 0;           ///< degrees
    float bounciness = 0;    ///< 0..1
    float bounceMinVelocity = 0.2f;
    float contactDistance = 0;
    static void describe(Fields<JointLimits>& f);
    bool operator==(const JointLimits&) const = default;
};

struct JointSpring {
    float spring = 0;         ///< N·m per radian
    float damper = 0;         ///< N·m·s per radian
    float targetPosition = 0; ///< degrees
    static void describe(Fields<JointSpring>& f);
    bool operator==(const JointSpring&) const = default;
};

struct JointMotor {
    float targetVelocity = 0; ///< degrees/s
    float force = 0;          ///< N·m
    static void describe(Fields<JointMotor>& f);
    bool operator==(const JointMotor&) const = default;
};

class HingeJoint : public Component {
public:
    Ref<Rigidbody> connectedBody; ///< null: fixed to the world
    Vec3 anchor{0};               ///< local to the object
    Vec3 axis{0, 1, 0};           ///< local to the object
    bool useLimits = false;
    JointLimits limits;
    bool useSpring = false;
    JointSpring spring;
    bool useMotor = false;
    JointMotor motor;

    /// Current angle about the axis from the rest pose, degrees.
    [[nodiscard]] float angle() const;
    /// Angular speed about the axis, degrees/s.
    [[nodiscard]] float velocity() const;
    [[nodiscard]] bool connected() const { return rec_ != nullptr; }

    void start() override;
    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

private:
    friend struct physics_detail::Impl;
    physics_detail::HingeRec* rec_ = nullptr; ///< owned by the physics service
    bool started_ = false;
};

} // namespace pw
