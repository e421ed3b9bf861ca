#pragma once
// RespawnMonsterC: on a dead monster's body. After `delay` seconds it makes a new monster from the
// `enemy` template at one of the spawn points (objects tagged `pointName`, picked at random) with
// a random offset along x and z, then removes the body. With `dontDestroy` the body stays.

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

#include <string>

namespace pw {

class RespawnMonsterC : public Component {
public:
    TemplateRef enemy;                  ///< the monster to make
    std::string pointName = "SpawnPoint"; ///< tag of the spawn points
    float delay = 3;                    ///< seconds before the new monster appears
    float randomPoint = 10;             ///< largest random offset along x and along z
    bool dontDestroy = false;           ///< the body neither respawns its monster nor goes

    static constexpr float kBodyLinger = 1; ///< seconds the body stays after the new monster appears

    void start() override;
    Sequence Delay();
};

} // namespace pw
