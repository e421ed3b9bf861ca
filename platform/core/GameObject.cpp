/*
 * Ties a scene object to its components and its world: it creates components, issues and releases
 * their handles, and delivers messages by operation name. Changes of active state go through the
 * world, which carries them down the hierarchy.
 */
#include "platform/core/GameObject.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

GameObject::GameObject(World& world, std::string name)
    : world_(world), name_(std::move(name)), handle_(HandleTable::create(this)), transform_(*this) {}

GameObject::~GameObject() {
    // This body runs before the members are destroyed, so handles are released while the
    // components still exist.
    for (auto& c : components_) HandleTable::release(c->handle_);
    HandleTable::release(handle_);
}

void GameObject::setTag(std::string tag) {
    world_.defineTag(tag);
    tag_ = std::move(tag);
}

void GameObject::setActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* parent = transform_.parent();
    // A root has no parent to hold it inactive, so it counts as being under an active one.
    world_.propagateActive(*this, parent ? parent->gameObject().activeInHierarchy() : true);
}

bool GameObject::keptAcrossLoads() const {
    // The flag is read from the root, so children share its answer.
    return const_cast<GameObject*>(this)->transform_.root().gameObject().keep_;
}

std::string GameObject::path() const {
    std::string p = name_;
    for (const Transform* t = transform_.parent(); t; t = t->parent()) p = t->gameObject().name() + "/" + p;
    return p;
}

Component* GameObject::addComponent(const TypeInfo& type) {
    if (!type.create) {
        logError("{}: the component type {} cannot be created", path(), type.displayName());
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    c->object_ = this;
    c->type_ = &type;
    c->handle_ = HandleTable::create(c.get());
    Component* raw = c.get();
    // Object, type and handle are set before the world sees the component; the raw pointer stays
    // valid after the move.
    components_.push_back(std::move(c));
    world_.registerComponent(*raw);
    return raw;
}

Component* GameObject::getComponent(const TypeInfo& type) const {
    for (auto& c : components_)
        if (type.isInstance(*c)) return c.get();
    return nullptr;
}

void GameObject::sendMessage(std::string_view op, const Json& args) {
    if (!activeInHierarchy_) return;
    std::vector<Json> list;
    // A lone value becomes one argument, so 5 is sent as [5]; null means none.
    if (args.is_array())
        list.assign(args.begin(), args.end());
    else if (!args.is_null())
        list.push_back(args);
    // Components added while the message runs do not receive it.
    std::vector<Ref<Component>> targets;
    for (auto& c : components_)
        if (c->type().findOp(op)) targets.emplace_back(c.get());
    // Each reference is resolved just before its call, since an earlier handler may have destroyed
    // the target.
    for (auto& ref : targets)
        if (Component* c = ref.get())
            if (auto err = callOperation(*c, op, list)) logWarning("{}: message {}: {}", path(), op, *err);
}

} // namespace pw
