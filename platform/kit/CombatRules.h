#pragma once
// The adventure kit's combat rules as plain functions: the damage an attack object carries, the
// damage a character takes, who may hurt whom, and levelling up. The components beside them
// (BulletStatusC, StatusC) hold the numbers and call these.

#include <string>
#include <string_view>

namespace pw {

class Random;

namespace kit {

/// What an attack object's damage is based on: the shooter's strength or its magic.
enum class AttackType { Physic, Magic };

/// The variance an attack object may use: 1 to 100 per cent.
[[nodiscard]] int clampVariance(int variance);

/// An attack object's total damage from its parts: (base + extra) x percent / 100, truncated.
[[nodiscard]] int totalDamage(int base, int extra, int percent);

/// Rolls an attack object's total damage: `str` for a Physic object or `mag` for a Magic one, plus
/// a whole number drawn from [damage, damageMax), scaled by a whole percentage drawn from
/// [100 - variance, 100 + variance). The variance is clamped to 1..100 before it is used.
[[nodiscard]] int rollDamage(AttackType type, int str, int mag, int damage, int damageMax, int variance,
                             Random& random);

/// The health a hit of `amount` takes from a character with `defence` (the sum of its defence
/// values) and `effectiveness` per cent for the hit's element (at least 1). A defence above the
/// hit stops it: never below 0, so a hit never heals.
[[nodiscard]] int damageTaken(int amount, int defence, int effectiveness);

/// The outcome of one hit on a character.
struct HitOutcome {
    int damage = 0;   ///< health taken
    bool evaded = false;
    bool ignored = false; ///< the character was dead already
    std::string text; ///< the pop-up text: the damage, or "Evaded"
};
[[nodiscard]] HitOutcome resolveHit(bool dead, bool dodge, int amount, int defence, int effectiveness);

/// Whether an attack object whose shooter carries `shooterTag` acts on a collider tagged
/// `targetTag`: the player's hurt "Enemy"; the enemies' hurt "Player" and "Ally". Anything else
/// (a "Wall", the own side, an untagged prop) is not the status component's business.
[[nodiscard]] bool hurts(std::string_view shooterTag, std::string_view targetTag);

/// What a projectile does on a contact: damage the target, and whether it is used up.
struct ContactOutcome {
    bool damage = false;
    bool destroyProjectile = false;
};
[[nodiscard]] ContactOutcome contact(std::string_view shooterTag, std::string_view targetTag, bool penetrate);

/// A character's growth numbers.
struct Growth {
    int level = 1;
    int exp = 0;
    int maxExp = 100;
    int statusPoint = 0;
    int health = 100;
    int maxHealth = 100;
    int mana = 100;
    int maxMana = 100;
};
/// The result of gaining experience.
struct GainResult {
    int levelsGained = 0;
    bool noThreshold = false; ///< maxExp was 0 or less: nothing to reach, so no level-up
};
/// Adds `gain` to `exp` and levels up while `exp` reaches `maxExp`: level + 1, status points + 5,
/// maximum health + 20 and mana + 10 (both refilled), the excess carried over, and maxExp x 1.25
/// (truncated). A threshold of 0 or less would level up for ever; it levels up never instead.
GainResult gainExperience(Growth& growth, int gain);

} // namespace kit
} // namespace pw
