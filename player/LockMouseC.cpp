/*
 * Asks the input service to lock the pointer once, at start; without that service it logs a
 * warning naming the object and changes nothing.
 */
#include "player/LockMouseC.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace pw {

void LockMouseC::start() {
    if (Input* input = world().services().get<Input>())
        input->setPointerLocked(true);
    else
        logWarning("LockMouseC on {}: no input service, the pointer is not locked", gameObject().path());
}

PW_REGISTER_COMPONENT(LockMouseC) {}

} // namespace pw
