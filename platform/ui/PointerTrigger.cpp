/*
 * Runs one list of bindings on a press and another on its release, with held_ pairing the two.
 */
#include "platform/ui/PointerTrigger.h"

#include "platform/core/Registry.h"
#include "platform/ui/Button.h"

namespace pw {

bool PointerTrigger::blockedByButton() const {
    const Button* b = getComponent<Button>();
    // A disabled Button does not block the trigger.
    return b && b->enabled() && !b->interactable;
}

void PointerTrigger::onPointerDown(const PointerEvent&) {
    if (blockedByButton()) return;
    held_ = true;
    invokeAll(onPointerDownCalls);
}

void PointerTrigger::onPointerUp(const PointerEvent&) {
    if (!held_) return;
    // Cleared before the bindings run, so one that switches this object off does not run them
    // again through onDisable.
    held_ = false;
    invokeAll(onPointerUpCalls);
}

void PointerTrigger::onDisable() {
    if (!held_) return;
    held_ = false;
    invokeAll(onPointerUpCalls);
}

PW_REGISTER_COMPONENT(PointerTrigger) {
    type.field("onPointerDown", &PointerTrigger::onPointerDownCalls).field("onPointerUp", &PointerTrigger::onPointerUpCalls);
}

} // namespace pw
