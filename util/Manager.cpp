/*
 * Registers three component types; only Manager exposes a field, the stair markers carry none.
 */
#include "util/Manager.h"

#include "platform/core/Registry.h"

namespace pw {

PW_REGISTER_COMPONENT(Manager) { type.field("gameManager", &Manager::gameManager); }

PW_REGISTER_COMPONENT(StairClimbing) {}

PW_REGISTER_COMPONENT(StairsClimbing) {}

} // namespace pw
