/*
 * Mirrors game objects with colliders and rigid bodies into a Bullet world, steps it, and answers
 * ray, sweep and overlap queries. Changes to components mark objects dirty or rebuild them at
 * once; rebuild then turns one object into PhysObj records, one for its body with all solid parts
 * and one for each separate collider. A step flushes the dirty list, pulls in moved transforms,
 * updates joints, simulates, writes poses back and finally sends contact messages, and that order
 * matters. Transform version sums decide what moved, so code that writes a transform on behalf of
 * the simulation must also update syncedVersion. Components and records point at each other with
 * raw pointers, which removeObjects clears before a record is freed.
 */
#include "platform/physics/PhysicsWorld.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/physics/CarController.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/HingeJoint.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsInternal.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <unordered_set>

// [SECTION] helpers   [SECTION] shapes   [SECTION] membership   [SECTION] the step
// [SECTION] contacts and triggers   [SECTION] joints and cars   [SECTION] queries   [SECTION] PhysicsWorld

namespace pw {
namespace physics_detail {
namespace {

// [SECTION] helpers ------------------------------------------------------------------------------

std::uint64_t pairKey(const Collider& a, const Collider& b) {
    // The lower slot goes into the high half, so both orders of a pair give one key: slots 7 and 3
    // give (3 << 32) | 7, as do 3 and 7.
    std::uint64_t x = a.handle().slot, y = b.handle().slot;
    if (x > y) std::swap(x, y);
    return (x << 32) | y;
}

// The generation is part of the key, so an object that reuses a slot is not mistaken for the
// earlier one.
std::uint64_t handleKey(Handle h) { return (std::uint64_t(h.slot) << 32) | h.generation; }

/// True when one object is below the other and the upper one has a rigid body (one body).
bool sameBody(const PhysObj& a, const PhysObj& b) {
    if (a.object == b.object) return true;
    const Transform& ta = a.object->transform();
    const Transform& tb = b.object->transform();
    if (ta.isChildOf(tb)) return b.object->getComponent<Rigidbody>() != nullptr;
    if (tb.isChildOf(ta)) return a.object->getComponent<Rigidbody>() != nullptr;
    return false;
}

// Decides which broadphase pairs exist at all. Two solids need at least one dynamic side, so a
// kinematic body and a static floor make no pair, while a trigger needs only one side that can
// move. Bullet asks when a pair is about to be formed, so a change to layer, mobile or dynamic has
// no effect on existing pairs until refreshPairs or another removal and re-adding.
class Filter : public btOverlapFilterCallback {
public:
    explicit Filter(const Impl& impl) : impl_(impl) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = physObjOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        auto* b = physObjOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return true;
        if (a->object == b->object) return false;
        if (!impl_.owner.layersCollide(a->layer, b->layer)) return false;
        if (a->trigger || b->trigger) return (a->mobile || b->mobile) && !sameBody(*a, *b);
        return (a->dynamic || b->dynamic) && !sameBody(*a, *b);
    }

private:
    const Impl& impl_;
};

float maxOf(Vec3 v) { return std::max(v.x, std::max(v.y, v.z)); }

/// The objects told about a collider's contacts: its own, and its body's when it is a solid part
/// of a body on a parent object.
std::vector<Ref<GameObject>> receiversOf(const Impl& impl, const Collider* c) {
    std::vector<Ref<GameObject>> out;
    if (!c) return out;
    out.emplace_back(c->gameObject());
    // The record is looked up through the collider's obj_, so this has to run while the collider
    // is still attached, or the body on the parent object is left out.
    if (const PhysObj* o = impl.objOf(*c); o && o->rb && o->object != &c->gameObject()) out.emplace_back(*o->object);
    return out;
}

} // namespace

// [SECTION] shapes -------------------------------------------------------------------------------

namespace {

// Builds a Bullet shape with the scale baked in, since Bullet transforms have none. Primitives use
// the scale's absolute value and are kept at least 0.001 in size; a mesh uses the signed scale, so
// mirroring survives. Returns null for a bad mesh after logging it, and callers leave that
// collider out.
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 scale, bool forBody, PhysObj& o) {
    ShapeDesc d = c.shape();
    Vec3 s = glm::abs(scale);
    // A round cross-section cannot stretch unevenly, so the larger of the two scales across the
    // axis wins: for scale (2, 1, 3) and axis 1 the result is 3.
    auto radial = [&](int axis) { return std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]); };
    switch (d.kind) {
    case ShapeDesc::Kind::Box:
        return std::make_unique<btBoxShape>(toBt(glm::max(d.halfExtents * s, Vec3(1e-3f))));
    case ShapeDesc::Kind::Sphere:
        return std::make_unique<btSphereShape>(std::max(d.radius * maxOf(s), 1e-3f));
    case ShapeDesc::Kind::Capsule: {
        int a = std::clamp(d.axis, 0, 2);
        float r = std::max(d.radius * radial(a), 1e-3f);
        // Bullet's capsule height leaves out the two caps. Height 2 and radius 0.5 at scale (1, 2,
        // 1) give 4 - 1 = 3; when the caps alone are longer than the height, the result is 0 and
        // the capsule becomes a sphere.
        float cyl = std::max(d.height * s[a] - 2 * r, 0.0f);
        if (a == 0) return std::make_unique<btCapsuleShapeX>(r, cyl);
        if (a == 2) return std::make_unique<btCapsuleShapeZ>(r, cyl);
        return std::make_unique<btCapsuleShape>(r, cyl);
    }
    case ShapeDesc::Kind::Cylinder: {
        int a = std::clamp(d.axis, 0, 2);
        Vec3 he(d.radius * radial(a));
        he[a] = d.height * 0.5f * s[a];
        he = glm::max(he, Vec3(1e-3f));
        if (a == 0) return std::make_unique<btCylinderShapeX>(toBt(he));
        if (a == 2) return std::make_unique<btCylinderShapeZ>(toBt(he));
        return std::make_unique<btCylinderShape>(toBt(he));
    }
    case ShapeDesc::Kind::Mesh: {
        const auto& verts = *d.vertices;
        const auto& tris = *d.triangles;
        const std::string where = c.gameObject().path();
        if (verts.empty() || tris.empty() || tris.size() % 3 != 0) {
            logError("physics: {}: MeshCollider: needs vertices and a multiple of three triangle indices (got {} and {})",
                     where, verts.size(), tris.size());
            return nullptr;
        }
        // Indices are checked before use, as both branches below rely on the vertex data and the
        // triangle branch reads it by index without a further test.
        for (int i : tris)
            if (i < 0 || std::size_t(i) >= verts.size()) {
                logError("physics: {}: MeshCollider: triangle index {} is out of range ({} vertices)", where, i, verts.size());
                return nullptr;
            }
        // Bullet's triangle mesh shape is meant for objects that the solver does not move, so a
        // body gets the convex hull of the vertices instead; hollows in the mesh are filled.
        if (forBody) {
            auto hull = std::make_unique<btConvexHullShape>();
            for (Vec3 v : verts) hull->addPoint(toBt(v * scale), false);
            // The points were added without updating the bounds, so the bounds are computed once
            // here.
            hull->recalcLocalAabb();
            return hull;
        }
        auto mesh = std::make_unique<btTriangleMesh>();
        for (std::size_t i = 0; i < tris.size(); i += 3)
            mesh->addTriangle(toBt(verts[std::size_t(tris[i])] * scale), toBt(verts[std::size_t(tris[i + 1])] * scale),
                              toBt(verts[std::size_t(tris[i + 2])] * scale));
        auto shape = std::make_unique<btBvhTriangleMeshShape>(mesh.get(), true);
        // The shape keeps a pointer to the triangle data without owning it, so the record must
        // hold the data for as long as the shape lives.
        o.meshes.push_back(std::move(mesh));
        return shape;
    }
    }
    return nullptr;
}

} // namespace

// [SECTION] membership ---------------------------------------------------------------------------

Impl::Impl(PhysicsWorld& o, World& w, const PhysicsSettings& s) : owner(o), world(w), settings(s) {
    // Each Bullet part keeps raw pointers to the parts made before it, so the order here is fixed:
    // configuration, dispatcher, broadphase, solver, then world.
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    // Spheres resting on or inside boxes (floors, trigger volumes) are by far the most common pair;
    // the closest-point test is exact for them and avoids the iterative convex solver.
    sphereBox = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    boxSphere = std::make_unique<btSphereBoxCollisionAlgorithm::CreateFunc>();
    // One algorithm serves both orders of the pair; this flag tells it that the box comes first.
    boxSphere->m_swapped = true;
    dispatcher->registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, sphereBox.get());
    dispatcher->registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, boxSphere.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    broadphase->m_deferedcollide = true;
    // Objects that move every step (characters, projectiles) leave their broadphase box every
    // step. Put back near where they were rather than from the top of the tree: a moved object is
    // still close to its old neighbours, and the walk from the root was most of a busy step.
    broadphase->m_sets[0].m_lkhd = 1;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    dynamics = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    dynamics->setGravity(toBt(settings.gravity));
    // Bullet then refreshes the bounds of active objects only, so code that moves a sleeping
    // object has to call updateSingleAabb itself, as setFromTransform does.
    dynamics->setForceUpdateAllAabbs(false);
    filter = std::make_unique<Filter>(*this);
    dynamics->getPairCache()->setOverlapFilterCallback(filter.get());
    // Every bit set means that all layers collide until setLayerCollision clears some.
    std::fill(std::begin(layerMatrix), std::end(layerMatrix), ~0u);
}

// Vehicles and constraints refer to bodies, so they go first and the bodies after them. The back
// pointers in the components are cleared along the way, because the components can outlive this
// service and test those pointers to see whether they are simulated.
Impl::~Impl() {
    for (auto& [car, rec] : vehicles) {
        dynamics->removeVehicle(rec->vehicle.get());
        car->rec_ = nullptr;
    }
    vehicles.clear();
    for (auto& [hinge, rec] : hingeRecs) {
        dynamics->removeConstraint(rec->constraint.get());
        hinge->rec_ = nullptr;
    }
    hingeRecs.clear();
    for (auto& [object, list] : objects)
        for (auto& o : list) {
            for (Collider* c : o->colliders) c->obj_ = nullptr;
            if (o->rb) o->rb->obj_ = nullptr;
            removeFromWorld(*o);
        }
    objects.clear();
    synced.clear();
}

// Adds up the versions of the object and all its ancestors, so a change anywhere above it changes
// the sum. The extra 1 makes the depth count too: versions 3 and 5 give 4 + 6 = 10, and a new
// parent with version 0 would make it 11.
std::uint64_t Impl::versionOf(const GameObject& object) {
    std::uint64_t v = 0;
    for (const Transform* t = &object.transform(); t; t = t->parent()) v += t->version() + 1;
    return v;
}

PhysObj* Impl::objOf(const Collider& c) const { return c.obj_; }

void Impl::markDirty(GameObject& object) {
    // The set keeps an object from being listed twice, and the list holds references so that an
    // object destroyed before the flush is skipped.
    if (dirtySet.insert(handleKey(object.handle())).second) dirty.emplace_back(object);
}

void Impl::flushDirty() {
    if (dirty.empty()) return;
    // The list is taken over and cleared before any rebuild, so an object marked during the loop
    // lands in a fresh list and not in the one being walked.
    auto list = std::move(dirty);
    dirty.clear();
    dirtySet.clear();
    for (auto& ref : list)
        if (GameObject* g = ref.get()) rebuild(*g);
}

// Two objects may need work: the collider's own, and the one above it whose body takes the
// collider in as a part. The rebuild waits for the next step or query, so enabling many colliders
// on one object costs one rebuild.
void Impl::colliderEnabled(Collider& c) {
    c.order_ = nextOrder++;
    markDirty(c.gameObject());
    if (GameObject* owner = compoundOwner(c)) markDirty(*owner);
}

void Impl::colliderDisabled(Collider& c) {
    // Exits go out first, while obj_ still leads receiversOf to the body that has to be told. The
    // rebuilds that follow happen at once and not at the next flush, because the record holds a
    // raw pointer to this collider.
    sendExitsFor(c);
    // The body that held it in its compound (if any) is found before the collider leaves it.
    Ref<GameObject> owner;
    if (c.obj_ && c.obj_->object != &c.gameObject()) owner = Ref<GameObject>(*c.obj_->object);
    rebuild(c.gameObject());
    if (GameObject* o = owner.get()) rebuild(*o);
}

void Impl::rigidbodyChanged(Rigidbody& rb, bool now) { rebuildTree(rb.gameObject(), now); }

// A body coming or going changes who owns the solid colliders below it: they are either parts of
// its compound or objects of their own. So the whole subtree is rebuilt, at once when now is set
// and otherwise at the next flush.
void Impl::rebuildTree(GameObject& object, bool now) {
    if (now)
        rebuild(object);
    else
        markDirty(object);
    for (Transform* child : object.transform().children()) {
        GameObject& g = child->gameObject();
        // Leaves without colliders are passed over, as they have nothing to rebuild.
        if (!g.getComponents<Collider>().empty() || !child->children().empty()) rebuildTree(g, now);
    }
}

// Gathers the solid colliders of descendants for the compound of the body at the top. It stops at
// any object with a Rigidbody component, even a disabled one. compoundOwner answers the same
// question from below and has to follow the same rules, or a collider would be built twice or not
// at all.
void Impl::collectChildSolids(const Transform& t, std::vector<Collider*>& out) {
    for (Transform* child : t.children()) {
        GameObject& g = child->gameObject();
        if (!g.activeInHierarchy() || g.getComponent<Rigidbody>()) continue; // a body of its own
        for (Collider* c : g.getComponents<Collider>())
            if (c->isActiveAndEnabled() && !c->isTrigger && !dynamic_cast<CharacterMover*>(c)) out.push_back(c);
        collectChildSolids(*child, out);
    }
}

// Walks up to the nearest Rigidbody and returns its object, or null when the collider stands
// alone. A disabled Rigidbody ends the search with null; bodies further up are not tried, which
// matches collectChildSolids stopping there.
GameObject* Impl::compoundOwner(const Collider& c) {
    if (c.isTrigger || dynamic_cast<const CharacterMover*>(&c)) return nullptr;
    if (c.gameObject().getComponent<Rigidbody>()) return nullptr;
    for (Transform* t = c.transform().parent(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>())
            return rb->isActiveAndEnabled() ? &t->gameObject() : nullptr;
    return nullptr;
}

btTransform Impl::partTransform(const GameObject& body, const Collider& c, Vec3 bodyScale) {
    btTransform local = btTransform::getIdentity();
    if (&c.gameObject() == &body) {
        local.setOrigin(toBt(c.center * bodyScale));
        return local;
    }
    // The part's pose is expressed relative to the body's position and rotation, leaving scale out
    // because the shape already has it. With the body at (10, 0, 0), unrotated, and the collider's
    // centre at world (12, 1, 0), the origin is (2, 1, 0).
    const Transform& bt = body.transform();
    Quat inv = glm::inverse(bt.rotation());
    local.setOrigin(toBt(inv * (c.transform().transformPoint(c.center) - bt.position())));
    local.setRotation(toBt(glm::normalize(inv * c.transform().rotation())));
    return local;
}

// Like versionOf but stops below the body, so moving the body itself leaves the sum alone and only
// a part that moved relative to it is noticed.
std::uint64_t Impl::versionBelow(const GameObject& object, const GameObject& body) {
    std::uint64_t v = 0;
    for (const Transform* t = &object.transform(); t && t != &body.transform(); t = t->parent()) v += t->version() + 1;
    return v;
}

// Takes all records of one object out of the world and frees them. Nothing may point at a record
// afterwards, so joints and vehicles are dropped and the pointers in the colliders and the body
// are cleared first.
void Impl::removeObjects(GameObject& object) {
    auto it = objects.find(&object);
    if (it == objects.end()) return;
    for (auto& o : it->second) {
        if (btRigidBody* b = o->body()) {
            dropJointsOf(b);
            // The velocities are saved in the component, and makeObj puts them into the next body,
            // so a rebuild does not stop a moving object.
            o->rb->velocity_ = toPw(b->getLinearVelocity());
            o->rb->angularVelocity_ = toPw(b->getAngularVelocity());
            o->rb->obj_ = nullptr;
        }
        for (Collider* c : o->colliders) c->obj_ = nullptr;
        removeFromWorld(*o);
        // The last entry fills the gap, which makes removal independent of the list's length.
        // Removing index 1 of 5 moves entry 4 to index 1; when the record is itself the last, it
        // is written onto itself and then popped. This changes the list's order, so no loop over
        // synced may rebuild objects.
        PhysObj* last = synced.back();
        last->syncIndex = o->syncIndex;
        synced[o->syncIndex] = last;
        synced.pop_back();
    }
    objects.erase(it);
}

// Starts from nothing each time: the old records go, then the first enabled Rigidbody and the
// enabled colliders are read again. With a body, solid colliders become its parts; triggers and
// character movers always get records of their own. An inactive object ends up with no records.
void Impl::rebuild(GameObject& object) {
    removeObjects(object);
    if (!object.activeInHierarchy()) return;
    Rigidbody* rb = nullptr;
    for (Rigidbody* r : object.getComponents<Rigidbody>())
        if (r->isActiveAndEnabled()) {
            rb = r;
            break;
        }
    std::vector<Collider*> solids;
    std::vector<Collider*> alone;
    for (Collider* c : object.getComponents<Collider>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (rb && !c->isTrigger && !dynamic_cast<CharacterMover*>(c))
            solids.push_back(c);
        else if (!compoundOwner(*c)) // a solid collider below a body is part of that body
            alone.push_back(c);
    }
    if (rb) collectChildSolids(object.transform(), solids);
    // Returning before the lookup below avoids leaving an empty entry in the map.
    if (!rb && alone.empty()) return;
    auto& list = objects[&object];
    if (rb)
        if (auto o = makeObj(object, rb, std::move(solids))) list.push_back(std::move(o));
    for (Collider* c : alone)
        if (auto o = makeObj(object, nullptr, {c})) list.push_back(std::move(o));
    for (auto& o : list) {
        o->syncIndex = synced.size();
        synced.push_back(o.get());
        addToWorld(*o);
    }
    // A collider whose mesh was refused yields no record, so the list can still be empty here.
    if (list.empty()) objects.erase(&object);
}

// Creates the record and its Bullet object but does not add it to the world. With a body it always
// returns a record, even if no part has a usable shape; without one there is a single collider,
// and null comes back when its shape fails.
std::unique_ptr<PhysObj> Impl::makeObj(GameObject& object, Rigidbody* rb, std::vector<Collider*> colliders) {
    auto o = std::make_unique<PhysObj>();
    o->object = &object;
    o->rb = rb;
    o->scale = object.transform().lossyScale();
    o->layer = object.layer();
    if (rb) {
        std::vector<std::pair<Collider*, std::unique_ptr<btCollisionShape>>> parts;
        for (Collider* c : colliders) {
            Vec3 scale = &c->gameObject() == &object ? o->scale : c->transform().lossyScale();
            if (auto s = makeShape(*c, scale, true, *o)) parts.emplace_back(c, std::move(s));
        }
        // A body without shapes still has to fall and move, so it gets an empty shape.
        if (parts.empty()) {
            o->shapes.push_back(std::make_unique<btEmptyShape>());
            // A lone collider centred on its own object needs no compound. An off-centre one does,
            // because the shape's origin has to stay at the object's position.
            o->rootShape = o->shapes.back().get();
        } else if (parts.size() == 1 && parts[0].first->center == Vec3(0) && &parts[0].first->gameObject() == &object) {
            o->colliders.push_back(parts[0].first);
            o->partVersions.push_back(0);
            o->partScales.push_back(o->scale);
            o->shapes.push_back(std::move(parts[0].second));
            o->rootShape = o->shapes.back().get();
        } else {
            auto compound = std::make_unique<btCompoundShape>(true, int(parts.size()));
            for (auto& [c, s] : parts) {
                compound->addChildShape(partTransform(object, *c, o->scale), s.get());
                // The index in colliders equals the child index in the compound, which is how a
                // contact or ray hit is traced back to its collider. Both lists have to grow
                // together.
                c->childIndex_ = int(o->colliders.size());
                o->colliders.push_back(c);
                bool foreign = &c->gameObject() != &object;
                o->partVersions.push_back(foreign ? versionBelow(c->gameObject(), object) : 0);
                o->partScales.push_back(foreign ? c->transform().lossyScale() : o->scale);
                // Marks bodies with parts on other objects; syncTransforms checks only those for
                // parts that moved. It is set in the compound branch alone, and syncParts relies
                // on that for its cast.
                o->foreignParts = o->foreignParts || foreign;
                o->shapes.push_back(std::move(s));
            }
            o->rootShape = compound.get();
            o->shapes.push_back(std::move(compound));
        }
        // The mass of 1 is a placeholder; addToWorld sets the real mass and inertia through
        // applyBodySettings.
        btRigidBody::btRigidBodyConstructionInfo info(1, nullptr, o->rootShape);
        info.m_friction = 0.6f;
        info.m_restitution = 0.0f;
        auto body = std::make_unique<btRigidBody>(info);
        body->setLinearVelocity(toBt(rb->velocity_));
        body->setAngularVelocity(toBt(rb->angularVelocity_));
        o->co = std::move(body);
        o->mobile = true;
        rb->obj_ = o.get();
    } else {
        Collider* c = colliders.front();
        auto s = makeShape(*c, o->scale, false, *o);
        if (!s) return nullptr;
        o->rootShape = s.get();
        o->shapes.push_back(std::move(s));
        o->colliders.push_back(c);
        // A body places its parts through partTransform, while a lone collider keeps its scaled
        // centre here and setFromTransform adds it to the object's position.
        o->offset = c->center * o->scale;
        o->trigger = c->isTrigger;
        o->mover = dynamic_cast<CharacterMover*>(c) != nullptr;
        // Colliders that follow a body or belong to a mover are expected to move from the start.
        // Others begin as static and become mobile the first time their transform changes.
        o->mobile = o->mover || (c->attachedRigidbody() && c->attachedRigidbody()->isActiveAndEnabled());
        o->co = std::make_unique<btCollisionObject>();
        o->co->setCollisionShape(o->rootShape);
        o->co->setFriction(0.6f);
    }
    for (Collider* c : o->colliders) c->obj_ = o.get();
    o->co->setUserPointer(o.get());
    setFromTransform(*o, true);
    // Without this the first sync would take the object as moved and turn a static collider into a
    // kinematic one.
    o->syncedVersion = versionOf(object);
    return o;
}

void Impl::addToWorld(PhysObj& o) {
    if (btRigidBody* b = o.body()) {
        // Must come before the body is added: it sets mass, the kinematic flag and o.dynamic,
        // which Bullet and the pair filter use when the body enters the broadphase.
        applyBodySettings(o, true);
        dynamics->addRigidBody(b, btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
        b->setGravity(o.gravity ? dynamics->getGravity() : btVector3(0, 0, 0));
        if (o.dynamic) dynamicObjs.push_back(&o);
        return;
    }
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (o.mobile) flags = btCollisionObject::CF_KINEMATIC_OBJECT;
    // Contacts with a trigger are still found, which reportContacts needs, but the solver does not
    // push anything apart because of them.
    if (o.trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    o.co->setCollisionFlags(flags);
    // Movable colliders and triggers never sleep, so Bullet keeps refreshing their bounds and
    // testing their pairs. A fixed solid starts asleep and costs nothing in those passes.
    o.co->forceActivationState(o.mobile || o.trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    dynamics->addCollisionObject(o.co.get(), btBroadphaseProxy::DefaultFilter, btBroadphaseProxy::AllFilter);
}

void Impl::removeFromWorld(PhysObj& o) {
    if (btRigidBody* b = o.body()) {
        dynamics->removeRigidBody(b);
        std::erase(dynamicObjs, &o);
    } else if (o.co) {
        dynamics->removeCollisionObject(o.co.get());
    }
}

// Compares the component's fields with the values last given to Bullet and passes on the
// differences, so game code can write the fields at any time. With force set everything is
// applied, as a body about to enter the world needs.
void Impl::applyBodySettings(PhysObj& o, bool force) {
    Rigidbody& rb = *o.rb;
    btRigidBody* b = o.body();
    bool inWorld = b->getBroadphaseHandle() != nullptr;
    if (force || rb.mass != o.mass || rb.isKinematic != o.kinematic) {
        if (inWorld && rb.isKinematic != o.kinematic) {
            // The kinematic flag changes the body's broadphase role: take it out and back in.
            removeFromWorld(o);
            o.kinematic = rb.isKinematic;
            o.mass = -1;
            // This calls back into applyBodySettings with force set. The body has no broadphase
            // handle by then, so this branch is not entered again, and the other settings are
            // applied there too.
            addToWorld(o);
            return;
        }
        // The raw value is stored in o.mass further down, so a mass of 0 is reported when it
        // changes and not again at every step.
        if (!(rb.mass > 0) && !rb.isKinematic && rb.mass != o.mass)
            logWarning("physics: {}: Rigidbody mass {} must be above 0; using 0.001", o.object->path(), rb.mass);
        float m = rb.isKinematic ? 0 : std::max(rb.mass, 1e-3f);
        btVector3 inertia(0, 0, 0);
        if (m > 0) {
            if (o.rootShape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
                inertia = btVector3(1, 1, 1) * (0.4f * m);
            else
                o.rootShape->calculateLocalInertia(m, inertia);
        }
        b->setMassProps(m, inertia);
        b->updateInertiaTensor();
        // setMassProps marks a body of mass 0 as static, so that flag is cleared as well before
        // the kinematic one is set.
        int flags = b->getCollisionFlags() & ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
        if (rb.isKinematic) flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        b->setCollisionFlags(flags);
        b->forceActivationState(rb.isKinematic ? DISABLE_DEACTIVATION : ACTIVE_TAG);
        o.mass = rb.mass;
        o.kinematic = rb.isKinematic;
        o.dynamic = !rb.isKinematic;
    }
    if (force || rb.useGravity != o.gravity) {
        int f = b->getFlags();
        // The flag keeps Bullet from giving the body the world's gravity when it is added or when
        // the world's value changes.
        b->setFlags(rb.useGravity ? (f & ~BT_DISABLE_WORLD_GRAVITY) : (f | BT_DISABLE_WORLD_GRAVITY));
        b->setGravity(rb.useGravity ? dynamics->getGravity() : btVector3(0, 0, 0));
        if (inWorld) b->activate(true);
        o.gravity = rb.useGravity;
    }
    if (force || rb.drag != o.drag || rb.angularDrag != o.angularDrag) {
        // Bullet scales velocity by (1 - damping)^dt, so this conversion makes speed decay as
        // exp(-drag * dt) whatever the step length. Drag 1 becomes about 0.632, leaving about 37%
        // of the speed after one second; negative drag counts as 0.
        b->setDamping(1 - std::exp(-std::max(rb.drag, 0.0f)), 1 - std::exp(-std::max(rb.angularDrag, 0.0f)));
        o.drag = rb.drag;
        o.angularDrag = rb.angularDrag;
    }
    if (force || int(rb.constraints) != o.constraints) {
        auto c = rb.constraints;
        btVector3 lin(hasConstraint(c, RigidbodyConstraints::FreezePositionX) ? 0 : 1,
                      hasConstraint(c, RigidbodyConstraints::FreezePositionY) ? 0 : 1,
                      hasConstraint(c, RigidbodyConstraints::FreezePositionZ) ? 0 : 1);
        btVector3 ang(hasConstraint(c, RigidbodyConstraints::FreezeRotationX) ? 0 : 1,
                      hasConstraint(c, RigidbodyConstraints::FreezeRotationY) ? 0 : 1,
                      hasConstraint(c, RigidbodyConstraints::FreezeRotationZ) ? 0 : 1);
        b->setLinearFactor(lin);
        b->setAngularFactor(ang);
        // The factors hold back new forces and impulses but not motion the body already has, so
        // speed along a newly frozen axis is removed here.
        b->setLinearVelocity(b->getLinearVelocity() * lin);
        b->setAngularVelocity(b->getAngularVelocity() * ang);
        if (inWorld) b->activate(true);
        o.constraints = int(c);
    }
}

// Copies the object's pose to Bullet. A teleport leaves no trace of the old pose; otherwise a
// mobile object keeps it as its interpolation pose, from which Bullet works out the velocity of a
// kinematic body, so a moving platform can carry and push others. Pass stepFollows only if
// stepSimulation runs next.
void Impl::setFromTransform(PhysObj& o, bool teleport, bool stepFollows) {
    const Transform& t = o.object->transform();
    Quat r = t.rotation();
    // The offset turns with the object: (0, 1, 0) on an object rotated 90 degrees about Z lands at
    // (-1, 0, 0) from its position.
    btTransform x(toBt(r), toBt(t.position() + r * o.offset));
    if (teleport || !o.mobile) o.co->setInterpolationWorldTransform(x);
    else o.co->setInterpolationWorldTransform(o.co->getWorldTransform());
    o.co->setWorldTransform(x);
    if (btRigidBody* b = o.body()) {
        if (teleport) b->setCenterOfMassTransform(x);
        b->activate(true);
    }
    // Bullet's step updates the box of every active object before it looks for pairs: doing it
    // here as well would walk the broadphase twice for each object moved by its transform.
    if (stepFollows && o.co->isActive()) return;
    // There is no handle while the record is being made, as it joins the world later.
    if (o.co->getBroadphaseHandle()) dynamics->updateSingleAabb(o.co.get());
}

// [SECTION] the step -----------------------------------------------------------------------------

void Impl::refreshPairs(PhysObj& o) {
    removeFromWorld(o);
    addToWorld(o);
}

// Moves the compound's children whose objects moved relative to the body. Returns false when a
// part was rescaled: its shape has the old scale baked in, so the caller has to rebuild the whole
// body.
bool Impl::syncParts(PhysObj& o) {
    auto* compound = static_cast<btCompoundShape*>(o.rootShape);
    bool moved = false;
    for (std::size_t i = 0; i < o.colliders.size(); ++i) {
        Collider* c = o.colliders[i];
        if (&c->gameObject() == o.object) continue;
        std::uint64_t v = versionBelow(c->gameObject(), *o.object);
        if (v == o.partVersions[i]) continue;
        o.partVersions[i] = v;
        if (glm::length(c->transform().lossyScale() - o.partScales[i]) > 1e-4f) return false; // needs new shapes
        compound->updateChildTransform(int(i), partTransform(*o.object, *c, o.scale), false);
        moved = true;
    }
    if (!moved) return true;
    compound->recalculateLocalAabb();
    btRigidBody* b = o.body();
    // The mass is recovered from its inverse, which is 0 for a kinematic body; such a body needs
    // no inertia. For the others the inertia depends on where the parts are and is worked out
    // again.
    float m = b->getInvMass() > 0 ? 1 / b->getInvMass() : 0;
    if (m > 0) {
        btVector3 inertia(0, 0, 0);
        compound->calculateLocalInertia(m, inertia);
        b->setMassProps(m, inertia);
        b->updateInertiaTensor();
    }
    b->activate(true);
    if (o.co->getBroadphaseHandle()) dynamics->updateSingleAabb(o.co.get());
    return true;
}

// Brings Bullet up to date with components and transforms before the step. Bodies get changed
// settings, objects with a new layer form their pairs anew, and moved objects get their new pose.
// Changes of scale are put off until the pass is over.
void Impl::syncTransforms() {
    // A rebuild reorders synced, so it cannot happen inside the loop over it. An object can have
    // several records, hence the check for duplicates.
    std::vector<Ref<GameObject>> rescaled;
    auto remake = [&](GameObject* object) {
        if (std::find(rescaled.begin(), rescaled.end(), Ref<GameObject>(object)) == rescaled.end()) rescaled.emplace_back(object);
    };
    // One flat pass: the map's buckets cost a cache miss an object in a busy scene.
    for (PhysObj* o : synced) {
        GameObject* object = o->object;
        if (o->rb) applyBodySettings(*o, false);
        bool refresh = false;
        if (object->layer() != o->layer) {
            o->layer = object->layer();
            refresh = true;
        }
        if (std::uint64_t v = versionOf(*object); v != o->syncedVersion) {
            o->syncedVersion = v;
            if (glm::length(object->transform().lossyScale() - o->scale) > 1e-4f) {
                remake(object); // its shapes are made again after the pass
                continue;
            }
            if (!o->mobile) {
                o->mobile = true; // moved by its transform from now on: a kinematic collider
                refresh = true;
            }
            // A dynamic body whose transform was written by game code is teleported there, keeping
            // its velocity; other objects keep their previous pose so that their motion can be
            // seen.
            setFromTransform(*o, o->dynamic, true);
        }
        if (o->foreignParts && !syncParts(*o)) {
            remake(object);
            continue;
        }
        if (refresh) refreshPairs(*o);
    }
    for (auto& ref : rescaled)
        if (GameObject* g = ref.get()) rebuild(*g);
}

// Copies simulated poses to the transforms. Sleeping bodies have not moved and are passed over,
// which also leaves their transform versions alone.
void Impl::writeBack() {
    for (PhysObj* o : dynamicObjs) {
        btRigidBody* b = o->body();
        if (!b->isActive()) continue;
        const btTransform& x = b->getWorldTransform();
        Transform& t = o->object->transform();
        t.setPosition(toPw(x.getOrigin()));
        t.setRotation(toPw(x.getRotation()));
        // Takes the version after the two writes above; otherwise the next step would read them as
        // a move by game code and teleport the body.
        o->syncedVersion = versionOf(*o->object);
    }
}

// Joints are updated after rebuilds and transforms, because a rebuild drops the joints of its body
// and they can be made again only once the new body exists. Poses are written back before contacts
// are reported, so message handlers see where the objects ended up.
void Impl::step(float dt) {
    if (dt <= 0) return;
    flushDirty();
    syncTransforms();
    syncJoints();
    // With 0 as the substep limit Bullet takes exactly one step of length dt instead of splitting
    // time into fixed pieces.
    dynamics->stepSimulation(dt, 0, dt);
    // Counted before the report, which compares each pair's seen value with this number.
    ++steps;
    writeBack();
    reportContacts();
}

// [SECTION] contacts and triggers ----------------------------------------------------------------

void Impl::reportContacts() {
    // Messages are gathered first and sent after the loops, since a handler may destroy or disable
    // objects and so change the manifolds and pair maps being walked.
    struct Enter {
        Ref<Collider> a, b;
        bool trigger;
        Collision ca, cb;
    };
    std::vector<Enter> enters;
    int n = dispatcher->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        PhysObj* a = physObjOf(m->getBody0());
        PhysObj* b = physObjOf(m->getBody1());
        if (!a || !b || m->getNumContacts() == 0) continue;
        bool trigger = a->trigger || b->trigger;
        if (!trigger && !a->dynamic && !b->dynamic) continue;
        // Bullet also reports points that are still slightly apart. A gap of 0.005 counts as
        // touching for solids, which may rest a little above each other, but a trigger needs real
        // contact or overlap.
        const float touch = trigger ? 0.0f : 0.01f;
        // With one collider on each side every point names the same pair: the first touch will do.
        const bool onePair = a->colliders.size() <= 1 && b->colliders.size() <= 1;
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& pt = m->getContactPoint(p);
            if (pt.getDistance() > touch) continue;
            Collider* ca = a->colliderAt(pt.m_index0);
            Collider* cb = b->colliderAt(pt.m_index1);
            if (!ca || !cb) continue;
            auto& pairs = trigger ? triggerPairs : contactPairs;
            // Only the first point of a new pair produces an enter message; for a known pair it
            // just renews seen, which keeps the pair alive for this step.
            auto [it, added] = pairs.try_emplace(pairKey(*ca, *cb));
            it->second.seen = steps;
            if (!added) {
                if (onePair) break;
                continue;
            }
            it->second.a = ca;
            it->second.b = cb;
            Enter e{ca, cb, trigger, {}, {}};
            if (!trigger) {
                Vec3 point = toPw((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
                Vec3 normal = toPw(pt.m_normalWorldOnB); // from b towards a
                // The arm from the object's origin to the contact adds the spin's share to the
                // velocity. An object without a body counts as still. These velocities are read
                // after the solver has run.
                Vec3 va = a->body() ? toPw(a->body()->getVelocityInLocalPoint(pt.getPositionWorldOnA() - a->co->getWorldTransform().getOrigin())) : Vec3(0);
                Vec3 vb = b->body() ? toPw(b->body()->getVelocityInLocalPoint(pt.getPositionWorldOnB() - b->co->getWorldTransform().getOrigin())) : Vec3(0);
                // Each side gets the event from its own view: the other's collider and body, a
                // normal pointing towards itself, and its own velocity relative to the other.
                e.ca = Collision{cb, b->rb, b->object, point, normal, va - vb};
                e.cb = Collision{ca, a->rb, a->object, point, -normal, vb - va};
            }
            enters.push_back(std::move(e));
            if (onePair) break;
        }
    }
    std::vector<std::pair<Ref<Collider>, Ref<Collider>>> exits;
    // A pair not renewed in this step has separated. Trigger pairs lead to exit messages; solid
    // pairs are just forgotten, so that a later touch counts as a new enter.
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        if (it->second.seen != steps) {
            exits.emplace_back(it->second.a, it->second.b);
            it = triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(contactPairs, [&](const auto& kv) { return kv.second.seen != steps; });

    // Exits go out before enters. The references are tested before every send, because an earlier
    // handler may have destroyed either side.
    for (auto& [a, b] : exits) {
        for (auto& to : receiversOf(*this, a.get()))
            if (to && b) world.sendTriggerExit(*to, *b);
        for (auto& to : receiversOf(*this, b.get()))
            if (to && a) world.sendTriggerExit(*to, *a);
    }
    for (auto& e : enters) {
        if (e.trigger) {
            for (auto& to : receiversOf(*this, e.a.get()))
                if (to && e.b) world.sendTriggerEnter(*to, *e.b);
            for (auto& to : receiversOf(*this, e.b.get()))
                if (to && e.a) world.sendTriggerEnter(*to, *e.a);
        } else {
            for (auto& to : receiversOf(*this, e.a.get()))
                if (to && e.b) world.sendCollisionEnter(*to, e.ca);
            for (auto& to : receiversOf(*this, e.b.get()))
                if (to && e.a) world.sendCollisionEnter(*to, e.cb);
        }
    }
}

// Ends all pairs of one collider right away, as it will not appear in the next report. The pairs
// are erased before any message goes out, so the same exit is not sent again by a later step.
void Impl::sendExitsFor(Collider& c) {
    std::vector<Ref<Collider>> others;
    for (auto it = triggerPairs.begin(); it != triggerPairs.end();) {
        Collider* a = it->second.a.get();
        Collider* b = it->second.b.get();
        if (a == &c || b == &c) {
            others.emplace_back(a == &c ? b : a);
            it = triggerPairs.erase(it);
        } else {
            ++it;
        }
    }
    std::erase_if(contactPairs, [&](const auto& kv) { return kv.second.a.get() == &c || kv.second.b.get() == &c; });
    Ref<Collider> self(c);
    for (auto& other : others) {
        for (auto& to : receiversOf(*this, other.get()))
            if (to && self) world.sendTriggerExit(*to, *self);
        for (auto& to : receiversOf(*this, self.get()))
            if (to && other) world.sendTriggerExit(*to, *other);
    }
}

// [SECTION] queries ------------------------------------------------------------------------------

bool Impl::passesQuery(const PhysObj& o, std::uint32_t mask, QueryTriggers triggers) const {
    // Reads the object's present layer and not the copy in the record, so a query respects a layer
    // change before the next step. The range test also keeps the shift valid; a mask of 5 accepts
    // layers 0 and 2.
    int layer = o.object->layer();
    if (layer < 0 || layer > 31 || !(mask & (1u << layer))) return false;
    if (o.trigger) {
        bool hit = triggers == QueryTriggers::Collide || (triggers == QueryTriggers::UseGlobal && settings.queriesHitTriggers);
        if (!hit) return false;
    }
    return true;
}

namespace {

// Collects ray hits in one of two ways. For the closest hit it shortens the ray at each hit, so
// Bullet drops anything further away; for all hits it leaves the ray at full length and keeps the
// nearest hit of each collider.
struct RayAll : btCollisionWorld::RayResultCallback {
    const Impl& impl;
    std::uint32_t mask;
    QueryTriggers triggers;
    btVector3 from, to;
    bool closestOnly;
    std::vector<std::pair<float, RaycastHit>> hits;

    RayAll(const Impl& i, std::uint32_t m, QueryTriggers t, btVector3 f, btVector3 e, bool closest)
        : impl(i), mask(m), triggers(t), from(f), to(e), closestOnly(closest) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return o && impl.passesQuery(*o, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        PhysObj* o = physObjOf(r.m_collisionObject);
        int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        // For a compound Bullet puts the child index where a mesh hit has its triangle index. With
        // a single collider that number may be a real triangle, so 0 is used instead.
        Collider* c = o->colliderAt(o->colliders.size() > 1 ? child : 0);
        if (!c) return closestOnly ? m_closestHitFraction : 1;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        RaycastHit h;
        h.collider = c;
        h.rigidbody = o->rb;
        h.object = o->object;
        h.point = toPw(from.lerp(to, r.m_hitFraction));
        h.normal = glm::normalize(toPw(n));
        // The fraction is a share of the whole ray: 0.25 of a ray of length 10 is a distance of
        // 2.5.
        h.distance = r.m_hitFraction * (to - from).length();
        m_collisionObject = r.m_collisionObject;
        if (closestOnly) {
            hits.clear();
            hits.emplace_back(r.m_hitFraction, h);
            m_closestHitFraction = r.m_hitFraction;
            return r.m_hitFraction;
        }
        for (auto& [f, old] : hits)
            if (old.collider == c) {
                // The same collider can be hit several times, for instance through several
                // triangles of a mesh; the nearer hit replaces the stored one in place.
                if (r.m_hitFraction < f) f = r.m_hitFraction, old = h;
                return 1;
            }
        hits.emplace_back(r.m_hitFraction, h);
        return 1;
    }
};

// Gathers each collider touching the probe once, however many contact points it has. Gaps of up to
// 0.001 still count as touching.
struct SphereContacts : btCollisionWorld::ContactResultCallback {
    const Impl& impl;
    const btCollisionObject* self;
    std::uint32_t mask;
    QueryTriggers triggers;
    std::vector<Collider*> found;

    SphereContacts(const Impl& i, const btCollisionObject* s, std::uint32_t m, QueryTriggers t)
        : impl(i), self(s), mask(m), triggers(t) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return o && impl.passesQuery(*o, mask, triggers);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 1e-3f) return 0;
        // Bullet may put the probe on either side of the contact, so the other object and its
        // index are chosen accordingly.
        bool otherIs1 = w0->getCollisionObject() == self;
        PhysObj* o = physObjOf(otherIs1 ? w1->getCollisionObject() : w0->getCollisionObject());
        if (!o) return 0;
        Collider* c = o->colliderAt(otherIs1 ? index1 : index0);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

// Finds the first solid in the path of a moving shape. It leaves out triggers, everything on the
// mover's own object, and layers that do not collide with the mover's.
struct SweepCallback : btCollisionWorld::ClosestConvexResultCallback {
    const Impl& impl;
    const PhysObj* self;
    int layer;
    btVector3 dir;
    int child = -1;

    SweepCallback(const Impl& i, const PhysObj* s, int l, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), self(s), layer(l), dir(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!o || o == self || o->trigger) return false;
        if (self && o->object == self->object) return false;
        return impl.owner.layersCollide(layer, o->object->layer());
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // With a floor normal of (0, 1, 0), moving up gives 1 and sliding sideways gives 0, so
        // both are ignored; moving down gives a negative value and is a hit. Without this a shape
        // resting on the floor would be stopped by it at once. The closest fraction stays
        // unchanged, so other hits still count.
        if (n.dot(dir) >= -1e-6f * dir.length()) return 1; // moving away from (or along) the surface
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
};

// The same kind of sweep for public queries: it filters by layer mask and trigger setting and has
// no object of its own to leave out.
struct SphereSweep : btCollisionWorld::ClosestConvexResultCallback {
    const Impl& impl;
    std::uint32_t mask;
    QueryTriggers triggers;
    btVector3 dir;
    int child = -1;

    SphereSweep(const Impl& i, std::uint32_t m, QueryTriggers t, const btVector3& from, const btVector3& to)
        : ClosestConvexResultCallback(from, to), impl(i), mask(m), triggers(t), dir(to - from) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return o && impl.passesQuery(*o, mask, triggers);
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) >= -1e-6f * dir.length()) return 1; // leaving (or sliding along) a surface it starts in
        child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestConvexResultCallback::addSingleResult(r, true);
    }
};

} // namespace

// Moves the shape from one point to the other without rotation. A path shorter than 1e-7 counts as
// no movement and returns an empty result, as does a miss. The fraction is the share of the path
// covered before contact.
SweepHit sweepCapsule(const Impl& impl, const btConvexShape& shape, const PhysObj* self, int layer, Vec3 from, Vec3 to) {
    SweepHit out;
    if (glm::length(to - from) < 1e-7f) return out;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(toBt(from));
    b.setOrigin(toBt(to));
    SweepCallback cb(impl, self, layer, a.getOrigin(), b.getOrigin());
    impl.dynamics->convexSweepTest(&shape, a, b, cb, 0.0f);
    if (!cb.hasHit()) return out;
    out.obj = physObjOf(cb.m_hitCollisionObject);
    out.childIndex = out.obj && out.obj->colliders.size() > 1 ? cb.child : 0;
    out.fraction = cb.m_closestHitFraction;
    out.point = toPw(cb.m_hitPointWorld);
    out.normal = glm::normalize(toPw(cb.m_hitNormalWorld));
    return out;
}

// Casts a ray to read the normal of the surface it meets, with the same exclusions as
// SweepCallback, so both agree on which objects are solid for the mover. Returns nothing if the
// ray meets no such surface.
std::optional<Vec3> surfaceNormal(const Impl& impl, const PhysObj* self, int layer, Vec3 from, Vec3 to) {
    struct Cb : btCollisionWorld::ClosestRayResultCallback {
        const Impl& impl;
        const PhysObj* self;
        int layer;
        Cb(const Impl& i, const PhysObj* s, int l, const btVector3& f, const btVector3& t)
            : ClosestRayResultCallback(f, t), impl(i), self(s), layer(l) {}
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            auto* o = physObjOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!o || o->trigger || (self && o->object == self->object)) return false;
            return impl.owner.layersCollide(layer, o->object->layer());
        }
    } cb(impl, self, layer, toBt(from), toBt(to));
    impl.dynamics->rayTest(cb.m_rayFromWorld, cb.m_rayToWorld, cb);
    if (!cb.hasHit()) return std::nullopt;
    return glm::normalize(toPw(cb.m_hitNormalWorld));
}

} // namespace physics_detail

using namespace physics_detail;

// [SECTION] PhysicsWorld -------------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(World& world, PhysicsSettings settings)
    : impl_(std::make_unique<Impl>(*this, world, settings)), world_(world) {
    // The service is published and hooked into the fixed step first; objects that already exist
    // are only marked here, and their records are built by the first step or query.
    world.services().provide(this);
    systemId_ = world.addSystem(Phase::FixedStep, [this](World& w) { step(w.time().fixedDeltaTime); });
    // Objects made before the service existed join now.
    world.visit([this](GameObject& o) {
        if (!o.getComponents<Collider>().empty() || o.getComponent<Rigidbody>()) impl_->markDirty(o);
        if (auto* h = o.getComponent<HingeJoint>()) impl_->hinges.emplace_back(h);
        return true;
    });
}

PhysicsWorld::~PhysicsWorld() {
    // The system's callback holds this pointer, so it has to go before the object does. The
    // service entry is cleared only if it still names this instance, as a later PhysicsWorld may
    // have replaced it.
    world_.removeSystem(systemId_);
    if (world_.services().get<PhysicsWorld>() == this) world_.services().provide<PhysicsWorld>(nullptr);
}

World& PhysicsWorld::world() const { return world_; }
Vec3 PhysicsWorld::gravity() const { return impl_->settings.gravity; }

void PhysicsWorld::setGravity(Vec3 g) {
    impl_->settings.gravity = g;
    impl_->dynamics->setGravity(toBt(g));
    // Bullet's own call hands the new value to active bodies only. This loop reaches the sleeping
    // ones too and wakes them, so they react to the change.
    for (PhysObj* o : impl_->dynamicObjs)
        if (o->gravity) {
            o->body()->setGravity(toBt(g));
            o->body()->activate(true);
        }
}

bool PhysicsWorld::queriesHitTriggers() const { return impl_->settings.queriesHitTriggers; }
void PhysicsWorld::setQueriesHitTriggers(bool on) { impl_->settings.queriesHitTriggers = on; }

void PhysicsWorld::setLayerCollision(int a, int b, bool collide) {
    if (a < 0 || a > 31 || b < 0 || b > 31) {
        logError("physics: layer collision {} x {}: layers are 0..31", a, b);
        return;
    }
    // The matrix is kept symmetric: turning off 3 against 5 clears bit 5 in row 3 and bit 3 in row
    // 5. This lets layersCollide look at one row only.
    auto set = [&](int x, int y) {
        if (collide)
            impl_->layerMatrix[x] |= 1u << y;
        else
            impl_->layerMatrix[x] &= ~(1u << y);
    };
    set(a, b);
    set(b, a);
    // Pairs already found may no longer be wanted (or new ones may be): refresh them all.
    for (auto& [object, list] : impl_->objects)
        for (auto& o : list)
            if (o->layer == a || o->layer == b) impl_->refreshPairs(*o);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    // A layer outside 0..31 collides with nothing, and the test keeps the array access and shift
    // in range.
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->layerMatrix[a] >> b) & 1u;
}

std::optional<RaycastHit> PhysicsWorld::raycast(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask,
                                                QueryTriggers triggers) const {
    float len = glm::length(direction);
    // The direction may have any length, but not zero. Written as a negated comparison, the
    // distance test also rejects NaN.
    if (len < 1e-9f || !(maxDistance > 0)) return std::nullopt;
    // Objects enabled or changed since the last step are built now, so the ray can hit them.
    // Transforms moved since then are not pulled in here; that happens in the step.
    impl_->flushDirty();
    // The cap lets a caller pass an infinite distance and still gives Bullet a finite end point.
    btVector3 from = toBt(origin), to = toBt(origin + direction / len * std::min(maxDistance, 1e7f));
    RayAll cb(*impl_, mask, triggers, from, to, true);
    impl_->dynamics->rayTest(from, to, cb);
    if (cb.hits.empty()) return std::nullopt;
    return cb.hits.front().second;
}

std::vector<RaycastHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 direction, float maxDistance, std::uint32_t mask,
                                                 QueryTriggers triggers) const {
    float len = glm::length(direction);
    if (len < 1e-9f || !(maxDistance > 0)) return {};
    impl_->flushDirty();
    btVector3 from = toBt(origin), to = toBt(origin + direction / len * std::min(maxDistance, 1e7f));
    RayAll cb(*impl_, mask, triggers, from, to, false);
    impl_->dynamics->rayTest(from, to, cb);
    // Bullet reports hits in the order it walks its tree, so they are sorted by distance; equal
    // fractions keep the order in which they were found.
    std::stable_sort(cb.hits.begin(), cb.hits.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<RaycastHit> out;
    for (auto& [f, h] : cb.hits) out.push_back(h);
    return out;
}

std::optional<RaycastHit> PhysicsWorld::linecast(Vec3 from, Vec3 to, std::uint32_t mask, QueryTriggers triggers) const {
    float d = glm::length(to - from);
    if (d < 1e-9f) return std::nullopt;
    // raycast normalises the direction, so the length is passed along as the maximum distance and
    // the ray ends at the second point.
    return raycast(from, to - from, d, mask, triggers);
}

std::optional<RaycastHit> PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                                   std::uint32_t mask, QueryTriggers triggers) const {
    float len = glm::length(direction);
    // A radius that is zero, negative or NaN turns the query into a plain ray.
    if (!(radius > 0)) return raycast(origin, direction, maxDistance, mask, triggers);
    if (len < 1e-9f || !(maxDistance > 0)) return std::nullopt;
    impl_->flushDirty();
    float reach = std::min(maxDistance, 1e7f);
    btVector3 from = toBt(origin), to = toBt(origin + direction / len * reach);
    btSphereShape sphere(radius);
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    SphereSweep cb(*impl_, mask, triggers, from, to);
    impl_->dynamics->convexSweepTest(&sphere, a, b, cb, 0.0f);
    if (!cb.hasHit()) return std::nullopt;
    PhysObj* o = physObjOf(cb.m_hitCollisionObject);
    Collider* c = o ? o->colliderAt(o->colliders.size() > 1 ? cb.child : 0) : nullptr;
    if (!c) return std::nullopt;
    RaycastHit h;
    h.collider = c;
    h.rigidbody = o->rb;
    h.object = o->object;
    h.point = toPw(cb.m_hitPointWorld);
    h.normal = glm::normalize(toPw(cb.m_hitNormalWorld));
    // This is how far the sphere's centre travels before it touches, not the distance to the
    // contact point: a fraction of 0.3 with a reach of 20 gives 6.
    h.distance = cb.m_closestHitFraction * reach;
    return h;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(Vec3 center, float radius, std::uint32_t mask, QueryTriggers triggers) const {
    if (!(radius > 0)) return {};
    impl_->flushDirty();
    btSphereShape sphere(radius);
    // The probe is tested against the world without being added to it, so it makes no pairs and
    // can live on the stack.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
    SphereContacts cb(*impl_, &probe, mask, triggers);
    impl_->dynamics->contactTest(&probe, cb);
    // Sorting by the colliders' own order keeps the result from depending on how the broadphase
    // happens to be arranged.
    std::sort(cb.found.begin(), cb.found.end(), [](Collider* a, Collider* b) { return a->physicsOrder() < b->physicsOrder(); });
    return cb.found;
}

std::int64_t PhysicsWorld::stepCount() const { return impl_->steps; }
// Counts Bullet objects, not game objects: a body with all its parts is one, and each trigger or
// lone collider adds another.
int PhysicsWorld::objectCount() const { return impl_->dynamics->getNumCollisionObjects(); }
void PhysicsWorld::step(float seconds) {
    // The measured time includes the contact messages, and so the work done by their handlers.
    auto t0 = std::chrono::steady_clock::now();
    impl_->step(seconds);
    impl_->lastStepMicros = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count();
}
double PhysicsWorld::lastStepMicros() const { return impl_->lastStepMicros; }

// Returns null when no physics service is provided, so callers have to test the result.
PhysicsWorld* physicsOf(const Component& c) { return c.world().services().get<PhysicsWorld>(); }

} // namespace pw
