/*
 * Runs a button's bindings in order on a tap it accepts, and registers its fields and click
 * operation.
 */
#include "platform/scene/BindingButton.h"

#include "platform/core/Registry.h"

namespace pw {

void BindingButton::tap() {
    if (!acceptsTap()) return;
    invokeAll(onClick);
}

PW_REGISTER_COMPONENT(BindingButton) {
    type.field("onClick", &BindingButton::onClick).field("interactable", &BindingButton::interactable).op("click", &BindingButton::click);
}

} // namespace pw
