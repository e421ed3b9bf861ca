#pragma once
// WeakAI: a timid creature that runs from players who come near and is knocked back when hurt.
// While idle it looks every frame for "Player" colliders within `detectRange` (much farther once
// hurt); on finding one it runs for `turnDelay` seconds, backwards or, with `allowTurn`, in a
// random one of three directions, with its model turned that way. A flinch (the message "Flinch"
// from an attack object) pushes it back 6 units a second for 0.2 seconds. It never attacks.

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/kit/Motion.h"

#include <string>

namespace pw {

class Animator;
class StatusC;

class WeakAI : public Component {
public:
    Ref<GameObject> mainModel;     ///< the visible model, turned while running; own object when not set
    Ref<GameObject> followTarget;  ///< the player last found in range
    Vec3 runDirection{0, 0, -1};   ///< flight direction in the creature's own axes
    int angle = 180;               ///< yaw added to the model while running, degrees
    float detectRange = 15;
    float lostSight = 100;         ///< extra radius (plus 3) while hurt
    float speed = 4;               ///< flight speed, units per second
    int turnDelay = 4;             ///< length of one flight, seconds
    bool allowTurn = false;        ///< a random flight direction; otherwise always backwards
    bool useMecanim = false;       ///< the animation controller's bools "run" and "hurt" instead of clips
    Ref<Animator> animator;        ///< the model's when not set
    std::string movingAnimation;   ///< clip names on the model's clip animation
    std::string idleAnimation;
    std::string hurtAnimation;
    bool flinch = false;           ///< being knocked back
    bool stability = false;        ///< never flinches
    bool RunningInRange = false;   ///< a flight is running
    FollowState followState = FollowState::Idle;
    Vec3 knock{0};                 ///< knock-back direction, world space
    std::string hurtVoice;         ///< clip played on flinching

    static constexpr float kKnockSpeed = 6;     ///< units per second
    static constexpr float kKnockSeconds = 0.2f;
    static constexpr float kHurtBonus = 3;      ///< added to lostSight while hurt

    void start() override;
    void update() override;

    /// The follow target's position at the creature's own height (its own position without one).
    [[nodiscard]] Vec3 GetDestination() const;
    void FindClosestEnemy();
    /// Knocked back along its own backward axis; the direction of the hit is not used.
    void Flinch(Vec3 dir);
    /// One of backwards (angle 180), left (-90) or right (90), drawn from the world's random numbers.
    void randomDirection();
    Sequence KnockBack();
    Sequence running();

    /// The radius `FindClosestEnemy` searches: farther once the creature is hurt.
    [[nodiscard]] float searchRadius() const;

private:
    void move(Vec3 delta);
    void turnModel(float degrees);
    void fadeTo(const std::string& clip);
    [[nodiscard]] Animator* controller() const;
};

} // namespace pw
