/*
 * Shows the model and animal listed for the chosen position and hides the other listed ones, then
 * brings in the matching joystick and camera target. The order in start matters: enableComponents
 * and getActivePlayer judge by which animal is active, so they must run after the chosen entries
 * are switched on. disableComponents undoes the joystick part after a delay.
 */
#include "player/dogsactive.h"

#include "platform/anim/Animator.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "player/VehicleCamera.h"
#include "util/ChosenCharacter.h"
#include "util/Objects.h"

namespace pw {

// An animal under an inactive parent counts as not shown, even if its own switch is on.
bool dogsactive::shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }

void dogsactive::start() {
    world().setTimeScale(1);
    for (std::size_t i = 0; i < models.size(); ++i) {
        setActive(models[i], false);
        // The two lists are matched by index and animalModels may be shorter: with 3 models and 2
        // animals, index 2 hides only the model.
        if (i < animalModels.size()) setActive(animalModels[i], false);
    }
    const int position = chosenCharacter();
    const auto entry =
        chosenEntryLogged(fmt::format("dogsactive {}", gameObject().path()), "models", models.size(), position);
    // Without a usable entry all listed models stay hidden, and no joystick, camera target or
    // event follows.
    if (!entry) return;
    setActive(models[*entry], true);
    if (*entry < animalModels.size()) setActive(animalModels[*entry], true);
    else logWarning("dogsactive {}: animalModels has no entry {} (it has {})", gameObject().path(), *entry, animalModels.size());
    // The animal shown is the one the player steers: its joystick comes on with it.
    enableComponents();
    if (GameObject* animal = getActivePlayer()) {
        // The scene's camera follows the animal in play when it has no target of its own.
        if (auto* follow = cams ? cams->getComponent<Utiltiy::VehicleCamera>() : nullptr; follow && !follow->target)
            follow->target = animal;
        world().events().emit("animal_play", {{"animal", animal->name()}, {"position", position}});
    }
}

void dogsactive::enableComponents() {
    // The dog is tested first, so if both animals are shown only its joystick comes on.
    if (shown(germanshepherds)) setActive(joysticks, true);
    else if (shown(spider)) setActive(spider_joystick, true);
}

void dogsactive::disableComponents() { startSequence(disable()); }

Sequence dogsactive::disable() {
    // The joysticks stay usable for this half second, and both are then switched off whichever
    // animal is in play.
    co_await wait(0.5f);
    setActive(joysticks, false);
    setActive(spider_joystick, false);
    if (GameObject* dog = germanshepherds.get())
        if (auto* animator = dog->getComponent<Animator>()) animator->setBool("run", false);
}

GameObject* dogsactive::getActivePlayer() const {
    // Both references must be set, or the result is null and start skips the camera and the event.
    // With both set but neither shown, the dog is the fallback.
    if (!germanshepherds || !spider) return nullptr;
    if (shown(germanshepherds)) return germanshepherds.get();
    if (shown(spider)) return spider.get();
    return germanshepherds.get();
}

GameObject* dogsactive::getActiveJoystick() const {
    return shown(germanshepherds) || !spider ? joysticks.get() : spider_joystick.get();
}

PW_REGISTER_COMPONENT(dogsactive) {
    type.field("germanshepherds", &dogsactive::germanshepherds)
        .field("models", &dogsactive::models)
        .field("animalModels", &dogsactive::animalModels)
        .field("joysticks", &dogsactive::joysticks)
        .field("cams", &dogsactive::cams)
        .field("spider", &dogsactive::spider)
        .field("spider_joystick", &dogsactive::spider_joystick)
        .op("enableComponents", &dogsactive::enableComponents)
        .op("disableComponents", &dogsactive::disableComponents);
}

} // namespace pw
