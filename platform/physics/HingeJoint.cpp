/*
 * Builds Bullet constraints for HingeJoint components, leaving one rotation free between two
 * bodies or between a body and the world. A component enters itself in the physics service's list,
 * and syncJoints, which runs in each physics step before the simulation, creates the constraint
 * once the bodies exist and copies over changed limits, spring and motor settings. The shared link
 * is rec_: it is null while there is no constraint, and angle and speed then read as 0.
 * Constraints hold raw body pointers, so dropJointsOf has to run before a body is freed.
 */
#include "platform/physics/HingeJoint.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsInternal.h"

#include <cmath>

namespace pw {

using namespace physics_detail;

void JointLimits::describe(Fields<JointLimits>& f) {
    f.field("min", &JointLimits::min)
        .field("max", &JointLimits::max)
        .field("bounciness", &JointLimits::bounciness)
        .field("bounceMinVelocity", &JointLimits::bounceMinVelocity)
        .field("contactDistance", &JointLimits::contactDistance);
}
void JointSpring::describe(Fields<JointSpring>& f) {
    f.field("spring", &JointSpring::spring).field("damper", &JointSpring::damper).field("targetPosition", &JointSpring::targetPosition);
}
void JointMotor::describe(Fields<JointMotor>& f) {
    f.field("targetVelocity", &JointMotor::targetVelocity).field("force", &JointMotor::force);
}

namespace {

/// A frame whose X axis is `axis` (the hinge turns about X of the constraint frames).
btMatrix3x3 frameFor(Vec3 axis) {
    Vec3 x = glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0, 1, 0);
    // The helper switches to X when the axis is nearly vertical, since the cross product of
    // parallel vectors is zero. For axis (0, 1, 0) the helper is (1, 0, 0), which gives z = (0, 0,
    // -1) and y = (1, 0, 0).
    Vec3 helper = std::abs(x.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    Vec3 z = glm::normalize(glm::cross(x, helper));
    Vec3 y = glm::cross(z, x);
    return btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
}

void applySettings(HingeJoint& h, btGeneric6DofSpring2Constraint& c) {
    if (h.useLimits) {
        // Swapped limits are put in order, because Bullet reads a lower limit above the upper one
        // as no limit: min 30 and max -30 still give about -0.52 to 0.52 radians.
        float lo = glm::radians(std::min(h.limits.min, h.limits.max));
        float hi = glm::radians(std::max(h.limits.min, h.limits.max));
        c.setLimit(3, lo, hi);
    } else {
        c.setLimit(3, 1, -1); // free
    }
    c.setBounce(3, std::clamp(h.limits.bounciness, 0.0f, 1.0f));
    c.enableSpring(3, h.useSpring);
    if (h.useSpring) {
        c.setStiffness(3, std::max(h.spring.spring, 0.0f));
        c.setDamping(3, std::max(h.spring.damper, 0.0f));
        c.setEquilibriumPoint(3, glm::radians(h.spring.targetPosition));
    }
    c.enableMotor(3, h.useMotor);
    if (h.useMotor) {
        c.setTargetVelocity(3, glm::radians(h.motor.targetVelocity));
        c.setMaxMotorForce(3, std::max(h.motor.force, 0.0f));
    }
}

} // namespace

void Impl::syncJoints() {
    std::erase_if(hinges, [](const Ref<HingeJoint>& h) { return !h; });
    for (auto& ref : hinges) {
        HingeJoint& h = *ref;
        if (!h.isActiveAndEnabled()) continue;
        if (!h.rec_) {
            Rigidbody* own = h.gameObject().getComponent<Rigidbody>();
            btRigidBody* a = own && own->obj_ ? own->obj_->body() : nullptr;
            Rigidbody* other = h.connectedBody.get();
            btRigidBody* b = other && other->obj_ ? other->obj_->body() : nullptr;
            if (!a || (other && !b)) continue; // waits until both bodies are simulated
            // Bullet bodies carry no scale, so the anchor is scaled here.
            btTransform frameA(frameFor(h.axis), toBt(h.anchor * h.transform().lossyScale()));
            auto rec = std::make_unique<HingeRec>();
            if (b) {
                // Frame B is frame A's present world pose seen from the other body, so the pose at
                // creation becomes the rest pose and the angle starts at 0. A joint that is
                // rebuilt takes a new rest pose from where its bodies then are.
                btTransform frameB = b->getCenterOfMassTransform().inverse() * a->getCenterOfMassTransform() * frameA;
                rec->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a, *b, frameA, frameB);
            } else {
                rec->constraint = std::make_unique<btGeneric6DofSpring2Constraint>(*a, frameA);
            }
            rec->a = a;
            rec->b = b;
            auto& c = *rec->constraint;
            // Locking the three translations and the last two rotations leaves index 3, the turn
            // about the frame's X axis, as the one free motion.
            c.setLinearLowerLimit(btVector3(0, 0, 0));
            c.setLinearUpperLimit(btVector3(0, 0, 0));
            c.setLimit(4, 0, 0);
            c.setLimit(5, 0, 0);
            // Passing true stops the two linked bodies from colliding with each other.
            dynamics->addConstraint(&c, true);
            a->activate(true);
            h.rec_ = rec.get();
            hingeRecs[&h] = std::move(rec);
        }
        const HingeSettings now{h.useLimits, h.useSpring, h.useMotor, h.limits, h.spring, h.motor};
        if (h.rec_->applied == now) continue;
        applySettings(h, *h.rec_->constraint);
        // A body at rest sleeps and would not feel new limits, spring or motor.
        if (h.rec_->applied) {
            h.rec_->a->activate(true);
            if (h.rec_->b) h.rec_->b->activate(true);
        }
        h.rec_->applied = now;
    }
}

void Impl::destroyHinge(HingeJoint& h) {
    auto it = hingeRecs.find(&h);
    if (it == hingeRecs.end()) return;
    dynamics->removeConstraint(it->second->constraint.get());
    if (it->second->a) it->second->a->activate(true);
    h.rec_ = nullptr;
    hingeRecs.erase(it);
}

void Impl::dropJointsOf(btRigidBody* body) {
    std::vector<HingeJoint*> doomed;
    // Collected first, because destroyHinge erases from the map being walked here.
    for (auto& [h, rec] : hingeRecs)
        if (rec->a == body || rec->b == body) doomed.push_back(h);
    for (HingeJoint* h : doomed) destroyHinge(*h); // rebuilt at the next step
    std::vector<CarController*> cars;
    for (auto& [car, rec] : vehicles)
        if (rec->chassis == body) cars.push_back(car);
    for (CarController* car : cars) destroyVehicle(*car);
}

float HingeJoint::angle() const {
    if (!rec_) return 0;
    rec_->constraint->calculateTransforms();
    return glm::degrees(rec_->constraint->getAngle(0));
}

float HingeJoint::velocity() const {
    if (!rec_) return 0;
    // The axis is local to this object, so its rotation takes it to world space; the world side
    // counts as not turning. A relative spin of 2 radians/s about the axis gives about 114.6.
    Vec3 axisWorld = transform().rotation() * (glm::length(axis) > 1e-6f ? glm::normalize(axis) : Vec3(0, 1, 0));
    Vec3 wa = toPw(rec_->a->getAngularVelocity());
    Vec3 wb = rec_->b ? toPw(rec_->b->getAngularVelocity()) : Vec3(0);
    return glm::degrees(glm::dot(wa - wb, axisWorld));
}

void HingeJoint::start() {
    if (PhysicsWorld* p = physicsOf(*this)) {
        auto& list = p->impl().hinges;
        // Both start and onEnable can list the joint, so each looks for an existing entry before
        // adding one.
        if (std::find(list.begin(), list.end(), Ref<HingeJoint>(this)) == list.end()) list.emplace_back(this);
    } else {
        logWarning("{}: HingeJoint: no physics service; the hinge does nothing", gameObject().path());
    }
}

void HingeJoint::onEnable() {
    PhysicsWorld* p = physicsOf(*this);
    if (!p) return;
    auto& list = p->impl().hinges;
    if (std::find(list.begin(), list.end(), Ref<HingeJoint>(this)) == list.end()) list.emplace_back(this);
}

void HingeJoint::onDisable() {
    // The list entry stays: syncJoints skips a disabled joint and builds a new constraint once it
    // is enabled again. A second call does nothing, as destroyHinge returns when it finds no
    // record.
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().destroyHinge(*this);
}

void HingeJoint::onDestroy() { onDisable(); }

PW_REGISTER_COMPONENT(HingeJoint) {
    type.field("connectedBody", &HingeJoint::connectedBody)
        .field("anchor", &HingeJoint::anchor)
        .field("axis", &HingeJoint::axis)
        .field("useLimits", &HingeJoint::useLimits)
        .field("limits", &HingeJoint::limits)
        .field("useSpring", &HingeJoint::useSpring)
        .field("spring", &HingeJoint::spring)
        .field("useMotor", &HingeJoint::useMotor)
        .field("motor", &HingeJoint::motor);
}

} // namespace pw
