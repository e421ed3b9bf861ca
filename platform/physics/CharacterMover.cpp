#include "platform/physics/CharacterMover.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsInternal.h"

#include <cmath>

namespace pw {

using namespace physics_detail;

ShapeDesc CharacterMover::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.axis = 1;
    return d;
}

namespace {

struct Touch {
    Ref<Collider> collider;
    Vec3 point, normal;
};

/// One move of the capsule: the sweeps and the touches they found.
struct Mover {
    const Impl& impl;
    const PhysObj* self;
    const btConvexShape& shape;
    int layer;
    float skin;
    float minWalkY; ///< cos(slope limit)
    float radius;
    float halfHeight;
    std::vector<Touch> touches;
    int flags = 0;

    SweepHit sweep(Vec3 from, Vec3 to) {
        SweepHit h = sweepCapsule(impl, shape, self, layer, from, to);
        if (h.obj) {
            Collider* c = h.obj->colliderAt(h.childIndex);
            bool known = false;
            for (auto& t : touches) known = known || t.collider.get() == c;
            if (!known && c) touches.push_back({Ref<Collider>(c), h.point, h.normal});
            if (h.normal.y > minWalkY - 1e-3f)
                flags |= int(CollisionFlags::Below);
            else if (h.normal.y < -0.7f)
                flags |= int(CollisionFlags::Above);
            else
                flags |= int(CollisionFlags::Sides);
        }
        return h;
    }

    /// Moves along `move` from pos, sliding along what it meets. Walls (too steep to walk) block
    /// horizontal moves as vertical planes, so a steep slope cannot be climbed by sliding.
    Vec3 slide(Vec3 pos, Vec3 move, bool horizontal) {
        Vec3 wanted = move;
        for (int i = 0; i < 4; ++i) {
            float dist = glm::length(move);
            if (dist < 1e-5f) break;
            SweepHit h = sweep(pos, pos + move);
            if (!h.obj) return pos + move;
            float travel = std::max(0.0f, h.fraction * dist - skin);
            Vec3 dir = move / dist;
            pos += dir * travel;
            Vec3 n = h.normal;
            // A touch higher up the capsule than a walkable slope could make is an edge or a wall.
            float aboveBottom = h.point.y - (pos.y - halfHeight);
            bool wall = n.y < minWalkY || aboveBottom > radius * (1 - minWalkY) + 0.01f;
            if (horizontal && wall) {
                n.y = 0;
                if (glm::length(n) < 1e-4f) break;
                n = glm::normalize(n);
            }
            Vec3 rest = dir * (dist - travel);
            move = rest - n * glm::dot(rest, n);
            if (glm::dot(move, wanted) <= 0) break; // pushed back: a corner
        }
        return pos;
    }

    /// Whether the surface under a hit can be stood on. A capsule touching the edge of a step
    /// sees a slanted normal; the surface itself, just past the edge, decides.
    bool walkable(const SweepHit& h, Vec3 capsuleCenter) const {
        if (h.normal.y >= minWalkY) return true;
        Vec3 outward(h.point.x - capsuleCenter.x, 0, h.point.z - capsuleCenter.z);
        float len = glm::length(outward);
        Vec3 probe = h.point + (len > 1e-5f ? outward / len * 0.02f : Vec3(0));
        auto n = surfaceNormal(impl, self, layer, probe + Vec3(0, 0.05f, 0), probe - Vec3(0, 0.1f, 0));
        return n && n->y >= minWalkY;
    }

    /// Sweeps straight down by `amount`; returns how far it went and the hit.
    SweepHit down(Vec3& pos, float amount) {
        SweepHit h = sweep(pos, pos - Vec3(0, amount, 0));
        if (!h.obj) {
            pos.y -= amount;
            return h;
        }
        pos.y -= std::max(0.0f, h.fraction * amount - skin);
        return h;
    }
};

} // namespace

CollisionFlags CharacterMover::move(Vec3 delta) {
    Transform& t = transform();
    Vec3 start = t.position();
    float dt = world().time().deltaTime;
    PhysicsWorld* physics = physicsOf(*this);
    if (glm::length(delta) < std::max(minMoveDistance, 1e-7f)) return flags_ = CollisionFlags::None;
    if (!physics || !isActiveAndEnabled()) {
        t.setPosition(start + delta);
        velocity_ = dt > 0 ? delta / dt : Vec3(0);
        return flags_ = CollisionFlags::None;
    }
    Impl& impl = physics->impl();
    impl.flushDirty();

    Vec3 scale = glm::abs(t.lossyScale());
    float r = std::max(radius * std::max(scale.x, scale.z), 1e-3f);
    float h = std::max(height * scale.y, 2 * r);
    btCapsuleShape capsule(r, h - 2 * r);
    Vec3 offset = center * scale;
    Mover m{impl, obj_, capsule, gameObject().layer(), skinWidth, std::cos(glm::radians(slopeLimit)), r, h * 0.5f, {}, 0};

    const Vec3 from = start + offset;
    Vec3 pos = from;
    Vec3 horizontal(delta.x, 0, delta.z);
    bool hasHorizontal = glm::length(horizontal) > 1e-6f;

    // Up: a jump, plus the step offset so that low steps are climbed over.
    float wantUp = std::max(delta.y, 0.0f);
    float stepUp = hasHorizontal && grounded_ && delta.y <= 1e-6f ? stepOffset * scale.y : 0.0f;
    float up = wantUp + stepUp;
    if (up > 0) {
        SweepHit hit = m.sweep(pos, pos + Vec3(0, up, 0));
        float travel = hit.obj ? std::max(0.0f, hit.fraction * up - skinWidth) : up;
        pos.y += travel;
        stepUp = std::max(0.0f, travel - wantUp);
    }

    pos = m.slide(pos, horizontal, true);

    // Down: back over the step, plus the fall; a short probe keeps the grounded flag honest.
    bool grounded = false;
    if (delta.y <= 1e-6f) {
        float fall = std::max(-delta.y, 0.0f);
        float probe = stepUp + fall + 2 * skinWidth;
        Vec3 landing = pos;
        SweepHit hit = m.down(landing, probe);
        bool steep = hit.obj && !m.walkable(hit, landing);
        bool tooHigh = hit.obj && hit.point.y > from.y - h * 0.5f + stepOffset * scale.y + skinWidth;
        if (stepUp > 0 && (steep || !hit.obj || tooHigh)) {
            // The step led onto a steep slope, over an edge or onto something higher than a step:
            // walk without stepping instead.
            pos = m.slide(Vec3(from.x, from.y, from.z), horizontal, true);
            landing = pos;
            hit = m.down(landing, fall + 2 * skinWidth);
            steep = hit.obj && !m.walkable(hit, landing);
        }
        if (hit.obj && !steep) {
            grounded = true;
            pos = landing;
        } else if (hit.obj) {
            // Too steep to stand on: slide down along it.
            Vec3 rest(0, -(fall + stepUp), 0);
            pos = landing;
            Vec3 n = hit.normal;
            Vec3 along = rest - n * glm::dot(rest, n);
            pos = m.slide(pos, along, false);
        } else {
            // Nothing below within the probe: fall by the asked amount only.
            pos.y -= fall;
            pos.y = std::max(pos.y, landing.y + 2 * skinWidth);
        }
    }

    grounded_ = grounded;
    flags_ = CollisionFlags(m.flags | (grounded ? int(CollisionFlags::Below) : 0));
    t.setPosition(pos - offset);
    velocity_ = dt > 0 ? (pos - from) / dt : Vec3(0);
    if (obj_) {
        impl.setFromTransform(*obj_, false);
        obj_->syncedVersion = Impl::versionOf(gameObject());
    }

    Ref<Component> self(this);
    Vec3 dir = glm::length(delta) > 0 ? glm::normalize(delta) : Vec3(0);
    for (auto& touch : m.touches) {
        if (!self || !touch.collider) continue;
        ControllerHit hit;
        hit.controller = this;
        hit.collider = touch.collider.get();
        hit.rigidbody = touch.collider->attachedRigidbody();
        hit.other = &touch.collider->gameObject();
        hit.point = touch.point;
        hit.normal = touch.normal;
        hit.moveDirection = dir;
        hit.moveLength = glm::length(pos - from);
        world().sendControllerHit(gameObject(), hit);
    }
    return flags_;
}

CollisionFlags CharacterMover::simpleMove(Vec3 velocity) {
    float dt = world().time().deltaTime;
    float g = 9.81f;
    if (PhysicsWorld* p = physicsOf(*this)) g = -p->gravity().y;
    fallSpeed_ = grounded_ ? g * dt : fallSpeed_ + g * dt;
    Vec3 delta(velocity.x * dt, -fallSpeed_ * dt, velocity.z * dt);
    return move(delta);
}

PW_REGISTER_COMPONENT(CharacterMover) {
    type.field<Vec3>("center", &CharacterMover::center)
        .field("radius", &CharacterMover::radius)
        .field("height", &CharacterMover::height)
        .field("stepOffset", &CharacterMover::stepOffset)
        .field("slopeLimit", &CharacterMover::slopeLimit)
        .field("skinWidth", &CharacterMover::skinWidth)
        .field("minMoveDistance", &CharacterMover::minMoveDistance)
        .op("move", &CharacterMover::move)
        .op("simpleMove", &CharacterMover::simpleMove);
}

} // namespace pw
