// "Level1"'s health displays and weapon switch played headless through real input: hits on a
// dummy bring up its bar, which goes 7 s after the last hit; the husband stung by the nettles
// drinks the lemonade lying past them, once; the weapon button arms and disarms him.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// Gives an empty string for a run without errors, because front() on an empty list is undefined
// and the tests stream this text whenever an exit code check fails.
std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

TEST(HudE2E, HitsShowTheEnemysBarUntilSevenSecondsAfterTheLastHit) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_enemy_bar.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    auto bars = run.eventsMatching({{"type", "enemy_bar"}, {"by", "Husband"}});
    // Exactly two events also proves that the bar never dropped out between hits: a hide and a new
    // show in the middle would make four. The assertion has to stop the test here, since both
    // entries are indexed below.
    ASSERT_EQ(bars.size(), 2u) << "shown once, kept up by the later hits, hidden once";
    EXPECT_EQ(bars[0]["shown"], true);
    EXPECT_EQ(bars[1]["shown"], false);
    // The name comes from the bar's own event, so the hits counted are those on the enemy whose
    // bar was shown, whichever one the husband struck.
    const std::string enemy = bars[0]["enemy"];
    auto hits = run.eventsMatching({{"type", "hit"}, {"target", enemy}});
    ASSERT_GE(hits.size(), 2u);
    EXPECT_EQ(hits.front()["frame"], bars[0]["frame"]) << "the bar comes up with the first hit";
    // Each hit restarts the wait, so it is measured from the last one: with hits at 2 s and 4 s
    // the bar must go at 11 s, not at 9 s.
    EXPECT_NEAR(bars[1]["t"].get<double>() - hits.back()["t"].get<double>(), 7.0, 0.05);
}

TEST(HudE2E, APotionHealsTheStungHusbandOnce) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_potion.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    auto heals = run.eventsMatching({{"type", "heal"}, {"object", "Husband"}});
    ASSERT_EQ(heals.size(), 1u) << "the potion is drunk and gone; walking over its spot again heals nothing";
    // A sting takes 25, so two bring the husband from 300 to 250, and the 50 of the drink brings
    // him back to exactly 300.
    EXPECT_EQ(heals[0]["from"], 250) << "after two stings";
    EXPECT_EQ(heals[0]["amount"], 50) << "the lemonade's row of the item table";
    EXPECT_EQ(heals[0]["health"], 300) << "up to the maximum, not past it";
}

TEST(HudE2E, TheWeaponButtonArmsAndDisarmsTheHusband) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_weapon.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    auto steps = run.eventsMatching({{"type", "weapon"}});
    ASSERT_EQ(steps.size(), 4u);
    std::vector<std::string> seen;
    // Joining step and state lets one comparison check both along with their order. The switch
    // event already carries the state being changed to, before the handling has ended.
    for (const Json& e : steps) seen.push_back(e["step"].get<std::string>() + ":" + e["state"].get<std::string>());
    EXPECT_EQ(seen, (std::vector<std::string>{"switch:ARMED", "armed:ARMED", "switch:UNARMED", "unarmed:UNARMED"}));
    EXPECT_EQ(steps[0]["set"], "FC") << "the first character's weapon";
    EXPECT_NEAR(steps[1]["t"].get<double>() - steps[0]["t"].get<double>(), 0.8, 0.05) << "after the handling";
    Json broom = run.first({{"type", "value"}, {"of", "Husband/HandWeapons/GardenBroom"}});
    ASSERT_FALSE(broom.is_null());
    EXPECT_EQ(broom["value"]["active"], true) << "shown once armed";
    auto combos = run.eventsMatching({{"type", "value"}, {"of", "AttackTriggerC.attackCombo"}});
    // The first value is the combo while armed, the second the one after disarming, where two
    // clips fill three steps by starting over.
    ASSERT_EQ(combos.size(), 2u);
    EXPECT_EQ(combos[0]["value"], Json::array({"attack1", "attack2", "attack3"}));
    EXPECT_EQ(combos[1]["value"], Json::array({"attack1", "attack2", "attack1"})) << "the bare-handed clips in turn";
}

} // namespace
} // namespace pw
