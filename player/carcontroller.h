#pragma once
// carcontroller: on the player car. Driving into granny's pick-up volume (tag "pickgranny") or
// the drop-off volume at home (tag "dropgranny") reports mission 1's steps 2 and 3 and freezes
// the car; the drop-off also asks the level director for success 4 s later.

#include "platform/core/Component.h"

namespace pw {

class MissionReports;

class carcontroller : public Component {
public:
    /// Freezes the car's rigid body (no movement, no rotation).
    void stopthecar();

    void start() override;
    void onTriggerEnter(Component& other) override;

private:
    Ref<MissionReports> lm;
};

} // namespace pw
