#pragma once
// DayNightCycle: the town's switch between its day and night set-ups, as the player's sleep sees
// it. The story folder's DayNight implements it; the player controller finds it in the scene by
// this type and never sees the story's class.

#include "platform/core/Component.h"

namespace pw {

class DayNightCycle : public Component {
public:
    virtual void startNight() = 0;
    virtual void startDay() = 0;
};

} // namespace pw
