#pragma once
// BulletStatusC: the damage and side an attack object carries. The attack controller stamps it
// through Setting with the shooter's numbers; on contact it hurts the other side's StatusC, shows
// the damage pop-up, spawns its hit effect, may make the target flinch, and is used up unless it
// penetrates.

#include "platform/core/Component.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"
#include "platform/kit/CombatRules.h"

#include <string>

namespace pw {

class BulletStatusC : public Component {
public:
    int damage = 10;     ///< lowest extra damage (included)
    int damageMax = 20;  ///< highest extra damage (excluded)
    int variance = 15;   ///< per cent either way, 1 to 100
    kit::AttackType AttackType = kit::AttackType::Physic;
    int element = 0;
    int totalDamage = 0;
    std::string shooterTag = "Player";
    Ref<GameObject> shooter;
    TemplateRef hitEffect;
    TemplateRef Popup; ///< the damage pop-up, given the damage text
    bool flinch = false;
    bool penetrate = false;

    /// Records the shooter and its side and rolls the total damage from `str` (Physic) or `mag`
    /// (Magic) with the world's random numbers.
    void Setting(int str, int mag, const std::string& tag, GameObject* owner);

    void start() override;
    void onTriggerEnter(Component& other) override;
};

/// The floating damage number: it carries the text and removes itself after `duration` seconds.
class DamagePopupC : public Component {
public:
    std::string damage;
    float duration = 0.5f;
    void start() override;
};

} // namespace pw
