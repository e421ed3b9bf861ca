/*
 * Registers the component without fields or operations, as it holds no state.
 */
#include "characters/StopOnDetect.h"

#include "platform/core/Registry.h"

namespace pw {

PW_REGISTER_COMPONENT(StopOnDetect) {}

} // namespace pw
