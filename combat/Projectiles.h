#pragma once
// What carries damage and rewards through the scene: the straight-flying projectile, the
// fragment that inherits its parent's damage, the hazard volume, the special attack that locks
// the joystick for a while, and the experience handed over when a reward object appears.

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/Registry.h"

#include <string>
#include <vector>

namespace pw {

/// Flies straight along `relativeDirection` (its own frame) at `Speed`, ends on a "Wall" or
/// after `duration`. Damage on contact is its BulletStatusC's business.
class BulletShotC : public Component {
public:
    float Speed = 20;
    Vec3 relativeDirection{0, 0, 1};
    float duration = 1;
    std::string shooterTag = "Player";
    TemplateRef hitEffect;

    void start() override;
    void update() override;
    void onTriggerEnter(Component& other) override;
};

/// On a fragment or explosion a projectile made: it hurts the same side for the same damage.
class BulletChildGetDamageC : public Component {
public:
    Ref<GameObject> master;
    void start() override;
};

/// A hazard volume: every entry of the player costs `damage` health.
class DamageAreaC : public Component {
public:
    int damage = 50;
    TemplateRef Popup;     ///< the damage pop-up shown over the player, if set
    std::string hurtSound; ///< played on the player, if set
    void onTriggerEnter(Component& other) override;
};

/// Launches a special attack and keeps the joystick still for 3 seconds, refusing another launch
/// meanwhile.
class SpecialAttackC : public Component {
public:
    std::vector<TemplateRef> attackPrefabs; ///< entry per attack type
    std::vector<std::string> animations;    ///< state per attack type, played on `anim`
    Ref<GameObject> anim;                   ///< the object of the character's animation controller
    Ref<GameObject> joystick;
    Ref<GameObject> launchPoint;            ///< where `launch` puts the attack; this object when unset
    bool allowAttack = true;
    float freeHorizontal = 80; ///< the joystick's speed factors once the controls are freed
    float freeVertical = 16;

    void launchAttack(int attackType, Ref<GameObject> point, TemplateRef prefab);
    /// launchAttack at `launchPoint` with no extra object: for an on-screen button.
    void launch(int attackType);
    void freezeControls();
    void freeControls();
};

/// Hands `expGain` experience to the player once, when the reward object first starts.
class GainEXPC : public Component {
public:
    int expGain = 20;
    Ref<GameObject> player;
    void start() override;
};

} // namespace pw
