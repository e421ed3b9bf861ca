#pragma once
// DoubleCheck: a room content switch. A countdown started by StartCountDown switches the room's
// contents off after `time` seconds of scaled time unless the player enters first; either way the
// component then switches itself off.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"

namespace pw {

class DoubleCheck : public Component {
public:
    bool count = false;          ///< the countdown runs
    float time = 10;             ///< seconds left
    Ref<GameObject> RoomItems;   ///< the room's contents
    bool PlayerEntered = false;

    void update() override;
    void onTriggerEnter(Component& other) override;
    void StartCountDown() { count = true; }

    static constexpr float kCountdown = 10; ///< seconds
};

} // namespace pw
