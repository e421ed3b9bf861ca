/*
 * Handles the wife's contact with a carrying place from checks to hand-over. The place's
 * pickobject supplies the action and the item kind as text, the wife is stopped and moved to the
 * stand spot, and the hand item whose name matches is passed back to that pickobject. The
 * reference to the held item is set on a pick and cleared on a drop.
 */
#include "player/wifecontroller.h"

#include "util/MissionReports.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/JoystickEvent.h"
#include "player/pickobject.h"
#include "player/playermanager.h"

#include <algorithm>
#include <cctype>

namespace pw {

namespace {
bool equalsIgnoreCase(std::string_view a, std::string_view b) {
    // The four-iterator form returns false for different lengths. The casts matter because tolower
    // is undefined for negative char values.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](char x, char y) { return std::tolower((unsigned char)x) == std::tolower((unsigned char)y); });
}
} // namespace

void wifecontroller::start() {
    plrmngr = world().findObjectOfType<playermanager>();
    lm = world().findObjectOfType<MissionReports>();
}

void wifecontroller::onTriggerEnter(Component& other) {
    GameObject& place = other.gameObject();
    if (!place.compareTag("pickdrop")) return;
    auto* point = place.getComponent<pickobject>();
    if (!point) {
        logError("wifecontroller: the carrying place {} has no pickobject", place.path());
        return;
    }
    const std::string state = enumName(point->obj_pickdropstat);
    const std::string kind = enumName(point->obj_to_pick);
    // A place whose state is `success` is left untouched and stays active.
    if (state != "pick" && state != "drop") return;
    if (place.transform().childCount() == 0) {
        logError("wifecontroller: the carrying place {} has no stand spot (first child)", place.path());
        return;
    }
    // All checks are done by now, so a wrongly set up place stays active, while a valid one is
    // used up by the contact.
    place.setActive(false);
    // Her joystick movement is stopped before she is placed on the spot.
    if (GameObject* model = modal.get())
        if (auto* driver = model->getComponent<JoystickEvent>()) driver->Stop();
    const Transform& spot = place.transform().child(0);
    transform().setPosition(spot.position());
    transform().setRotation(spot.rotation());
    for (const Ref<GameObject>& entry : handthings) {
        GameObject* item = entry.get();
        // Case is ignored, so an item named "FruitTray" matches the kind "fruittray". Names should
        // be unique in the list: the loop does not stop at a match, and each match counts a step
        // down.
        if (!item || !equalsIgnoreCase(item->name(), kind)) continue;
        logDebug("name : after string .compaer{}", item->name());
        if (state == "pick") {
            point->pickthisitem(modal, entry);
            curent_picked_item = entry;
        } else {
            point->dropitem(modal, entry);
            curent_picked_item = nullptr;
        }
    }
}

PW_REGISTER_COMPONENT(wifecontroller) {
    type.field("handthings", &wifecontroller::handthings).field("modal", &wifecontroller::modal);
}

} // namespace pw
