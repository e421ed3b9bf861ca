/*
 * Does the arithmetic of combat and growth on plain numbers, holding no state of its own. On the
 * attacker's side rollDamage draws the random parts and totalDamage combines them; on the victim's
 * side resolveHit decides whether the hit counts and damageTaken applies defence and element.
 * Damage products are formed in long long and limited to the int range, so extreme stats saturate
 * instead of wrapping.
 */
#include "platform/kit/CombatRules.h"

#include "platform/core/Random.h"

#include <algorithm>
#include <limits>

namespace pw::kit {

int clampVariance(int variance) { return std::clamp(variance, 1, 100); }

int totalDamage(int base, int extra, int percent) {
    // Multiplying before dividing keeps the precision: (30 + 15) x 90 / 100 gives 40, from 40.5.
    long long v = (static_cast<long long>(base) + extra) * percent / 100;
    return static_cast<int>(std::clamp<long long>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int rollDamage(AttackType type, int str, int mag, int damage, int damageMax, int variance, Random& random) {
    int base = type == AttackType::Magic ? mag : str;
    int extra = random.range(damage, damageMax);
    int v = clampVariance(variance);
    int percent = random.range(100 - v, 100 + v);
    return totalDamage(base, extra, percent);
}

int damageTaken(int amount, int defence, int effectiveness) {
    long long through = std::max(0LL, static_cast<long long>(amount) - defence);
    // An amount of 50 against defence 20 lets 30 through, and an effectiveness of 150 makes that
    // 45.
    long long v = through * std::max(1, effectiveness) / 100;
    return static_cast<int>(std::min<long long>(v, std::numeric_limits<int>::max()));
}

HitOutcome resolveHit(bool dead, bool dodge, int amount, int defence, int effectiveness) {
    HitOutcome out;
    // Death is tested before dodging, so a dead character yields an empty text and never "Evaded".
    if (dead) {
        out.ignored = true;
        return out;
    }
    if (dodge) {
        out.evaded = true;
        out.text = "Evaded";
        return out;
    }
    out.damage = damageTaken(amount, defence, effectiveness);
    out.text = std::to_string(out.damage);
    return out;
}

bool hurts(std::string_view shooterTag, std::string_view targetTag) {
    if (shooterTag == "Player") return targetTag == "Enemy";
    if (shooterTag == "Enemy") return targetTag == "Player" || targetTag == "Ally";
    return false;
}

ContactOutcome contact(std::string_view shooterTag, std::string_view targetTag, bool penetrate) {
    if (!hurts(shooterTag, targetTag)) return {};
    return {true, !penetrate};
}

GainResult gainExperience(Growth& g, int gain) {
    GainResult r;
    g.exp += gain;
    if (g.maxExp <= 0) {
        r.noThreshold = true;
        return r;
    }
    // One gain can bring several levels: exp 250 with maxExp 100 leaves 150 against 125, then 25
    // against 156, so two levels.
    while (g.exp >= g.maxExp) {
        g.level += 1;
        g.statusPoint += 5;
        g.maxHealth += 20;
        g.health = g.maxHealth;
        g.maxMana += 10;
        g.mana = g.maxMana;
        g.exp -= g.maxExp;
        // The threshold stays at 1 or more, so each pass lowers exp and the loop ends.
        g.maxExp = std::max(1, static_cast<int>(static_cast<long long>(g.maxExp) * 125 / 100));
        r.levelsGained += 1;
    }
    return r;
}

} // namespace pw::kit
