#pragma once
// The component registry: every component type registers, once and in its own source file, its
// name, its fields and its named operations. The same records serve scene loading, button
// bindings, scheduled calls, messages by name and the script's call and inspect.
//
//   PW_REGISTER_COMPONENT(GameManagerMaster) {
//       type.field("m_StartText", &GameManagerMaster::m_StartText)
//           .op("nextLevel", &GameManagerMaster::nextLevel)
//           .order(10);
//   }
//
// [SECTION] field context   [SECTION] codecs   [SECTION] field sets   [SECTION] types and ops
// [SECTION] class-level records

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Sequence.h"

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace pw {

class GameObject;
class TypeInfo;

// [SECTION] field context ----------------------------------------------------------------------

/// Resolves references while fields are read and collects errors with their sub-path
/// ("m_popups[2]: expected a string"). The scene loader implements the resolving.
class FieldContext {
public:
    virtual ~FieldContext() = default;
    /// "#id" -> object; reports its own error and returns nullptr when it cannot.
    virtual GameObject* resolveObject(std::string_view ref);
    /// "#id" or "#id/Type" -> the first component on that object that is a `type`.
    virtual Component* resolveComponent(std::string_view ref, const TypeInfo& type);
    /// Whether a template of that name exists (template references are names).
    virtual bool templateExists(std::string_view) { return true; }

    void error(std::string_view message);
    [[nodiscard]] bool failed() const { return !errors.empty(); }

    std::vector<std::string> errors;
    std::string path; ///< sub-path below the field being read

    /// Appends a sub-path (".name", "[3]") for the lifetime of the guard.
    class Scope {
    public:
        Scope(FieldContext& ctx, std::string_view part) : ctx_(ctx), size_(ctx.path.size()) { ctx.path += part; }
        ~Scope() { ctx_.path.resize(size_); }

    private:
        FieldContext& ctx_;
        std::size_t size_;
    };
};

const char* jsonKindName(const Json& j);

// [SECTION] codecs -----------------------------------------------------------------------------
// Codec<T>::read(json, value, ctx) -> bool (false after ctx.error), Codec<T>::write(value) -> json.

enum class FieldKind { Number, Bool, String, Enum, Vector, Quaternion, Color, List, Record, ObjectRef, ComponentRef, Template };

template <class T, class = void>
struct Codec;

/// Names of an enumeration's values, as scene files and events spell them.
template <class E>
struct EnumNames {
    // Function-local statics: registerEnum runs from other files' static initialisers, before a
    // static data member of a template is sure to be constructed.
    static std::string& typeName() {
        static std::string name;
        return name;
    }
    static std::vector<std::pair<std::string, E>>& values() {
        static std::vector<std::pair<std::string, E>> list;
        return list;
    }
};

template <class E>
void registerEnum(std::string typeName, std::initializer_list<std::pair<const char*, E>> values) {
    EnumNames<E>::typeName() = std::move(typeName);
    EnumNames<E>::values().clear();
    for (auto& [name, value] : values) EnumNames<E>::values().emplace_back(name, value);
}

template <class E>
std::string enumName(E value) {
    for (auto& [name, v] : EnumNames<E>::values())
        if (v == value) return name;
    return std::to_string(static_cast<long long>(value));
}

/// A template referred to by name ("Bullet" -> scenes/templates/Bullet.json).
struct TemplateRef {
    std::string name;
    explicit operator bool() const { return !name.empty(); }
    bool operator==(const TemplateRef&) const = default;
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Bool;
    static bool read(const Json& j, T& out, FieldContext& ctx) {
        if (!j.is_boolean()) return ctx.error(fmt::format("expected true or false, got {}", jsonKindName(j))), false;
        out = j.get<bool>();
        return true;
    }
    static Json write(const T& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
    static constexpr FieldKind kind = FieldKind::Number;
    static bool read(const Json& j, T& out, FieldContext& ctx) {
        if (j.is_number_integer()) {
            // Out-of-range values would wrap silently; a scene or script number must fit.
            bool fits = j.is_number_unsigned() ? j.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<T>::max())
                                               : j.get<std::int64_t>() >= std::int64_t(std::numeric_limits<T>::lowest()) &&
                                                     (j.get<std::int64_t>() < 0 ||
                                                      std::uint64_t(j.get<std::int64_t>()) <= std::uint64_t(std::numeric_limits<T>::max()));
            if (!fits) return ctx.error(fmt::format("number {} is out of range", j.dump())), false;
            out = j.get<T>();
            return true;
        }
        if (j.is_number_float()) {
            double d = j.get<double>();
            if (std::isfinite(d) && d == std::trunc(d) && d >= double(std::numeric_limits<T>::lowest()) &&
                d <= double(std::numeric_limits<T>::max())) {
                out = static_cast<T>(d);
                return true;
            }
            return ctx.error(fmt::format("expected a whole number, got {}", d)), false;
        }
        return ctx.error(fmt::format("expected a number, got {}", jsonKindName(j))), false;
    }
    static Json write(const T& v) { return v; }
};

template <class T>
struct Codec<T, std::enable_if_t<std::is_floating_point_v<T>>> {
    static constexpr FieldKind kind = FieldKind::Number;
    static bool read(const Json& j, T& out, FieldContext& ctx) {
        if (!j.is_number()) return ctx.error(fmt::format("expected a number, got {}", jsonKindName(j))), false;
        T value = j.get<T>();
        // 1e39 is a fine double but no float: it would arrive as infinity.
        if (!std::isfinite(value))
            return ctx.error(fmt::format("number {} is too large (at most {})", j.dump(), std::numeric_limits<T>::max())), false;
        out = value;
        return true;
    }
    static Json write(const T& v) { return v; }
};

template <>
struct Codec<std::string> {
    static constexpr FieldKind kind = FieldKind::String;
    static bool read(const Json& j, std::string& out, FieldContext& ctx) {
        if (!j.is_string()) return ctx.error(fmt::format("expected a string, got {}", jsonKindName(j))), false;
        out = j.get<std::string>();
        return true;
    }
    static Json write(const std::string& v) { return v; }
};

template <class E>
struct Codec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr FieldKind kind = FieldKind::Enum;
    static bool read(const Json& j, E& out, FieldContext& ctx) {
        if (!j.is_string()) return ctx.error(fmt::format("expected a value name of {}, got {}", EnumNames<E>::typeName(), jsonKindName(j))), false;
        auto name = j.get<std::string>();
        for (auto& [n, v] : EnumNames<E>::values())
            if (n == name) {
                out = v;
                return true;
            }
        std::string valid;
        for (auto& [n, v] : EnumNames<E>::values()) valid += (valid.empty() ? "" : ", ") + n;
        return ctx.error(fmt::format("unknown value '{}' of {} (one of: {})", name, EnumNames<E>::typeName(), valid)), false;
    }
    static Json write(const E& v) { return enumName(v); }
};

bool readFloats(const Json& j, float* out, int n, FieldContext& ctx, const char* what);

template <int N>
struct Codec<glm::vec<N, float, glm::defaultp>> {
    using V = glm::vec<N, float, glm::defaultp>;
    static constexpr FieldKind kind = FieldKind::Vector;
    static bool read(const Json& j, V& out, FieldContext& ctx) { return readFloats(j, &out[0], N, ctx, "vector"); }
    static Json write(const V& v) {
        Json a = Json::array();
        for (int i = 0; i < N; ++i) a.push_back(v[i]);
        return a;
    }
};

/// Rotations are written as Euler angles in degrees [x, y, z].
template <>
struct Codec<Quat> {
    static constexpr FieldKind kind = FieldKind::Quaternion;
    static bool read(const Json& j, Quat& out, FieldContext& ctx);
    static Json write(const Quat& q);
};

/// Colours are [r, g, b], [r, g, b, a] (0..1) or "#rrggbb" / "#rrggbbaa".
template <>
struct Codec<Color> {
    static constexpr FieldKind kind = FieldKind::Color;
    static bool read(const Json& j, Color& out, FieldContext& ctx);
    static Json write(const Color& c);
};

template <>
struct Codec<TemplateRef> {
    static constexpr FieldKind kind = FieldKind::Template;
    static bool read(const Json& j, TemplateRef& out, FieldContext& ctx);
    static Json write(const TemplateRef& t) { return t.name.empty() ? Json(nullptr) : Json(t.name); }
};

template <class T>
struct Codec<std::vector<T>> {
    static constexpr FieldKind kind = FieldKind::List;
    static bool read(const Json& j, std::vector<T>& out, FieldContext& ctx) {
        if (!j.is_array()) return ctx.error(fmt::format("expected a list, got {}", jsonKindName(j))), false;
        std::vector<T> items(j.size());
        bool ok = true;
        for (std::size_t i = 0; i < j.size(); ++i) {
            FieldContext::Scope scope(ctx, fmt::format("[{}]", i));
            ok = Codec<T>::read(j[i], items[i], ctx) && ok;
        }
        if (ok) out = std::move(items);
        return ok;
    }
    static Json write(const std::vector<T>& v) {
        Json a = Json::array();
        for (auto& item : v) a.push_back(Codec<T>::write(item));
        return a;
    }
};

Json writeObjectRef(const GameObject* object);
Json writeComponentRef(const Component* component);

template <>
struct Codec<Ref<GameObject>> {
    static constexpr FieldKind kind = FieldKind::ObjectRef;
    static bool read(const Json& j, Ref<GameObject>& out, FieldContext& ctx);
    static Json write(const Ref<GameObject>& r) { return writeObjectRef(r.get()); }
};

template <class T>
TypeInfo& typeOf();

template <class T>
struct Codec<Ref<T>, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr FieldKind kind = FieldKind::ComponentRef;
    static bool read(const Json& j, Ref<T>& out, FieldContext& ctx) {
        if (j.is_null()) {
            out = nullptr;
            return true;
        }
        if (!j.is_string()) return ctx.error(fmt::format("expected a reference \"#id\" or \"#id/Type\", got {}", jsonKindName(j))), false;
        Component* c = ctx.resolveComponent(j.get<std::string>(), typeOf<T>());
        if (!c) return false;
        out = Ref<T>(static_cast<T*>(c));
        return true;
    }
    static Json write(const Ref<T>& r) { return writeComponentRef(r.get()); }
};

// [SECTION] field sets -------------------------------------------------------------------------

struct FieldInfo {
    std::string name;
    FieldKind kind;
    std::function<bool(void* owner, const Json& value, FieldContext& ctx)> read;
    std::function<Json(const void* owner)> write;
};

using FieldSet = std::vector<FieldInfo>;

const FieldInfo* findField(const FieldSet& fields, std::string_view name);
/// Reads a JSON object into the fields of `owner`; unknown keys are errors.
bool readFields(const FieldSet& fields, void* owner, const Json& object, FieldContext& ctx);
Json writeFields(const FieldSet& fields, const void* owner);

template <class Owner, class Self>
class FieldsBuilder {
public:
    explicit FieldsBuilder(FieldSet& set) : set_(set) {}

    /// Registers a data member under the name the scene files use.
    template <class M>
    Self& field(std::string name, M Owner::*member) {
        set_.push_back(FieldInfo{
            std::move(name), Codec<M>::kind,
            [member](void* owner, const Json& j, FieldContext& ctx) {
                return Codec<M>::read(j, static_cast<Owner*>(owner)->*member, ctx);
            },
            [member](const void* owner) { return Codec<M>::write(static_cast<const Owner*>(owner)->*member); }});
        return static_cast<Self&>(*this);
    }

protected:
    FieldSet& set_;
};

/// Nested records describe themselves:  static void describe(pw::Fields<Tray>& f) { f.field(...); }
template <class R>
class Fields : public FieldsBuilder<R, Fields<R>> {
public:
    using FieldsBuilder<R, Fields<R>>::FieldsBuilder;
};

template <class R>
const FieldSet& recordFields() {
    static const FieldSet set = [] {
        FieldSet s;
        Fields<R> builder(s);
        R::describe(builder);
        return s;
    }();
    return set;
}

template <class R>
struct Codec<R, std::void_t<decltype(&R::describe)>> {
    static constexpr FieldKind kind = FieldKind::Record;
    static bool read(const Json& j, R& out, FieldContext& ctx) {
        if (!j.is_object()) return ctx.error(fmt::format("expected a record {{...}}, got {}", jsonKindName(j))), false;
        R value = out;
        if (!readFields(recordFields<R>(), &value, j, ctx)) return false;
        out = std::move(value);
        return true;
    }
    static Json write(const R& r) { return writeFields(recordFields<R>(), &r); }
};

// [SECTION] types and ops ----------------------------------------------------------------------

/// A named operation: button bindings, scheduled calls, messages and the script's `call`.
struct OpInfo {
    std::string name;
    std::vector<FieldKind> args;
    /// Calls the operation; returns an error text on bad arguments. `result` gets a return value.
    std::function<std::optional<std::string>(Component& self, std::span<const Json> args, Json* result)> call;
};

/// Which hooks a type overrides; the frame loop skips the rest.
enum HookBits : std::uint32_t {
    kHookUpdate = 1u << 0,
    kHookLateUpdate = 1u << 1,
    kHookFixedUpdate = 1u << 2,
    kHookGui = 1u << 3,
    kHookAll = ~0u,
};

/// A template that a component copies by itself (at start, for instance), and how many at a time:
/// the scene loader holds the count to what one frame may instantiate and refuses templates that
/// copy each other in a circle.
struct SpawnUse {
    std::string templateField; ///< a TemplateRef field
    std::string countField;    ///< a whole-number field: copies made at a time; empty: one
};

/// A type that a component reaches by its registered name at run time (one that arrives with later
/// work), and the fields of it that the component reads or writes.
struct LateBoundUse {
    std::string type;
    std::vector<std::string> fields;
};

class TypeInfo {
public:
    std::string name; ///< empty for a type that was never registered (test components)
    std::string registeredAt; ///< "file:line" of its PW_REGISTER_COMPONENT (empty when never registered)
    int order = 0;    ///< execution order: lower runs first (awake, start, update)
    std::uint32_t hooks = kHookAll;
    std::function<std::unique_ptr<Component>()> create;
    std::function<bool(const Component&)> isInstance;
    FieldSet fields;
    std::vector<OpInfo> ops;
    std::vector<LateBoundUse> lateBound; ///< the types it reaches by name (TypeBuilder::lateBound)
    std::vector<SpawnUse> spawns;        ///< the templates it copies by itself (TypeBuilder::spawns)

    [[nodiscard]] const OpInfo* findOp(std::string_view op) const;
    [[nodiscard]] const FieldInfo* findField(std::string_view field) const { return pw::findField(fields, field); }
    [[nodiscard]] std::string displayName() const { return name.empty() ? "<unregistered>" : name; }
};

/// All registered component types and class-level records, by name.
class TypeRegistry {
public:
    /// Registers `type` under `name`, registered at `where` ("file:line"). A name taken already,
    /// or a class registered already, is refused (the first registration stays) and recorded in
    /// problems(): the app does not start with any.
    static bool add(TypeInfo& type, std::string_view name, std::string_view where);
    /// The refused registrations, each naming both places.
    [[nodiscard]] static const std::vector<std::string>& problems();
    /// Declares a component type that arrives with later work: late-bound uses may name it before
    /// it is registered.
    static void expectLater(std::string_view name);
    /// What is wrong with the late-bound uses of `type`: a name neither registered nor expected
    /// later (a misspelling), or a field the registered type does not have. Empty when sound.
    [[nodiscard]] static std::vector<std::string> lateBoundProblems(const TypeInfo& type);
    /// What is wrong with the spawn declarations of `type`: a field it does not have, or one of
    /// the wrong kind (the template field must be a TemplateRef, the count a number). Empty when sound.
    [[nodiscard]] static std::vector<std::string> spawnProblems(const TypeInfo& type);
    [[nodiscard]] static const TypeInfo* find(std::string_view name);
    [[nodiscard]] static std::vector<const TypeInfo*> all();
};

namespace detail {
template <class T>
std::uint32_t hookMask() {
    std::uint32_t m = 0;
    if (!std::is_same_v<decltype(&T::update), void (Component::*)()>) m |= kHookUpdate;
    if (!std::is_same_v<decltype(&T::lateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
    if (!std::is_same_v<decltype(&T::fixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
    if (!std::is_same_v<decltype(&T::onGUI), void (Component::*)()>) m |= kHookGui;
    return m;
}

/// Decodes op arguments; references are not accepted as arguments.
class ArgContext : public FieldContext {};

template <class A>
bool decodeArg(const Json& j, A& out, FieldContext& ctx) {
    return Codec<A>::read(j, out, ctx);
}

template <class R>
void storeResult(Component& self, R&& value, Json* result) {
    using V = std::decay_t<R>;
    if constexpr (std::is_same_v<V, Sequence>) {
        self.startSequence(std::forward<R>(value));
    } else if (result) {
        *result = Codec<V>::write(value);
    }
}

template <class T, class Fn, class R, class... Args, std::size_t... I>
std::optional<std::string> invokeMember(Fn fn, T& self, std::span<const Json> args, Json* result,
                                        std::index_sequence<I...>) {
    if (args.size() != sizeof...(Args))
        return fmt::format("expects {} argument{}, got {}", sizeof...(Args), sizeof...(Args) == 1 ? "" : "s", args.size());
    ArgContext ctx;
    std::tuple<std::decay_t<Args>...> values;
    bool ok = true;
    ((ok = ok && [&] {
          FieldContext::Scope scope(ctx, fmt::format("argument {}", I + 1));
          return decodeArg(args[I], std::get<I>(values), ctx);
      }()),
     ...);
    if (!ok) return ctx.errors.empty() ? std::string("bad argument") : ctx.errors.front();
    if constexpr (std::is_void_v<R>) {
        (self.*fn)(std::get<I>(values)...);
    } else {
        storeResult(self, (self.*fn)(std::get<I>(values)...), result);
    }
    return std::nullopt;
}
} // namespace detail

/// Per C++ type: the one TypeInfo (registered or not).
template <class T>
TypeInfo& typeOf() {
    static TypeInfo info = [] {
        TypeInfo t;
        t.hooks = detail::hookMask<T>();
        if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>)
            t.create = [] { return std::unique_ptr<Component>(new T()); };
        t.isInstance = [](const Component& c) {
            if constexpr (std::is_same_v<T, Component>)
                return true; // every component is one (and the cast below would be flagged as always true)
            else
                return dynamic_cast<const T*>(&c) != nullptr;
        };
        return t;
    }();
    return info;
}

template <class T>
class TypeBuilder : public FieldsBuilder<T, TypeBuilder<T>> {
public:
    explicit TypeBuilder(TypeInfo& info) : FieldsBuilder<T, TypeBuilder<T>>(info.fields), info_(info) {}

    /// Registers a member function as a named operation.
    template <class C, class R, class... Args>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(Args...)) {
        info_.ops.push_back(OpInfo{std::move(name), {Codec<std::decay_t<Args>>::kind...},
                                   [fn](Component& self, std::span<const Json> args, Json* result) {
                                       return detail::invokeMember<C, decltype(fn), R, Args...>(
                                           fn, static_cast<C&>(static_cast<T&>(self)), args, result,
                                           std::index_sequence_for<Args...>{});
                                   }});
        return *this;
    }
    /// Registers a const member function (a query such as isPlaying) as a named operation.
    template <class C, class R, class... Args>
        requires std::is_base_of_v<C, T>
    TypeBuilder& op(std::string name, R (C::*fn)(Args...) const) {
        info_.ops.push_back(OpInfo{std::move(name), {Codec<std::decay_t<Args>>::kind...},
                                   [fn](Component& self, std::span<const Json> args, Json* result) {
                                       return detail::invokeMember<C, decltype(fn), R, Args...>(
                                           fn, static_cast<C&>(static_cast<T&>(self)), args, result,
                                           std::index_sequence_for<Args...>{});
                                   }});
        return *this;
    }
    /// Execution order: lower runs first; default 0.
    TypeBuilder& order(int value) {
        info_.order = value;
        return *this;
    }
    /// Declares a type this one reaches by name at run time, with the fields it uses of it; the
    /// scene loader checks the names (TypeRegistry::lateBoundProblems).
    TypeBuilder& lateBound(std::string typeName, std::vector<std::string> fields = {}) {
        info_.lateBound.push_back(LateBoundUse{std::move(typeName), std::move(fields)});
        return *this;
    }
    /// Declares that the component copies the template in `templateField` by itself, `countField`
    /// copies at a time (none given: one); the scene loader checks both (TypeInfo::spawns).
    TypeBuilder& spawns(std::string templateField, std::string countField = {}) {
        info_.spawns.push_back(SpawnUse{std::move(templateField), std::move(countField)});
        return *this;
    }
    /// Takes over the fields and operations registered for a base class.
    template <class B>
    TypeBuilder& inherits() {
        const TypeInfo& base = typeOf<B>();
        info_.fields.insert(info_.fields.begin(), base.fields.begin(), base.fields.end());
        info_.ops.insert(info_.ops.begin(), base.ops.begin(), base.ops.end());
        return *this;
    }

private:
    TypeInfo& info_;
};

template <class T>
struct ComponentRegistration {
    // The builtins rather than std::source_location: the clang of the fuzz build has no
    // std::source_location with this standard library, and both compilers give the caller's place.
    ComponentRegistration(const char* name, void (*describe)(TypeBuilder<T>&), const char* file = __builtin_FILE(),
                          int line = __builtin_LINE()) {
        TypeInfo& info = typeOf<T>();
        if (!TypeRegistry::add(info, name, fmt::format("{}:{}", file, line))) return;
        TypeBuilder<T> builder(info);
        describe(builder);
    }
};

/// A component type that arrives with later work, named before it is registered (late-bound uses).
struct ComponentToCome {
    explicit ComponentToCome(const char* name) { TypeRegistry::expectLater(name); }
};
#define PW_COMPONENT_TO_COME(ID, NAME) static const ::pw::ComponentToCome pwToCome_##ID(NAME)

#define PW_REGISTER_COMPONENT(T) PW_REGISTER_COMPONENT_NAMED(T, #T)
#define PW_REGISTER_COMPONENT_NAMED(T, NAME)                                              \
    static void pwDescribe_##T(::pw::TypeBuilder<T>& type);                               \
    static const ::pw::ComponentRegistration<T> pwRegistration_##T(NAME, &pwDescribe_##T); \
    static void pwDescribe_##T([[maybe_unused]] ::pw::TypeBuilder<T>& type)

// [SECTION] class-level records ----------------------------------------------------------------

/// A class-level record (static state such as LevelState) whose fields `inspect` can read.
struct StaticRecord {
    std::string name;
    std::vector<std::pair<std::string, std::function<Json()>>> fields;
    std::function<void()> reset; ///< back to the values of a fresh run (tests)

    [[nodiscard]] Json read() const;
};

class StaticRecordBuilder {
public:
    explicit StaticRecordBuilder(StaticRecord& record) : record_(record) {}
    template <class V>
    StaticRecordBuilder& field(std::string name, V* variable) {
        record_.fields.emplace_back(std::move(name), [variable] { return Codec<V>::write(*variable); });
        return *this;
    }
    StaticRecordBuilder& reset(std::function<void()> fn) {
        record_.reset = std::move(fn);
        return *this;
    }

private:
    StaticRecord& record_;
};

class StaticRecords {
public:
    static StaticRecord& add(std::string name);
    [[nodiscard]] static const StaticRecord* find(std::string_view name);
    /// Resets every class-level record (test fixtures).
    static void resetAll();
};

struct StaticRecordRegistration {
    StaticRecordRegistration(const char* name, void (*describe)(StaticRecordBuilder&)) {
        StaticRecordBuilder builder(StaticRecords::add(name));
        describe(builder);
    }
};

#define PW_REGISTER_STATIC_RECORD(ID, NAME)                                                \
    static void pwDescribeRecord_##ID(::pw::StaticRecordBuilder& record);                  \
    static const ::pw::StaticRecordRegistration pwRecord_##ID(NAME, &pwDescribeRecord_##ID); \
    static void pwDescribeRecord_##ID(::pw::StaticRecordBuilder& record)

/// Calls a named operation on a component: the one path for bindings, scheduled calls and scripts.
/// Returns an error text ("GameManagerMaster has no operation 'nextLevl'") on failure.
std::optional<std::string> callOperation(Component& target, std::string_view op, std::span<const Json> args = {},
                                         Json* result = nullptr);

} // namespace pw
