/*
 * Prepares granny and the player's bag for the mission in LevelState::CurrentLevel. start sets the
 * bag, then looks up the route and hands it to granny's chasing, which must happen before that
 * component's own start reads it. setgrannypositions is a separate step that start does not run;
 * it is reachable as a registered op.
 */
#include "characters/enemymanager.h"

#include "characters/chasing.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "util/LevelState.h"

namespace pw {

using Utiltiy::LevelState;

void enemymanager::start() {
    bagonoff();
    GameObject* granny = enemy.get();
    auto* patrol = granny ? granny->getComponent<chasing>() : nullptr;
    if (!patrol) {
        logError("enemymanager {}: enemy {} carries no chasing, granny gets no route", gameObject().name(),
                 granny ? granny->name() : std::string("is not set and"));
        return;
    }
    GameObject* route = routeForMission();
    if (!route) return;
    patrol->waypoint = route;
    route->setActive(true);
}

GameObject* enemymanager::routeForMission() const {
    // CurrentLevel is 1 to 5 while a mission runs; 0 before the flow controller has set one up
    // and past the list once every mission is done: no route then, rather than a wild index.
    const int index = LevelState::CurrentLevel - 1;
    // Mission 3 reads element 2. The range tests come first, so the list is not read with a bad
    // index.
    if (index < 0 || index >= int(level_waypoints.size()) || !level_waypoints[std::size_t(index)]) {
        logWarning("Please assign a waypoint");
        return nullptr;
    }
    return level_waypoints[std::size_t(index)].get();
}

void enemymanager::bagonoff() {
    // Shown from mission 4 on. hide calls this too when the player comes out, so the rule stays in
    // one place.
    if (GameObject* bag = player_bag.get()) bag->setActive(LevelState::CurrentLevel > 3);
}

void enemymanager::setgrannypositions() {
    const int mission = LevelState::CurrentLevel;
    if (mission != 4 && mission != 5) return;
    const std::size_t index = mission == 4 ? 0 : 1;
    GameObject* granny = enemy.get();
    // Mission 5 with a single entry in the list gives index 1, hence null and the error below
    // instead of a read past the end.
    GameObject* place = index < granny_positions.size() ? granny_positions[index].get() : nullptr;
    if (!granny || !place) {
        logError("enemymanager {}: granny_positions[{}] or enemy is not set", gameObject().name(), index);
        return;
    }
    granny->transform().setPosition(place->transform().position());
}

PW_REGISTER_COMPONENT(enemymanager) {
    type.field("player_bag", &enemymanager::player_bag)
        .field("enemy", &enemymanager::enemy)
        .field("level_waypoints", &enemymanager::level_waypoints)
        .field("granny_positions", &enemymanager::granny_positions)
        .op("bagonoff", &enemymanager::bagonoff)
        .op("setgrannypositions", &enemymanager::setgrannypositions)
        .op("enemystop", &enemymanager::enemystop)
        // After the flow controller (order 10, which writes CurrentLevel), before granny (30).
        .order(20);
}

} // namespace pw
