/*
 * Turns the car's entry into two tagged volumes into mission reports and a frozen car. start looks
 * up MissionReports once; without it the volumes still disappear and the car still stops, but
 * nothing is reported.
 */
#include "player/carcontroller.h"

#include "util/MissionReports.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody.h"

namespace pw {

void carcontroller::start() { lm = world().findObjectOfType<MissionReports>(); }

void carcontroller::onTriggerEnter(Component& other) {
    GameObject& point = other.gameObject();
    MissionReports* director = lm.get();
    if (point.compareTag("pickgranny")) {
        // Switching the volume off keeps the same step from being reported again if the car
        // touches it once more.
        point.setActive(false);
        if (director) director->firsttrigger(2);
        stopthecar();
    }
    if (point.compareTag("dropgranny")) {
        point.setActive(false);
        if (director) {
            director->firsttrigger(3);
            stopthecar();
            director->successhappens(4);
        } else {
            stopthecar();
        }
    }
}

void carcontroller::stopthecar() {
    // Nothing in this class releases the body again.
    if (auto* body = getComponent<Rigidbody>()) body->freezeAll();
    else logError("carcontroller on {}: the car has no Rigidbody to freeze", gameObject().path());
}

PW_REGISTER_COMPONENT(carcontroller) { type.op("stopthecar", &carcontroller::stopthecar); }

} // namespace pw
