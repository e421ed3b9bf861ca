/*
 * Climbs from an object through its parents and stops at the first enabled, closed gate; an object
 * with no gates may move.
 */
#include "platform/core/MovementGate.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace pw {

bool movementAllowed(const GameObject& object) {
    for (const Transform* t = &object.transform(); t; t = t->parent()) {
        for (const auto& c : t->gameObject().components()) {
            // Components that are not gates cast to null and are skipped.
            const auto* gate = dynamic_cast<const MovementGate*>(c.get());
            if (gate && c->enabled() && !gate->movementAllowed()) return false;
        }
    }
    return true;
}

} // namespace pw
