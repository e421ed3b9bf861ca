#pragma once
// Small helpers on scene references that every game folder uses.

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

/// Shows or hides `object`; an unset or destroyed reference is left alone.
inline void setActive(const Ref<GameObject>& object, bool on) {
    if (GameObject* o = object.get()) o->setActive(on);
}

} // namespace pw
