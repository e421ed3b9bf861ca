#include "platform/kit/Motion.h"

#include "platform/core/Registry.h"

namespace pw {

namespace {
[[maybe_unused]] const bool kFollowStates = [] {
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

PW_REGISTER_COMPONENT(AIsetC) {
    type.field("followState", &AIsetC::followState)
        .field("detectRange", &AIsetC::detectRange)
        .field("followTarget", &AIsetC::followTarget);
}

PW_REGISTER_COMPONENT(AIfriendC) { type.field("allowFollowing", &AIfriendC::allowFollowing).field("master", &AIfriendC::master); }

} // namespace pw
