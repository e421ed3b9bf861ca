/*
 * Feeds hand targets to the Animator during its IK callback. start() fetches the Animator from the
 * same object, and every callback then writes weights and world poses again, so the hands follow
 * grips that move. The layer number is ignored, and without an Animator nothing happens.
 */
#include "player/IKHands.h"

#include "platform/anim/Animator.h"
#include "platform/core/Registry.h"

namespace pw {

void IKHands::start() { animator = getComponent<Animator>(); }

void IKHands::onAnimatorIK(int) {
    Animator* a = animator.get();
    if (!a) return;
    // Writes the weights even when the grip reference is empty; the goal's position and rotation
    // are then left untouched.
    auto pin = [a](AvatarIKGoal goal, const Ref<GameObject>& grip, float positionWeight, float rotationWeight) {
        a->setIKPositionWeight(goal, positionWeight);
        a->setIKRotationWeight(goal, rotationWeight);
        if (GameObject* g = grip.get()) {
            a->setIKPosition(goal, g->transform().position());
            a->setIKRotation(goal, g->transform().rotation());
        }
    };
    // leftHandObj serves purely as a switch here; the pose comes from attachLeft. The right hand
    // works the same way, so either can be pinned alone.
    if (leftHandObj) pin(AvatarIKGoal::LeftHand, attachLeft, leftHandPositionWeight, leftHandRotationWeight);
    if (rightHandObj) pin(AvatarIKGoal::RightHand, attachRight, rightHandPositionWeight, rightHandRotationWeight);
}

PW_REGISTER_COMPONENT(IKHands) {
    type.field("leftHandObj", &IKHands::leftHandObj)
        .field("rightHandObj", &IKHands::rightHandObj)
        .field("attachLeft", &IKHands::attachLeft)
        .field("attachRight", &IKHands::attachRight)
        .field("leftHandPositionWeight", &IKHands::leftHandPositionWeight)
        .field("leftHandRotationWeight", &IKHands::leftHandRotationWeight)
        .field("rightHandPositionWeight", &IKHands::rightHandPositionWeight)
        .field("rightHandRotationWeight", &IKHands::rightHandRotationWeight);
}

} // namespace pw
