/*
 * Polls the back key each update and runs the bindings on a press.
 */
#include "util/BackKeyC.h"

#include "platform/core/Registry.h"

namespace pw {

void BackKeyC::update() {
    if (back_(world())) invokeAll(onBack);
}

PW_REGISTER_COMPONENT(BackKeyC) { type.field("onBack", &BackKeyC::onBack); }

} // namespace pw
