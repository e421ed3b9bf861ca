/*
 * Lets a component reach another by type name and read or write its fields as Json, through the
 * type registry instead of the class. Each access first passes a check against the caller's own
 * `lateBound` list, and an undeclared type or field is logged and refused. Callers get a component
 * from find or findInScene, then hand it to field, setField or objectField; a null target gives an
 * empty result without a log.
 */
#include "util/LateBound.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

#include <algorithm>

namespace pw {

// The component types that arrive with later work, which late-bound uses may name already
// (PW_COMPONENT_TO_COME(id, "Type")): none at the moment.

namespace late {

namespace {

const LateBoundUse* declaredUse(const Component& caller, std::string_view typeName) {
    for (const LateBoundUse& use : caller.type().lateBound)
        if (use.type == typeName) return &use;
    logError("{}: {} reaches '{}' by name without declaring it (type.lateBound)", caller.gameObject().path(),
             caller.type().displayName(), typeName);
    return nullptr;
}

/// Whether `caller` declared `field` of the target's type; logs when it did not.
bool declaredField(const Component& caller, const Component& target, std::string_view field) {
    // The lookup uses the target's own type name, so the declaration must name that exact type.
    const LateBoundUse* use = declaredUse(caller, target.type().name);
    if (!use) return false;
    if (std::find(use->fields.begin(), use->fields.end(), field) != use->fields.end()) return true;
    logError("{}: {} uses {}.{} without declaring the field (type.lateBound)", caller.gameObject().path(),
             caller.type().displayName(), target.type().displayName(), field);
    return false;
}

} // namespace

Component* find(const Component& caller, const GameObject* object, std::string_view typeName) {
    // Checked before the object, so an undeclared use is logged even when `object` is null.
    if (!declaredUse(caller, typeName)) return nullptr;
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!object || !type) return nullptr;
    return object->getComponent(*type);
}

Component* findInScene(const Component& caller, std::string_view typeName) {
    if (!declaredUse(caller, typeName)) return nullptr;
    const TypeInfo* type = TypeRegistry::find(typeName);
    if (!type) return nullptr;
    Component* found = nullptr;
    // `found` is reassigned for each object, so the callback returns false on the first match to
    // end the visit before a later object overwrites it.
    caller.world().visit([&](GameObject& o) { return !(found = o.getComponent(*type)); });
    return found;
}

Json field(const Component& caller, const Component* target, std::string_view name) {
    if (!target || !declaredField(caller, *target, name)) return nullptr;
    const FieldInfo* info = target->type().findField(name);
    // A declared field that the type lacks reads as null without a log, whereas setField logs it.
    return info ? info->write(target) : Json(nullptr);
}

bool setField(const Component& caller, Component* target, std::string_view name, const Json& value) {
    if (!target || !declaredField(caller, *target, name)) return false;
    const FieldInfo* info = target->type().findField(name);
    if (!info) {
        logError("{}: {} has no field '{}'", target->gameObject().path(), target->type().displayName(), name);
        return false;
    }
    FieldContext ctx;
    // A failed read reports the first error collected in `ctx`, or "cannot set" when there is
    // none.
    if (!info->read(target, value, ctx)) {
        logError("{}: {}.{}: {}", target->gameObject().path(), target->type().displayName(), name,
                 ctx.errors.empty() ? "cannot set" : ctx.errors.front());
        return false;
    }
    return true;
}

GameObject* objectField(const Component& caller, const Component* target, std::string_view name) {
    if (!target || !declaredField(caller, *target, name)) return nullptr;
    const FieldInfo* info = target->type().findField(name);
    if (!info || info->kind != FieldKind::ObjectRef) return nullptr;
    // Object fields write the object's path; the path finds it again among the active objects.
    Json path = info->write(target);
    // A reference that is not written as a string has no path to look up, so it gives null.
    if (!path.is_string()) return nullptr;
    return target->world().find(path.get<std::string>());
}

} // namespace late
} // namespace pw
