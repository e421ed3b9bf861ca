/*
 * Picks which three view points a follow camera switches between, according to who is active in
 * the scene. SwitchCam calls configureViews, which chooses a set, copies its points into the
 * camera's cameraSwitchView and makes that camera focusCam; SwitchCam then advances focusCam.
 * start gives focusCam a first value from Cam, so there can be a camera to switch even before a
 * set has been chosen.
 */
#include "story/MovieMaker.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "player/VehicleCamera.h"

namespace pw {

namespace {

bool activeInScene(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

Utiltiy::VehicleCamera* followCameraOn(const Ref<GameObject>& o) {
    return o ? o->getComponent<Utiltiy::VehicleCamera>() : nullptr;
}

} // namespace

// The order of the tests is the priority: with human false and both others true the result is
// Transformed, so a vehicle counts only when neither figure is active.
MovieMaker::ViewSet MovieMaker::activeSet(bool human, bool transformed, bool vehicleParent) {
    if (human) return ViewSet::OnFoot;
    if (transformed) return ViewSet::Transformed;
    if (vehicleParent) return ViewSet::Driving;
    return ViewSet::None;
}

const char* MovieMaker::setName(ViewSet set) {
    switch (set) {
    case ViewSet::OnFoot: return "on_foot";
    case ViewSet::Transformed: return "transformed";
    case ViewSet::Driving: return "driving";
    case ViewSet::None: break;
    }
    return "none";
}

void MovieMaker::start() {
    focusCam = followCameraOn(Cam);
    if (!focusCam) logWarning("MovieMaker on {}: Cam carries no follow camera", gameObject().path());
}

bool MovieMaker::vehicleInUse() const {
    GameObject* part = Vehicle.get();
    if (!part) return false;
    // A vehicle set as a whole (no parent) stands for itself.
    Transform* parent = part->transform().parent();
    // With a parent, the parent's state alone decides, so a part that is itself switched off still
    // counts as in use while its parent is active.
    return parent ? parent->gameObject().activeInHierarchy() : part->activeInHierarchy();
}

MovieMaker::ViewSet MovieMaker::configureViews() {
    const ViewSet set = activeSet(activeInScene(Human), activeInScene(Transformed), vehicleInUse());
    // focusCam is left as it was, so SwitchCam goes on with the last camera used.
    if (set == ViewSet::None) return set;
    const Ref<GameObject>& holder = set == ViewSet::Driving ? DrivingCam : Cam;
    Utiltiy::VehicleCamera* cam = followCameraOn(holder);
    if (!cam) {
        logWarning("MovieMaker on {}: no follow camera for the {} views", gameObject().path(), setName(set));
        return ViewSet::None;
    }
    const Ref<GameObject>* views[3];
    switch (set) {
    case ViewSet::OnFoot: views[0] = &pos1, views[1] = &pos2, views[2] = &pos3; break;
    case ViewSet::Transformed: views[0] = &pos21, views[1] = &pos22, views[2] = &pos23; break;
    // Only Driving gets here, since None has returned above.
    default: views[0] = &pos31, views[1] = &pos32, views[2] = &pos33; break;
    }
    // Grows only, so views past the third are kept; slots 0 to 2 are overwritten on each call that
    // gets this far, which also picks up a changed set.
    if (cam->cameraSwitchView.size() < 3) cam->cameraSwitchView.resize(3);
    for (int i = 0; i < 3; ++i) cam->cameraSwitchView[std::size_t(i)] = *views[i];
    focusCam = cam;
    return set;
}

void MovieMaker::SwitchCam() {
    const ViewSet set = configureViews();
    Utiltiy::VehicleCamera* cam = focusCam.get();
    if (!cam) return;
    cam->nextView();
    world().events().emit("camera_switch", {{"set", setName(set)}, {"camera", cam->gameObject().name()}, {"view", cam->switchIndex()}});
}

PW_REGISTER_COMPONENT(MovieMaker) {
    type.field("Cam", &MovieMaker::Cam)
        .field("DrivingCam", &MovieMaker::DrivingCam)
        .field("Human", &MovieMaker::Human)
        .field("Transformed", &MovieMaker::Transformed)
        .field("Vehicle", &MovieMaker::Vehicle)
        .field("pos1", &MovieMaker::pos1)
        .field("pos2", &MovieMaker::pos2)
        .field("pos3", &MovieMaker::pos3)
        .field("pos21", &MovieMaker::pos21)
        .field("pos22", &MovieMaker::pos22)
        .field("pos23", &MovieMaker::pos23)
        .field("pos31", &MovieMaker::pos31)
        .field("pos32", &MovieMaker::pos32)
        .field("pos33", &MovieMaker::pos33)
        .op("SwitchCam", &MovieMaker::SwitchCam)
        .op("getactivePos", &MovieMaker::getactivePos);
}

} // namespace pw
