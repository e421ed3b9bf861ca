#include "characters/RespawnMonsterC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/Motion.h"

#include <algorithm>

namespace pw {

void RespawnMonsterC::start() {
    if (!dontDestroy) {
        startSequence(Delay());
    } else if (gameObject().name() == "Spider_death(Clone)") {
        transform().translate(Vec3(0, 2, 0), Space::World);
    }
}

Sequence RespawnMonsterC::Delay() {
    const std::vector<GameObject*> points = world().findGameObjectsWithTag(pointName).objects;
    if (points.empty()) {
        logWarning("RespawnMonsterC on '{}': no spawn point tagged '{}', nothing respawns", gameObject().name(), pointName);
        world().destroy(gameObject(), delay + kBodyLinger);
        co_return;
    }
    Random& random = world().random();
    Ref<GameObject> point = points[std::size_t(random.range(0, int(points.size())))];
    const std::string pointLabel = point->name();
    Vec3 at = point->transform().position();
    co_await wait(delay);
    if (point) at = point->transform().position(); // a point removed meanwhile keeps its last place
    // Offsets from 0 to randomPoint, both included (a negative reach spreads the other way).
    const float lo = std::min(0.0f, randomPoint), hi = std::max(0.0f, randomPoint);
    at += Vec3(random.range(lo, hi), 0, random.range(lo, hi));
    if (!enemy) {
        logWarning("RespawnMonsterC on '{}': no enemy template to respawn", gameObject().name());
    } else if (GameObject* monster = world().instantiate(enemy.name, at, Quat(1, 0, 0, 0))) {
        monster->setName(enemy.name);
        // The new monster hunts the player of the scene it is born into, as the first ones did
        // (the player may have come through a gate since the scene began).
        if (auto* ai = monster->getComponent<AIsetC>(); ai && !ai->followTarget)
            if (GameObject* player = world().findGameObjectWithTag("Player")) ai->followTarget = player;
        const auto* ai = monster->getComponent<AIsetC>();
        GameObject* target = ai ? ai->followTarget.get() : nullptr;
        world().events().emit("respawn", {{"monster", enemy.name},
                                          {"point", pointLabel},
                                          {"position", Json::array({at.x, at.y, at.z})},
                                          {"target", target ? Json(target->name()) : Json(nullptr)}});
    }
    world().destroy(gameObject(), kBodyLinger);
}

PW_REGISTER_COMPONENT(RespawnMonsterC) {
    type.field("enemy", &RespawnMonsterC::enemy)
        .field("pointName", &RespawnMonsterC::pointName)
        .field("delay", &RespawnMonsterC::delay)
        .field("randomPoint", &RespawnMonsterC::randomPoint)
        .field("dontDestroy", &RespawnMonsterC::dontDestroy)
        .op("Delay", &RespawnMonsterC::Delay)
        .spawns("enemy");
}

} // namespace pw
