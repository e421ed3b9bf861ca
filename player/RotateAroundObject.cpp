#include "player/RotateAroundObject.h"

#include "platform/core/Registry.h"

namespace pw {

void RotateAroundObject::update() {
    if (GameObject* centre = player.get()) transform().rotateAround(centre->transform().position(), axis, angle);
}

PW_REGISTER_COMPONENT(RotateAroundObject) {
    type.field("player", &RotateAroundObject::player).field("axis", &RotateAroundObject::axis).field("angle", &RotateAroundObject::angle);
}

} // namespace pw
