#include "missions/TeleporterC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"
#include "platform/scene/SceneManager.h"
#include "platform/store/Store.h"
#include "player/SpawnPlayerC.h"

namespace pw {

void TeleporterC::onTriggerEnter(Component& other) {
    GameObject& o = other.gameObject();
    if (!o.compareTag("Player")) return;
    // The kit's status component carries the spawn point into the next scene's spawner.
    if (auto* status = o.getComponent<StatusC>()) status->spawnPointName = spawnPointName;
    else logWarning("TeleporterC {}: {} has no StatusC, the spawn point is not passed on", gameObject().path(), o.name());
    // A scene with its own player picks the point up from the store instead.
    if (Store* store = world().services().get<Store>()) store->setString(kArrivalPointKey, spawnPointName);
    // The player goes through the gate himself: a scene whose player stands in for "Player"
    // gets this one, with his health, experience, inventory and weapon, instead of its own.
    if (auto* scenes = world().services().get<SceneManager>(); scenes && scenes->library().buildIndexOf(teleportToMap) >= 0)
        world().travel(o, kTravellingPlayer);
    ChangeMap();
}

void TeleporterC::ChangeMap() {
    auto* scenes = world().services().get<SceneManager>();
    if (!scenes) {
        logError("TeleporterC {}: no scene loading service, '{}' is not loaded", gameObject().path(), teleportToMap);
        return;
    }
    (void)scenes->loadScene(teleportToMap);
}

PW_REGISTER_COMPONENT(TeleporterC) {
    type.field("teleportToMap", &TeleporterC::teleportToMap)
        .field("spawnPointName", &TeleporterC::spawnPointName)
        .op("ChangeMap", &TeleporterC::ChangeMap);
}

} // namespace pw
