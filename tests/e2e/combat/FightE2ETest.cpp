// "Level1" played headless as a player would: taps on the attack button play the combo's steps,
// each hit takes health off a training dummy until it falls, the fall gives experience and the
// dummy stands up again; walking into the bully shows the take-down button, which works; the
// nettle patch stings on every step into it; in the meadow a monster walks up and hits the
// husband, falls to his combos and comes back at a spawn point; the bully runs off when the
// husband comes near and is caught at his hideout.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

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

/// Where the object called `name` stands in the scene file, or null.
Json scenePosition(const std::string& scene, const std::string& name) {
    const Json data = Json::parse(e2e::readFile(e2e::fs::path(PELLWORTH_SOURCE_DIR) / "scenes" / (scene + ".json")));
    std::function<Json(const Json&)> find = [&](const Json& o) -> Json {
        if (o.value("name", "") == name) return o.value("position", Json::array({0, 0, 0}));
        for (const Json& child : o.value("children", Json::array()))
            if (Json at = find(child); !at.is_null()) return at;
        return nullptr;
    };
    for (const Json& o : data["objects"])
        if (Json at = find(o); !at.is_null()) return at;
    return nullptr;
}

TEST(FightE2E, AMonsterHitsTheHusbandFallsToHisCombosAndComesBackAtASpawnPoint) {
    e2e::Game game;
    // Turn to the meadow, walk until a monster notices and comes, then two combos of taps.
    e2e::RunResult run = game.play("level1_monster.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);

    // The monster's hits lower the husband's health, each by what its number shows.
    auto monsterHits = run.eventsMatching({{"type", "monster_hit"}, {"by", "Monster"}, {"target", "Husband"}});
    ASSERT_FALSE(monsterHits.empty());
    auto husbandHits = run.eventsMatching({{"type", "hit"}, {"target", "Husband"}});
    ASSERT_EQ(husbandHits.size(), monsterHits.size()) << "nothing else hurts him in the meadow";
    int health = 300;
    for (std::size_t i = 0; i < husbandHits.size(); ++i) {
        const int damage = husbandHits[i]["damage"];
        EXPECT_GT(damage, 0);
        EXPECT_EQ(monsterHits[i]["damage"], std::to_string(damage));
        EXPECT_EQ(husbandHits[i]["health"], health - damage);
        health -= damage;
    }
    EXPECT_GT(health, 0) << "one monster does not fell him in a short fight";

    // It takes more than one combo: every step's hit takes health off, the last one fells it.
    const Json death = run.first({{"type", "death"}, {"object", "Monster"}});
    ASSERT_FALSE(death.is_null());
    EXPECT_EQ(death["tag"], "Enemy");
    std::vector<Json> hits;
    for (const Json& h : run.eventsMatching({{"type", "hit"}, {"target", "Monster"}}))
        if (h["frame"] <= death["frame"]) hits.push_back(h);
    ASSERT_GT(hits.size(), 3u);
    int left = hits.front()["health"].get<int>() + hits.front()["damage"].get<int>();
    for (const Json& h : hits) {
        EXPECT_LT(h["health"].get<int>(), left);
        left = h["health"];
    }
    EXPECT_EQ(left, 0);
    const auto steps = run.eventsMatching({{"type", "attack"}, {"by", "Husband"}});
    EXPECT_GE(steps.size(), hits.size());
    EXPECT_EQ(run.first({{"type", "exp_gain"}, {"to", "Husband"}})["gain"], 40);

    // Three seconds later it is back at a spawn point, within the body's spread of 2 units.
    Json back;
    for (const Json& r : run.eventsMatching({{"type", "respawn"}, {"monster", "Monster"}}))
        if (r["frame"] > death["frame"]) back = r;
    ASSERT_FALSE(back.is_null());
    EXPECT_NEAR(back["t"].get<double>() - death["t"].get<double>(), 3.0, 0.05);
    const Json point = scenePosition("Level1", back["point"]);
    ASSERT_FALSE(point.is_null()) << back.dump();
    for (int axis : {0, 2}) {
        EXPECT_GE(back["position"][axis].get<float>(), point[axis].get<float>() - 0.01f) << back.dump();
        EXPECT_LE(back["position"][axis].get<float>(), point[axis].get<float>() + 2.01f) << back.dump();
    }
}

TEST(FightE2E, TheBullyRunsWhenTheHusbandComesNearAndIsCaughtAtHisHideout) {
    e2e::Game game;
    // Turn towards the bully, walk on past where he stood to his hideout, tap the catch button.
    e2e::RunResult run = game.play("level1_bully.jsonl", "Level1");
    ASSERT_EQ(run.exitCode, 0) << firstError(run);
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    const Json ran = run.first({{"type", "bully_run"}, {"by", "Bully"}});
    ASSERT_FALSE(ran.is_null());
    EXPECT_EQ(ran["to"], "BullyHideout");
    EXPECT_GT(ran["t"].get<double>(), 1.0) << "he waits until the husband comes near";
    auto caught = run.eventsMatching({{"type", "bully_caught"}, {"by", "Bully"}});
    ASSERT_EQ(caught.size(), 1u);
    EXPECT_GT(caught[0]["frame"], ran["frame"]);
    // The catch is heard.
    EXPECT_FALSE(run.first({{"type", "sound"}, {"clip", "hit"}, {"frame", caught[0]["frame"]}}).is_null());
}

} // namespace
} // namespace pw
