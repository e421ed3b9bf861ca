#include "platform/scene/SceneBuilder.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "platform/core/StandIn.h"
#include "platform/core/World.h"

#include <fmt/format.h>

#include <algorithm>
#include <unordered_map>

namespace pw {
namespace {

/// Resolves "#id" and "#id/Type" against the objects of the file being built.
class BuildContext : public FieldContext {
public:
    // The keys view the id strings inside the SceneDef, so the definition must stay alive and
    // unmoved while this context is in use.
    std::unordered_map<std::string_view, GameObject*> ids;
    // Must be set before templateExists runs, which dereferences it unchecked. The function it
    // points at may be empty.
    const std::function<bool(std::string_view)>* templateCheck = nullptr;

    // Accepts the bare "#id" form alone. A failure records one error and returns null.
    GameObject* resolveObject(std::string_view ref) override {
        std::string_view id, typeName;
        if (!split(ref, id, typeName)) return nullptr;
        if (!typeName.empty()) {
            error(fmt::format("'{}' names a component; an object reference is \"#{}\"", ref, id));
            return nullptr;
        }
        return lookup(id);
    }

    // With "#id" the object is asked for a component of the field's type. With "#id/Type" the
    // named type is looked up first, and the component found must then also be an instance of what
    // the field needs.
    Component* resolveComponent(std::string_view ref, const TypeInfo& type) override {
        std::string_view id, typeName;
        if (!split(ref, id, typeName)) return nullptr;
        GameObject* o = lookup(id);
        if (!o) return nullptr;
        std::string wanted = type.name.empty() ? std::string("component") : type.name;
        if (typeName.empty()) {
            if (Component* c = o->getComponent(type)) return c;
            error(fmt::format("object '#{}' has no {}", id, wanted));
            return nullptr;
        }
        const TypeInfo* named = TypeRegistry::find(typeName);
        if (!named) {
            error(fmt::format("unknown component type '{}' in reference '{}'", typeName, ref));
            return nullptr;
        }
        Component* c = o->getComponent(*named);
        if (!c) {
            error(fmt::format("object '#{}' has no {}", id, typeName));
            return nullptr;
        }
        if (!type.isInstance(*c)) {
            error(fmt::format("'{}' is a {}, the field needs a {}", ref, typeName, wanted));
            return nullptr;
        }
        return c;
    }

    // Without a check from the caller, any template name is accepted.
    bool templateExists(std::string_view name) override { return !*templateCheck || (*templateCheck)(name); }

private:
    // Cuts at the first slash: "#menu/MainMenu" gives "menu" and "MainMenu", and "#menu" gives
    // "menu" and an empty type name. "#menu/" is refused, because a slash promises a type. The
    // results are views into the caller's text.
    bool split(std::string_view ref, std::string_view& id, std::string_view& typeName) {
        if (ref.size() < 2 || ref[0] != '#') {
            error(fmt::format("expected a reference \"#id\" or \"#id/Type\", got '{}'", ref));
            return false;
        }
        ref.remove_prefix(1);
        auto slash = ref.find('/');
        id = ref.substr(0, slash);
        typeName = slash == std::string_view::npos ? std::string_view{} : ref.substr(slash + 1);
        if (id.empty() || (slash != std::string_view::npos && typeName.empty())) {
            // The '#' was cut off above, so the message puts it back.
            error(fmt::format("expected a reference \"#id\" or \"#id/Type\", got '#{}'", ref));
            return false;
        }
        return true;
    }

    GameObject* lookup(std::string_view id) {
        auto it = ids.find(id);
        if (it != ids.end()) return it->second;
        error(fmt::format("no object with id '{}' in this file", id));
        return nullptr;
    }
};

// A component that exists in the world but whose fields are still to be read. It points into the
// SceneDef and at the live component, so an entry has to leave the list before its component is
// destroyed.
struct Pending {
    const ObjectDef* def;
    const ComponentDef* component;
    Component* instance;
    bool wiringOnly = false; ///< a component the replacing object had: only the references are read
    // Set on the first read, so a chooser read early is not read again in the final pass.
    bool read = false;
};

// Judges by the text alone: a string value starting with '#', at any depth, counts. Keys of
// records are not looked at.
bool holdsReference(const Json& j) {
    if (j.is_string()) return j.get_ref<const std::string&>().starts_with('#');
    if (j.is_array() || j.is_object())
        for (const Json& e : j)
            if (holdsReference(e)) return true;
    return false;
}

/// The fields of `fields` that wire the component into the scene: object and component
/// references, and lists and records that hold some.
Json wiringOf(const TypeInfo& type, const Json& fields) {
    Json out = Json::object();
    for (auto& [name, value] : fields.items()) {
        const FieldInfo* f = type.findField(name);
        if (!f) continue; // not a field of the type: the check reported it
        const bool reference = f->kind == FieldKind::ObjectRef || f->kind == FieldKind::ComponentRef;
        const bool holder = f->kind == FieldKind::List || f->kind == FieldKind::Record;
        // A list or record is taken whole as soon as one reference is found in it: a list entry
        // {"target": "#menu/MainMenu", "call": "play"} brings its "call" along.
        if (reference || (holder && holdsReference(value))) out[name] = value;
    }
    return out;
}

// Builds an object, then its components, then its children by recursion. The clone suffix and the
// roots list are for the outermost object; the recursive calls pass false and null.
void create(World& world, const ObjectDef& def, Transform* parent, bool clone, BuildContext& ctx,
            std::vector<Pending>& pending, std::vector<GameObject*>* roots) {
    GameObject& o = world.createObject(clone ? def.name + "(Clone)" : def.name, parent);
    if (roots) roots->push_back(&o);
    // Assigned, not added: a stand-in's child built again under its replacement takes its id back.
    if (!def.id.empty()) ctx.ids[def.id] = &o;
    if (def.tag != o.tag()) o.setTag(def.tag);
    o.setLayer(def.layer);
    Transform& t = o.transform();
    t.setLocalPosition(def.position);
    t.setLocalRotation(def.rotation);
    t.setLocalScale(def.scale);
    // An object built under a parent is not a root of the world, so its keep flag has no effect
    // here.
    if (def.keep && !parent) world.dontDestroyOnLoad(o);
    for (const ComponentDef& c : def.components)
        if (Component* instance = o.addComponent(*c.type)) pending.push_back({&def, &c, instance});
    for (const ObjectDef& child : def.children) create(world, child, &t, false, ctx, pending, nullptr);
    // Switched off last: the children were created under an active parent and follow it now.
    if (!def.active) o.setActive(false);
}

/// The stand-in `def` (and its children) take `into` (and its children) as theirs.
void merge(World& world, const ObjectDef& def, GameObject& into, BuildContext& ctx, std::vector<Pending>& pending) {
    if (!def.id.empty()) ctx.ids[def.id] = &into;
    // Each component of the object answers for one entry of the file. If the file lists two of a
    // type and the object has one, the first entry pairs with it and the second is added as new.
    std::vector<const Component*> taken;
    for (const ComponentDef& c : def.components) {
        if (!c.type) continue;
        Component* existing = nullptr;
        for (const auto& owned : into.components())
            if (c.type->isInstance(*owned) && std::find(taken.begin(), taken.end(), owned.get()) == taken.end()) {
                existing = owned.get();
                break;
            }
        // A component the object already had keeps its state, so just its references are read; an
        // added one gets all the file's fields.
        if (existing) {
            taken.push_back(existing);
            pending.push_back({&def, &c, existing, true});
        } else if (Component* added = into.addComponent(*c.type)) {
            taken.push_back(added);
            pending.push_back({&def, &c, added});
        }
    }
    // Children are paired by name in order, each at most once, so two children of the same name
    // pair with two different ones.
    std::vector<const Transform*> used;
    for (const ObjectDef& child : def.children) {
        GameObject* match = nullptr;
        for (Transform* t : into.transform().children())
            if (t->gameObject().name() == child.name && std::find(used.begin(), used.end(), t) == used.end()) {
                match = &t->gameObject();
                break;
            }
        if (match) {
            used.push_back(&match->transform());
            merge(world, child, *match, ctx, pending);
        } else {
            create(world, child, &into.transform(), false, ctx, pending, nullptr);
        }
    }
}

void readPending(const SceneDef& def, Pending& p, BuildContext& ctx, std::vector<std::string>& errors) {
    if (p.read) return;
    p.read = true;
    if (p.component->fields.empty()) return;
    // The context is shared by all components; without clearing, one component's errors would be
    // reported again under the next.
    ctx.errors.clear();
    ctx.path.clear();
    if (p.wiringOnly) readFields(p.component->type->fields, p.instance, wiringOf(*p.component->type, p.component->fields), ctx);
    else readFields(p.component->type->fields, p.instance, p.component->fields, ctx);
    for (const std::string& e : ctx.errors)
        errors.push_back(fmt::format("{}: object {}: component {}: field {}", def.file, p.def->path, p.component->typeName, e));
}

} // namespace

std::vector<GameObject*> buildScene(World& world, const SceneDef& def, const BuildOptions& options,
                                    std::vector<std::string>& errors) {
    BuildContext ctx;
    ctx.templateCheck = &options.templateExists;
    std::vector<Pending> pending;
    pending.reserve(def.componentCount);
    ctx.ids.reserve(def.objectCount);
    std::vector<GameObject*> roots;
    // A stand-in whose traveller came is not built: the traveller takes its place in the file.
    std::vector<std::pair<const ObjectDef*, GameObject*>> builtStandIns;
    for (const ObjectDef& root : def.roots) {
        const bool standIn = !root.standIn.empty() && !options.parent;
        GameObject* traveller = standIn && options.replacementFor ? options.replacementFor(root.standIn) : nullptr;
        if (traveller) {
            merge(world, root, *traveller, ctx, pending);
            roots.push_back(traveller);
            if (options.standIns) options.standIns->push_back({root.standIn, traveller, StandInUse::Came::Traveller});
            continue;
        }
        create(world, root, options.parent, options.cloneNames, ctx, pending, &roots);
        // The last root is the one just created, since children are never added to the list.
        if (standIn) builtStandIns.emplace_back(&root, roots.back());
    }
    // The scene's choosers may give a built stand-in's place to a new object, once every object
    // of the file exists and before any field that might point at the stand-in is read (their own
    // fields are read first: they may not point at a stand-in). The stand-in leaves unwoken.
    for (auto& [standIn, built] : builtStandIns) {
        GameObject* chosen = nullptr;
        for (std::size_t i = 0; options.askChoosers && i < pending.size() && !chosen; ++i)
            if (auto* chooser = dynamic_cast<StandInChooser*>(pending[i].instance)) {
                readPending(def, pending[i], ctx, errors);
                chosen = chooser->chooseStandIn(standIn->standIn);
            }
        if (!chosen) {
            if (options.standIns) options.standIns->push_back({standIn->standIn, built, StandInUse::Came::Own});
            continue;
        }
        std::erase_if(pending, [&, built = built](const Pending& p) { return &p.instance->transform().root() == &built->transform(); });
        built->setActive(false);
        world.destroy(*built);
        chosen->transform().setPosition(standIn->position);
        chosen->transform().setRotation(standIn->rotation);
        chosen->setLayer(standIn->layer);
        // Queues the chosen object's components and takes over the ids, both before the final read
        // below.
        merge(world, *standIn, *chosen, ctx, pending);
        // Swapped in its slot, so the returned roots keep the file's order.
        std::replace(roots.begin(), roots.end(), built, chosen);
        if (options.standIns) options.standIns->push_back({standIn->standIn, chosen, StandInUse::Came::Chosen});
    }
    // From here the id table is final, and references in either direction through the file
    // resolve.
    for (Pending& p : pending) readPending(def, p, ctx, errors);
    if (options.spawns) {
        for (const Pending& p : pending) {
            const TypeInfo& type = *p.component->type;
            if (type.spawns.empty()) continue;
            // The values as built, defaults included (a spawner that leaves its count out still copies).
            for (const SpawnUse& use : type.spawns) {
                const FieldInfo* templateField = type.findField(use.templateField);
                const FieldInfo* countField = use.countField.empty() ? nullptr : type.findField(use.countField);
                if (!templateField || (!use.countField.empty() && !countField)) continue; // the parser reported it
                // The value is read back from the live component as JSON; an empty name means
                // there is nothing to copy.
                Json name = templateField->write(p.instance);
                if (!name.is_string() || name.get<std::string>().empty()) continue;
                std::uint64_t count = 1;
                if (countField) {
                    Json n = countField->write(p.instance);
                    // The JSON library also counts unsigned numbers as integers, so they are
                    // tested first and large ones are not squeezed through a signed type. After
                    // that, -2 is an error, a signed 3 becomes 3, and a value that is no integer
                    // is skipped.
                    if (n.is_number_unsigned()) {
                        count = n.get<std::uint64_t>();
                    } else if (n.is_number_integer() && n.get<std::int64_t>() < 0) {
                        errors.push_back(fmt::format("{}: object {}: component {}: field {}: {} is not a number of copies (0 or more)",
                                                     def.file, p.def->path, p.component->typeName, use.countField, n.dump()));
                        continue;
                    } else if (n.is_number_integer()) {
                        count = std::uint64_t(n.get<std::int64_t>());
                    } else {
                        continue;
                    }
                }
                // Zero copies is allowed but not listed, so each listed count is above zero.
                if (count == 0) continue;
                options.spawns->push_back({fmt::format("{}: object {}: component {}", def.file, p.def->path, p.component->typeName),
                                           use.templateField, use.countField, name.get<std::string>(), count});
            }
        }
    }
    return roots;
}

} // namespace pw
