/*
 * Counts down in update() and switches RoomItems off once time falls below zero with PlayerEntered
 * still false. StartCountDown only sets count; it does not re-enable a component that has switched
 * itself off.
 */
#include "missions/DoubleCheck.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

namespace pw {

namespace {
void switchOff(const Ref<GameObject>& items) {
    if (GameObject* o = items.get()) o->setActive(false);
}
} // namespace

void DoubleCheck::update() {
    if (count && time > -1) time -= world().time().deltaTime;
    // With frames of 0.5 s, 20 frames bring 10 down to 0 and the 21st gives -0.5, which passes
    // this test.
    if (!PlayerEntered && time < 0) {
        logDebug("Update Items Off.");
        switchOff(RoomItems);
        count = false;
        time = kCountdown;
        setEnabled(false);
    }
}

void DoubleCheck::onTriggerEnter(Component& other) {
    if (!other.gameObject().compareTag("Player")) return;
    PlayerEntered = true;
    if (time < 0) {
        logDebug("Items Off.");
        switchOff(RoomItems);
    }
    if (time != 0) {
        count = false;
        time = kCountdown;
        setEnabled(false);
    }
}

PW_REGISTER_COMPONENT(DoubleCheck) {
    type.field("count", &DoubleCheck::count)
        .field("time", &DoubleCheck::time)
        .field("RoomItems", &DoubleCheck::RoomItems)
        .field("PlayerEntered", &DoubleCheck::PlayerEntered)
        .op("StartCountDown", &DoubleCheck::StartCountDown);
}

} // namespace pw
