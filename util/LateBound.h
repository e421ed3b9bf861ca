#pragma once
// Reaching components by their registered type name. The mission spine drives partners that
// arrive with later work (the follow and orbit cameras, `playermanager`, `husbancontroller`,
// `JoystickEvent`): it finds them by name through the registry, so a scene without them still
// runs, and the caller logs the line the game gives for a missing partner and skips the step.

#include "platform/core/Component.h"
#include "platform/core/Events.h"
#include "platform/core/GameObject.h"

#include <initializer_list>
#include <string_view>

namespace pw::late {

/// The first component on `object` whose registered type is `typeName`; null when the type is not
/// registered or the object has none.
[[nodiscard]] Component* find(const GameObject* object, std::string_view typeName);
/// The first component of that type in the active scene, in scene order.
[[nodiscard]] Component* findInScene(const World& world, std::string_view typeName);
/// Calls `op` with `args` on `target`; false (and a log line) when the target is null or the call fails.
bool call(Component* target, std::string_view op, std::initializer_list<Json> args = {});
/// Sets an object-reference field of `target` to `object`; false (and a log line) on failure.
bool setObjectField(Component* target, std::string_view field, GameObject* object);
/// Sets any field of `target` from its scene-file JSON form; false (and a log line) on failure.
bool setField(Component* target, std::string_view field, const Json& value);
/// Reads an object-reference field of `target` (null when absent or unset).
[[nodiscard]] GameObject* objectField(const Component* target, std::string_view field);

} // namespace pw::late
