#pragma once
// The adventure kit's movement and AI: the character motor's input gate, the monster AI that
// notices, chases and hits the other side, and the companion that follows its master.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/MovementGate.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <string_view>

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

/// The monster AI. It notices the nearest character of the other side within `detectRange`
/// (Moving: it walks up to it), stands and hits it in melee within `attackRange` (Pausing: a hit
/// every `attackDelay` seconds, through the kit's damage rules and the target's StatusC), and lets
/// it go once it is farther than `detectRange` + `lostSight`, dead or gone. Without a target it
/// stands (Idle) or, with a `patrolRange`, walks to random points around where it started (Patrol).
/// It moves on its navigation agent, else its character mover, else by its transform. It writes
/// `followState` when its situation changes; a state set from outside stands until then.
class AIsetC : public Component {
public:
    FollowState followState = FollowState::Idle;
    float detectRange = 15.0f; ///< how near a target must be to be noticed
    Ref<GameObject> followTarget;
    float lostSight = 5;      ///< a target farther than detectRange + lostSight is let go
    float speed = 3;          ///< units per second
    float attackRange = 1.6f; ///< reach of a melee hit, units
    float attackDelay = 1.2f; ///< seconds between hits (the first lands this long after reaching the target)
    int damage = 5;           ///< lowest extra damage of a hit (included)
    int damageMax = 10;       ///< highest extra damage (excluded)
    int variance = 10;        ///< per cent either way
    float patrolRange = 0;    ///< 0: stand while no target is near
    std::string hitSound = "hit"; ///< played on the monster's audio source when a hit lands
    TemplateRef Popup;            ///< the damage number shown over the target

    void start() override;
    void update() override;

    /// The nearest living character of the other side within `detectRange`, or null.
    [[nodiscard]] GameObject* FindClosestTarget() const;
    /// One melee hit on the follow target: its StatusC takes the rolled damage; the text is
    /// what the pop-up shows (empty when there was no one to hit).
    std::string Attack();
    /// Whether a character tagged `tag` is prey for this monster: the other side of the combat
    /// rules ("Player" and "Ally" for an "Enemy"); a monster on no side hunts the "Player".
    [[nodiscard]] bool hunts(std::string_view tag) const;

private:
    void setState(FollowState state);
    void patrol();
    FollowState written_ = FollowState::Idle; ///< the state this AI last wrote
    Vec3 home_{0};
    Vec3 patrolPoint_{0};
    bool hasPatrolPoint_ = false;
    float attackTimer_ = 0;
};

/// A companion: it walks after its `master` while `allowFollowing`, and stands once it is within
/// `stopDistance` of it.
class AIfriendC : public Component {
public:
    bool allowFollowing = true;
    Ref<GameObject> master; ///< the character it follows
    float speed = 4;        ///< units per second
    float stopDistance = 2; ///< units
    FollowState followState = FollowState::Idle; ///< Moving while it closes up, Idle otherwise

    void update() override;
};

} // namespace pw
