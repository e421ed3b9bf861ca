#include "util/LateBound.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <vector>

namespace pw::late {

namespace {
/// Resolves the one reference "#target" to a given object (and nothing else).
class OneObjectContext : public FieldContext {
public:
    explicit OneObjectContext(GameObject* object) : object_(object) {}
    GameObject* resolveObject(std::string_view ref) override {
        if (ref == "#target" && object_) return object_;
        error(fmt::format("cannot resolve '{}'", ref));
        return nullptr;
    }

private:
    GameObject* object_;
};
} // namespace

Component* find(const GameObject* object, std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!object || !type) return nullptr;
    return object->getComponent(*type);
}

Component* findInScene(const World& world, std::string_view typeName) {
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) return nullptr;
    Component* found = nullptr;
    world.visit([&](GameObject& o) { return !(found = o.getComponent(*type)); });
    return found;
}

bool call(Component* target, std::string_view op, std::initializer_list<Json> args) {
    if (!target) return false;
    std::vector<Json> list(args);
    if (auto err = callOperation(*target, op, list)) {
        logError("{}: {}", target->gameObject().path(), *err);
        return false;
    }
    return true;
}

bool setObjectField(Component* target, std::string_view field, GameObject* object) {
    if (!target) return false;
    const FieldInfo* info = target->type().findField(field);
    if (!info || info->kind != FieldKind::ObjectRef) {
        logError("{}: {} has no object field '{}'", target->gameObject().path(), target->type().displayName(), field);
        return false;
    }
    OneObjectContext ctx(object);
    if (!info->read(target, object ? Json("#target") : Json(nullptr), ctx)) {
        logError("{}: {}.{}: {}", target->gameObject().path(), target->type().displayName(), field,
                 ctx.errors.empty() ? "cannot set" : ctx.errors.front());
        return false;
    }
    return true;
}

bool setField(Component* target, std::string_view field, const Json& value) {
    if (!target) return false;
    const FieldInfo* info = target->type().findField(field);
    if (!info) {
        logError("{}: {} has no field '{}'", target->gameObject().path(), target->type().displayName(), field);
        return false;
    }
    FieldContext ctx;
    if (!info->read(target, value, ctx)) {
        logError("{}: {}.{}: {}", target->gameObject().path(), target->type().displayName(), field,
                 ctx.errors.empty() ? "cannot set" : ctx.errors.front());
        return false;
    }
    return true;
}

GameObject* objectField(const Component* target, std::string_view field) {
    if (!target) return nullptr;
    const FieldInfo* info = target->type().findField(field);
    if (!info || info->kind != FieldKind::ObjectRef) return nullptr;
    // Object fields write the object's path; the path finds it again among the active objects.
    Json path = info->write(target);
    if (!path.is_string()) return nullptr;
    return target->world().find(path.get<std::string>());
}

} // namespace pw::late
