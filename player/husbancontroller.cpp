/*
 * Turns the husband's contact with the boarding marker into two calls, first to the playermanager
 * and then to the mission director, both looked up at scene start. A separate named operation
 * switches his wheelchair and his hand control together.
 */
#include "player/husbancontroller.h"

#include "util/MissionReports.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/IKHands.h"
#include "player/playermanager.h"

namespace pw {

void husbancontroller::start() {
    plrmngr = world().findObjectOfType<playermanager>();
    lm = world().findObjectOfType<MissionReports>();
}

void husbancontroller::onTriggerEnter(Component& other) {
    GameObject& marker = other.gameObject();
    if (!marker.compareTag("inpartical")) return;
    // The marker goes off before the calls below, so boarding is not offered again while it stays
    // inactive.
    marker.setActive(false);
    if (playermanager* players = plrmngr.get()) players->intocar();
    else logError("husbancontroller on {}: no playermanager in the scene", gameObject().path());
    // The step is reported even when no playermanager was found and the boarding itself was
    // skipped.
    if (MissionReports* director = lm.get()) director->firsttrigger(1);
}

void husbancontroller::wheelshair(std::string onoff) {
    if (onoff != "on" && onoff != "off") return;
    const bool on = onoff == "on";
    if (GameObject* model = modal.get()) {
        if (auto* hands = model->getComponent<IKHands>()) hands->setEnabled(on);
    }
    if (GameObject* chair = wheelchair.get()) chair->setActive(on);
}

PW_REGISTER_COMPONENT(husbancontroller) {
    type.field("modal", &husbancontroller::modal)
        .field("wheelchair", &husbancontroller::wheelchair)
        .op("wheelshair", &husbancontroller::wheelshair);
}

} // namespace pw
