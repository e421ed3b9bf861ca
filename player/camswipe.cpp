/*
 * Turns a pointer press and release into the _isRotating flag, which stays set in between, and
 * records the place of the press without tracking later movement.
 */
#include "player/camswipe.h"

#include "platform/core/Registry.h"

namespace pw {

void camswipe::onPointerDown(const PointerEvent& e) {
    _isRotating = true;
    _mouseReference = Vec3(e.position, 0);
}

void camswipe::onPointerUp(const PointerEvent&) { _isRotating = false; }

PW_REGISTER_COMPONENT(camswipe) {
    type.field("_sensitivity", &camswipe::_sensitivity)
        .field("_isRotating", &camswipe::_isRotating)
        .field("Target", &camswipe::Target)
        .field("rotatearound", &camswipe::rotatearound);
}

} // namespace pw
