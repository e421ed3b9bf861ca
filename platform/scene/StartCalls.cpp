/*
 * Registers the StartCalls component and exposes onStart as a field.
 */
#include "platform/scene/StartCalls.h"

#include "platform/core/Registry.h"

namespace pw {

PW_REGISTER_COMPONENT(StartCalls) { type.field("onStart", &StartCalls::onStart); }

} // namespace pw
