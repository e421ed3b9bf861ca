/*
 * Registers the marker type with no fields and no operations.
 */
#include "player/dropobject.h"

#include "platform/core/Registry.h"

namespace pw {

PW_REGISTER_COMPONENT(dropobject) {}

} // namespace pw
