/*
 * Carries out what follows when a quest destination is reached, as a sequence that waits, removes
 * the marker, announces the event and, for the story quest, saves progress and changes scene. A
 * missing reference or service is logged and the remaining steps still run, so a badly set up
 * scene does not stall the quest.
 */
#include "characters/PointsAndDestinations.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "util/ProgressKeys.h"
#include "util/SceneNames.h"

namespace pw {

namespace {

/// The object tagged "Player" that `object` is or holds, or null.
const GameObject* playerIn(const GameObject& object) {
    // Tests the object before its children and goes down the whole hierarchy, so a player nested
    // at any depth is found.
    if (object.compareTag("Player")) return &object;
    const Transform& t = object.transform();
    for (std::size_t i = 0; i < t.childCount(); ++i)
        if (const GameObject* found = playerIn(t.child(i).gameObject())) return found;
    return nullptr;
}

} // namespace

void PointsAndDestinations::Action() { startSequence(doAction()); }

Sequence PointsAndDestinations::doAction() {
    co_await wait(kDelay);
    Json removed;
    // Read after the wait, so a marker that went away during that second counts as not set.
    GameObject* target = player.get();
    if (!target) {
        logWarning("{}: PointsAndDestinations: player is not set; reaching quest {}'s destination removes nothing",
                   gameObject().path(), questId);
    } else if (const GameObject* character = playerIn(*target)) {
        // The field names what the destination takes away (its marker); the player character stays.
        logWarning("{}: PointsAndDestinations: player '{}' is or holds the player character '{}'; it is not removed",
                   gameObject().path(), target->name(), character->name());
    } else {
        // The name is taken before the destroy call, for the event below. In the other two
        // branches `removed` stays null.
        removed = target->name();
        world().destroy(*target);
    }
    // Sent whether or not something was removed, so listeners learn of the arrival either way.
    world().events().emit("destination", {{"by", gameObject().name()}, {"quest", questId}, {"removed", removed}});
    if (questId != kStoryQuest) co_return;

    if (Store* store = world().services().get<Store>()) {
        // Both keys are written before the loading scene is requested, so the new progress is in
        // the store by then.
        store->setInt(keys::Quest, kNextQuest);
        store->setString(keys::Scene, kCutScene);
    } else {
        logError("{}: PointsAndDestinations: no store; quest {} cannot be saved", gameObject().path(), kNextQuest);
    }
    if (SceneManager* scenes = world().services().get<SceneManager>()) scenes->loadScene(scenes::kLoading);
    else logError("{}: PointsAndDestinations: no scene manager to open {}", gameObject().path(), scenes::kLoading);
}

PW_REGISTER_COMPONENT(PointsAndDestinations) {
    type.field("questId", &PointsAndDestinations::questId)
        .field("player", &PointsAndDestinations::player)
        .op("Action", &PointsAndDestinations::Action)
        .op("doAction", &PointsAndDestinations::doAction)
        .op("showAction", &PointsAndDestinations::showAction)
        .op("pointNext", &PointsAndDestinations::pointNext)
        .op("reachedDestination", &PointsAndDestinations::reachedDestination);
}

} // namespace pw
