/*
 * Turns how fast a character moves into animation, once through an Animator's parameters and once
 * through ClipAnimation cross fades. In both components awake finds the player when none is set,
 * and update samples the ground speed each frame. The Animator path passes the raw speed on; the
 * clip path maps it to a clip name and fades when that name changes. Attacks and hurt clips come
 * in from outside, between updates.
 */
#include "platform/kit/PlayerAnimation.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"

namespace pw {

// The position is stored even when 0 is returned, so a move made while time stands still is not
// counted later. Height is dropped: a step of (0.3, 2, 0.4) in 0.1 s is 0.5 units on the ground,
// which gives 5 units per second.
float GroundSpeed::sample(Vec3 position, float seconds) {
    const bool had = has_;
    const Vec3 moved = position - last_;
    last_ = position;
    has_ = true;
    if (!had || seconds <= 0) return 0;
    return glm::length(Vec2(moved.x, moved.z)) / seconds;
}

// [SECTION] the animation controller path ---------------------------------------------------------

void PlayerMecanimAnimationC::awake() {
    if (!animator) animator = gameObject().getComponentInChildren<Animator>(true);
    if (!animator) {
        logWarning("PlayerMecanimAnimationC on '{}': no Animator on the character or below it", gameObject().path());
        return;
    }
    if (!controller.empty()) animator->setController(controller);
}

void PlayerMecanimAnimationC::update() {
    const float seconds = world().time().deltaTime;
    // Sampled before the early return to keep the last position current; otherwise a parameter
    // name set later would start with one huge speed.
    const float speed = speed_.sample(transform().position(), seconds);
    if (speedParameter.empty() || seconds <= 0) return;
    if (Animator* a = animator.get()) a->setFloat(speedParameter, speed);
}

void PlayerMecanimAnimationC::AttackAnimation(const std::string& name) {
    Animator* a = animator.get();
    if (!a) {
        logWarning("PlayerMecanimAnimationC on '{}': no Animator to play '{}' on", gameObject().path(), name);
        return;
    }
    if (!jumpState.empty()) a->setBool(jumpState, false);
    a->play(name);
}

float PlayerMecanimAnimationC::currentClipLength() {
    Animator* a = animator.get();
    return a ? a->clipLength(0) : 0.0f;
}

// [SECTION] the clip animation path ---------------------------------------------------------------

void PlayerAnimationC::awake() {
    if (!clipAnimation) clipAnimation = gameObject().getComponentInChildren<ClipAnimation>(true);
    if (!clipAnimation) logWarning("PlayerAnimationC on '{}': no ClipAnimation on the character or below it", gameObject().path());
}

// The faster clip is tested first, since a running speed passes both thresholds. With the defaults
// 5 gives walk while run is empty, 0.1 gives walk and 0.05 gives idle.
const std::string& PlayerAnimationC::clipFor(float speed) const {
    if (speed >= runSpeed && !run.empty()) return run;
    if (speed >= walkSpeed) return walk;
    return idle;
}

void PlayerAnimationC::update() {
    const float seconds = world().time().deltaTime;
    const float speed = speed_.sample(transform().position(), seconds);
    if (seconds <= 0) return; // paused: the pose holds
    ClipAnimation* clips = clipAnimation.get();
    const std::string& wanted = clipFor(speed);
    // Fading only on a change keeps the blend from restarting every frame. Without a ClipAnimation
    // playing_ stays as it was, so the fade still starts once there is one.
    if (!clips || wanted.empty() || wanted == playing_) return;
    playing_ = wanted;
    clips->crossFade(wanted, fade);
}

void PlayerAnimationC::PlayHurt() {
    ClipAnimation* clips = clipAnimation.get();
    if (!clips || hurt.empty()) return;
    // playing_ is left alone, so update starts no new fade until the speed picks another clip.
    clips->playQueued(hurt, QueueMode::PlayNow);
}

PW_REGISTER_COMPONENT(PlayerMecanimAnimationC) {
    type.field("animator", &PlayerMecanimAnimationC::animator)
        .field("controller", &PlayerMecanimAnimationC::controller)
        .field("jumpState", &PlayerMecanimAnimationC::jumpState)
        .field("speedParameter", &PlayerMecanimAnimationC::speedParameter)
        .op("AttackAnimation", &PlayerMecanimAnimationC::AttackAnimation)
        .op("currentClipLength", &PlayerMecanimAnimationC::currentClipLength);
}

PW_REGISTER_COMPONENT(PlayerAnimationC) {
    type.field("clipAnimation", &PlayerAnimationC::clipAnimation)
        .field("idle", &PlayerAnimationC::idle)
        .field("walk", &PlayerAnimationC::walk)
        .field("run", &PlayerAnimationC::run)
        .field("hurt", &PlayerAnimationC::hurt)
        .field("walkSpeed", &PlayerAnimationC::walkSpeed)
        .field("runSpeed", &PlayerAnimationC::runSpeed)
        .field("fade", &PlayerAnimationC::fade)
        .op("PlayHurt", &PlayerAnimationC::PlayHurt);
}

} // namespace pw
