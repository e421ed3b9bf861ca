/*
 * Drives a four-wheeled car with Bullet's raycast vehicle on top of the Rigidbody of the same
 * object. Each fixed step makes sure a vehicle exists, merges buttons, keys and stick into
 * accelerate, brake, left and right, and hands engine force, brake and steering to the wheels; the
 * late update then copies the wheel poses to the visuals. The physics side owns the vehicle record
 * in a map keyed by the car, and the controller borrows it through rec_. Disabling or destroying
 * the car drops the record, and the next fixed step that runs builds a new one.
 */
#include "platform/physics/CarController.h"

#include "platform/input/Input.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsInternal.h"

#include <cmath>

namespace pw {

using namespace physics_detail;

namespace {

/// Wheel rays: they see solid colliders on layers the car collides with, never the car itself.
class WheelRays : public btVehicleRaycaster {
public:
    // Keeps references only, so both the physics side and the car's PhysObj have to outlive the
    // vehicle that casts these rays.
    WheelRays(const Impl& impl, const PhysObj& car) : impl_(impl), car_(car) {}
    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Cb : btCollisionWorld::ClosestRayResultCallback {
            const Impl& impl;
            const PhysObj& car;
            Cb(const Impl& i, const PhysObj& c, const btVector3& f, const btVector3& t)
                : ClosestRayResultCallback(f, t), impl(i), car(c) {}
            // Replaces Bullet's own group and mask test. The car is recognised by its GameObject,
            // so a ray starting inside the chassis passes through it, and a collision object
            // without a PhysObj is ignored.
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
                if (!o || o->trigger || o->object == car.object) return false;
                return impl.owner.layersCollide(car.object->layer(), o->object->layer());
            }
        } cb(impl_, car_, from, to);
        impl_.dynamics->rayTest(from, to, cb);
        // Null tells Bullet that the wheel hangs in the air; a non-null result counts as ground
        // contact.
        if (!cb.hasHit()) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btCollisionObject*>(cb.m_collisionObject);
    }

private:
    const Impl& impl_;
    const PhysObj& car_;
};

} // namespace

// Returns null, changing nothing, unless the rigidbody already has a dynamic body. The tuning and
// wheel layout are copied into Bullet here and fixedUpdate does not apply them again, so a later
// change to those fields needs a new vehicle.
VehicleRec* Impl::createVehicle(CarController& car, Rigidbody& rb) {
    PhysObj* o = rb.obj_;
    if (!o || !o->body() || !o->dynamic) return nullptr;
    auto rec = std::make_unique<VehicleRec>();
    rec->chassis = o->body();
    rec->tuning.m_suspensionStiffness = car.suspensionStiffness;
    rec->tuning.m_suspensionCompression = car.suspensionCompression;
    rec->tuning.m_suspensionDamping = car.suspensionDamping;
    rec->tuning.m_frictionSlip = car.frictionSlip;
    // Bullet takes this one in centimetres: 50 lets the suspension move 0.5 units either way from
    // its rest length.
    rec->tuning.m_maxSuspensionTravelCm = 50;
    rec->raycaster = std::make_unique<WheelRays>(*this, *o);
    rec->vehicle = std::make_unique<btRaycastVehicle>(rec->tuning, rec->chassis, rec->raycaster.get());
    // Right, up and forward are the body's x, y and z axes.
    rec->vehicle->setCoordinateSystem(0, 1, 2);
    // The body must not fall asleep while the car stands still, or engine force would no longer
    // move it.
    rec->chassis->setActivationState(DISABLE_DEACTIVATION);
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    // The wheel order is a contract: 0 and 1 are the front pair, 2 and 3 the rear pair, with the
    // -x side first in each. fixedUpdate steers and drives by these indices, and wheelVisuals must
    // follow the same order.
    const float x[4] = {-car.halfTrack, car.halfTrack, -car.halfTrack, car.halfTrack};
    const float z[4] = {car.frontAxle, car.frontAxle, car.rearAxle, car.rearAxle};
    for (int i = 0; i < 4; ++i) {
        btWheelInfo& w = rec->vehicle->addWheel(btVector3(x[i], car.axleHeight, z[i]), down, axle, car.suspensionRest,
                                                car.wheelRadius, rec->tuning, i < 2);
        w.m_rollInfluence = car.rollInfluence;
    }
    dynamics->addVehicle(rec->vehicle.get());
    VehicleRec* raw = rec.get();
    vehicles[&car] = std::move(rec);
    car.rec_ = raw;
    return raw;
}

// Does nothing for a car without a record, so onDisable and onDestroy may both call it.
void Impl::destroyVehicle(CarController& car) {
    auto it = vehicles.find(&car);
    if (it == vehicles.end()) return;
    // The dynamics world holds a plain pointer to the vehicle, so it has to let go before the
    // erase below frees it.
    dynamics->removeVehicle(it->second->vehicle.get());
    // Forced, because Bullet's setActivationState refuses to leave DISABLE_DEACTIVATION.
    if (it->second->chassis) it->second->chassis->forceActivationState(ACTIVE_TAG);
    car.rec_ = nullptr;
    vehicles.erase(it);
}

Rigidbody* CarController::body() const { return gameObject().getComponent<Rigidbody>(); }

// A failure is not remembered: fixedUpdate calls this each step, so the car starts to work once
// its body and the physics service are there.
bool CarController::ensureVehicle() {
    if (rec_) return true;
    PhysicsWorld* p = physicsOf(*this);
    Rigidbody* rb = body();
    if (!p || !rb) return false;
    p->impl().flushDirty();
    return p->impl().createVehicle(*this, *rb) != nullptr;
}

void CarController::start() {
    if (!body()) logError("{}: CarController: the car needs a Rigidbody on the same object", gameObject().path());
    else if (!physicsOf(*this)) logWarning("{}: CarController: no physics service; the car cannot drive", gameObject().path());
}

Vec2 CarController::desktopStick() const {
    // The arrow keys, WASD and a gamepad's stick work the panel, but only while it is showing:
    // while the player walks, the same keys move the character, never the car.
    GameObject* shown = panel.get();
    Input* input = world().services().get<Input>();
    if (!input || !shown || !shown->activeInHierarchy()) return Vec2(0);
    return input->stick();
}

// Replaces all four key flags at once. They are kept apart from the button flags, so letting go of
// a key does not cancel a button still held.
void CarController::setKeys(bool accelerate, bool brake, bool left, bool right) {
    accelerateKey_ = accelerate;
    brakeKey_ = brake;
    leftKey_ = left;
    rightKey_ = right;
}

// Clears both sources, since a flag left set would drive the car again as soon as input is
// enabled.
void CarController::releaseAll() {
    accelerateButton_ = brakeButton_ = leftButton_ = rightButton_ = false;
    setKeys(false, false, false, false);
}

void CarController::freeze() {
    if (Rigidbody* rb = body()) rb->freezeAll();
}

void CarController::release() {
    if (Rigidbody* rb = body()) rb->release();
}

// Only the full freeze counts; a body with some axes constrained still drives.
bool CarController::frozen() const {
    Rigidbody* rb = body();
    return rb && rb->constraints == RigidbodyConstraints::FreezeAll;
}

void CarController::panelOn() {
    if (GameObject* p = panel.get()) p->setActive(true);
    inputEnabled = true;
}

void CarController::panelOff() {
    if (GameObject* p = panel.get()) p->setActive(false);
    inputEnabled = false;
    releaseAll();
}

// Signed speed along the car's nose: negative in reverse, and near 0 when it slides purely
// sideways.
float CarController::speed() const {
    Rigidbody* rb = body();
    if (!rb) return 0;
    return glm::dot(rb->velocity(), transform().forward());
}

int CarController::wheelsOnGround() const {
    if (!rec_) return 0;
    int n = 0;
    for (int i = 0; i < rec_->vehicle->getNumWheels(); ++i) n += rec_->vehicle->getWheelInfo(i).m_raycastInfo.m_isInContact;
    return n;
}

void CarController::fixedUpdate() {
    if (!ensureVehicle()) return;
    btRaycastVehicle& v = *rec_->vehicle;
    const float dt = world().time().fixedDeltaTime;
    Vec2 stick = desktopStick();
    bool accelerate = inputEnabled && (accelerateButton_ || accelerateKey_ || stick.y > 0.5f);
    bool brake = inputEnabled && (brakeButton_ || brakeKey_ || stick.y < -0.5f);
    bool left = inputEnabled && (leftButton_ || leftKey_ || stick.x < -0.5f);
    bool right = inputEnabled && (rightButton_ || rightKey_ || stick.x > 0.5f);

    float engine = 0, brakeForce = rollingBrake;
    float forwardSpeed = speed();
    Rigidbody* rb = body();
    float rolling = rb ? glm::length(rb->velocity()) : 0.0f;
    // Brake wins when both pedals are held. Sliding sideways at 3 with forwardSpeed 0 still
    // brakes; at 0.3 forward and 0.4 overall it reverses; at -2 it goes on reversing.
    if (brake) {
        // Brake while rolling forward (or still sliding); reverse once (nearly) stopped.
        if (forwardSpeed > 0.5f || (forwardSpeed > -0.5f && rolling > 1.0f)) {
            brakeForce = maxBrakeForce;
        } else {
            engine = -reverseForce;
            brakeForce = 0;
        }
    } else if (accelerate) {
        engine = maxEngineForce;
        brakeForce = 0;
    }
    // Comes after the pedals so that a frozen car overrides them.
    if (frozen()) engine = 0, brakeForce = maxBrakeForce;

    // Less lock at speed, so that a full turn at speed does not spin the car.
    float lock = maxSteerAngle / (1 + std::abs(forwardSpeed) / 10);
    // At a forward speed of 10 the lock is half of maxSteerAngle, at 20 a third. Left and right
    // together cancel to 0.
    float target = (right ? lock : 0) - (left ? lock : 0);
    // steer_ is in degrees and steerSpeed in degrees per second: 90 with a dt of 0.02 allows 1.8 a
    // step, so going from 0 to 15 takes nine steps, the last one shorter. steerSpeed must not be
    // negative, as clamp needs ordered bounds.
    float stepDeg = steerSpeed * dt;
    steer_ += std::clamp(target - steer_, -stepDeg, stepDeg);

    // Bullet keeps these values until they are set again, so zeros are written too. Each rear
    // wheel gets the full engine force, making the total push twice that number.
    for (int i = 0; i < v.getNumWheels(); ++i) {
        v.applyEngineForce(i >= 2 ? engine : 0, i);
        v.setBrake(brakeForce, i);
        v.setSteeringValue(i < 2 ? glm::radians(steer_) : 0, i);
    }
}

void CarController::lateUpdate() {
    if (!rec_) return;
    // Visuals past the fourth are ignored, and an empty slot is skipped without shifting the
    // others.
    for (std::size_t i = 0; i < wheelVisuals.size() && i < 4; ++i) {
        GameObject* w = wheelVisuals[i].get();
        if (!w) continue;
        // True asks for the chassis pose from the motion state, so the wheels line up with the
        // body as drawn rather than with the last physics step.
        rec_->vehicle->updateWheelTransform(int(i), true);
        const btTransform& x = rec_->vehicle->getWheelInfo(int(i)).m_worldTransform;
        w->transform().setPosition(toPw(x.getOrigin()));
        w->transform().setRotation(toPw(x.getRotation()));
    }
}

void CarController::onDisable() {
    releaseAll();
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().destroyVehicle(*this);
}

void CarController::onDestroy() {
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().destroyVehicle(*this);
}

PW_REGISTER_COMPONENT(CarController) {
    type.field("maxEngineForce", &CarController::maxEngineForce)
        .field("reverseForce", &CarController::reverseForce)
        .field("maxBrakeForce", &CarController::maxBrakeForce)
        .field("rollingBrake", &CarController::rollingBrake)
        .field("maxSteerAngle", &CarController::maxSteerAngle)
        .field("steerSpeed", &CarController::steerSpeed)
        .field("wheelRadius", &CarController::wheelRadius)
        .field("suspensionRest", &CarController::suspensionRest)
        .field("suspensionStiffness", &CarController::suspensionStiffness)
        .field("suspensionDamping", &CarController::suspensionDamping)
        .field("suspensionCompression", &CarController::suspensionCompression)
        .field("frictionSlip", &CarController::frictionSlip)
        .field("rollInfluence", &CarController::rollInfluence)
        .field("halfTrack", &CarController::halfTrack)
        .field("frontAxle", &CarController::frontAxle)
        .field("rearAxle", &CarController::rearAxle)
        .field("axleHeight", &CarController::axleHeight)
        .field("panel", &CarController::panel)
        .field("inputEnabled", &CarController::inputEnabled)
        .field("wheelVisuals", &CarController::wheelVisuals)
        .op("accelerateDown", &CarController::accelerateDown)
        .op("accelerateUp", &CarController::accelerateUp)
        .op("brakeDown", &CarController::brakeDown)
        .op("brakeUp", &CarController::brakeUp)
        .op("leftDown", &CarController::leftDown)
        .op("leftUp", &CarController::leftUp)
        .op("rightDown", &CarController::rightDown)
        .op("rightUp", &CarController::rightUp)
        .op("releaseAll", &CarController::releaseAll)
        .op("freeze", &CarController::freeze)
        .op("release", &CarController::release)
        .op("panelOn", &CarController::panelOn)
        .op("panelOff", &CarController::panelOff);
}

} // namespace pw
