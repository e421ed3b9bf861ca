/*
 * Keeps the player's choice in wanted_ apart from whether the minimap camera is active. The key
 * handling in update flips the choice; lateUpdate combines it with whether there is a target, then
 * places the camera above that target.
 */
#include "player/MinimapOnOffC.h"

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "player/VehicleCamera.h"

namespace pw {

void MinimapOnOffC::start() {
    if (GameObject* cam = minimapCam.get()) wanted_ = cam->activeSelf();
}

void MinimapOnOffC::OnOffCamera() {
    GameObject* cam = minimapCam.get();
    if (!cam) return;
    wanted_ = !cam->activeSelf();
    cam->setActive(wanted_);
}

void MinimapOnOffC::update() {
    const Input* input = world().services().get<Input>();
    if (input && input->getKeyDown(Key::M) && minimapCam) OnOffCamera();
}

void MinimapOnOffC::lateUpdate() {
    GameObject* cam = minimapCam.get();
    GameObject* camera = follow.get();
    if (!cam || !camera) return;
    GameObject* target = nullptr;
    if (camera->activeInHierarchy())
        if (auto* followCam = camera->getComponent<Utiltiy::VehicleCamera>()) target = followCam->target.get();
    // A target that is inactive in the hierarchy counts as none, so the minimap hides instead of
    // staying over a character that was put away.
    if (target && !target->activeInHierarchy()) target = nullptr;
    const bool shown = wanted_ && target;
    // Hiding here leaves wanted_ alone, so the minimap comes back by itself once there is a target
    // again.
    if (cam->activeSelf() != shown) cam->setActive(shown);
    if (!target) return;
    const Vec3 p = target->transform().position();
    cam->transform().setPosition({p.x, p.y + height, p.z});
}

PW_REGISTER_COMPONENT(MinimapOnOffC) {
    type.field("minimapCam", &MinimapOnOffC::minimapCam)
        .field("follow", &MinimapOnOffC::follow)
        .field("height", &MinimapOnOffC::height)
        .op("OnOffCamera", &MinimapOnOffC::OnOffCamera);
}

} // namespace pw
