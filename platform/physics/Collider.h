#pragma once
// Colliders: box, sphere, capsule, cylinder and static mesh, each with an is-trigger flag and a
// centre offset. The enabled flag of the component takes the collider in and out of the physics.
// A trigger reports enter and leave to the components of both objects; a solid collider blocks
// and reports collision enter when a rigid body is involved.
//
// Solid colliders on an object with a Rigidbody, and on its children (down to a child with a body
// of its own), move with that body as one compound shape; their contacts are reported to the
// collider's object and to the body's. Triggers, character movers and the other colliders stand
// alone: static, following their object's transform when it is moved (kinematic-like).

#include "platform/core/Component.h"
#include "platform/core/Math.h"

#include <vector>

namespace pw {

class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct PhysObj;
struct Impl;
} // namespace physics_detail

/// The geometry of a collider in its object's local space, before the object's scale.
struct ShapeDesc {
    enum class Kind { Box, Sphere, Capsule, Cylinder, Mesh };
    Kind kind = Kind::Box;
    Vec3 center{0};
    Vec3 halfExtents{0.5f}; ///< Box and Cylinder (cylinder: x = z = radius, y = half height), units
    float radius = 0.5f;    ///< Sphere and Capsule, units
    float height = 2;       ///< Capsule: total height including the caps, units
    int axis = 1;           ///< Capsule and Cylinder: 0 = X, 1 = Y, 2 = Z
    const std::vector<Vec3>* vertices = nullptr; ///< Mesh
    const std::vector<int>* triangles = nullptr; ///< Mesh: three vertex indices per triangle
};

class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center{0}; ///< offset from the object's origin, local units

    [[nodiscard]] virtual ShapeDesc shape() const = 0;
    /// The Rigidbody this collider moves with, or null: its object's; for a solid collider (not a
    /// trigger or mover) without one, the nearest parent's.
    [[nodiscard]] Rigidbody* attachedRigidbody() const;
    /// Whether the collider is in the physics now (enabled, active, and a physics service exists).
    [[nodiscard]] bool inPhysics() const { return obj_ != nullptr; }
    /// Re-reads the shape fields (after changing size, radius, ... at run time).
    void refreshShape();

    /// Triangles of the collider in world space (primitives are tessellated), appended to the lists.
    void appendWorldTriangles(std::vector<Vec3>& vertices, std::vector<int>& triangles) const;

    /// Order in which colliders entered the physics; overlap results are sorted by it.
    [[nodiscard]] std::uint64_t physicsOrder() const { return order_; }

    void onEnable() override;
    void onDisable() override;

protected:
    friend struct physics_detail::Impl;
    physics_detail::PhysObj* obj_ = nullptr; ///< owned by the physics service
    int childIndex_ = 0;                     ///< index in a rigid body's compound shape
    std::uint64_t order_ = 0;
};

class BoxCollider : public Collider {
public:
    Vec3 size{1}; ///< full size, local units
    [[nodiscard]] ShapeDesc shape() const override;
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;
    [[nodiscard]] ShapeDesc shape() const override;
};

class CapsuleCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2; ///< including the caps
    int direction = 1; ///< 0 = X, 1 = Y, 2 = Z
    [[nodiscard]] ShapeDesc shape() const override;
};

class CylinderCollider : public Collider {
public:
    float radius = 0.5f;
    float height = 2;
    int direction = 1;
    [[nodiscard]] ShapeDesc shape() const override;
};

/// A static triangle mesh (level geometry). On a dynamic body it acts as its bounding box.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;
    std::vector<int> triangles;
    [[nodiscard]] ShapeDesc shape() const override;
};

} // namespace pw
