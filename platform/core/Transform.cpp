/*
 * Keeps the pose relative to the parent and works out world values on demand by walking up the
 * parent chain, so no world matrix is cached and none can go stale. World setters convert their
 * argument into the parent's space and end in the local setters, which raise version_. Moving to
 * another parent goes through World::reparent, which edits both child lists and the active state.
 */
#include "platform/core/Transform.h"

#include "platform/core/GameObject.h"
#include "platform/core/World.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace pw {

void Transform::setLocalPosition(Vec3 p) {
    localPosition_ = p;
    ++version_;
}
// Normalizing keeps rounding errors from building up over repeated rotations; localMatrix needs a
// unit quaternion.
void Transform::setLocalRotation(Quat q) {
    localRotation_ = glm::normalize(q);
    ++version_;
}
void Transform::setLocalScale(Vec3 s) {
    localScale_ = s;
    ++version_;
}

// Scale applies first, then rotation, then translation: with position (1,0,0), scale 2 and no
// rotation, the local point (1,0,0) lands at (3,0,0).
Mat4 Transform::localMatrix() const {
    Mat4 m = glm::translate(Mat4(1), localPosition_) * glm::mat4_cast(localRotation_);
    return glm::scale(m, localScale_);
}

Mat4 Transform::localToWorld() const {
    return parent_ ? parent_->localToWorld() * localMatrix() : localMatrix();
}

Mat4 Transform::worldToLocal() const { return glm::inverse(localToWorld()); }

Vec3 Transform::position() const {
    return parent_ ? parent_->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 p) { setLocalPosition(parent_ ? parent_->inverseTransformPoint(p) : p); }

Quat Transform::rotation() const { return parent_ ? parent_->rotation() * localRotation_ : localRotation_; }

void Transform::setRotation(Quat q) { setLocalRotation(parent_ ? glm::inverse(parent_->rotation()) * q : q); }

Vec3 Transform::lossyScale() const { return parent_ ? parent_->lossyScale() * localScale_ : localScale_; }

Vec3 Transform::transformPoint(Vec3 p) const { return Vec3(localToWorld() * Vec4(p, 1)); }

Vec3 Transform::inverseTransformPoint(Vec3 p) const { return Vec3(worldToLocal() * Vec4(p, 1)); }

void Transform::translate(Vec3 delta, Space space) {
    setPosition(position() + (space == Space::Self ? rotation() * delta : delta));
}

void Transform::rotate(Vec3 eulerDegrees, Space space) {
    Quat q = eulerToQuat(eulerDegrees);
    // Multiplying on the right turns about the object's own axes; on the left, about the world's.
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotate(Vec3 axis, float degrees, Space space) {
    // An axis of almost no length cannot be normalized, so the call leaves the pose as it is.
    if (glm::length(axis) < 1e-6f) return;
    Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    if (space == Space::Self)
        setLocalRotation(localRotation_ * q);
    else
        setRotation(q * rotation());
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float degrees) {
    if (glm::length(axis) < 1e-6f) return;
    Quat q = glm::angleAxis(glm::radians(degrees), glm::normalize(axis));
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

void Transform::lookAt(Vec3 target, Vec3 worldUp) {
    Vec3 dir = target - position();
    if (glm::length(dir) < 1e-6f) return;
    setRotation(lookRotation(dir, worldUp));
}

void Transform::setParent(Transform* parent, bool worldPositionStays) {
    // Refusing itself and its own descendants keeps the hierarchy free of cycles, which would make
    // the upward walks endless.
    if (parent == parent_ || parent == this || (parent && parent->isChildOf(*this))) return;
    // Read the world pose before reparent changes the chain it is computed from.
    Vec3 pos = position();
    Quat rot = rotation();
    Vec3 scale = lossyScale();
    owner_.world().reparent(owner_, parent);
    if (worldPositionStays) {
        setPosition(pos);
        setRotation(rot);
        Vec3 parentScale = parent_ ? parent_->lossyScale() : Vec3(1);
        // World scale 2 under a parent of scale 4 gives local scale 0.5; the lower bound avoids a
        // division by zero.
        setLocalScale(scale / glm::max(parentScale, Vec3(1e-6f)));
    }
}

std::size_t Transform::siblingIndex() const {
    if (parent_) {
        auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
        return std::size_t(it - parent_->children_.begin());
    }
    const auto& roots = owner_.world().roots();
    auto it = std::find(roots.begin(), roots.end(), &owner_);
    return it == roots.end() ? 0 : std::size_t(it - roots.begin());
}

// Descends one name per step and takes the first child that matches, without backtracking. An
// empty path gives this transform itself.
Transform* Transform::find(std::string_view path) const {
    const Transform* at = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        for (Transform* c : at->children_)
            if (c->owner_.name() == part) {
                next = c;
                break;
            }
        if (!next) return nullptr;
        at = next;
    }
    return const_cast<Transform*>(at);
}

Transform& Transform::root() {
    Transform* t = this;
    while (t->parent_) t = t->parent_;
    return *t;
}

bool Transform::isChildOf(const Transform& other) const {
    for (const Transform* t = this; t; t = t->parent_)
        if (t == &other) return true;
    return false;
}

} // namespace pw
