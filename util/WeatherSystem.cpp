/*
 * Drives a snow object through a repeating hide and show cycle over a chosen player. start() picks
 * the player and launches the cycle sequence, which searches again only when that reference has
 * become empty, moves the snow and makes each switch through show(). The choice itself is a plain
 * function, whom(), which findPlayer() feeds with what it found in the scene.
 */
#include "util/WeatherSystem.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "util/LateBound.h"

#include <string>

namespace pw {

namespace weather {

// The order of the tests is the priority. With a dog that is set but switched off, a tagged player
// wins at the third test; without that player the fourth test falls back to the dog.
Over whom(Animal dog, Animal spider, bool scenePlayer) {
    if (dog.active) return Over::Dog;
    if (spider.active) return Over::Spider;
    if (scenePlayer) return Over::ScenePlayer;
    if (dog.set) return Over::Dog;
    if (spider.set) return Over::Spider;
    return Over::None;
}

} // namespace weather

namespace {

/// The object a reference field names, in play or not (late-bound fields write the object's path).
GameObject* objectAt(const World& world, const Json& path) {
    if (!path.is_string()) return nullptr;
    const std::string wanted = path.get<std::string>();
    GameObject* found = nullptr;
    // The assignment sits inside the condition: a match sets `found` and makes the visitor return
    // false, while any other object returns true and leaves `found` alone.
    world.visit([&](GameObject& o) { return !(o.path() == wanted && (found = &o)); }, true);
    return found;
}

} // namespace

GameObject* WeatherSystem::findPlayer() const {
    GameObject* dog = nullptr;
    GameObject* spider = nullptr;
    if (Component* animals = late::find(*this, &gameObject(), "dogsactive")) {
        dog = objectAt(world(), late::field(*this, animals, "germanshepherds"));
        spider = objectAt(world(), late::field(*this, animals, "spider"));
    }
    // The tag search runs only when this world defines the tag.
    GameObject* tagged = world().isTagDefined("Player") ? world().findGameObjectWithTag("Player") : nullptr;
    auto animal = [](const GameObject* o) { return weather::Animal{o != nullptr, o && o->activeInHierarchy()}; };
    switch (weather::whom(animal(dog), animal(spider), tagged != nullptr)) {
    case weather::Over::Dog: return dog;
    case weather::Over::Spider: return spider;
    case weather::Over::ScenePlayer: return tagged;
    case weather::Over::None: break;
    }
    return nullptr;
}

void WeatherSystem::start() {
    // Replaces whatever the scene stored in the registered `player` field, even when nobody is
    // found.
    player = findPlayer();
    if (!snow) {
        logWarning("{}: WeatherSystem: no snow object is set", gameObject().path());
        return;
    }
    startSequence(cycle());
}

void WeatherSystem::show(bool on) {
    GameObject* s = snow.get();
    // Leaving early on an unchanged state means the "snow" event is sent only for real switches;
    // hiding snow that is already hidden sends nothing.
    if (!s || s->activeSelf() == on) return;
    s->setActive(on);
    const Vec3 at = s->transform().position();
    world().events().emit("snow", {{"by", gameObject().name()},
                                   {"active", on},
                                   {"player", on && player ? Json(player->name()) : Json(nullptr)},
                                   {"position", {at.x, at.y, at.z}}});
}

Sequence WeatherSystem::cycle() {
    for (;;) {
        show(false);
        co_await wait(delay);
        if (!player) player = findPlayer(); // the one found at start was destroyed meanwhile
        // Fetched after the wait, because the object may have been destroyed during it.
        GameObject* s = snow.get();
        if (!player || !s) {
            logWarning("{}: WeatherSystem: no player to snow over; the snow stays away", gameObject().path());
            co_return;
        }
        const Vec3 over = player->transform().position();
        Transform& t = s->transform();
        // Takes the player's x and z but keeps the snow's own height.
        t.setPosition(Vec3(over.x, t.position().y, over.z));
        show(true);
        // With the default delay of 20, the snow is hidden for 20 s and shown for 25 s, a round of
        // 45 s.
        co_await wait(delay + 5);
    }
}

PW_REGISTER_COMPONENT(WeatherSystem) {
    type.field("snow", &WeatherSystem::snow)
        .field("delay", &WeatherSystem::delay)
        .field("player", &WeatherSystem::player)
        .lateBound("dogsactive", {"germanshepherds", "spider"});
}

} // namespace pw
