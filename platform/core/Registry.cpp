/*
 * Moves component fields between JSON and C++ values, and keeps process-wide tables of component
 * types and class-level records by name. When reading, readFields finds the field for each key and
 * lets it read its value; failures are collected in the FieldContext with the path where they
 * occurred, not thrown. Registration works the same way: TypeRegistry::add records a clash and
 * returns false, and problems() hands out the list. The late-bound and spawn checks compare what a
 * type declares with what is registered, so they belong after registration.
 */
#include "platform/core/Registry.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace pw {

// [SECTION] field context ----------------------------------------------------------------------

GameObject* FieldContext::resolveObject(std::string_view ref) {
    // This implementation refuses every reference, and the null makes Codec<Ref<GameObject>>::read
    // fail with its output unchanged.
    error(fmt::format("references are not accepted here ('{}')", ref));
    return nullptr;
}

Component* FieldContext::resolveComponent(std::string_view ref, const TypeInfo&) {
    error(fmt::format("references are not accepted here ('{}')", ref));
    return nullptr;
}

// With the path "door.speed", the message "unknown field" is stored as "door.speed: unknown
// field"; without a path it is stored bare.
void FieldContext::error(std::string_view message) {
    errors.push_back(path.empty() ? std::string(message) : fmt::format("{}: {}", path, message));
}

const char* jsonKindName(const Json& j) {
    switch (j.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return "a bool";
    case Json::value_t::string: return "a string";
    case Json::value_t::array: return "a list";
    case Json::value_t::object: return "a record";
    case Json::value_t::number_integer:
    case Json::value_t::number_unsigned:
    case Json::value_t::number_float: return "a number";
    default: return "an unsupported value";
    }
}

// [SECTION] codecs -----------------------------------------------------------------------------

bool readFloats(const Json& j, float* out, int n, FieldContext& ctx, const char* what) {
    // A list of the wrong length is refused here too, so the loop can index every item up to n.
    if (!j.is_array() || int(j.size()) != n) {
        ctx.error(fmt::format("expected a {} of {} numbers, got {}", what, n, jsonKindName(j)));
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (!j[std::size_t(i)].is_number()) {
            ctx.error(fmt::format("expected a {} of {} numbers, item {} is {}", what, n, i, jsonKindName(j[std::size_t(i)])));
            return false;
        }
        float value = j[std::size_t(i)].get<float>();
        // A number such as 1e39 is valid as a JSON double but becomes infinite as a float.
        if (!std::isfinite(value)) {
            ctx.error(fmt::format("expected a {} of {} numbers, item {} ({}) is too large (at most {})", what, n, i,
                                  j[std::size_t(i)].dump(), std::numeric_limits<float>::max()));
            return false;
        }
        // Items before a failing one are already stored, so out may be partly filled on failure.
        // The Quat and Color codecs therefore read into a local and assign only on success.
        out[i] = value;
    }
    return true;
}

bool Codec<Quat>::read(const Json& j, Quat& out, FieldContext& ctx) {
    Vec3 euler;
    if (!readFloats(j, &euler[0], 3, ctx, "rotation (Euler degrees)")) return false;
    out = eulerToQuat(euler);
    return true;
}

Json Codec<Quat>::write(const Quat& q) {
    Vec3 e = quatToEuler(q);
    // Three decimals hide the float noise of the conversion: 89.99999 is written as 90.
    auto round = [](float v) { return std::round(v * 1000.0f) / 1000.0f; };
    return Json::array({round(e.x), round(e.y), round(e.z)});
}

bool Codec<Color>::read(const Json& j, Color& out, FieldContext& ctx) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        auto hex = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // A '#' and 6 or 8 digits make 7 or 9 characters; other lengths go to the error below.
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 and stays there when only three components are given.
            float v[4] = {1, 1, 1, 1};
            bool ok = true;
            // i steps over digit pairs and k over components: for 7 characters k stops at 3, so i
            // takes 1, 3 and 5 and s[i + 1] stays inside the string.
            for (std::size_t i = 1, k = 0; i + 1 < s.size() + 1 && k < (s.size() - 1) / 2; i += 2, ++k) {
                int hi = hex(s[i]), lo = hex(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                // "#ff8000" gives 1, 128/255 (about 0.502) and 0. After a bad digit the value is
                // meaningless, but ok keeps it from reaching out.
                v[k] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                out = {v[0], v[1], v[2], v[3]};
                return true;
            }
        }
        ctx.error(fmt::format("expected a colour \"#rrggbb\" or \"#rrggbbaa\", got \"{}\"", s));
        return false;
    }
    if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
        float v[4] = {1, 1, 1, 1};
        if (!readFloats(j, v, int(j.size()), ctx, "colour")) return false;
        out = {v[0], v[1], v[2], v[3]};
        return true;
    }
    ctx.error(fmt::format("expected a colour [r, g, b(, a)] or \"#rrggbb\", got {}", jsonKindName(j)));
    return false;
}

Json Codec<Color>::write(const Color& c) { return Json::array({c.r, c.g, c.b, c.a}); }

bool Codec<TemplateRef>::read(const Json& j, TemplateRef& out, FieldContext& ctx) {
    // Null is a valid value that clears the reference, unlike a name that does not exist.
    if (j.is_null()) {
        out = {};
        return true;
    }
    // The comma operator records the error first and then makes false the returned value.
    if (!j.is_string()) return ctx.error(fmt::format("expected a template name, got {}", jsonKindName(j))), false;
    std::string name = j.get<std::string>();
    if (!ctx.templateExists(name)) return ctx.error(fmt::format("unknown template '{}'", name)), false;
    out.name = std::move(name);
    return true;
}

bool Codec<Ref<GameObject>>::read(const Json& j, Ref<GameObject>& out, FieldContext& ctx) {
    if (j.is_null()) {
        out = nullptr;
        return true;
    }
    if (!j.is_string()) return ctx.error(fmt::format("expected a reference \"#id\", got {}", jsonKindName(j))), false;
    GameObject* o = ctx.resolveObject(j.get<std::string>());
    // No message is added here, because resolveObject has already recorded one.
    if (!o) return false;
    out = o;
    return true;
}

// A missing object is written as null, which the codec above reads back as an empty reference.
Json writeObjectRef(const GameObject* object) { return object ? Json(object->path()) : Json(nullptr); }

Json writeComponentRef(const Component* component) {
    if (!component) return nullptr;
    return component->gameObject().path() + "/" + component->type().displayName();
}

// [SECTION] field sets -------------------------------------------------------------------------

const FieldInfo* findField(const FieldSet& fields, std::string_view name) {
    // The first match wins. The result points into the field set, so it is good only while that
    // set stays unchanged.
    for (auto& f : fields)
        if (f.name == name) return &f;
    return nullptr;
}

// Only keys present in the JSON are touched; other fields keep their values. Reading goes on after
// an error so that one pass reports all problems, which means that a false result can leave some
// fields already changed.
bool readFields(const FieldSet& fields, void* owner, const Json& object, FieldContext& ctx) {
    bool ok = true;
    for (auto& [key, value] : object.items()) {
        // With an empty path the key is passed as it stands; under the path "door", the key
        // "speed" is passed as ".speed".
        FieldContext::Scope scope(ctx, ctx.path.empty() ? key : "." + key);
        const FieldInfo* f = findField(fields, key);
        if (!f) {
            ctx.error("unknown field");
            ok = false;
            continue;
        }
        // The read stands left of && so that it runs even when ok is already false; swapped, the
        // first error would skip all later fields.
        ok = f->read(owner, value, ctx) && ok;
    }
    return ok;
}

Json writeFields(const FieldSet& fields, const void* owner) {
    Json out = Json::object();
    for (auto& f : fields) out[f.name] = f.write(owner);
    return out;
}

// [SECTION] types and ops ----------------------------------------------------------------------

const OpInfo* TypeInfo::findOp(std::string_view op) const {
    // Later registrations (a subclass's own) win over inherited ones.
    for (auto it = ops.rbegin(); it != ops.rend(); ++it)
        if (it->name == op) return &*it;
    return nullptr;
}

namespace {
// The table is created on first use, so registrations made by static initialisers work in whatever
// order the files are initialised. std::less<> lets a string_view be looked up without building a
// string.
std::map<std::string, TypeInfo*, std::less<>>& types() {
    static std::map<std::string, TypeInfo*, std::less<>> map;
    return map;
}
std::map<std::string, StaticRecord, std::less<>>& records() {
    static std::map<std::string, StaticRecord, std::less<>> map;
    return map;
}
} // namespace

namespace {
std::vector<std::string>& registrationProblems() {
    static std::vector<std::string> list;
    return list;
}
// Names announced through expectLater, consulted only when a late-bound type is not registered.
std::set<std::string, std::less<>>& typesToCome() {
    static std::set<std::string, std::less<>> names;
    return names;
}
} // namespace

// Both checks come before any change, so a refused registration leaves the table and the type as
// they were, and the first registration stands.
bool TypeRegistry::add(TypeInfo& type, std::string_view name, std::string_view where) {
    if (auto it = types().find(name); it != types().end()) {
        registrationProblems().push_back(fmt::format("component type '{}' is registered twice: at {} and at {}", name,
                                                     it->second->registeredAt, where));
        return false;
    }
    // registeredAt doubles as the mark of a registered class, so where must not be empty.
    if (!type.registeredAt.empty()) {
        registrationProblems().push_back(fmt::format("the component class registered as '{}' at {} is registered again as '{}' at {}",
                                                     type.name, type.registeredAt, name, where));
        return false;
    }
    type.name = std::string(name);
    type.registeredAt = std::string(where);
    // The table keeps a pointer, not a copy, so the TypeInfo must outlive every lookup.
    types().emplace(type.name, &type);
    return true;
}

const std::vector<std::string>& TypeRegistry::problems() { return registrationProblems(); }

// Has to be called before lateBoundProblems to have an effect. It excuses only a missing type:
// once that type is registered, its fields are checked as usual.
void TypeRegistry::expectLater(std::string_view name) { typesToCome().emplace(name); }

// A registered target gives one message per missing field; an unregistered one gives a single
// message, unless it is expected later. Run before registration is complete, this would report
// types that are merely not there yet.
std::vector<std::string> TypeRegistry::lateBoundProblems(const TypeInfo& type) {
    std::vector<std::string> out;
    for (const LateBoundUse& use : type.lateBound) {
        if (const TypeInfo* target = find(use.type)) {
            for (const std::string& field : use.fields)
                if (!target->findField(field))
                    out.push_back(fmt::format("{} uses the field '{}' of {}, which {} does not have", type.displayName(), field,
                                              use.type, use.type));
        } else if (!typesToCome().contains(use.type)) {
            out.push_back(fmt::format("{} reaches the component type '{}' by name, which is neither registered nor expected later",
                                      type.displayName(), use.type));
        }
    }
    return out;
}

std::vector<std::string> TypeRegistry::spawnProblems(const TypeInfo& type) {
    std::vector<std::string> out;
    auto check = [&](const std::string& field, FieldKind kind, const char* what) {
        // A missing field and one of the wrong kind get different messages, and the kind is looked
        // at only once the field is known to exist.
        const FieldInfo* f = type.findField(field);
        if (!f)
            out.push_back(fmt::format("{} declares that it spawns copies with the field '{}', which it does not have",
                                      type.displayName(), field));
        else if (f->kind != kind)
            out.push_back(fmt::format("{} declares the field '{}' as its spawn {}, which it is not", type.displayName(), field, what));
    };
    for (const SpawnUse& use : type.spawns) {
        check(use.templateField, FieldKind::Template, "template");
        // An empty countField means that no count was declared, so there is nothing to check.
        if (!use.countField.empty()) check(use.countField, FieldKind::Number, "count");
    }
    return out;
}

const TypeInfo* TypeRegistry::find(std::string_view name) {
    auto it = types().find(name);
    return it == types().end() ? nullptr : it->second;
}

// The order is by name, as the map sorts it, and does not depend on the order of registration.
std::vector<const TypeInfo*> TypeRegistry::all() {
    std::vector<const TypeInfo*> out;
    for (auto& [name, t] : types()) out.push_back(t);
    return out;
}

// An empty return means success and a string is the error, the opposite sense of the bool that
// readFields returns. The operation's own error gets the type and operation name in front.
std::optional<std::string> callOperation(Component& target, std::string_view op, std::span<const Json> args, Json* result) {
    const OpInfo* info = target.type().findOp(op);
    if (!info) return fmt::format("{} has no operation '{}'", target.type().displayName(), op);
    if (auto err = info->call(target, args, result)) return fmt::format("{}.{}: {}", target.type().displayName(), op, *err);
    return std::nullopt;
}

// [SECTION] class-level records ----------------------------------------------------------------

Json StaticRecord::read() const {
    // Each getter is called now, so the result is a snapshot that does not follow later changes.
    Json out = Json::object();
    for (auto& [name, get] : fields) out[name] = get();
    return out;
}

StaticRecord& StaticRecords::add(std::string name) {
    // Adding a name again returns the existing record, not a fresh one. Map entries do not move,
    // so the returned reference stays good while other records are added.
    StaticRecord& r = records()[name];
    r.name = std::move(name);
    return r;
}

const StaticRecord* StaticRecords::find(std::string_view name) {
    auto it = records().find(name);
    return it == records().end() ? nullptr : &it->second;
}

void StaticRecords::resetAll() {
    // Records without a reset function are passed over and keep their values.
    for (auto& [name, r] : records())
        if (r.reset) r.reset();
}

} // namespace pw
