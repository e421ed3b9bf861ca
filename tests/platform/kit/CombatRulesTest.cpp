// The kit's combat rules: the damage an attack object carries, what a hit takes, sides, growth.

#include "platform/core/Random.h"
#include "platform/kit/CombatRules.h"

#include <gtest/gtest.h>

using namespace pw;
using namespace pw::kit;

TEST(DamageFormula, TotalFromBaseExtraAndPercent) {
    struct Case {
        int base, extra, percent, expected;
    } cases[] = {
        {30, 10, 100, 40}, // no spread
        {30, 10, 85, 34},  // 40 x 0.85
        {30, 10, 114, 45}, // 45.6 truncated
        {0, 0, 100, 0},
        {7, 3, 1, 0},      // truncated to nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(totalDamage(c.base, c.extra, c.percent), c.expected) << c.base << "+" << c.extra << " at " << c.percent << "%";
}

TEST(DamageFormula, RollStaysInItsRangeForTheAttackType) {
    struct Case {
        AttackType type;
        int str, mag, damage, damageMax, variance;
        int lo, hi; // inclusive bounds of the possible totals
    } cases[] = {
        {AttackType::Physic, 30, 500, 10, 20, 15, (40 * 85) / 100, (49 * 114) / 100},
        {AttackType::Magic, 500, 30, 10, 20, 15, (40 * 85) / 100, (49 * 114) / 100},
        {AttackType::Physic, 50, 0, 5, 5, 1, (55 * 99) / 100, 55},       // empty range: the lower bound; 99..100 %
        {AttackType::Physic, 50, 0, 0, 1, 0, (50 * 99) / 100, 50},       // variance 0 is clamped to 1
        {AttackType::Physic, 50, 0, 0, 1, 400, 0, (50 * 199) / 100},     // variance 400 is clamped to 100
        {AttackType::Physic, 50, 0, 0, 1, -20, (50 * 99) / 100, 50},     // a negative variance as well
    };
    for (const Case& c : cases) {
        Random random(7);
        int seenLo = 1 << 30, seenHi = -(1 << 30);
        for (int i = 0; i < 2000; ++i) {
            int d = rollDamage(c.type, c.str, c.mag, c.damage, c.damageMax, c.variance, random);
            seenLo = std::min(seenLo, d);
            seenHi = std::max(seenHi, d);
        }
        EXPECT_GE(seenLo, c.lo) << "variance " << c.variance;
        EXPECT_LE(seenHi, c.hi) << "variance " << c.variance;
        // The draws reach both ends of the range.
        EXPECT_EQ(seenLo, c.lo) << "variance " << c.variance;
        EXPECT_EQ(seenHi, c.hi) << "variance " << c.variance;
    }
}

TEST(DamageFormula, SameSeedSameDamage) {
    Random a(42), b(42);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(rollDamage(AttackType::Physic, 30, 0, 10, 20, 15, a), rollDamage(AttackType::Physic, 30, 0, 10, 20, 15, b));
}

TEST(DamageTaken, DefenceAndElementScaleTheHitButNeverHeal) {
    struct Case {
        int amount, defence, effectiveness, expected;
    } cases[] = {
        {50, 0, 100, 50},
        {50, 20, 100, 30},
        {50, 20, 150, 45},  // a weak element
        {50, 20, 50, 15},   // a resistant one
        {50, 20, 0, 0},     // effectiveness is at least 1 per cent: 30 x 0.01 truncated
        {100, 0, -50, 1},   // a negative effectiveness reads as 1 per cent
        {10, 40, 100, 0},   // defence above the hit stops it, it does not heal
        {10, 10, 100, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(damageTaken(c.amount, c.defence, c.effectiveness), c.expected)
            << c.amount << " against " << c.defence << " at " << c.effectiveness << "%";
}

TEST(DamageTaken, EvadeAndDeathDecideFirst) {
    struct Case {
        bool dead, dodge;
        int damage;
        bool evaded, ignored;
        const char* text;
    } cases[] = {
        {false, false, 30, false, false, "30"},
        {false, true, 0, true, false, "Evaded"},
        {true, false, 0, false, true, ""},
        {true, true, 0, false, true, ""}, // the dead do not evade either
    };
    for (const Case& c : cases) {
        HitOutcome out = resolveHit(c.dead, c.dodge, 50, 20, 100);
        EXPECT_EQ(out.damage, c.damage);
        EXPECT_EQ(out.evaded, c.evaded);
        EXPECT_EQ(out.ignored, c.ignored);
        EXPECT_EQ(out.text, c.text);
    }
}

TEST(SideRules, WhoHurtsWhomAndWhetherTheShotIsSpent) {
    struct Case {
        const char* shooter;
        const char* target;
        bool penetrate;
        bool damage, destroyed;
    } cases[] = {
        {"Player", "Enemy", false, true, true},
        {"Player", "Enemy", true, true, false}, // a penetrating shot flies on
        {"Player", "Player", false, false, false},
        {"Player", "Ally", false, false, false},
        {"Enemy", "Player", false, true, true},
        {"Enemy", "Ally", false, true, true},
        {"Enemy", "Ally", true, true, false},
        {"Enemy", "Enemy", false, false, false},
        {"Player", "Wall", false, false, false}, // walls are the projectile's own business
        {"Enemy", "Wall", false, false, false},
        {"Ally", "Enemy", false, false, false},  // only the two sides shoot
        {"Player", "Enemy2", false, false, false},
        {"", "Enemy", false, false, false},
    };
    for (const Case& c : cases) {
        ContactOutcome out = contact(c.shooter, c.target, c.penetrate);
        EXPECT_EQ(out.damage, c.damage) << c.shooter << " -> " << c.target;
        EXPECT_EQ(out.destroyProjectile, c.destroyed) << c.shooter << " -> " << c.target;
        EXPECT_EQ(hurts(c.shooter, c.target), c.damage) << c.shooter << " -> " << c.target;
    }
}

TEST(Experience, LevelsUpWhileTheThresholdIsReached) {
    struct Case {
        int exp, maxExp, gain;
        int level, expAfter, maxExpAfter, levels;
    } cases[] = {
        {0, 100, 50, 1, 50, 100, 0},
        {0, 100, 100, 2, 0, 125, 1},   // exactly the threshold
        {90, 100, 40, 2, 30, 125, 1},  // the excess is kept
        {0, 100, 260, 3, 35, 156, 2},  // 260-100=160, 160-125=35; 125*1.25=156.25 truncated
        {0, 1, 3, 4, 0, 1, 3},         // a threshold of 1 stays 1
        {0, 0, 50, 1, 50, 0, 0},       // no threshold: no endless levelling
        {10, -5, 50, 1, 60, -5, 0},
    };
    for (const Case& c : cases) {
        Growth g;
        g.exp = c.exp;
        g.maxExp = c.maxExp;
        g.health = 3;
        g.mana = 4;
        GainResult r = gainExperience(g, c.gain);
        EXPECT_EQ(g.level, c.level) << "gain " << c.gain << " over " << c.maxExp;
        EXPECT_EQ(g.exp, c.expAfter) << "gain " << c.gain << " over " << c.maxExp;
        EXPECT_EQ(g.maxExp, c.maxExpAfter) << "gain " << c.gain << " over " << c.maxExp;
        EXPECT_EQ(r.levelsGained, c.levels);
        EXPECT_EQ(r.noThreshold, c.maxExp <= 0);
        EXPECT_EQ(g.statusPoint, 5 * c.levels);
        EXPECT_EQ(g.maxHealth, 100 + 20 * c.levels);
        EXPECT_EQ(g.maxMana, 100 + 10 * c.levels);
        // A level-up refills health and mana; otherwise they stay.
        EXPECT_EQ(g.health, c.levels ? g.maxHealth : 3);
        EXPECT_EQ(g.mana, c.levels ? g.maxMana : 4);
    }
}
