#include "player/MinimapOnOffC.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

namespace pw {

void MinimapOnOffC::OnOffCamera() {
    if (GameObject* cam = minimapCam.get()) cam->setActive(!cam->activeSelf());
}

void MinimapOnOffC::update() {
    const Input* input = world().services().get<Input>();
    if (input && input->getKeyDown(Key::M) && minimapCam) OnOffCamera();
}

PW_REGISTER_COMPONENT(MinimapOnOffC) {
    type.field("minimapCam", &MinimapOnOffC::minimapCam).op("OnOffCamera", &MinimapOnOffC::OnOffCamera);
}

} // namespace pw
