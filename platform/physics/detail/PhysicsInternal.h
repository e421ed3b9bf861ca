#pragma once
// The Bullet side of the physics service, shared by the physics components' sources only.
// Nothing outside platform/physics includes this header.

#include "platform/core/Ref.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/PhysicsWorld.h"

#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletDynamics/Vehicle/btRaycastVehicle.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace pw {
class CarController;
class CharacterMover;
class HingeJoint;
} // namespace pw

namespace pw::physics_detail {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 toPw(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Quat toPw(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

/// One Bullet collision object: a rigid body with its object's solid colliders, or one
/// stand-alone collider (static, trigger or character mover).
struct PhysObj {
    GameObject* object = nullptr;
    Rigidbody* rb = nullptr;
    std::vector<Collider*> colliders; ///< a body's compound children in order, else one
    /// Per compound child on a child object of the body: the transform versions from that object
    /// up to the body (0 for the body's own colliders), to follow local moves.
    std::vector<std::uint64_t> partVersions;
    std::vector<Vec3> partScales; ///< the lossy scale each compound child's shape was made for
    bool foreignParts = false; ///< some compound children sit on child objects
    std::unique_ptr<btCollisionObject> co;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    btCollisionShape* rootShape = nullptr;
    Vec3 scale{1};
    Vec3 offset{0}; ///< a stand-alone collider's centre (scaled), local to the object
    bool trigger = false;
    bool dynamic = false; ///< a non-kinematic rigid body
    bool mobile = false;  ///< moves: bodies, movers, and colliders moved by their transform
    bool mover = false;
    int layer = 0;
    std::uint64_t syncedVersion = 0;
    std::size_t syncIndex = 0; ///< its place in Impl::synced
    // The Rigidbody settings last applied.
    float mass = -1, drag = -1, angularDrag = -1;
    bool kinematic = false, gravity = true;
    int constraints = -1;

    [[nodiscard]] btRigidBody* body() const { return rb ? static_cast<btRigidBody*>(co.get()) : nullptr; }
    [[nodiscard]] Collider* colliderAt(int index) const {
        if (colliders.empty()) return nullptr;
        if (colliders.size() == 1 || index < 0 || index >= int(colliders.size())) return colliders.front();
        return colliders[std::size_t(index)];
    }
};

/// What a hinge's component says of its limits, spring and motor.
struct HingeSettings {
    bool useLimits = false, useSpring = false, useMotor = false;
    JointLimits limits;
    JointSpring spring;
    JointMotor motor;
    bool operator==(const HingeSettings&) const = default;
};

struct HingeRec {
    std::unique_ptr<btGeneric6DofSpring2Constraint> constraint;
    btRigidBody* a = nullptr;
    btRigidBody* b = nullptr; ///< null: the world
    Quat restRelative{1, 0, 0, 0};
    /// The settings last given to the constraint; a change wakes the bodies, which may be asleep.
    std::optional<HingeSettings> applied;
};

struct VehicleRec {
    std::unique_ptr<btVehicleRaycaster> raycaster;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
    btRigidBody* chassis = nullptr;
};

/// A trigger or collision pair, by the two colliders.
struct PairState {
    Ref<Collider> a, b;
    std::int64_t seen = 0;
};

struct Impl {
    Impl(PhysicsWorld& owner, World& world, const PhysicsSettings& settings);
    ~Impl();

    PhysicsWorld& owner;
    World& world;
    PhysicsSettings settings;
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> dynamics;
    std::unique_ptr<btOverlapFilterCallback> filter;
    /// Sphere against box by closest point, not the general convex solver (the common pair).
    std::unique_ptr<btCollisionAlgorithmCreateFunc> sphereBox, boxSphere;
    std::uint32_t layerMatrix[32];

    std::unordered_map<GameObject*, std::vector<std::unique_ptr<PhysObj>>> objects;
    /// Every PhysObj of `objects` in one flat list, for the pass over all of them each step.
    std::vector<PhysObj*> synced;
    std::unordered_map<std::uint64_t, PairState> triggerPairs;
    std::unordered_map<std::uint64_t, PairState> contactPairs;
    std::vector<Ref<HingeJoint>> hinges;
    std::unordered_map<HingeJoint*, std::unique_ptr<HingeRec>> hingeRecs;
    std::unordered_map<CarController*, std::unique_ptr<VehicleRec>> vehicles;
    std::vector<PhysObj*> dynamicObjs;
    std::vector<Ref<GameObject>> dirty; ///< built at the next step or query
    std::unordered_set<std::uint64_t> dirtySet;
    std::int64_t steps = 0;
    double lastStepMicros = 0;
    std::uint64_t nextOrder = 1;

    // Membership ----------------------------------------------------------------------------
    void colliderEnabled(Collider& c);
    void colliderDisabled(Collider& c);
    /// `now`: rebuild at once (disabling); else at the next step or query.
    void rigidbodyChanged(Rigidbody& rb, bool now);
    void markDirty(GameObject& object);
    void flushDirty();
    void refreshPairs(PhysObj& o);
    /// Rebuilds every collision object of `object` from its enabled colliders and body.
    void rebuild(GameObject& object);
    void removeObjects(GameObject& object);
    /// Rebuilds `object` and every object below it that has colliders (a body came or went).
    void rebuildTree(GameObject& object, bool now);
    /// The solid colliders of `object`'s children that move with its body (down to another body).
    static void collectChildSolids(const Transform& t, std::vector<Collider*>& out);
    /// The object whose active body holds this solid collider in its compound, when it is not the
    /// collider's own object (a collider on a child of a body); else null.
    [[nodiscard]] static GameObject* compoundOwner(const Collider& c);
    /// The compound child transform of a collider, relative to its body object (unscaled frame).
    [[nodiscard]] static btTransform partTransform(const GameObject& body, const Collider& c, Vec3 bodyScale);
    [[nodiscard]] static std::uint64_t versionBelow(const GameObject& object, const GameObject& body);
    std::unique_ptr<PhysObj> makeObj(GameObject& object, Rigidbody* rb, std::vector<Collider*> colliders);
    void addToWorld(PhysObj& o);
    void removeFromWorld(PhysObj& o);
    void applyBodySettings(PhysObj& o, bool force);
    /// `stepFollows`: a step runs next, whose own pass refreshes the broadphase box of an active object.
    void setFromTransform(PhysObj& o, bool teleport, bool stepFollows = false);

    // The step ------------------------------------------------------------------------------
    void step(float dt);
    void syncTransforms();
    /// Follows local moves of a body's colliders on child objects; false when one was rescaled
    /// (the body must be rebuilt).
    bool syncParts(PhysObj& o);
    void writeBack();
    void syncJoints();
    void reportContacts();
    void sendExitsFor(Collider& c);

    // Joints and cars -----------------------------------------------------------------------
    void destroyHinge(HingeJoint& h);
    void destroyVehicle(CarController& car);
    void dropJointsOf(btRigidBody* body);
    VehicleRec* createVehicle(CarController& car, Rigidbody& rb);

    // Helpers -------------------------------------------------------------------------------
    [[nodiscard]] bool passesQuery(const PhysObj& o, std::uint32_t mask, QueryTriggers triggers) const;
    [[nodiscard]] static std::uint64_t versionOf(const GameObject& object);
    [[nodiscard]] PhysObj* objOf(const Collider& c) const;
};

/// The collision object's PhysObj, or null.
inline PhysObj* physObjOf(const btCollisionObject* co) { return co ? static_cast<PhysObj*>(co->getUserPointer()) : nullptr; }

/// Sweeps a capsule the way a character mover does; shared with the tests through the mover.
struct SweepHit {
    PhysObj* obj = nullptr;
    int childIndex = -1;
    float fraction = 1;
    Vec3 point{0};
    Vec3 normal{0};
};
[[nodiscard]] SweepHit sweepCapsule(const Impl& impl, const btConvexShape& shape, const PhysObj* self, int layer, Vec3 from,
                                    Vec3 to);

/// The normal of the surface straight below a ray from `from` to `to`, ignoring `self`'s object.
[[nodiscard]] std::optional<Vec3> surfaceNormal(const Impl& impl, const PhysObj* self, int layer, Vec3 from, Vec3 to);

} // namespace pw::physics_detail
