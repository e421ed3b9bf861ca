#pragma once
// Component: the base of every behaviour. The World calls its hooks; a type overrides only those
// it uses. Components are owned by their GameObject and never destroyed alone (only disabled).

#include "platform/core/Events.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <string>
#include <string_view>

namespace pw {

class GameObject;
class Transform;
class TypeInfo;
class World;

/// A contact reported to onCollisionEnter. `collider` and `rigidbody` are the other side's
/// (physics components, or null); the point and normal are in world space.
struct Collision {
    Component* collider = nullptr;
    Component* rigidbody = nullptr;
    GameObject* other = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 relativeVelocity{0};
};

/// What a character mover touched during a move, reported to onControllerColliderHit.
struct ControllerHit {
    Component* controller = nullptr; ///< the mover that moved
    Component* collider = nullptr;   ///< the collider it touched
    Component* rigidbody = nullptr;  ///< that collider's rigid body, if any
    GameObject* other = nullptr;
    Vec3 point{0};
    Vec3 normal{0};
    Vec3 moveDirection{0};
    float moveLength = 0;
};

class Component {
public:
    Component() = default;
    virtual ~Component() = default;
    Component(const Component&) = delete;
    Component& operator=(const Component&) = delete;

    [[nodiscard]] GameObject& gameObject() const { return *object_; }
    [[nodiscard]] Transform& transform() const;
    [[nodiscard]] World& world() const;
    [[nodiscard]] const TypeInfo& type() const { return *type_; }
    [[nodiscard]] Handle handle() const { return handle_; }

    [[nodiscard]] bool enabled() const { return enabled_; }
    /// Switching a component off runs onDisable (it keeps its sequences); on runs onEnable.
    void setEnabled(bool on);
    [[nodiscard]] bool isActiveAndEnabled() const;

    /// Starts a timed sequence owned by this component; it runs at once up to its first wait.
    /// On an inactive object it logs a warning and does nothing.
    SequenceHandle startSequence(Sequence sequence);
    void stopSequence(SequenceHandle handle);
    void stopAllSequences();

    /// Calls a named operation of this component after `delaySeconds` of scaled time.
    void invoke(std::string_view op, float delaySeconds);
    /// Cancels pending scheduled calls of this component (all of them when `op` is empty).
    void cancelInvoke(std::string_view op = {});
    [[nodiscard]] bool isInvoking(std::string_view op = {}) const;

    template <class T>
    T* getComponent() const;

    // Hooks, called by the engine. -------------------------------------------------------------
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void start() {}
    virtual void update() {}
    virtual void lateUpdate() {}
    virtual void fixedUpdate() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}
    /// `other` is the other side's collider component.
    virtual void onTriggerEnter(Component& /*other*/) {}
    virtual void onTriggerExit(Component& /*other*/) {}
    virtual void onCollisionEnter(const Collision&) {}
    virtual void onControllerColliderHit(const ControllerHit&) {}
    /// Immediate GUI pass (draw images and labels in pixel rectangles).
    virtual void onGUI() {}
    virtual void onAnimatorIK(int /*layer*/) {}
    /// A load replaced the scene around this object, which was kept across it (a traveller that
    /// took a stand-in's place, or an object kept for good): partners found in the old scene are
    /// gone, the new scene's have woken. Runs after the new scene's awakes, before its starts.
    virtual void sceneLoaded() {}

private:
    friend class World;
    friend class GameObject;

    GameObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    Handle handle_;
    std::uint64_t seq_ = 0; ///< creation order, breaks execution-order ties
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
};

} // namespace pw
