#pragma once
// spingAround: a sign or a gate swinging on its hinge. Once a second of game time the hinge's
// limits open by 3 degrees each way until the upper one reaches 15 or more, then close by 3 until
// it reaches 0 or less, and open again; the swing itself comes from the hinge's motor, spring or
// gravity.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/physics/HingeJoint.h"

namespace pw {

/// The next step of the limits: `maxfactor` 15 opens, 0 closes; it turns at max >= 15 and max <= 0.
void nextSwingLimits(JointLimits& limit, float& maxfactor);

class spingAround : public Component {
public:
    Ref<HingeJoint> spin;   ///< the object's own hinge, fetched on start
    JointLimits limit;      ///< working copy of the hinge's limits
    bool go = true;         ///< a new step may start
    float maxfactor = 15;   ///< 15: opening, 0: closing

    void start() override;
    void update() override;

private:
    Sequence swing();
};

} // namespace pw
