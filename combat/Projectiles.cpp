/*
 * Small combat components that run on engine callbacks and share no state in this file beyond what
 * they read from each other's objects. Movement, hits and rewards act through neighbouring
 * components: BulletStatusC holds a projectile's damage, StatusC takes the player's damage or
 * experience. A special attack is the one piece with a cycle: launching closes a gate and stills
 * the joystick, and a timed call reopens both. The registration blocks at the end expose fields
 * and callable methods by name.
 */
#include "combat/Projectiles.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/anim/Animator.h"
#include "platform/kit/BulletStatusC.h"
#include "platform/kit/StatusC.h"
#include "platform/physics/Rigidbody.h"
#include "platform/ui/Joystick.h"
#include "util/Sound.h"

namespace pw {

namespace {
constexpr float kLockSeconds = 3; // how long a special attack keeps the joystick still
}

// Prepares the flight: a BulletStatusC on the same object replaces hitEffect with its own, and the
// body is made kinematic so that physics forces don't disturb the movement done in update. The
// timed destroy bounds the range: with the defaults, 20 units per second for 1 second gives about
// 20 units.
void BulletShotC::start() {
    if (auto* status = gameObject().getComponent<BulletStatusC>()) hitEffect = status->hitEffect;
    if (auto* body = gameObject().getComponent<Rigidbody>()) body->isKinematic = true;
    world().destroy(gameObject(), duration);
}

void BulletShotC::update() {
    // The direction is turned into world space anew every frame, so rotating the projectile bends
    // its path. It isn't normalised: its length multiplies Speed, and (0,0,2) would fly twice as
    // fast.
    const Vec3 direction = transform().rotation() * relativeDirection;
    transform().setPosition(transform().position() + direction * Speed * world().time().deltaTime);
}

void BulletShotC::onTriggerEnter(Component& other) {
    // The destroyRequested test keeps a projectile that touches two walls before it is removed
    // from spawning a second hit effect.
    if (!other.gameObject().compareTag("Wall") || gameObject().destroyRequested()) return;
    if (hitEffect) world().instantiate(hitEffect.name, transform().position(), transform().rotation());
    world().destroy(gameObject());
}

// Copies the damage and shooter tag once, at start, so the master must still exist and have its
// totals by then. Later changes on the master aren't followed, and if either status is missing
// this object keeps its own values.
void BulletChildGetDamageC::start() {
    auto* own = gameObject().getComponent<BulletStatusC>();
    GameObject* parent = master.get();
    auto* from = parent ? parent->getComponent<BulletStatusC>() : nullptr;
    if (!own || !from) {
        logWarning("BulletChildGetDamageC on '{}': needs a projectile status here and on its master", gameObject().name());
        return;
    }
    own->totalDamage = from->totalDamage;
    own->shooterTag = from->shooterTag;
}

void DamageAreaC::onTriggerEnter(Component& other) {
    GameObject& target = other.gameObject();
    if (!target.compareTag("Player") || target.destroyRequested()) return;
    auto* status = target.getComponent<StatusC>();
    if (!status) return;
    // Position and rotation are copied before the damage is dealt, because the pop-up is placed
    // with them even if the hit removes the player.
    const Vec3 at = target.transform().position();
    const Quat facing = target.transform().rotation();
    const std::string text = status->OnDamage(damage, 0);
    // The player feels it: the number over the spot and a cry (the player may be gone by now).
    if (Popup && !text.empty())
        if (GameObject* popup = world().instantiate(Popup.name, at, facing))
            if (auto* p = popup->getComponent<DamagePopupC>()) p->damage = text;
    if (!hurtSound.empty() && !target.destroyRequested()) sound::playOn(target, hurtSound, 1.0f);
}

// Shared by both launch paths. It validates, closes the gate, spawns the attack and the optional
// extra object, starts the animation, reports the event, then locks the joystick until
// freeControls runs.
void SpecialAttackC::launchAttack(int attackType, Ref<GameObject> point, TemplateRef prefab) {
    if (!allowAttack) return;
    GameObject* at = point.get();
    // Types 0 and 1 are accepted, and just when attackPrefabs has an entry for them. With one
    // entry, type 1 is refused with a warning.
    if (attackType < 0 || attackType > 1 || std::size_t(attackType) >= attackPrefabs.size() || !at) {
        logWarning("SpecialAttackC on '{}': no special attack of type {} {}", gameObject().name(), attackType,
                   at ? "in attackPrefabs" : "without a launch point");
        return;
    }
    // Closed after the checks on purpose: a refused launch schedules no freeControls, so closing
    // the gate earlier would leave it shut.
    allowAttack = false;
    const Vec3 position = at->transform().position();
    const Quat rotation = at->transform().rotation();
    GameObject* attack = world().instantiate(attackPrefabs[std::size_t(attackType)].name, position, rotation);
    if (prefab) {
        // Type 1 puts the extra object at the launch point; type 0 puts it where the spawned
        // attack stands, falling back to the launch point if nothing was spawned.
        if (attackType == 1 || !attack)
            world().instantiate(prefab.name, position, rotation);
        else
            world().instantiate(prefab.name, attack->transform().position(), attack->transform().rotation());
    }
    // The animations list may be shorter than attackPrefabs or hold empty names; the attack then
    // goes ahead without an animation.
    if (std::size_t(attackType) < animations.size() && !animations[std::size_t(attackType)].empty()) {
        if (GameObject* a = anim.get())
            if (auto* animator = a->getComponent<Animator>()) animator->play(animations[std::size_t(attackType)]);
    }
    world().events().emit("special_attack", {{"by", gameObject().name()}, {"attackType", attackType}});
    freezeControls();
    // The string has to stay in step with the method name and the op registered below.
    invoke("freeControls", kLockSeconds);
}

void SpecialAttackC::launch(int attackType) {
    launchAttack(attackType, launchPoint ? launchPoint : Ref<GameObject>(&gameObject()), {});
}

void SpecialAttackC::freezeControls() {
    if (GameObject* j = joystick.get())
        if (auto* stick = j->getComponent<Joystick>()) stick->setSpeeds(0, 0);
}

// Restores the configured speeds, not the ones the stick had before the freeze.
void SpecialAttackC::freeControls() {
    if (GameObject* j = joystick.get())
        if (auto* stick = j->getComponent<Joystick>()) stick->setSpeeds(freeHorizontal, freeVertical);
    // Outside the joystick check, so attacks become available again even when no joystick is set.
    allowAttack = true;
}

// An assigned player wins over the tag lookup. Without a StatusC on the target, neither the
// experience nor the event is given.
void GainEXPC::start() {
    if (!player) player = world().findGameObjectWithTag("Player");
    GameObject* target = player.get();
    auto* status = target ? target->getComponent<StatusC>() : nullptr;
    if (!status) return;
    status->gainEXP(expGain);
    // Sent after gainEXP, so level and exp are read after the gain has been applied.
    world().events().emit("exp_gain", {{"to", target->name()}, {"gain", expGain}, {"level", status->level}, {"exp", status->exp}});
}

PW_REGISTER_COMPONENT(BulletShotC) {
    type.field("Speed", &BulletShotC::Speed)
        .field("relativeDirection", &BulletShotC::relativeDirection)
        .field("duration", &BulletShotC::duration)
        .field("shooterTag", &BulletShotC::shooterTag)
        .field("hitEffect", &BulletShotC::hitEffect);
}

PW_REGISTER_COMPONENT(BulletChildGetDamageC) { type.field("master", &BulletChildGetDamageC::master); }

PW_REGISTER_COMPONENT(DamageAreaC) {
    type.field("damage", &DamageAreaC::damage).field("Popup", &DamageAreaC::Popup).field("hurtSound", &DamageAreaC::hurtSound);
}

PW_REGISTER_COMPONENT(SpecialAttackC) {
    type.field("attackPrefabs", &SpecialAttackC::attackPrefabs)
        .field("animations", &SpecialAttackC::animations)
        .field("anim", &SpecialAttackC::anim)
        .field("joystick", &SpecialAttackC::joystick)
        .field("launchPoint", &SpecialAttackC::launchPoint)
        .field("allowAttack", &SpecialAttackC::allowAttack)
        .field("freeHorizontal", &SpecialAttackC::freeHorizontal)
        .field("freeVertical", &SpecialAttackC::freeVertical)
        .op("launchAttack", &SpecialAttackC::launchAttack)
        .op("launch", &SpecialAttackC::launch)
        .op("freezeControls", &SpecialAttackC::freezeControls)
        .op("freeControls", &SpecialAttackC::freeControls);
}

PW_REGISTER_COMPONENT(GainEXPC) { type.field("expGain", &GainEXPC::expGain).field("player", &GainEXPC::player); }

} // namespace pw
