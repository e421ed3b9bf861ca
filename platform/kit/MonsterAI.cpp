// The monster AI (AIsetC) and the companion (AIfriendC): noticing, walking up, hitting, following.

#include "platform/anim/Animator.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/CombatRules.h"
#include "platform/kit/Motion.h"
#include "platform/kit/StatusC.h"
#include "platform/nav/NavAgent.h"
#include "platform/physics/CharacterMover.h"
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <limits>

namespace pw {

namespace {

// Indexed by the numeric value of FollowState, so the order must match the enum.
constexpr const char* kStateNames[] = {"Idle", "Moving", "Pausing", "Patrol"};

Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
// Ignores height, so a target on a ledge directly above counts as being at distance 0.
float flatDistance(Vec3 a, Vec3 b) { return glm::length(flat(b - a)); }

/// The navigation agent a character walks on, when it has a usable one.
NavAgent* agentOf(const Component& self) {
    NavAgent* agent = self.getComponent<NavAgent>();
    // An agent that is disabled or off the mesh counts as none, which lets callers fall back to
    // the character mover or the transform.
    return agent && agent->isActiveAndEnabled() && agent->onNavMesh() ? agent : nullptr;
}

/// Turns the character about the world's up axis to face `target`.
void face(Transform& self, Vec3 target) {
    // The point looked at lies at the character's own height, so it turns without tilting; a
    // target straight above or below leaves the facing as it was.
    Vec3 to = flat(target - self.position());
    if (glm::length(to) > 1e-4f) self.lookAt(self.position() + to);
}

/// Walks towards `target` for one frame, at most `maxStep` units: on the navigation agent (at its
/// own speed), else the character mover (with gravity), else by moving the transform.
void walkToward(Component& self, Vec3 target, float speed, float maxStep) {
    // The agent steers itself, so speed and maxStep have no effect on this path.
    if (NavAgent* agent = agentOf(self)) {
        (void)agent->setDestination(target);
        return;
    }
    const float dt = self.world().time().deltaTime;
    Vec3 dir = flat(target - self.transform().position());
    const float length = glm::length(dir);
    // Also protects the two divisions below, by the length and by the frame time, which may be 0.
    if (dt <= 0 || length < 1e-4f || maxStep <= 0) return;
    dir /= length;
    // The cap prevents overshooting. The mover takes a velocity, so the step is divided by dt
    // again: speed 3, dt 0.1 and maxStep 0.12 give a step of 0.12 and a velocity of 1.2.
    const float step = std::min(speed * dt, maxStep);
    if (auto* mover = self.getComponent<CharacterMover>(); mover && mover->isActiveAndEnabled())
        mover->simpleMove(dir * (step / dt));
    else
        self.transform().setPosition(self.transform().position() + dir * step);
}

/// Stops walking: the agent drops its path; a character mover still falls to the ground.
void standStill(Component& self) {
    if (NavAgent* agent = agentOf(self); agent && agent->hasPath()) agent->resetPath();
    // Called with zero velocity rather than skipped, because simpleMove is what applies gravity.
    if (auto* mover = self.getComponent<CharacterMover>(); mover && mover->isActiveAndEnabled())
        mover->simpleMove(Vec3(0));
}

/// The animation controller of the character's model (StatusC.mainModel), or of itself.
Animator* animatorOf(const Component& self) {
    if (const auto* status = self.getComponent<StatusC>())
        if (GameObject* model = status->mainModel.get())
            if (auto* a = model->getComponentInChildren<Animator>()) return a;
    return self.gameObject().getComponentInChildren<Animator>();
}

// A character without a StatusC never counts as down, so it can still be targeted.
bool isDown(const GameObject& o) {
    const auto* status = o.getComponent<StatusC>();
    return status && status->dead;
}

} // namespace

void AIsetC::start() { home_ = transform().position(); }

bool AIsetC::hunts(std::string_view tag) const {
    const std::string& own = gameObject().tag();
    // kit::hurts knows no "Ally" as a shooter, so an ally borrows the player's side.
    if (own == "Ally") return kit::hurts("Player", tag); // on the player's side
    if (own == "Enemy" || own == "Player") return kit::hurts(own, tag);
    return tag == "Player";
}

GameObject* AIsetC::FindClosestTarget() const {
    PhysicsWorld* physics = world().services().get<PhysicsWorld>();
    if (!physics) return nullptr;
    const Vec3 self = transform().position();
    GameObject* best = nullptr;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Collider* c : physics->overlapSphere(self, detectRange)) {
        GameObject& other = c->gameObject();
        // The sphere also finds the monster's own colliders, including those on its child objects.
        if (&other == &gameObject() || other.transform().isChildOf(transform())) continue;
        if (!hunts(other.tag()) || isDown(other)) continue;
        const Vec3 d = other.transform().position() - self;
        // Squared distances are enough for picking the nearest. Height counts here, unlike in the
        // range checks of update.
        const float distance = glm::dot(d, d);
        if (distance < bestDistance) {
            bestDistance = distance;
            best = &other;
        }
    }
    return best;
}

// Compares with the last state this AI wrote, not with followState. As written_ begins as Idle, a
// monster that idles from the start sets no animation flag and sends no event until its first
// change.
void AIsetC::setState(FollowState state) {
    // Written when the monster's own situation changes, so that a partner may mark the state
    // (granny's chase sets Pausing) without the monster undoing it every frame.
    if (state == written_) return;
    written_ = state;
    followState = state;
    const bool walking = state == FollowState::Moving || state == FollowState::Patrol;
    if (Animator* animator = animatorOf(*this)) animator->setBool("walk", walking);
    if (world().events().hasListeners()) {
        GameObject* target = followTarget.get();
        world().events().emit("ai_state", {{"by", gameObject().name()},
                                           {"state", kStateNames[int(state)]},
                                           {"target", target ? Json(target->name()) : Json(nullptr)}});
    }
}

// Runs in a fixed order: let go of a lost target, look for a new one, then patrol, approach or
// hit. The steps share attackTimer_, which builds up only while the target is in reach.
void AIsetC::update() {
    const StatusC* status = getComponent<StatusC>();
    if (status && status->dead) return;
    GameObject* target = followTarget.get();
    // The extra lostSight keeps a target at the edge from being dropped and noticed in turn: with
    // 15 and 5 it is noticed within 15 units but let go only beyond 20.
    if (target && (!target->activeInHierarchy() || isDown(*target) ||
                   flatDistance(transform().position(), target->transform().position()) > detectRange + lostSight)) {
        followTarget.reset();
        target = nullptr;
    }
    // Follows the release above directly, so a replacement can be picked in the same frame.
    if (!target) {
        target = FindClosestTarget();
        followTarget = target;
    }
    // Placed after the search, so a frozen monster still notices and loses targets; its attack
    // timer stands still meanwhile.
    if (status && status->freeze) return; // frozen: neither walks nor hits
    if (!target) {
        attackTimer_ = 0;
        if (patrolRange > 0) {
            patrol();
        } else {
            standStill(*this);
            setState(FollowState::Idle);
        }
        return;
    }
    // Makes the next patrol draw a new point instead of resuming the one from before the chase.
    hasPatrolPoint_ = false;
    const Vec3 at = target->transform().position();
    const float distance = flatDistance(transform().position(), at);
    face(transform(), at);
    // With a reach of 1.6, a target 2 units away allows a step of at most 2 - 1.28 = 0.72, ending
    // inside the reach so that the next frame can switch to hitting.
    if (distance > attackRange) {
        attackTimer_ = 0;
        setState(FollowState::Moving);
        // Up to just inside the reach, so that it does not push into the target.
        walkToward(*this, at, speed, distance - attackRange * 0.8f);
        return;
    }
    setState(FollowState::Pausing);
    standStill(*this);
    attackTimer_ += world().time().deltaTime;
    if (attackTimer_ >= attackDelay) {
        // Subtracting instead of zeroing keeps the rhythm independent of the frame rate: 1.25
        // against a delay of 1.2 carries 0.05 over. The timer gives at most one hit per frame.
        attackTimer_ -= std::max(attackDelay, 0.01f);
        Attack();
    }
}

void AIsetC::patrol() {
    setState(FollowState::Patrol);
    const Vec3 here = transform().position();
    // Half a unit counts as arrived, since a walker may not land exactly on the point.
    if (!hasPatrolPoint_ || flatDistance(here, patrolPoint_) < 0.5f) {
        Random& random = world().random();
        // Each axis is drawn separately around the starting position, so the area is a square and
        // its corners lie farther out than patrolRange.
        patrolPoint_ = home_ + Vec3(random.range(-patrolRange, patrolRange), 0, random.range(-patrolRange, patrolRange));
        hasPatrolPoint_ = true;
    }
    face(transform(), patrolPoint_);
    walkToward(*this, patrolPoint_, speed * 0.5f, flatDistance(here, patrolPoint_));
}

std::string AIsetC::Attack() {
    GameObject* target = followTarget.get();
    if (!target) return {};
    const StatusC* self = getComponent<StatusC>();
    const int str = self ? self->atk + self->addAtk : 0;
    const int mag = self ? self->matk + self->addMatk : 0;
    // The type is fixed to Physic, so the base is str; mag is passed but does not affect the
    // result.
    const int total = kit::rollDamage(kit::AttackType::Physic, str, mag, damage, damageMax, variance, world().random());
    if (Animator* animator = animatorOf(*this)) animator->setTrigger("attack");
    if (auto* source = getComponent<AudioSource>(); source && !hitSound.empty()) source->playOneShot(hitSound, 0.8f);
    // Name and position are taken before the hit, so the pop-up and the event do not depend on
    // what OnDamage does to the target.
    const std::string targetName = target->name();
    const Vec3 at = target->transform().position();
    std::string text;
    if (auto* victim = target->getComponent<StatusC>()) text = victim->OnDamage(total, 0);
    if (Popup && !text.empty())
        if (GameObject* popup = world().instantiate(Popup.name, at + Vec3(0, 2, 0), Quat(1, 0, 0, 0)))
            if (auto* number = popup->getComponent<DamagePopupC>()) number->damage = text;
    // Sent even when the target has no StatusC; the damage text is then empty.
    if (world().events().hasListeners())
        world().events().emit("monster_hit", {{"by", gameObject().name()}, {"target", targetName}, {"damage", text}});
    return text;
}

// Unlike AIsetC, this writes followState every frame, so a value set from outside lasts only until
// the next update.
void AIfriendC::update() {
    const StatusC* status = getComponent<StatusC>();
    GameObject* leader = master.get();
    const bool stuck = status && (status->dead || status->freeze);
    const Vec3 here = transform().position();
    if (!allowFollowing || !leader || !leader->activeInHierarchy() || stuck) {
        if (!stuck) standStill(*this);
        followState = FollowState::Idle;
        return;
    }
    const Vec3 at = leader->transform().position();
    const float distance = flatDistance(here, at);
    // Tested before walking, so the step cap below is always positive: a master 5 units away with
    // a stopDistance of 2 allows at most 3.
    if (distance <= stopDistance) {
        standStill(*this);
        followState = FollowState::Idle;
        return;
    }
    followState = FollowState::Moving;
    face(transform(), at);
    walkToward(*this, at, speed, distance - stopDistance);
}

} // namespace pw
