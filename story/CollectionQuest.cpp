/*
 * Runs a chain of pickups in which one item is out at a time. StartQuest raises running_ and
 * starts a delayed sequence that resets counter and calls putOutNext; the item's trigger then
 * calls gotOne, which destroys it and either calls putOutNext again or ends the chain. counter is
 * the shared position: it is the index of the next spot to try, so it already points past the item
 * that is out.
 */
#include "story/CollectionQuest.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

void CollectionQuest::StartQuest() {
    // One chain at a time: a second start while items are out would put two at the same spot.
    if (running_) {
        logDebug("{}: CollectionQuest: already running; the start is ignored", gameObject().path());
        return;
    }
    running_ = true;
    startSequence(starter());
}

Sequence CollectionQuest::starter() {
    co_await wait(1.0f);
    if (positions.empty()) {
        // The chain needs a spot to begin at; without one there is nothing to collect.
        logError("{}: CollectionQuest: positions has no spots, so no item is put out", gameObject().path());
        running_ = false;
        co_return;
    }
    counter = 0;
    putOutNext();
}

void CollectionQuest::putOutNext() {
    while (counter < int(positions.size())) {
        // counter moves on before the spot is checked, so an unset spot is passed over for the
        // rest of this run. With spot 1 gone, counter goes 1, 2, 3 and the item lands on spot 2.
        const int spot = counter++;
        GameObject* at = positions[std::size_t(spot)].get();
        if (!at) {
            logWarning("{}: CollectionQuest: positions[{}] is not set or gone; the next spot is used", gameObject().path(), spot);
            continue;
        }
        const Vec3 position = at->transform().position();
        GameObject* item = world().instantiate(Meat.name, position, Quat(1, 0, 0, 0));
        if (!item) {
            logError("{}: CollectionQuest: Meat: cannot put out the template '{}'", gameObject().path(), Meat.name);
            running_ = false;
            return;
        }
        if (auto* tag = item->getComponent<CollectionItem>()) tag->quest = this;
        world().events().emit("quest_item", {{"quest", gameObject().name()},
                                             {"step", "out"},
                                             {"item", item->name()},
                                             {"spot", spot},
                                             {"position", {position.x, position.y, position.z}}});
        return;
    }
}

int CollectionQuest::nextSpot() const {
    for (int i = counter; i < int(positions.size()); ++i)
        if (positions[std::size_t(i)]) return i;
    return -1;
}

void CollectionQuest::gotOne(GameObject& item) {
    // The name is copied first because the event below needs it after the item has been handed to
    // destroy.
    const std::string name = item.name();
    world().destroy(item);
    // Looks ahead without moving counter, so unset trailing spots do not keep the chain open: with
    // three spots, the last one gone and counter at 2, nextSpot gives -1 and done is true.
    const bool last = nextSpot() < 0;
    world().events().emit("quest_item", {{"quest", gameObject().name()}, {"step", "collected"}, {"item", name}, {"done", last}});
    if (last) running_ = false;
    else putOutNext();
}

void CollectionItem::onTriggerEnter(Component& other) {
    if (collected || !other.gameObject().compareTag(collector)) return;
    CollectionQuest* owner = quest.get();
    if (!owner) owner = world().findObjectOfType<CollectionQuest>();
    if (!owner) {
        logWarning("{}: CollectionItem: no collection quest in the scene to count it", gameObject().path());
        return;
    }
    // Set only once a quest is found, so a touch that nobody could count leaves the item
    // collectable.
    collected = true;
    owner->gotOne(gameObject());
}

PW_REGISTER_COMPONENT(CollectionQuest) {
    type.field("Meat", &CollectionQuest::Meat)
        .field("positions", &CollectionQuest::positions)
        .field("counter", &CollectionQuest::counter)
        .op("StartQuest", &CollectionQuest::StartQuest)
        .op("removeOnTimeUp", &CollectionQuest::removeOnTimeUp)
        .spawns("Meat");
}

PW_REGISTER_COMPONENT(CollectionItem) {
    type.field("quest", &CollectionItem::quest).field("collector", &CollectionItem::collector).field("collected", &CollectionItem::collected);
}

} // namespace pw
