/*
 * Makes the motor, the monster AI and the companion known to the type registry, with their fields
 * under fixed text names. It runs during static initialisation and contains no behaviour.
 */
#include "platform/kit/Motion.h"

#include "platform/core/Registry.h"

namespace pw {

namespace {
[[maybe_unused]] const bool kFollowStates = [] {
    // The monster AI's event texts come from a separate list with the same names, so a new or
    // renamed state has to be changed in both.
    registerEnum<FollowState>("FollowState", {{"Idle", FollowState::Idle},
                                              {"Moving", FollowState::Moving},
                                              {"Pausing", FollowState::Pausing},
                                              {"Patrol", FollowState::Patrol}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(CharacterMotorC) {
    type.field("canControl", &CharacterMotorC::canControl).field("inputMoveDirection", &CharacterMotorC::inputMoveDirection);
}

// The private working state, such as the attack timer and the patrol point, is not registered.
// Attack is registered as an operation, so it can be invoked by name as well as from update.
PW_REGISTER_COMPONENT(AIsetC) {
    type.field("followState", &AIsetC::followState)
        .field("detectRange", &AIsetC::detectRange)
        .field("followTarget", &AIsetC::followTarget)
        .field("lostSight", &AIsetC::lostSight)
        .field("speed", &AIsetC::speed)
        .field("attackRange", &AIsetC::attackRange)
        .field("attackDelay", &AIsetC::attackDelay)
        .field("damage", &AIsetC::damage)
        .field("damageMax", &AIsetC::damageMax)
        .field("variance", &AIsetC::variance)
        .field("patrolRange", &AIsetC::patrolRange)
        .field("hitSound", &AIsetC::hitSound)
        .field("Popup", &AIsetC::Popup)
        .op("Attack", &AIsetC::Attack);
}

PW_REGISTER_COMPONENT(AIfriendC) {
    type.field("allowFollowing", &AIfriendC::allowFollowing)
        .field("master", &AIfriendC::master)
        .field("speed", &AIfriendC::speed)
        .field("stopDistance", &AIfriendC::stopDistance)
        .field("followState", &AIfriendC::followState);
}

} // namespace pw
