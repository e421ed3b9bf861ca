#pragma once
// hideitself: on the objects the mission-1 camera cuts show; switches its own object off `time`
// seconds after the level director starts the countdown.

#include "platform/core/Component.h"

namespace pw {

class hideitself : public Component {
public:
    bool startcountdown = false; ///< set by the level director to start the countdown
    float time = 3;              ///< countdown, seconds of scaled time

    void update() override;
    Sequence hideself();
};

} // namespace pw
