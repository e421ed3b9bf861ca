#pragma once
// FriendController: a companion who walks to its stopping point (the walk animation on) and stands
// there: within a unit of it the walk stops and the component switches itself off.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace pw {

class Animator;

class FriendController : public Component {
public:
    Ref<GameObject> m_StoppingPoint; ///< where the companion stops
    float speed = 1.5f;              ///< walking pace towards the stopping point, units per second

    void start() override;
    void update() override;

    [[nodiscard]] bool isWalking() const { return walking; }
    [[nodiscard]] float distanceLeft() const { return RMDist; }

    static constexpr float kStopDistance = 1; ///< units

private:
    Ref<Animator> m_Animator;
    Vec3 stopPoint{0};
    float RMDist = 0;
    bool walking = true;
};

} // namespace pw
