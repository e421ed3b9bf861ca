/*
 * Uses `lightswitch` as a latch: update starts a cycle only while it is set, and the cycle clears
 * it first and sets it again after both phases, four seconds in all, so cycles follow one another.
 */
#include "characters/PoliceLight.h"

#include "platform/core/GameObject.h"
#include "platform/core/Registry.h"
#include "util/Objects.h"

namespace pw {

void PoliceLight::update() {
    if (lightswitch) startSequence(Lighting());
}

Sequence PoliceLight::Lighting() {
    lightswitch = false;
    setActive(blue, false);
    setActive(red, true);
    co_await wait(kPoliceLightPhaseSeconds);
    setActive(red, false);
    setActive(blue, true);
    co_await wait(kPoliceLightPhaseSeconds);
    lightswitch = true;
}

PW_REGISTER_COMPONENT(PoliceLight) {
    type.field("lightswitch", &PoliceLight::lightswitch).field("red", &PoliceLight::red).field("blue", &PoliceLight::blue);
}

} // namespace pw
