/*
 * Routes motion requests to the Bullet body behind a component and reads motion back from it.
 * While obj_ yields no body, velocities live in velocity_ and angularVelocity_, and the getters
 * answer from those instead. Calls that push or set motion finish with activate(true), because
 * Bullet does not move a sleeping body. Enabling and disabling only notify the physics service,
 * which is looked up anew on each call.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/detail/PhysicsInternal.h"

namespace pw {

using namespace physics_detail;

namespace {
btRigidBody* bodyOf(PhysObj* o) { return o ? o->body() : nullptr; }
} // namespace

Vec3 Rigidbody::velocity() const {
    if (btRigidBody* b = bodyOf(obj_)) return toPw(b->getLinearVelocity());
    return velocity_;
}

// The field keeps the full request, while the body gets it scaled per axis by its linear factor.
// With v = (3, 2, 0) and factor (1, 0, 1), velocity() then returns (3, 0, 0), though velocity_
// still holds the 2.
void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (btRigidBody* b = bodyOf(obj_)) {
        b->setLinearVelocity(toBt(v) * b->getLinearFactor());
        b->activate(true);
    }
}

Vec3 Rigidbody::angularVelocity() const {
    if (btRigidBody* b = bodyOf(obj_)) return toPw(b->getAngularVelocity());
    return angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (btRigidBody* b = bodyOf(obj_)) {
        b->setAngularVelocity(toBt(w) * b->getAngularFactor());
        b->activate(true);
    }
}

void Rigidbody::addForce(Vec3 f, ForceMode mode) {
    // Must come before obj_ is read, so the lookup below sees the result of the flush.
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().flushDirty();
    btRigidBody* b = bodyOf(obj_);
    // An impulse of 10 on mass 2 adds 5 to velocity_; the mass check prevents division by zero.
    // Force and Acceleration act over a step's duration, so without a body they are dropped.
    if (!b) {
        // Not simulated yet: keep the velocity change for when it is.
        if (mode == ForceMode::Impulse && mass > 0) velocity_ += f / mass;
        if (mode == ForceMode::VelocityChange) velocity_ += f;
        return;
    }
    if (isKinematic) return;
    switch (mode) {
    case ForceMode::Force: b->applyCentralForce(toBt(f)); break;
    // Bullet divides by mass, so multiplying first cancels it: f = 3 at mass 4 applies 12 and
    // accelerates by 3. The floor keeps a zero or negative mass from cancelling or reversing the
    // push.
    case ForceMode::Acceleration: b->applyCentralForce(toBt(f * std::max(mass, 1e-3f))); break;
    case ForceMode::Impulse: b->applyCentralImpulse(toBt(f)); break;
    case ForceMode::VelocityChange: b->applyCentralImpulse(toBt(f * std::max(mass, 1e-3f))); break;
    }
    b->activate(true);
}

void Rigidbody::addForceAtPosition(Vec3 f, Vec3 point) {
    if (btRigidBody* b = bodyOf(obj_); b && !isKinematic) {
        // Bullet wants an offset from the centre of mass, not a world point. An offset of (2, 0,
        // 0) with force (0, 3, 0) also gives torque (0, 0, 6).
        b->applyForce(toBt(f), toBt(point) - b->getCenterOfMassPosition());
        b->activate(true);
    }
}

void Rigidbody::addTorque(Vec3 torque) {
    if (btRigidBody* b = bodyOf(obj_); b && !isKinematic) {
        b->applyTorque(toBt(torque));
        b->activate(true);
    }
}

bool Rigidbody::isSleeping() const {
    btRigidBody* b = bodyOf(obj_);
    // Without a body the answer is false, so false does not prove the object is being simulated.
    return b && !b->isActive();
}

void Rigidbody::wakeUp() {
    if (btRigidBody* b = bodyOf(obj_)) b->activate(true);
}

void Rigidbody::freezeAll() {
    constraints = RigidbodyConstraints::FreezeAll;
    // Zero stays zero under any axis factor, so the body stops at once; the stored velocities are
    // cleared too.
    setVelocity(Vec3(0));
    setAngularVelocity(Vec3(0));
    if (obj_) obj_->constraints = -1; // applied at the next step
}

void Rigidbody::release() {
    constraints = RigidbodyConstraints::None;
    // Velocities from before a freeze are not restored; waking lets gravity and contacts act
    // again.
    wakeUp();
}

void Rigidbody::onEnable() {
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().rigidbodyChanged(*this, false);
}

void Rigidbody::onDisable() {
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().rigidbodyChanged(*this, true);
}

PW_REGISTER_COMPONENT(Rigidbody) {
    // These strings are separate from the C++ names, so renaming an enumerator leaves its
    // registered name unchanged.
    registerEnum<RigidbodyConstraints>("RigidbodyConstraints",
                                       {{"None", RigidbodyConstraints::None},
                                        {"FreezePositionX", RigidbodyConstraints::FreezePositionX},
                                        {"FreezePositionY", RigidbodyConstraints::FreezePositionY},
                                        {"FreezePositionZ", RigidbodyConstraints::FreezePositionZ},
                                        {"FreezeRotationX", RigidbodyConstraints::FreezeRotationX},
                                        {"FreezeRotationY", RigidbodyConstraints::FreezeRotationY},
                                        {"FreezeRotationZ", RigidbodyConstraints::FreezeRotationZ},
                                        {"FreezePosition", RigidbodyConstraints::FreezePosition},
                                        {"FreezeRotation", RigidbodyConstraints::FreezeRotation},
                                        {"FreezeRotationXZ", RigidbodyConstraints::FreezeRotationXZ},
                                        {"FreezeAll", RigidbodyConstraints::FreezeAll}});
    type.field("mass", &Rigidbody::mass)
        .field("drag", &Rigidbody::drag)
        .field("angularDrag", &Rigidbody::angularDrag)
        .field("useGravity", &Rigidbody::useGravity)
        .field("isKinematic", &Rigidbody::isKinematic)
        .field("constraints", &Rigidbody::constraints)
        .op("freezeAll", &Rigidbody::freezeAll)
        .op("release", &Rigidbody::release)
        .op("wakeUp", &Rigidbody::wakeUp)
        .op("setVelocity", &Rigidbody::setVelocity)
        .op("addImpulse", &Rigidbody::addImpulse);
}

} // namespace pw
