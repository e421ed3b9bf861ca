#pragma once
// A scene object: name, tag, layer, active flag, transform and components. Owned by the World;
// hold it through Ref<GameObject>.

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace pw {

class TypeInfo;
class World;

class GameObject {
public:
    GameObject(World& world, std::string name);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    [[nodiscard]] const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    [[nodiscard]] const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    [[nodiscard]] bool compareTag(std::string_view tag) const { return tag_ == tag; }
    [[nodiscard]] int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    [[nodiscard]] bool activeSelf() const { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const { return activeInHierarchy_; }
    /// Switching an object off runs the disable hooks of its components and of its children's and
    /// ends their timed sequences; switching it on runs awake (first time), enable, and queues start.
    void setActive(bool active);

    [[nodiscard]] Transform& transform() { return transform_; }
    [[nodiscard]] const Transform& transform() const { return transform_; }
    [[nodiscard]] World& world() const { return world_; }
    [[nodiscard]] Handle handle() const { return handle_; }
    /// True once destroy has been asked for (it takes effect at the frame's end).
    [[nodiscard]] bool destroyRequested() const { return destroyRequested_; }
    [[nodiscard]] bool keptAcrossLoads() const;
    /// "Root/Child/Grandchild".
    [[nodiscard]] std::string path() const;

    template <class T>
    T* addComponent();
    Component* addComponent(const TypeInfo& type);

    template <class T>
    [[nodiscard]] T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    [[nodiscard]] Component* getComponent(const TypeInfo& type) const;
    template <class T>
    [[nodiscard]] std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    /// Self, then each parent in turn.
    template <class T>
    [[nodiscard]] T* getComponentInParent() const;
    /// Self, then the children depth first; inactive children are skipped unless asked for.
    template <class T>
    [[nodiscard]] T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    /// Calls the named operation on every component of this object that has it (the others
    /// ignore the message). `args` is a JSON array of arguments (empty: none).
    void sendMessage(std::string_view op, const Json& args = Json::array());

private:
    friend class World;
    friend class Component;

    World& world_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool keep_ = false; ///< survives scene loads (roots only)
    bool destroyRequested_ = false;
    bool dead_ = false; ///< destroy hooks have run; freed at the end of the pass
    Handle handle_;
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::addComponent() {
    return static_cast<T*>(addComponent(typeOf<T>()));
}

template <class T>
T* GameObject::getComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (T* c = t->gameObject().getComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* c = getComponent<T>()) return c;
    for (Transform* child : transform_.children())
        if (T* c = child->gameObject().getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* c : getComponents<T>()) out.push_back(c);
    for (Transform* child : transform_.children())
        for (T* c : child->gameObject().getComponentsInChildren<T>(includeInactive)) out.push_back(c);
    return out;
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}

} // namespace pw
