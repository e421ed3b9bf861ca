/*
 * Overwrites the object's world rotation with identity in lateUpdate, whatever its parent's
 * rotation.
 */
#include "player/FreezeRotation.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"

namespace pw {

void FreezeRotation::lateUpdate() { transform().setRotation(Quat(1, 0, 0, 0)); }

PW_REGISTER_COMPONENT(FreezeRotation) {}

} // namespace pw
