#pragma once
// Reaching components by their registered type name: the partners that arrive with later work.
// A component declares each such type and the fields it uses in its
// registration (`type.lateBound("Lantern", {"wick"})`); util/LateBound.cpp lists the types to come, and
// the scene loader reports a declared name that is neither registered nor to come (a misspelling)
// and a field the registered type lacks. Every call below names its caller, and refuses (with a
// log line) a type or field the caller has not declared, so code and declaration agree.
// A scene without the partner still runs: the caller logs the line the game gives and skips the step.

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"

#include <string_view>

namespace pw::late {

/// The first component on `object` whose registered type is `typeName`; null when the type is not
/// registered (yet) or the object has none.
[[nodiscard]] Component* find(const Component& caller, const GameObject* object, std::string_view typeName);
/// The first component of that type in the active scene, in scene order.
[[nodiscard]] Component* findInScene(const Component& caller, std::string_view typeName);
/// A field of `target` in its scene-file JSON form (null when the target is null).
[[nodiscard]] Json field(const Component& caller, const Component* target, std::string_view field);
/// Sets a field of `target` from its scene-file JSON form; false (and a log line) on failure.
bool setField(const Component& caller, Component* target, std::string_view field, const Json& value);
/// Reads an object-reference field of `target` (null when absent, unset or inactive).
[[nodiscard]] GameObject* objectField(const Component& caller, const Component* target, std::string_view field);

} // namespace pw::late
