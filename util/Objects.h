#pragma once
// Small helpers on scene references that every game folder uses.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace pw {

/// Shows or hides `object`; an unset or destroyed reference is left alone.
inline void setActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->setActive(on);
}

/// The first-frame choice among candidates (the day camera, the active player): the last active
/// one of the first `limit`; none when none of them is active.
[[nodiscard]] inline std::optional<std::size_t> lastActive(const std::vector<bool>& active, std::size_t limit) {
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < std::min(active.size(), limit); ++i)
        if (active[i]) chosen = i;
    return chosen;
}

} // namespace pw
