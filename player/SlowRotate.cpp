/*
 * Draws one speed at start, replacing any value the field had, and turns the object by that speed
 * times the frame's duration.
 */
#include "player/SlowRotate.h"

#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

void SlowRotate::start() { rotateSpeed = world().random().range(-60.0f, 60.0f); }

void SlowRotate::update() { transform().rotate(Vec3(0, 0, 1), rotateSpeed * world().time().deltaTime); }

PW_REGISTER_COMPONENT(SlowRotate) { type.field("rotateSpeed", &SlowRotate::rotateSpeed); }

} // namespace pw
