#pragma once
// The adventure kit's movement and AI state: the character motor's input gate, the monster AI's
// follow state and the companion AI's follow permission. Game code drives them; the scene sets them.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Ref.h"

namespace pw {

/// The character's movement gate: while `canControl` is false the stick, the gamepad and the keys
/// leave the character where it is (an attack step, a cast).
class CharacterMotorC : public Component, public MovementGate {
public:
    bool canControl = true; ///< false: the player's movement input does not move the character
    Vec3 inputMoveDirection{0};

    [[nodiscard]] bool movementAllowed() const override { return canControl; }
};

/// What a monster is doing; the names are the texts the game compares.
enum class FollowState { Idle, Moving, Pausing, Patrol };

class AIsetC : public Component {
public:
    FollowState followState = FollowState::Idle;
    float detectRange = 15.0f; ///< how near a target must be to be noticed
    Ref<GameObject> followTarget;
};

class AIfriendC : public Component {
public:
    bool allowFollowing = true;
    Ref<GameObject> master; ///< the character it follows
};

} // namespace pw
