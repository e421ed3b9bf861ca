#pragma once
// RotateAroundObject: the orbit camera of the success and failure screens. Each frame while
// enabled it turns its object about the line through `player` with direction `axis` by `angle`
// degrees (a step per frame, not per second). The level director sets `player` and enables it.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class RotateAroundObject : public Component {
public:
    Ref<GameObject> player; ///< the centre of the orbit
    Vec3 axis{0, 1, 0};     ///< orbit axis, world space
    float angle = 1;        ///< degrees per frame

    void update() override;
};

} // namespace pw
