/*
 * Refreshes the stored centre on enabling and before each turn, so the orbit follows a player that
 * moves. Until a player has been seen once, the object does not turn.
 */
#include "player/RotateAroundObject.h"

#include "platform/core/Registry.h"

namespace pw {

void RotateAroundObject::noteCentre() {
    if (GameObject* centre = player.get()) {
        centre_ = centre->transform().position();
        hasCentre_ = true;
    }
}

void RotateAroundObject::onEnable() { noteCentre(); }

void RotateAroundObject::update() {
    noteCentre();
    if (hasCentre_) transform().rotateAround(centre_, axis, angle);
}

PW_REGISTER_COMPONENT(RotateAroundObject) {
    type.field("player", &RotateAroundObject::player).field("axis", &RotateAroundObject::axis).field("angle", &RotateAroundObject::angle);
}

} // namespace pw
