/*
 * Polls the P key on each update and passes a press to SwitchMode, which is also registered as an
 * op; without an Input service the poll is skipped.
 */
#include "player/SwitchAimModeC.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace pw {

void SwitchAimModeC::update() {
    const Input* input = world().services().get<Input>();
    if (input && input->getKeyDown(Key::P)) SwitchMode();
}

PW_REGISTER_COMPONENT(SwitchAimModeC) {
    type.field("targetHeightNormal", &SwitchAimModeC::targetHeightNormal)
        .field("targetHeightRayCast", &SwitchAimModeC::targetHeightRayCast)
        .op("SwitchMode", &SwitchAimModeC::SwitchMode);
}

} // namespace pw
