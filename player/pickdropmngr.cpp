/*
 * Runs picks and drops through one shared coroutine, `play`, told apart by its log line and a
 * carry weight: 1 for a pick, 0 for a drop. pickupobject and dropobject start the sequence on this
 * component, while pickobj and dropobj return it for the caller to start. Three waits space the
 * steps, and the mission director is called last.
 */
#include "player/pickdropmngr.h"

#include "util/MissionReports.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/playermanager.h"

namespace pw {

void pickdropmngr::start() { lm = world().findObjectOfType<MissionReports>(); }

void pickdropmngr::pickupobject(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                                Ref<GameObject> thing_to_hide, bool) {
    startSequence(pickobj(std::move(modal), std::move(thingto_on), std::move(animationname), std::move(thing_to_hide), false));
}

void pickdropmngr::dropobject(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                              Ref<GameObject> thing_to_hide, bool) {
    startSequence(dropobj(std::move(modal), std::move(thingto_on), std::move(animationname), std::move(thing_to_hide), false));
}

Sequence pickdropmngr::pickobj(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                               Ref<GameObject> thing_to_hide, bool) {
    return play("call arrive at pickdrop mang", 1, std::move(modal), std::move(thingto_on), std::move(animationname),
                std::move(thing_to_hide));
}

Sequence pickdropmngr::dropobj(Ref<GameObject> modal, Ref<GameObject> thingto_on, std::string animationname,
                               Ref<GameObject> thing_to_hide, bool) {
    return play("call arrive at drop mngr ", 0, std::move(modal), std::move(thingto_on), std::move(animationname),
                std::move(thing_to_hide));
}

// The references and the animation name are taken by value, so the coroutine keeps its own copies
// across the waits; logLine is a bare pointer and must outlive the sequence, as the string
// literals passed here do.
Sequence pickdropmngr::play(const char* logLine, float carryWeight, Ref<GameObject> modal, Ref<GameObject> thingto_on,
                            std::string animationname, Ref<GameObject> thing_to_hide) {
    logDebug("{}", logLine);
    // The carried item: the one put in the hand on a pick, the one taken from it on a drop.
    GameObject* item = carryWeight > 0 ? thingto_on.get() : thing_to_hide.get();
    world().events().emit(carryWeight > 0 ? "pick" : "drop", {{"item", item ? item->name() : ""}, {"by", gameObject().name()}});
    auto* players = getComponent<playermanager>();
    if (players) players->hidegui();
    else logError("pickdropmngr on {}: no playermanager on this object, the controls stay", gameObject().path());
    co_await wait(kBeforeAnimation);
    // Without a model or an Animator the animation is skipped, but the swap and the return of the
    // controls still follow.
    Animator* animator = modal ? modal->getComponent<Animator>() : nullptr;
    if (animator) animator->play(animationname);
    co_await wait(kBeforeSwap);
    // Hiding comes before showing, so an object passed as both ends up visible.
    if (GameObject* hide = thing_to_hide.get()) hide->setActive(false);
    if (GameObject* show = thingto_on.get()) show->setActive(true);
    // The Animator is looked up again because the model may have changed or gone during the 0.7 s
    // wait.
    animator = modal ? modal->getComponent<Animator>() : nullptr;
    // Layer 1 exists only when there are at least two layers. A pick sets its weight to 1 and a
    // drop sets it back to 0.
    if (animator && animator->layerCount() > 1) animator->setLayerWeight(1, carryWeight);
    co_await wait(kBeforeControls);
    if (players) players->showgui("human");
    if (!lm) lm = world().findObjectOfType<MissionReports>();
    if (MissionReports* director = lm.get()) director->camonoff();
}

PW_REGISTER_COMPONENT(pickdropmngr) {}

} // namespace pw
