#pragma once
// enemymanager: the per-mission set-up of granny (her route `level_waypoints`[CurrentLevel - 1],
// her start point in missions 4 and 5) and of the player's bag. One per mission scene; it starts
// after the flow controller (which writes CurrentLevel) and before granny's chasing.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

#include <vector>

namespace pw {

class enemymanager : public Component {
public:
    Ref<GameObject> player_bag;
    Ref<GameObject> enemy;                       ///< granny, carrying chasing
    std::vector<Ref<GameObject>> level_waypoints; ///< element m - 1: granny's route in mission m
    std::vector<Ref<GameObject>> granny_positions; ///< start points in mission 4 (0) and 5 (1)

    void start() override;
    void bagonoff();
    void setgrannypositions();
    void enemystop() {}

    /// The route of the running mission, or null (logged) when CurrentLevel has none.
    [[nodiscard]] GameObject* routeForMission() const;
};

} // namespace pw
