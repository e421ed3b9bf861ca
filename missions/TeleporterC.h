#pragma once
// TeleporterC: a scene teleporter. The player entering it hands its spawn point name to the
// player's status component and loads `teleportToMap` at once.

#include "platform/core/Component.h"

#include <string>

namespace pw {

class TeleporterC : public Component {
public:
    std::string teleportToMap = "Level1";        ///< scene to load
    std::string spawnPointName = "PlayerSpawn1"; ///< spawn point's object name in that scene

    void onTriggerEnter(Component& other) override;
    void ChangeMap();
};

} // namespace pw
