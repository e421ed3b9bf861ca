#include "player/SpawnPlayerC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/store/Store.h"
#include "platform/ui/Joystick.h"
#include "player/VehicleCamera.h"
#include "util/AttackLinks.h"
#include "util/ChosenCharacter.h"

namespace pw {

const TemplateRef* SpawnPlayerC::templateFor(int position) const {
    if (auto entry = chosenEntry(players.size(), position); entry && players[*entry]) return &players[*entry];
    return player ? &player : nullptr;
}

GameObject* SpawnPlayerC::chooseStandIn(std::string_view standIn) {
    if (standIn != kTravellingPlayer || players.empty()) return nullptr;
    const int position = chosenCharacter();
    const auto entry = chosenEntry(players.size(), position);
    if (!entry || !players[*entry]) return nullptr; // the scene's own player is this position's kind
    const std::string& kind = players[*entry].name;
    GameObject* created = world().instantiate(kind, transform().position(), transform().rotation());
    if (!created) return nullptr; // instantiate named the unknown template; the scene's player stays
    created->setName(kind);
    chosenKind_ = kind;
    chosenPosition_ = position;
    return created;
}

void SpawnPlayerC::start() {
    if (GameObject* existing = world().findGameObjectWithTag("Player")) placeExisting(*existing);
    else createPlayer();
}

void SpawnPlayerC::placeExisting(GameObject& existing) {
    std::string pointName;
    auto* status = existing.getComponent<StatusC>();
    if (status) pointName = status->spawnPointName;
    // A traveller from another scene left the arrival point behind: this scene's own player
    // takes it over, once.
    if (Store* store = world().services().get<Store>(); store && store->hasKey(kArrivalPointKey)) {
        if (std::string arrival = store->getString(kArrivalPointKey); !arrival.empty()) pointName = arrival;
        store->deleteKey(kArrivalPointKey);
        if (status) status->spawnPointName = pointName;
    }
    GameObject* point = pointName.empty() ? nullptr : world().find(pointName);
    if (point) {
        existing.transform().setPosition(point->transform().position());
        existing.transform().setRotation(point->transform().rotation());
    } else if (!pointName.empty()) {
        logWarning("SpawnPlayerC {}: no spawn point '{}' in this scene, {} stays where it is", gameObject().path(),
                   pointName, existing.name());
    }

    if (auto* links = existing.getComponent<AttackLinks>()) {
        if (GameObject* own = links->mainCamera()) {
            // The kept player brings its camera: the scene's own main cameras go.
            for (GameObject* camera : world().findGameObjectsWithTag("MainCamera").objects)
                if (camera != own) world().destroy(*camera);
        } else if (GameObject* sceneCamera = world().findGameObjectWithTag("MainCamera")) {
            // Its camera went with the scene it came from: it aims with this scene's camera.
            logInfo("SpawnPlayerC {}: {} has lost its main camera, it takes {}", gameObject().path(), existing.name(),
                    sceneCamera->name());
            links->setMainCamera(sceneCamera);
        }
    }
    Json spawn = {{"mode", chosenKind_.empty() ? "kept" : "chosen"},
                  {"player", existing.name()},
                  {"point", point ? point->name() : std::string()}};
    if (!chosenKind_.empty()) {
        spawn["template"] = chosenKind_;
        spawn["position"] = chosenPosition_;
    }
    // What the player brings along and what sees him: a kept player keeps these across gates,
    // and the scene shows him through one main camera.
    if (status) {
        spawn["health"] = status->health;
        spawn["exp"] = status->exp;
        spawn["level"] = status->level;
    }
    GameObject* camera = nullptr;
    if (auto* links = existing.getComponent<AttackLinks>()) camera = links->mainCamera();
    spawn["camera"] = camera ? Json(camera->name()) : Json(nullptr);
    std::size_t cameras = 0;
    for (GameObject* c : world().findGameObjectsWithTag("MainCamera").objects)
        if (!c->destroyRequested()) ++cameras;
    spawn["cameras"] = cameras;
    world().events().emit("player_spawn", spawn);
}

void SpawnPlayerC::createPlayer() {
    const int position = chosenCharacter();
    const TemplateRef* kind = templateFor(position);
    if (!kind) {
        logError("SpawnPlayerC {}: no player template (player, players) to create", gameObject().path());
        return;
    }
    GameObject* created = world().instantiate(kind->name, transform().position(), transform().rotation());
    if (!created) return; // instantiate named the unknown template
    GameObject* camera = world().findGameObjectWithTag("MainCamera");
    mainCam = camera;
    if (Input* input = world().services().get<Input>()) input->setPointerLocked(true);

    // The new player is followed, steered and hunted by what the scene set up without it.
    if (auto* follow = camera ? camera->getComponent<Utiltiy::VehicleCamera>() : nullptr; follow && !follow->target)
        follow->target = created;
    for (Joystick* stick : world().findObjectsOfType<Joystick>())
        for (JoystickTarget& t : stick->targets)
            if (!t.target) t.target = created;
    for (GameObject* enemy : world().findGameObjectsWithTag("Enemy").objects) {
        if (auto* ai = enemy->getComponent<AIsetC>()) ai->followTarget = created;
        else logWarning("SpawnPlayerC {}: enemy {} has no AIsetC to hunt the new player", gameObject().path(), enemy->name());
    }
    world().events().emit("player_spawn", {{"mode", "created"},
                                           {"player", created->name()},
                                           {"template", kind->name},
                                           {"position", position}});
}

PW_REGISTER_COMPONENT(SpawnPlayerC) {
    type.field("player", &SpawnPlayerC::player).field("players", &SpawnPlayerC::players).field("mainCam", &SpawnPlayerC::mainCam);
}

} // namespace pw
