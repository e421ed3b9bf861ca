// The player's death played headless: in the mission scene it is the mission's failure (the
// failure popup, with granny, the orbit camera and the hiding game going on without the player);
// in a scene without a level director the scene starts over.

#include "tests/e2e/game/GameE2E.h"

#include <gtest/gtest.h>

namespace pw {
namespace {

// The empty check comes first because front() on an empty vector is undefined; with no errors the
// result is "", so callers can stream it into any failure message.
std::string firstError(const e2e::RunResult& run) { return run.errors().empty() ? "" : run.errors().front(); }

TEST(PlayerDeathE2E, DeathInTheMissionSceneShowsTheFailurePopup) {
    e2e::Game game;
    // Death is called directly, so this run does not depend on how much damage the husband can
    // take. The 120 frames after the popup leave time for an unwanted scene restart to show up in
    // the events.
    e2e::RunResult run = game.playLines({
        R"({"until": {"type": "panel", "name": "StartPopup", "active": true}, "timeout": 5})",
        R"({"press": "GameManagerMaster.startok"})",
        R"({"joystick": [0.0, 1.0], "hold": 0.5})",
        R"({"call": "StatusC.Death"})",
        R"({"until": {"type": "panel", "name": "FailPopup", "active": true}, "timeout": 5})",
        R"({"frames": 120})",
        R"({"quit": true})",
    });
    ASSERT_EQ(run.exitCode, 0) << firstError(run) << run.err;
    EXPECT_TRUE(run.errors().empty()) << firstError(run);
    auto deaths = run.eventsOf("player_death");
    // Asserted rather than expected, since the lines below index deaths[0].
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["object"], "Husband");
    EXPECT_EQ(deaths[0]["outcome"], "fail");
    EXPECT_EQ(run.sceneNames(), std::vector<std::string>{"CrazyLevelScene"}) << "the mission is not restarted";
    // The start popup's OK brings an interstitial of its own, so just the last placement is
    // compared.
    EXPECT_EQ(e2e::ads(run, "interstitial").back(), 7) << "the failure's interstitial";
}

TEST(PlayerDeathE2E, DeathOutsideAMissionRestartsTheScene) {
    e2e::ScratchDir dir("death");
    dir.write("scenes/build.json", R"({"scenes": ["Yard"], "tags": ["Player"]})");
    // No death body, no level director: nothing else would ever end this scene.
    dir.write("scenes/Yard.json", R"({"objects": [
        {"name": "Hero", "tag": "Player", "position": [3, 0, 1], "components": [{"type": "StatusC", "fields": {"health": 40}}]}]})");
    // The hit of 500 far exceeds the hero's health of 40, so one call kills him. Health is
    // inspected only after the scene has loaded again, which makes 40 the value from the scene
    // file and not what the hit left.
    const auto script = dir.write("die.jsonl", "{\"frames\": 5}\n"
                                               "{\"call\": \"StatusC.OnDamage\", \"args\": [500, 0]}\n"
                                               "{\"until\": {\"type\": \"scene\", \"name\": \"Yard\"}, \"timeout\": 2}\n"
                                               "{\"frames\": 5}\n"
                                               "{\"inspect\": \"StatusC.health\"}\n"
                                               "{\"quit\": true}\n");
    e2e::RunResult run = e2e::runPellworth(PELLWORTH_BINARY,
                                           "--headless --scenes-dir '" + (dir.path() / "scenes").string() + "' --script '" +
                                               script.string() + "' --frames 600",
                                           dir, {.eventsToFile = true});
    ASSERT_EQ(run.exitCode, 0) << firstError(run) << run.err;
    auto deaths = run.eventsOf("player_death");
    ASSERT_EQ(deaths.size(), 1u);
    EXPECT_EQ(deaths[0]["outcome"], "restart");
    EXPECT_EQ(deaths[0]["scene"], "Yard");
    // One entry for the first load and one for the restart; a third would mean the hero died again
    // or the scene kept reloading. The outer parentheses keep the macro from splitting its
    // arguments at the comma inside the braces.
    EXPECT_EQ(run.sceneNames(), (std::vector<std::string>{"Yard", "Yard"}));
    EXPECT_EQ(run.values("StatusC.health"), std::vector<Json>{40}) << "the hero is back, whole";
    EXPECT_NE(run.err.find("restarting the scene 'Yard'"), std::string::npos) << "said on the terminal: " << run.err;
}

} // namespace
} // namespace pw
