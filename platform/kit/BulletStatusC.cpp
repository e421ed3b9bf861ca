/*
 * Carries one attack's rolled damage from its shooter to the characters its trigger touches.
 * Setting fixes the side, the shooter and the total; onTriggerEnter then asks kit::contact whether
 * the touched tag counts, hands the stored total to the target's StatusC and puts the returned
 * text into a DamagePopupC. The total is rolled once, so a penetrating object brings the same
 * amount to each target, before that target's defence. Static initialisers register the fields and
 * the attack type names.
 */
#include "platform/kit/BulletStatusC.h"

#include "platform/core/GameObject.h"
#include "platform/core/Math.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/kit/EnemyHitWatcher.h"
#include "platform/kit/StatusC.h"

namespace pw {

void BulletStatusC::Setting(int str, int mag, const std::string& tag, GameObject* owner) {
    shooterTag = tag;
    shooter = owner;
    // The variance is clamped here as well as on start: Setting runs before the object starts.
    variance = kit::clampVariance(variance);
    // With the default damage 10 to 20 and variance 15, a strength of 30 gives 40 to 49 before
    // scaling and a percentage of 85 to 114, so the total lies between 34 and 55.
    totalDamage = kit::rollDamage(AttackType, str, mag, damage, damageMax, variance, world().random());
}

void BulletStatusC::start() { variance = kit::clampVariance(variance); }

void BulletStatusC::onTriggerEnter(Component& other) {
    GameObject& target = other.gameObject();
    if (gameObject().destroyRequested()) return; // used up by an earlier contact this frame
    kit::ContactOutcome outcome = kit::contact(shooterTag, target.tag(), penetrate);
    if (!outcome.damage) return;

    Vec3 at = transform().position();
    Quat facing = transform().rotation();
    if (auto* status = target.getComponent<StatusC>()) {
        std::string text = AttackType == kit::AttackType::Magic ? status->OnMagicDamage(totalDamage, element)
                                                                 : status->OnDamage(totalDamage, element);
        if (Popup && !text.empty()) { // a character already dead shows no number
            if (GameObject* popup = world().instantiate(Popup.name, at, facing))
                if (auto* p = popup->getComponent<DamagePopupC>()) p->damage = text;
        }
    }
    if (hitEffect) world().instantiate(hitEffect.name, at, facing);
    // A target already marked for destruction gets no message.
    if (flinch && !target.destroyRequested()) {
        Vec3 away = target.transform().position() - at;
        float len = glm::length(away);
        // When both positions coincide there is no direction and dividing by the length would give
        // NaN, so the zero vector is sent.
        Vec3 dir = len > 1e-6f ? away / len : Vec3(0);
        target.sendMessage("Flinch", Json::array({Json::array({dir.x, dir.y, dir.z})}));
    }
    // The lines below still read this object's fields, so they rely on destroy only marking the
    // object, which is what the check at the top tests.
    if (outcome.destroyProjectile) world().destroy(gameObject());
    // The player's side learns whom it hurt (the enemy health bar).
    GameObject* owner = shooter.get();
    StatusC* hurt = target.getComponent<StatusC>();
    if (owner && hurt && shooterTag == "Player" && target.compareTag("Enemy"))
        for (EnemyHitWatcher* watcher : owner->getComponents<EnemyHitWatcher>())
            watcher->GetHP(hurt->maxHealth, target, target.name());
}

void DamagePopupC::start() { world().destroy(gameObject(), duration); }

namespace {
// Initialising this constant is what runs the registration; its value is not read, hence
// maybe_unused.
[[maybe_unused]] const bool kAttackTypes = [] {
    registerEnum<kit::AttackType>("AttackType", {{"Physic", kit::AttackType::Physic}, {"Magic", kit::AttackType::Magic}});
    return true;
}();
} // namespace

PW_REGISTER_COMPONENT(BulletStatusC) {
    type.field("damage", &BulletStatusC::damage)
        .field("damageMax", &BulletStatusC::damageMax)
        .field("variance", &BulletStatusC::variance)
        .field("AttackType", &BulletStatusC::AttackType)
        .field("element", &BulletStatusC::element)
        .field("totalDamage", &BulletStatusC::totalDamage)
        .field("shooterTag", &BulletStatusC::shooterTag)
        .field("shooter", &BulletStatusC::shooter)
        .field("hitEffect", &BulletStatusC::hitEffect)
        .field("Popup", &BulletStatusC::Popup)
        .field("flinch", &BulletStatusC::flinch)
        .field("penetrate", &BulletStatusC::penetrate);
}

PW_REGISTER_COMPONENT(DamagePopupC) { type.field("damage", &DamagePopupC::damage).field("duration", &DamagePopupC::duration); }

} // namespace pw
