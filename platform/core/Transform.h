#pragma once
// Position, rotation and scale of a scene object, relative to its parent; children in order.

#include "platform/core/Math.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace pw {

class GameObject;

enum class Space { Self, World };

class Transform {
public:
    explicit Transform(GameObject& owner) : owner_(owner) {}
    Transform(const Transform&) = delete;
    Transform& operator=(const Transform&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return owner_; }

    [[nodiscard]] Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p);
    [[nodiscard]] Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q);
    [[nodiscard]] Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s);
    [[nodiscard]] Vec3 localEulerAngles() const { return quatToEuler(localRotation_); }
    void setLocalEulerAngles(Vec3 degrees) { setLocalRotation(eulerToQuat(degrees)); }

    [[nodiscard]] Vec3 position() const;
    void setPosition(Vec3 p);
    [[nodiscard]] Quat rotation() const;
    void setRotation(Quat q);
    [[nodiscard]] Vec3 eulerAngles() const { return quatToEuler(rotation()); }
    void setEulerAngles(Vec3 degrees) { setRotation(eulerToQuat(degrees)); }
    [[nodiscard]] Vec3 lossyScale() const;

    [[nodiscard]] Vec3 forward() const { return rotation() * kForward; }
    [[nodiscard]] Vec3 right() const { return rotation() * kRight; }
    [[nodiscard]] Vec3 up() const { return rotation() * kUp; }

    [[nodiscard]] Mat4 localMatrix() const;
    [[nodiscard]] Mat4 localToWorld() const;
    [[nodiscard]] Mat4 worldToLocal() const;
    [[nodiscard]] Vec3 transformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 transformDirection(Vec3 d) const { return rotation() * d; }
    [[nodiscard]] Vec3 inverseTransformPoint(Vec3 p) const;
    [[nodiscard]] Vec3 inverseTransformDirection(Vec3 d) const { return glm::inverse(rotation()) * d; }

    /// Moves by `delta`, along the object's own axes (Self) or the world's.
    void translate(Vec3 delta, Space space = Space::Self);
    /// Rotates by Euler angles in degrees, about the object's own axes (Self) or the world's.
    void rotate(Vec3 eulerDegrees, Space space = Space::Self);
    void rotate(Vec3 axis, float degrees, Space space = Space::Self);
    void rotateAround(Vec3 point, Vec3 axis, float degrees);
    /// Turns forward towards a world point.
    void lookAt(Vec3 target, Vec3 worldUp = kUp);

    [[nodiscard]] Transform* parent() const { return parent_; }
    /// Re-parents (null: to the scene root), keeping the world pose when `worldPositionStays`.
    void setParent(Transform* parent, bool worldPositionStays = true);
    [[nodiscard]] std::size_t childCount() const { return children_.size(); }
    [[nodiscard]] Transform& child(std::size_t index) const { return *children_.at(index); }
    [[nodiscard]] const std::vector<Transform*>& children() const { return children_; }
    [[nodiscard]] std::size_t siblingIndex() const;
    /// A child by name, or a path of names "Popup/OK"; null when absent.
    [[nodiscard]] Transform* find(std::string_view path) const;
    [[nodiscard]] Transform& root();
    [[nodiscard]] bool isChildOf(const Transform& other) const;

    /// Rises on every change of this transform's local pose (the physics syncs moved objects by it).
    [[nodiscard]] std::uint64_t version() const { return version_; }

private:
    friend class World;

    GameObject& owner_;
    Transform* parent_ = nullptr;
    std::vector<Transform*> children_;
    Vec3 localPosition_{0};
    Quat localRotation_{1, 0, 0, 0};
    Vec3 localScale_{1};
    std::uint64_t version_ = 0;
};

} // namespace pw
