#pragma once
// Button bindings: "on click, call this operation of that component". Scene files write them as
//   "onClick": [{"target": "#play/GameManagerMaster", "call": "nextLevel", "args": [2]}]
// (args: none, one or more numbers, strings or bools). The scene loader checks, while it loads,
// that the target exists, that its type has the operation and that the argument count fits.
//
// Tappable is what the player can tap (a UI button): the script's `press` and `click` lines and
// the touch input find it on scene objects.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

#include <fmt/format.h>

#include <span>
#include <string>
#include <vector>

namespace pw {

struct Binding {
    Ref<Component> target;
    std::string call;        ///< operation name, registered on the target's type
    Json args = Json::array(); ///< always an array (empty: no arguments)
};

/// Calls the binding's operation; logs and returns false when the target is gone or the call fails.
inline bool invoke(const Binding& binding) {
    Component* target = binding.target.get();
    if (!target) {
        logWarning("binding {}: its target is gone", binding.call);
        return false;
    }
    std::vector<Json> args(binding.args.begin(), binding.args.end());
    if (auto err = callOperation(*target, binding.call, args)) {
        logError("{}: binding: {}", target->gameObject().path(), *err);
        return false;
    }
    return true;
}

/// Calls every binding in order (a later one still runs when an earlier one fails).
inline void invokeAll(const std::vector<Binding>& bindings) {
    // A binding may destroy or load scenes; copy so the list stays valid while we walk it.
    auto copy = bindings;
    for (const Binding& b : copy) invoke(b);
}

/// A component the player can tap: UI buttons implement this next to pw::Component.
class Tappable {
public:
    virtual ~Tappable() = default;
    /// What a tap calls (for the script's `press "Type.op"`).
    [[nodiscard]] virtual const std::vector<Binding>& tapBindings() const = 0;
    /// Whether a tap would do anything now (interactable, visible).
    [[nodiscard]] virtual bool acceptsTap() const = 0;
    virtual void tap() = 0;
};

namespace detail {
/// Matches every component: a binding may target any type that has the operation.
inline const TypeInfo& anyComponentType() {
    static const TypeInfo info = [] {
        TypeInfo t;
        t.isInstance = [](const Component&) { return true; };
        return t;
    }();
    return info;
}
} // namespace detail

template <>
struct Codec<Binding> {
    static constexpr FieldKind kind = FieldKind::Record;

    static bool read(const Json& j, Binding& out, FieldContext& ctx) {
        if (!j.is_object())
            return ctx.error(fmt::format("expected a binding {{\"target\": \"#id/Type\", \"call\": \"op\"}}, got {}",
                                         jsonKindName(j))),
                   false;
        Binding b;
        bool ok = true;
        bool hasTarget = false, hasCall = false;
        for (auto& [key, value] : j.items()) {
            FieldContext::Scope scope(ctx, "." + key);
            if (key == "target") {
                hasTarget = true;
                if (!value.is_string()) {
                    ctx.error(fmt::format("expected a reference \"#id/Type\", got {}", jsonKindName(value)));
                    ok = false;
                } else if (Component* c = ctx.resolveComponent(value.get<std::string>(), detail::anyComponentType())) {
                    b.target = c;
                } else {
                    ok = false;
                }
            } else if (key == "call") {
                hasCall = true;
                ok = Codec<std::string>::read(value, b.call, ctx) && ok;
            } else if (key == "args") {
                if (value.is_null()) {
                    b.args = Json::array();
                } else if (value.is_array()) {
                    b.args = value;
                } else {
                    b.args = Json::array({value});
                }
                for (auto& a : b.args)
                    if (!(a.is_number() || a.is_string() || a.is_boolean())) {
                        ctx.error(fmt::format("arguments are numbers, strings or bools, got {}", jsonKindName(a)));
                        ok = false;
                    }
            } else {
                ctx.error("unknown field");
                ok = false;
            }
        }
        if (!hasTarget) ctx.error("binding has no \"target\""), ok = false;
        if (!hasCall) ctx.error("binding has no \"call\""), ok = false;
        if (ok && b.target) {
            const OpInfo* op = b.target->type().findOp(b.call);
            if (!op) {
                ctx.error(fmt::format("{} has no operation '{}'", b.target->type().displayName(), b.call));
                ok = false;
            } else if (op->args.size() != b.args.size()) {
                ctx.error(fmt::format("{}.{} expects {} argument{}, got {}", b.target->type().displayName(), b.call,
                                      op->args.size(), op->args.size() == 1 ? "" : "s", b.args.size()));
                ok = false;
            }
        }
        if (ok) out = std::move(b);
        return ok;
    }

    static Json write(const Binding& b) {
        return Json{{"target", writeComponentRef(b.target.get())}, {"call", b.call}, {"args", b.args}};
    }
};

} // namespace pw
