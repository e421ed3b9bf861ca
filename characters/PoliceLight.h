#pragma once
// PoliceLight: a flashing light on a police car or a gate, red for two seconds of game time, then
// blue for two, round and round from the scene's start; it stands still while the game is paused.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace pw {

class GameObject;

/// Seconds of game time each colour shows.
inline constexpr float kPoliceLightPhaseSeconds = 2;

class PoliceLight : public Component {
public:
    bool lightswitch = true; ///< a new red-blue cycle may start
    Ref<GameObject> red;
    Ref<GameObject> blue;

    void update() override;

private:
    Sequence Lighting();
};

} // namespace pw
