#pragma once
// IKHands: on the husband's model; while enabled it pins his hands to the wheelchair's grip
// points in every IK pass of his animation controller.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace pw {

class Animator;

class IKHands : public Component {
public:
    Ref<GameObject> leftHandObj, rightHandObj; ///< each switches its hand's pinning on when set
    Ref<GameObject> attachLeft, attachRight;   ///< the grip points
    float leftHandPositionWeight = 0, leftHandRotationWeight = 0;   ///< 0..1
    float rightHandPositionWeight = 0, rightHandRotationWeight = 0; ///< 0..1

    void start() override;
    void onAnimatorIK(int layer) override;

private:
    Ref<Animator> animator;
};

} // namespace pw
