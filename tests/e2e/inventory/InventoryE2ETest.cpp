// "Level1"'s bag played headless through real input: the husband walks over the coins, the herb
// tea, the rolling pin and the skill scroll lying on his left, throws a ball for mana, opens the
// bag, drinks a tea for the mana back, equips the rolling pin and puts the learnt blast on the
// second skill button, which then casts it.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

TEST(InventoryE2E, PickUpDrinkEquipAndSetASkillThroughTheBag) {
    e2e::Game game;
    e2e::RunResult run = game.play("level1_bag.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);

    std::vector<std::string> picked;
    for (const Json& e : run.eventsMatching({{"type", "pickup"}, {"by", "Husband"}}))
        picked.push_back(e["kind"].get<std::string>() + ":" + e["item"].get<std::string>() + ":" + std::to_string(e["total"].get<int>()));
    EXPECT_EQ(picked, (std::vector<std::string>{"cash:coins:25", "usable:Herb tea:2", "equipment:Rolling pin:1", "skill:Big blast:1"}))
        << "each lying thing is taken once, in the order walked over";
    EXPECT_FALSE(run.eventsMatching({{"type", "sound"}, {"clip", "pickup"}}).empty()) << "a pickup is heard";

    auto casts = run.eventsMatching({{"type", "skill_use"}, {"result", "cast"}});
    ASSERT_EQ(casts.size(), 2u) << firstError(run);
    EXPECT_EQ(casts[0]["skill"], "Ball throw");
    EXPECT_EQ(casts[0]["mana"], 90) << "the throw costs its 10 mana";

    Json drink = run.first({{"type", "use_item"}});
    ASSERT_FALSE(drink.is_null());
    EXPECT_EQ(drink["result"], "used");
    EXPECT_EQ(drink["item"], "Herb tea");
    EXPECT_EQ(drink["mana"], 100) << "the tea gives the mana back, never past the maximum";
    EXPECT_EQ(drink["left"], 1);
    EXPECT_EQ(run.values("InventoryC.itemQuantity").at(0), Json::array({1}));

    EXPECT_EQ(run.values("AttackTriggerC.attackCombo").at(0), Json::array({"attack2", "attack3", "attack1"}));
    EXPECT_EQ(run.values("AttackTriggerC.whileAttack").at(0), "Immobile");
    EXPECT_NEAR(run.values("AttackTriggerC.attackSpeed").at(0).get<double>(), 0.25, 1e-6);
    EXPECT_EQ(run.values("Husband/HandWeapons/RollingPin").at(0)["active"], true) << "the hand shows the rolling pin";

    Json set = run.first({{"type", "skill_set"}});
    ASSERT_FALSE(set.is_null());
    EXPECT_EQ(set["button"], 1);
    EXPECT_EQ(set["skill"], "Big blast");
    EXPECT_EQ(casts[1]["skill"], "Big blast");
    EXPECT_EQ(casts[1]["mana"], 70);
    EXPECT_FALSE(run.first({{"type", "panel"}, {"name", "BagWindow"}, {"active", false}}).is_null());
}

} // namespace
} // namespace pw
