#pragma once
// RotateAroundObject: the orbit camera of the success and failure screens. Each frame while
// enabled it turns its object about the line through `player` with direction `axis` by `angle`
// degrees (a step per frame, not per second). The level director sets `player` and enables it.
// When the player is gone (a death destroys the character) it goes on about the last place it saw
// the player at.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class RotateAroundObject : public Component {
public:
    Ref<GameObject> player; ///< the centre of the orbit
    Vec3 axis{0, 1, 0};     ///< orbit axis, world space
    float angle = 1;        ///< degrees per frame

    void onEnable() override;
    void update() override;

private:
    void noteCentre();
    Vec3 centre_{0};
    bool hasCentre_ = false;
};

} // namespace pw
