#pragma once
// The adventure kit's character animation, in two flavours the attack controller chooses between
// with `useMecanim`:
// - PlayerMecanimAnimationC drives an animation controller (an Animator): attack steps and rolls
//   play their state at once through AttackAnimation, which also ends a jump; optionally it feeds
//   the controller the character's own walking speed.
// - PlayerAnimationC drives clip animation on the character's model: idle, walk and run by how fast
//   the character moves, and names the `hurt` clip the attack controller takes over.

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

#include <string>

namespace pw {

/// Horizontal speed of an object between frames, for the locomotion of both components.
class GroundSpeed {
public:
    /// Units per second since the last sample (0 on the first one, or with no time passed).
    float sample(Vec3 position, float seconds);

private:
    Vec3 last_{0};
    bool has_ = false;
};

class PlayerMecanimAnimationC : public Component {
public:
    Ref<Animator> animator;        ///< the character's animation controller; found on the object or below it when unset
    std::string controller;        ///< when set, the animator runs this controller (assets/anim/<name>.json)
    std::string jumpState = "jump"; ///< the bool parameter an attack clears
    std::string speedParameter;    ///< when set, a float parameter fed the character's ground speed each frame

    void awake() override;
    void update() override;

    /// Clears the jump bool and plays the state `name` at once (an attack step, a roll).
    void AttackAnimation(const std::string& name);
    /// Seconds of the state layer 0 plays now: read straight after AttackAnimation, the step's length.
    [[nodiscard]] float currentClipLength();

private:
    GroundSpeed speed_;
};

class PlayerAnimationC : public Component {
public:
    Ref<ClipAnimation> clipAnimation; ///< the model's clip animation; found on the object or below it when unset
    std::string idle = "idle";
    std::string walk = "walk";
    std::string run;                 ///< empty: the walk clip at every speed
    std::string hurt = "hurt";       ///< the clip the attack controller plays when hit
    float walkSpeed = 0.1f;          ///< units per second from which the walk clip plays
    float runSpeed = 4;              ///< units per second from which the run clip plays
    float fade = 0.2f;               ///< seconds the locomotion clips blend over

    void awake() override;
    void update() override;

    /// The locomotion clip for a ground speed ("" when the clip to play is not set).
    [[nodiscard]] const std::string& clipFor(float speed) const;
    /// Plays the hurt clip at once, ahead of what is queued.
    void PlayHurt();

private:
    GroundSpeed speed_;
    std::string playing_;
};

} // namespace pw
