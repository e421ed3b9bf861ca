/*
 * Switches paired day and night objects, with show setting the two sides to opposite states. The
 * first update picks the day camera from Cams once and lowers startFlow, so later switches, which
 * may turn that camera off, do not affect the choice.
 */
#include "story/DayNight.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "util/Objects.h"

namespace pw {

std::optional<std::size_t> DayNight::dayCamera(const std::vector<bool>& active) { return lastActive(active, kCandidates); }

void DayNight::update() {
    if (!startFlow) return;
    chooseDayCamera();
    startFlow = false;
}

void DayNight::chooseDayCamera() {
    std::vector<bool> active;
    // An unset entry is pushed as inactive, which keeps the flags in step with Cams: flags false,
    // true, false give index 1, and so Cams[1].
    for (const Ref<GameObject>& cam : Cams) active.push_back(cam && cam->activeInHierarchy());
    // With no active candidate, a MainCam set beforehand stays in use and no warning is logged.
    if (auto i = dayCamera(active)) MainCam = Cams[*i];
    if (!MainCam)
        logWarning("DayNight on {}: none of its {} cameras is active on the first frame; the day camera stays unset",
                   gameObject().path(), Cams.size());
}

void DayNight::show(bool day) {
    setActive(Day, day);
    setActive(Night, !day);
    setActive(MainCam, day);
    setActive(NightCam, !day);
    GameObject* cam = (day ? MainCam : NightCam).get();
    world().events().emit("day_night", {{"phase", day ? "day" : "night"}, {"camera", cam ? cam->name() : ""}});
}

void DayNight::startDay() { show(true); }

void DayNight::startNight() { show(false); }

PW_REGISTER_COMPONENT(DayNight) {
    type.field("Day", &DayNight::Day)
        .field("Night", &DayNight::Night)
        .field("Cams", &DayNight::Cams)
        .field("MainCam", &DayNight::MainCam)
        .field("NightCam", &DayNight::NightCam)
        .op("startDay", &DayNight::startDay)
        .op("startNight", &DayNight::startNight);
}

} // namespace pw
