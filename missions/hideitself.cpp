/*
 * Switches its object off after a delay, with update() polling a flag to start the countdown.
 */
#include "missions/hideitself.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"

namespace pw {

void hideitself::update() {
    if (startcountdown) startSequence(hideself());
}

Sequence hideitself::hideself() {
    // Cleared ahead of the wait, otherwise update() would start another countdown on each frame
    // until the object goes off.
    startcountdown = false;
    co_await wait(time);
    gameObject().setActive(false);
}

PW_REGISTER_COMPONENT(hideitself) {
    type.field("startcountdown", &hideitself::startcountdown).field("time", &hideitself::time).op("hideself", &hideitself::hideself);
}

} // namespace pw
