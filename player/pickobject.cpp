/*
 * Carries out a pick or a drop at one place: it lowers the shared step count, starts the matching
 * sequence on the pickdropmngr and reports the place's step to the mission director.
 * wifecontroller calls pickthisitem or dropitem, and both end in checklevelstep. The manager and
 * the director are looked up at scene start and again on use if that found nothing.
 */
#include "player/pickobject.h"

#include "util/MissionReports.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/pickdropmngr.h"
#include "util/LevelState.h"

namespace pw {

using Utiltiy::LevelState;

void pickobject::start() {
    mngr_pickdrop = world().findObjectOfType<pickdropmngr>();
    lm = world().findObjectOfType<MissionReports>();
}

// Retries the lookup while the reference is empty, so a manager that appears after this object's
// start is still found. Returns null after logging when there is none, and callers must check for
// that.
pickdropmngr* pickobject::manager() {
    if (!mngr_pickdrop) mngr_pickdrop = world().findObjectOfType<pickdropmngr>();
    if (!mngr_pickdrop) logError("pickobject on {}: no pickdropmngr in the scene", gameObject().path());
    return mngr_pickdrop.get();
}

void pickobject::pickthisitem(Ref<GameObject> modal, Ref<GameObject> thingto_on) {
    --LevelState::totallevelstep;
    // The sequence is started on the manager rather than on this place, which wifecontroller has
    // already switched off by now. If no manager exists, the step is still counted and reported.
    if (pickdropmngr* m = manager()) m->startSequence(m->pickobj(modal, thingto_on, animation, thing_to_hide, false));
    // The report goes out at once and does not wait for the 2.7 s sequence to finish.
    checklevelstep();
}

void pickobject::dropitem(Ref<GameObject> modal, Ref<GameObject> thing_in_hand) {
    --LevelState::totallevelstep;
    // The roles are reversed from a pick: the place's own thing_to_on is shown in the world and
    // the hand item is hidden.
    if (pickdropmngr* m = manager()) m->startSequence(m->dropobj(modal, thing_to_on, animation, thing_in_hand, false));
    checklevelstep();
}

void pickobject::checklevelstep() {
    if (!lm) lm = world().findObjectOfType<MissionReports>();
    MissionReports* director = lm.get();
    if (!director) {
        logError("pickobject on {}: no LevelManager in the scene, step {} is not reported", gameObject().path(), enumName(obj__levelstep));
        return;
    }
    // Steps one to four go to firsttrigger under their own number, so a place set to three calls
    // firsttrigger(3). `success` ends in Success instead, and `none` reports nothing.
    switch (obj__levelstep) {
    case levelstep::one: director->firsttrigger(1); break;
    case levelstep::two: director->firsttrigger(2); break;
    case levelstep::three: director->firsttrigger(3); break;
    case levelstep::four: director->firsttrigger(4); break;
    case levelstep::success: director->Success(); break;
    case levelstep::none: break;
    }
}

PW_REGISTER_COMPONENT(pickobject) {
    registerEnum<pickobject::pick_object>("pick_object", {{"fruittray", pickobject::pick_object::fruittray},
                                                          {"paistrytray", pickobject::pick_object::paistrytray}});
    // wifecontroller compares the enum's text with "pick" and "drop", so these names must stay in
    // step with it.
    registerEnum<pickobject::pick_drop_stat>("pick_drop_stat", {{"pick", pickobject::pick_drop_stat::pick},
                                                                {"drop", pickobject::pick_drop_stat::drop},
                                                                {"success", pickobject::pick_drop_stat::success}});
    registerEnum<pickobject::levelstep>("levelstep", {{"none", pickobject::levelstep::none},
                                                      {"one", pickobject::levelstep::one},
                                                      {"two", pickobject::levelstep::two},
                                                      {"three", pickobject::levelstep::three},
                                                      {"four", pickobject::levelstep::four},
                                                      {"success", pickobject::levelstep::success}});
    type.field("obj_to_pick", &pickobject::obj_to_pick)
        .field("obj__levelstep", &pickobject::obj__levelstep)
        .field("obj_pickdropstat", &pickobject::obj_pickdropstat)
        .field("animation", &pickobject::animation)
        .field("wait", &pickobject::wait)
        .field("is_ik_needed", &pickobject::is_ik_needed)
        .field("thing_to_on", &pickobject::thing_to_on)
        .field("thing_to_hide", &pickobject::thing_to_hide)
        .op("checklevelstep", &pickobject::checklevelstep);
}

} // namespace pw
