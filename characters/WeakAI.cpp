/*
 * Makes a creature flee from players and slide back when hit, by moving it a little each frame.
 * update either carries on a flight or searches for a player, and a find starts the running
 * sequence, which sets the direction, turns the model and raises RunningInRange for the length of
 * the flight. Flinch works the same way: it sets the knock direction and starts KnockBack, which
 * only holds a flag up while update does the moving. Animation goes through controller bools or
 * through clips, as useMecanim says.
 */
#include "characters/WeakAI.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ClipAnimation.h"
#include "platform/core/Registry.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsWorld.h"
#include "util/Sound.h"

namespace pw {

namespace {
constexpr float kFade = 0.2f;
constexpr int kHurtLayer = 10; ///< above every other clip layer
} // namespace

void WeakAI::start() {
    if (!mainModel) mainModel = &gameObject();
    // Comes after the fallback above, so StatusC is handed the model actually in use and the same
    // animation mode.
    if (auto* status = getComponent<StatusC>()) {
        status->useMecanim = useMecanim;
        status->mainModel = mainModel;
    }
    followState = FollowState::Idle;
    if (!useMecanim) {
        if (auto* clips = mainModel->getComponent<ClipAnimation>()) {
            if (!idleAnimation.empty()) clips->play(idleAnimation);
            // The raised layer keeps the hurt clip from being covered by the moving clip, which
            // Flinch fades in right after it.
            if (!hurtAnimation.empty())
                if (ClipState* hurt = clips->state(hurtAnimation)) hurt->layer = kHurtLayer;
        }
    } else if (!animator) {
        animator = mainModel->getComponent<Animator>();
    }
}

// Null in clip mode, while fadeTo does nothing in controller mode, so running can call both and at
// most one of them acts.
Animator* WeakAI::controller() const { return useMecanim ? animator.get() : nullptr; }

void WeakAI::move(Vec3 delta) {
    if (auto* mover = getComponent<CharacterMover>(); mover && mover->isActiveAndEnabled())
        mover->move(delta);
    else
        transform().setPosition(transform().position() + delta);
}

void WeakAI::turnModel(float degrees) {
    if (GameObject* model = mainModel.get()) model->transform().rotate(Vec3(0, degrees, 0));
}

void WeakAI::fadeTo(const std::string& clip) {
    if (useMecanim || clip.empty()) return;
    if (GameObject* model = mainModel.get())
        if (auto* clips = model->getComponent<ClipAnimation>()) clips->crossFade(clip, kFade);
}

void WeakAI::update() {
    const float dt = world().time().deltaTime;
    // A flight takes the whole frame: the player search, the "hurt" bool and the knock-back are
    // skipped until it ends.
    if (RunningInRange) {
        move(transform().transformDirection(runDirection) * speed * dt);
        return;
    }
    // Cleared before each search, so outside a flight the target is set only if this frame's
    // search found a player.
    followTarget.reset();
    FindClosestEnemy();
    if (Animator* a = controller()) a->setBool("hurt", flinch);
    if (flinch) move(knock * kKnockSpeed * dt);
}

// With the default values a healthy creature searches 15 units and a hurt one 15 + 100 + 3 = 118,
// until its health is back at the maximum. Without a StatusC it never counts as hurt.
float WeakAI::searchRadius() const {
    const auto* status = getComponent<StatusC>();
    const bool hurt = status && status->health < status->maxHealth;
    return hurt ? detectRange + lostSight + kHurtBonus : detectRange;
}

Vec3 WeakAI::GetDestination() const {
    const Vec3 self = transform().position();
    GameObject* target = followTarget.get();
    if (!target) return self;
    const Vec3 at = target->transform().position();
    return {at.x, self.y, at.z};
}

void WeakAI::FindClosestEnemy() {
    PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return;
    for (Collider* c : physics->overlapSphere(transform().position(), searchRadius())) {
        GameObject& other = c->gameObject();
        if (!other.compareTag("Player")) continue;
        // Each tagged collider overwrites the target, so the last one in the overlap list remains.
        followTarget = &other;
        // One flight at a time: a second one would turn the model again and, ending at its own
        // time, leave it turned the wrong way.
        if (!RunningInRange) startSequence(running());
    }
}

void WeakAI::randomDirection() {
    // The upper bound is excluded, so the draw is 0, 1 or 2 and the default case takes the 2.
    // Direction and angle belong together: update moves by one and the model is turned by the
    // other, so change them as a pair.
    switch (world().random().range(0, 3)) {
    case 0:
        runDirection = {0, 0, -1};
        angle = 180;
        break;
    case 1:
        runDirection = {-1, 0, 0};
        angle = -90;
        break;
    default:
        runDirection = {1, 0, 0};
        angle = 90;
        break;
    }
}

Sequence WeakAI::running() {
    if (allowTurn) randomDirection();
    else runDirection = {0, 0, -1};
    RunningInRange = true;
    followState = FollowState::Moving;
    turnModel(float(angle));
    if (Animator* a = controller()) a->setBool("run", true);
    fadeTo(movingAnimation);
    co_await wait(float(turnDelay));
    // Undoes the first turn by reading the field again, so angle must not change during a flight
    // or the model ends up askew.
    turnModel(-float(angle));
    if (Animator* a = controller()) a->setBool("run", false);
    fadeTo(idleAnimation);
    followState = FollowState::Idle;
    RunningInRange = false;
}

void WeakAI::Flinch(Vec3 /*dir*/) {
    if (stability) return;
    const auto* status = getComponent<StatusC>();
    // A creature without a StatusC counts as alive and still cries out; one with no health left
    // stays silent.
    if (!hurtVoice.empty() && (!status || status->health > 0)) sound::playOn(gameObject(), hurtVoice, 0.8f);
    knock = -transform().forward();
    startSequence(KnockBack());
    if (!useMecanim && !hurtAnimation.empty())
        if (GameObject* model = mainModel.get())
            if (auto* clips = model->getComponent<ClipAnimation>()) {
                clips->playQueuedNow(hurtAnimation);
                clips->crossFade(movingAnimation, kFade);
            }
    followState = FollowState::Moving;
}

// At 6 units a second for 0.2 seconds the push covers about 1.2 units.
Sequence WeakAI::KnockBack() {
    flinch = true;
    co_await wait(kKnockSeconds);
    flinch = false;
}

PW_REGISTER_COMPONENT(WeakAI) {
    type.field("mainModel", &WeakAI::mainModel)
        .field("followTarget", &WeakAI::followTarget)
        .field("runDirection", &WeakAI::runDirection)
        .field("angle", &WeakAI::angle)
        .field("detectRange", &WeakAI::detectRange)
        .field("lostSight", &WeakAI::lostSight)
        .field("speed", &WeakAI::speed)
        .field("turnDelay", &WeakAI::turnDelay)
        .field("allowTurn", &WeakAI::allowTurn)
        .field("useMecanim", &WeakAI::useMecanim)
        .field("animator", &WeakAI::animator)
        .field("movingAnimation", &WeakAI::movingAnimation)
        .field("idleAnimation", &WeakAI::idleAnimation)
        .field("hurtAnimation", &WeakAI::hurtAnimation)
        .field("flinch", &WeakAI::flinch)
        .field("stability", &WeakAI::stability)
        .field("RunningInRange", &WeakAI::RunningInRange)
        .field("followState", &WeakAI::followState)
        .field("knock", &WeakAI::knock)
        .field("hurtVoice", &WeakAI::hurtVoice)
        .op("GetDestination", &WeakAI::GetDestination)
        .op("FindClosestEnemy", &WeakAI::FindClosestEnemy)
        .op("Flinch", &WeakAI::Flinch)
        .op("randomDirection", &WeakAI::randomDirection)
        .op("KnockBack", &WeakAI::KnockBack)
        .op("running", &WeakAI::running);
}

} // namespace pw
