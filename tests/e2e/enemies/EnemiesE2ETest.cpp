// A monster on a small fighting ground (scenes/EnemyGround.json here, with the game's own
// templates): it notices the dummy, walks up and hits it, is killed through its status, leaves its
// body and comes back at the spawn point after the body's delay, then goes for the dummy again.

#include "tests/e2e/E2ESupport.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

/// The fighting ground, played with a script of this folder and a seed.
class FightingGround {
public:
    e2e::RunResult play(const std::string& script, int seed) {
        return ground_.play(PELLWORTH_BINARY, "--seed " + std::to_string(seed) + " --frames 3000 --script '" +
                                                  (std::filesystem::path(PELLWORTH_E2E_SCRIPTS) / script).string() + "'");
    }

private:
    e2e::FixtureScenes ground_{PELLWORTH_E2E_SCENES, "EnemyGround"};
};

std::int64_t frameOf(const Json& e) { return e["frame"].get<std::int64_t>(); }

TEST(EnemiesE2E, AKilledMonsterComesBackAtTheSpawnPointAndChasesAgain) {
    FightingGround ground;
    e2e::RunResult run = ground.play("monster_respawn.jsonl", 5);
    ASSERT_EQ(run.exitCode, 0) << run.err << (run.errors().empty() ? "" : run.errors().front());
    EXPECT_EQ(run.err, "");

    // Noticed, walked up, hit: in that order, on the dummy, with a damage number.
    const Json noticed = run.first({{"type", "ai_state"}, {"by", "Monster"}, {"state", "Moving"}});
    const Json reached = run.first({{"type", "ai_state"}, {"by", "Monster"}, {"state", "Pausing"}});
    const Json hit = run.first({{"type", "monster_hit"}, {"by", "Monster"}});
    ASSERT_FALSE(noticed.is_null());
    ASSERT_FALSE(reached.is_null());
    ASSERT_FALSE(hit.is_null());
    EXPECT_LT(frameOf(noticed), frameOf(reached));
    EXPECT_LT(frameOf(reached), frameOf(hit));
    EXPECT_EQ(hit["target"], "Dummy");
    EXPECT_GT(std::stoi(hit["damage"].get<std::string>()), 0);

    // The body lies where the monster fell, beside the dummy it was hitting.
    auto bodies = run.values("MonsterBody(Clone)");
    ASSERT_EQ(bodies.size(), 1u) << run.out;
    const Json body = bodies[0]["position"];
    EXPECT_LT(std::hypot(body[0].get<float>(), body[2].get<float>()), 2.0f) << body.dump();

    // Three seconds of the body's delay later the monster is back at the spawn point (-6, 0, 2),
    // within the template's 2-unit spread, under its own name.
    auto respawns = run.eventsOf("respawn");
    ASSERT_EQ(respawns.size(), 1u);
    const Json& respawn = respawns[0];
    EXPECT_EQ(respawn["monster"], "Monster");
    EXPECT_EQ(respawn["point"], "SpawnWest");
    const Json at = respawn["position"];
    EXPECT_GE(at[0].get<float>(), -6.0f);
    EXPECT_LE(at[0].get<float>(), -4.0f);
    EXPECT_GE(at[2].get<float>(), 2.0f);
    EXPECT_LE(at[2].get<float>(), 4.0f);
    const Json death = run.first({{"type", "value"}, {"of", "MonsterBody(Clone)"}});
    EXPECT_NEAR(double(frameOf(respawn) - frameOf(death)), 3 * 60, 3);

    // The new monster goes for the dummy again.
    auto chases = run.eventsMatching({{"type", "ai_state"}, {"by", "Monster"}, {"state", "Moving"}});
    ASSERT_EQ(chases.size(), 2u);
    EXPECT_GE(frameOf(chases[1]), frameOf(respawn));
    auto monsters = run.values("Monster");
    ASSERT_EQ(monsters.size(), 1u);
    EXPECT_LT(std::hypot(monsters[0]["position"][0].get<float>() - at[0].get<float>(),
                         monsters[0]["position"][2].get<float>() - at[2].get<float>()),
              0.5f);

    // The same seed brings it back at the same place.
    e2e::RunResult again = ground.play("monster_respawn.jsonl", 5);
    ASSERT_EQ(again.eventsOf("respawn").size(), 1u);
    EXPECT_EQ(again.eventsOf("respawn")[0], respawn);
}

} // namespace
} // namespace pw
