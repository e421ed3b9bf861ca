/*
 * Turns the fields of each collider kind into a ShapeDesc, and ties the component's life to the
 * physics service. Enabling and disabling pass the collider to the PhysicsWorld, and refreshShape
 * marks its object dirty; without a physics service all three do nothing. appendWorldTriangles
 * works from shape() and the object's transform alone, so it needs no physics service. The
 * registrations at the end expose the same fields by name.
 */
#include "platform/physics/Collider.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/detail/PhysicsInternal.h"

#include <cmath>

namespace pw {

Rigidbody* Collider::attachedRigidbody() const {
    // A body on the same object wins before the trigger test, so a trigger beside a Rigidbody
    // still belongs to it.
    if (Rigidbody* own = gameObject().getComponent<Rigidbody>()) return own;
    // Solid colliders on a body's children are part of it; triggers and movers stay on their own.
    if (isTrigger || dynamic_cast<const CharacterMover*>(this)) return nullptr;
    // Starts at the parent because the own object was checked above; the nearest body up the chain
    // wins.
    for (const Transform* t = transform().parent(); t; t = t->parent())
        if (Rigidbody* rb = t->gameObject().getComponent<Rigidbody>()) return rb;
    return nullptr;
}

void Collider::onEnable() {
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().colliderEnabled(*this);
}

void Collider::onDisable() {
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().colliderDisabled(*this);
}

// Marks the whole object rather than rebuilding here; pending marks are worked off by flushDirty,
// which CharacterMover::move calls before its sweeps.
void Collider::refreshShape() {
    if (!isActiveAndEnabled()) return;
    if (PhysicsWorld* p = physicsOf(*this)) p->impl().markDirty(gameObject());
}

ShapeDesc BoxCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Box;
    d.center = center;
    d.halfExtents = size * 0.5f;
    return d;
}

ShapeDesc SphereCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Sphere;
    d.center = center;
    d.radius = radius;
    return d;
}

ShapeDesc CapsuleCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Capsule;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

// The size travels in radius and height, which is where appendWorldTriangles reads it; halfExtents
// keeps its default.
ShapeDesc CylinderCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Cylinder;
    d.center = center;
    d.radius = radius;
    d.height = height;
    d.axis = direction;
    return d;
}

// Hands out pointers to the collider's own lists, not copies, so the result must not outlive the
// collider and shows later edits.
ShapeDesc MeshCollider::shape() const {
    ShapeDesc d;
    d.kind = ShapeDesc::Kind::Mesh;
    d.center = center;
    d.vertices = &vertices;
    d.triangles = &triangles;
    return d;
}

namespace {

/// A prism of `sides` around `axis` (cylinders, and the rounded shapes approximated by them).
void appendPrism(std::vector<Vec3>& v, std::vector<int>& t, const Mat4& m, Vec3 c, float r, float halfH, int axis, int sides) {
    // The lists may already hold other geometry, so every index is offset by the vertices present
    // before.
    int base = int(v.size());
    auto put = [&](float a, float h) {
        Vec3 p(0);
        // Taking the two other axes in cyclic order keeps the winding outward for any axis; with
        // axis 1, the cosine goes to Z and the sine to X.
        p[(axis + 1) % 3] = r * std::cos(a);
        p[(axis + 2) % 3] = r * std::sin(a);
        p[axis] = h;
        v.push_back(Vec3(m * Vec4(c + p, 1)));
    };
    for (int i = 0; i < sides; ++i) {
        float a = 6.2831853f * float(i) / float(sides);
        put(a, -halfH);
        put(a, halfH);
    }
    for (int i = 0; i < sides; ++i) {
        int j = (i + 1) % sides;
        int b0 = base + 2 * i, t0 = b0 + 1, b1 = base + 2 * j, t1 = b1 + 1;
        t.insert(t.end(), {b0, b1, t1, b0, t1, t0});
        // Each fan starts at side 0's vertex, so the first and last sides would give degenerate
        // triangles. Twelve sides make 24 wall and 20 cap triangles.
        if (i > 0 && i < sides - 1) {
            t.insert(t.end(), {base + 1, t0, t1});      // top cap fan
            t.insert(t.end(), {base, b1, b0});          // bottom cap fan
        }
    }
}

} // namespace

void Collider::appendWorldTriangles(std::vector<Vec3>& v, std::vector<int>& t) const {
    ShapeDesc d = shape();
    Mat4 m = transform().localToWorld();
    switch (d.kind) {
    case ShapeDesc::Kind::Box: {
        int base = int(v.size());
        for (int i = 0; i < 8; ++i) {
            // Bits 0, 1 and 2 of i pick the sign of X, Y and Z: corner 5 is (+, -, +). The face
            // table relies on this numbering.
            Vec3 p(i & 1 ? 1 : -1, i & 2 ? 1 : -1, i & 4 ? 1 : -1);
            v.push_back(Vec3(m * Vec4(d.center + p * d.halfExtents, 1)));
        }
        static const int faces[] = {0, 2, 3, 0, 3, 1, 4, 5, 7, 4, 7, 6, 0, 1, 5, 0, 5, 4,
                                    2, 6, 7, 2, 7, 3, 0, 4, 6, 0, 6, 2, 1, 3, 7, 1, 7, 5};
        for (int f : faces) t.push_back(base + f);
        break;
    }
    case ShapeDesc::Kind::Sphere:
        // A sphere becomes an upright prism as tall as its diameter, so its rim reaches about 1.41
        // radii from the centre.
        appendPrism(v, t, m, d.center, d.radius, d.radius, 1, 12);
        break;
    case ShapeDesc::Kind::Capsule:
        // The height already includes the caps, so the prism keeps the full length with flat ends.
        appendPrism(v, t, m, d.center, d.radius, d.height * 0.5f, d.axis, 12);
        break;
    case ShapeDesc::Kind::Cylinder:
        appendPrism(v, t, m, d.center, d.radius, d.height * 0.5f, d.axis, 16);
        break;
    case ShapeDesc::Kind::Mesh: {
        int base = int(v.size());
        for (Vec3 p : *d.vertices) v.push_back(Vec3(m * Vec4(d.center + p, 1)));
        // An incomplete triple at the end is dropped: 7 indices give two triangles.
        for (std::size_t i = 0; i + 2 < d.triangles->size(); i += 3) {
            int a = (*d.triangles)[i], b = (*d.triangles)[i + 1], c = (*d.triangles)[i + 2];
            int n = int(d.vertices->size());
            // A triangle with an index outside the vertex list is skipped whole; its vertices
            // stay, so the other indices still match.
            if (a < 0 || b < 0 || c < 0 || a >= n || b >= n || c >= n) continue;
            t.insert(t.end(), {base + a, base + b, base + c});
        }
        break;
    }
    }
}

namespace {
// Adds the fields shared by the colliders and returns the builder for chaining. The value types
// are spelled out because &T::center on an inherited member is a pointer to a member of Collider,
// not of T.
template <class T>
TypeBuilder<T>& colliderFields(TypeBuilder<T>& type) {
    return type.template field<bool>("isTrigger", &T::isTrigger).template field<Vec3>("center", &T::center);
}
} // namespace

PW_REGISTER_COMPONENT(BoxCollider) {
    colliderFields(type).field("size", &BoxCollider::size);
}
PW_REGISTER_COMPONENT(SphereCollider) {
    colliderFields(type)
        .field("radius", &SphereCollider::radius);
}
PW_REGISTER_COMPONENT(CapsuleCollider) {
    colliderFields(type)
        .field("radius", &CapsuleCollider::radius)
        .field("height", &CapsuleCollider::height)
        .field("direction", &CapsuleCollider::direction);
}
PW_REGISTER_COMPONENT(CylinderCollider) {
    colliderFields(type)
        .field("radius", &CylinderCollider::radius)
        .field("height", &CylinderCollider::height)
        .field("direction", &CylinderCollider::direction);
}
PW_REGISTER_COMPONENT(MeshCollider) {
    colliderFields(type)
        .field("vertices", &MeshCollider::vertices)
        .field("triangles", &MeshCollider::triangles);
}

} // namespace pw
