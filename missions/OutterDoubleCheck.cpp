/*
 * Delays switching a room's contents off and lets the returning player cancel that. SwitchOffRoom
 * keeps the handle of the running countdown, which onTriggerEnter uses to stop it.
 */
#include "missions/OutterDoubleCheck.h"

#include "platform/core/Registry.h"

namespace pw {

void OutterDoubleCheck::SwitchOffRoom() { disabling_ = startSequence(DisableAllItems()); }

Sequence OutterDoubleCheck::DisableAllItems() {
    co_await wait(kSwitchOffDelay);
    if (GameObject* items = RoomItems.get()) items->setActive(false);
}

void OutterDoubleCheck::onTriggerEnter(Component& other) {
    if (!other.gameObject().compareTag("Player")) return;
    // Stopping comes before the contents are switched on, so an old countdown cannot hide them
    // while the player is inside.
    if (disabling_) stopSequence(disabling_);
    disabling_ = {};
    if (GameObject* items = RoomItems.get(); items && !items->activeSelf()) items->setActive(true);
}

PW_REGISTER_COMPONENT(OutterDoubleCheck) {
    type.field("count", &OutterDoubleCheck::count)
        .field("time", &OutterDoubleCheck::time)
        .field("RoomItems", &OutterDoubleCheck::RoomItems)
        .field("PlayerEntered", &OutterDoubleCheck::PlayerEntered)
        .op("SwitchOffRoom", &OutterDoubleCheck::SwitchOffRoom);
}

} // namespace pw
