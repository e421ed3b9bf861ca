// "Level1" played headless as a player would: taps on the attack button play the combo's steps,
// each hit takes health off a training dummy until it falls, the fall gives experience and the
// dummy stands up again; walking into the bully shows the take-down button, which works; the
// nettle patch stings on every step into it.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

TEST(FightE2E, ComboTapsTakeATrainingDummyDownAndItStandsUpAgain) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_combo.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);

    // The husband starts armed with the garden broom from the item table.
    Json equip = run.first({{"type", "equip"}, {"by", "Husband"}});
    ASSERT_FALSE(equip.is_null());
    EXPECT_EQ(equip["item"], "Garden broom");
    EXPECT_EQ(equip["slot"], "weapon");

    // The first three taps play the three steps in order, the next three start over.
    std::vector<int> steps;
    for (const Json& e : run.eventsMatching({{"type", "attack"}, {"by", "Husband"}})) steps.push_back(e["step"].get<int>());
    ASSERT_GE(steps.size(), 4u);
    EXPECT_EQ(std::vector<int>(steps.begin(), steps.begin() + 4), (std::vector<int>{0, 1, 2, 0}));

    // Every hit on the dummy takes health off it, down to 0, and the last one fells it.
    Json death = run.first({{"type", "death"}, {"tag", "Enemy"}});
    ASSERT_FALSE(death.is_null());
    const std::string dummy = death["object"];
    auto hits = run.eventsMatching({{"type", "hit"}, {"target", dummy}});
    ASSERT_GE(hits.size(), 2u) << "a dummy takes more than one hit";
    int health = 80;
    for (const Json& h : hits) {
        EXPECT_GT(h["damage"].get<int>(), 0);
        EXPECT_LT(h["health"].get<int>(), health);
        health = h["health"];
    }
    EXPECT_EQ(health, 0);
    EXPECT_LE(hits.size(), steps.size()) << "no more hits than steps";

    // The fall rewards the husband and the dummy is back 4 s later.
    Json exp = run.first({{"type", "exp_gain"}, {"to", "Husband"}});
    ASSERT_FALSE(exp.is_null());
    EXPECT_EQ(exp["gain"], 30);
    Json back = run.eventsMatching({{"type", "dummy_up"}}).back();
    EXPECT_NEAR(back["t"].get<double>() - death["t"].get<double>(), 4.0, 0.1);
    // The combo is heard.
    EXPECT_GE(run.eventsMatching({{"type", "sound"}, {"clip", "wood"}}).size(), 2u);
}

TEST(FightE2E, WalkingIntoTheBullyOffersTheTakeDownAndItWorks) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_takedown.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    Json kill = run.first({{"type", "kill_behind"}});
    ASSERT_FALSE(kill.is_null());
    EXPECT_EQ(kill["enemy"], "BullyDummy");
    // Two seconds later the husband's voice is heard once.
    auto voice = run.eventsMatching({{"type", "sound"}, {"clip", "ohno"}});
    ASSERT_EQ(voice.size(), 1u);
    EXPECT_NEAR(voice[0]["t"].get<double>() - kill["t"].get<double>(), 2.0, 0.05);
}

TEST(FightE2E, TheNettlePatchHurtsOnEveryStepIntoItNotWhileStandingInIt) {
    e2e::Game game;
    // In, a rest inside, out, and in again.
    e2e::RunResult run = game.play("level1_nettles.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    auto hits = run.eventsMatching({{"type", "hit"}, {"target", "Husband"}});
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0]["damage"], 25);
    EXPECT_EQ(hits[1]["health"], 250);
    EXPECT_EQ(run.eventsMatching({{"type", "sound"}, {"clip", "ohno"}, {"object", "Husband"}}).size(), 2u);
}

} // namespace
} // namespace pw
