#pragma once
// UpDownObjectC: bobs its object to and fro along its own axes, turning round every `duration`
// seconds of game time (a floating pick-up, a quest marker, a boat on the pond). Uneven frames
// make it drift a little from where it started.

#include "platform/core/Component.h"

namespace pw {

class UpDownObjectC : public Component {
public:
    void update() override;

    float moveX = 0;     ///< units per second along the object's own x axis; the sign flips at each turn
    float moveY = 5;     ///< units per second along its own y axis
    float moveZ = 0;     ///< units per second along its own z axis
    float wait = 0;      ///< seconds since the last turn
    float duration = 1;  ///< seconds between turns
};

} // namespace pw
