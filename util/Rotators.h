#pragma once
// Objects that turn by themselves: a prop spun a fixed step each frame (RotateAroundSelf), one
// spun at so many degrees per second (RotateObjectC), and a pivot that swings to and fro about the
// world vertical with the game clock (RotatePivot: signs, gates, a swinging lamp).

#include "platform/core/Component.h"

namespace pw {

class RotateAroundSelf : public Component {
public:
    void update() override;

    Vec3 dir{0};    ///< the turn's axis weights about the object's own axes
    float speed = 0; ///< degrees per frame along `dir`: the step ignores the frame's length, so a
                     ///< faster frame rate turns faster, and it goes on while the game is paused
};

class RotateObjectC : public Component {
public:
    void update() override;

    float rotateX = 0; ///< degrees per second about the object's own x axis
    float rotateY = 5; ///< degrees per second about its own y axis
    float rotateZ = 0; ///< degrees per second about its own z axis
};

class RotatePivot : public Component {
public:
    void update() override;

    bool rotate = false; ///< kept for the scenes that set it; nothing reads it
    bool right = false;  ///< swings about 0 degrees by `rightAngle`
    bool left = false;   ///< swings about 180 degrees by `leftAngle` (unless `right` is set too)
    int leftAngle = 40;  ///< degrees
    int rightAngle = 60; ///< degrees
};

} // namespace pw
